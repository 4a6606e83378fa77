/*
 * Maps small JSON objects to users, lists and saved searches, and checks what is accepted, what is
 * refused and which value a missing or badly typed field gets. fromJson returns an optional, so a
 * refused object shows as no value. Entity ranges are compared as one summary string of text,
 * start and end, counted in UTF-16 units of the final description, not of the JSON text.
 */
#include "model/ModelFixtures.h"
#include "model/TwitterList.h"
#include "model/User.h"

using namespace nuvra::model;
using namespace nuvra::model::testing;

namespace {

// A user's description entities, unmarked.
QString descriptionEntities(const User& user) {
    return entitySummary(user, false);
}

// The range covers the link's display text after it has replaced the short link. "Maker of things
// " is 16 units, the emoji fills 16 and 17, and " at " ends at 22, so the 21 units of the link run
// from 22 to 43, end exclusive. The summary puts links first, then hashtags, then mentions,
// whatever their order in the text.
TEST(UserMapping, DescriptionLinkIsRewrittenAndEntitiesCountUtf16Units) {
    const std::optional<User> user = User::fromJson(fixture(QStringLiteral("user_description")));
    ASSERT_TRUE(user.has_value());
    EXPECT_EQ(user->id(), QStringLiteral("1004"));
    EXPECT_EQ(user->screenName(), QStringLiteral("dana"));
    // The tool emoji takes two UTF-16 units, so everything after it moves by two.
    EXPECT_EQ(user->desc(),
              QStringLiteral("Maker of things 🛠 at work.example.com/dana — ping @bob, #cplusplus fan"));
    EXPECT_EQ(descriptionEntities(*user), QStringLiteral("work.example.com/dana 22-43; #cplusplus 57-67; @bob 51-55"));
    EXPECT_EQ(user->url(), QStringLiteral("https://dana.example.org"));
    EXPECT_EQ(user->displayUrl(), QStringLiteral("dana.example.org"));
    EXPECT_TRUE(user->verified());
    EXPECT_FALSE(user->isProtected());
    EXPECT_EQ(user->followersCount(), 120);
    EXPECT_EQ(user->followingCount(), 80);
    EXPECT_EQ(user->statusesCount(), 2048);
    EXPECT_EQ(user->favoritesCount(), 501);
    EXPECT_EQ(user->location(), QStringLiteral("Berlin"));
    EXPECT_EQ(user->profileImageUrl(), QStringLiteral("https://pbs.twimg.com/profile_images/1/dana.jpg"));
    EXPECT_EQ(user->profileBackgroundImageUrl(),
              QStringLiteral("https://pbs.twimg.com/profile_banners/1004/1500000000/ipad_retina"));
    EXPECT_EQ(user->profileColor(), QStringLiteral("1DA1F2"));
    EXPECT_EQ(user->createdAt(), QDateTime(QDate(2012, 3, 14), QTime(9, 12), Qt::UTC));
    // Only the ending is checked, which is the screen name.
    EXPECT_TRUE(user->webLink().endsWith(QStringLiteral("/dana")));
}

// The indices in the JSON do not survive the rewrite: the link given as 2 to 16 becomes "x.com" at
// 2 to 7. In "@Bob and @bob" the second mention stands at 9 but still gets 0 to 4, as names match
// without regard to case and the first match wins. The empty link inserts nothing, and its entity
// lands on the "b" found at 1 in "abc".
TEST(UserMapping, DescriptionCases) {
    struct Row {
        const char* name;
        const char* json;
        // Null means the user must have no description at all, which differs from an empty one.
        const char* desc;
        const char* entities;
    } rows[] = {
        {"same link twice: both replaced, one entity over the first",
         R"({"id_str": "1", "name": "n", "screen_name": "s", "description": "a https://t.co/x b https://t.co/x",
             "entities": {"description": {"urls": [{"url": "https://t.co/x", "display_url": "x.com", "expanded_url": "https://x.com", "indices": [2, 16]}]}}})",
         "a x.com b x.com", "x.com 2-7"},
        {"same name in other case: both mentions take the first range",
         R"({"id_str": "1", "name": "n", "screen_name": "s", "description": "@Bob and @bob"})", "@Bob and @bob",
         "@Bob 0-4; @bob 0-4"},
        {"no entities object: mentions and hashtags are still found",
         R"({"id_str": "1", "name": "n", "screen_name": "s", "description": "😀 @bob #tag"})", "😀 @bob #tag",
         "#tag 8-12; @bob 3-7"},
        {"an empty link is not spread over the text",
         R"({"id_str": "1", "name": "n", "screen_name": "s", "description": "abc",
             "entities": {"description": {"urls": [{"url": "", "display_url": "b", "expanded_url": "e", "indices": [0, 0]}]}}})",
         "abc", "b 1-2"},
        {"no description: nothing", R"({"id_str": "1", "name": "n", "screen_name": "s"})", nullptr, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<User> user = User::fromJson(jsonOf(row.json));
        ASSERT_TRUE(user.has_value());
        EXPECT_EQ(user->desc(), row.desc ? std::optional<QString>(QString::fromUtf8(row.desc)) : std::nullopt);
        EXPECT_EQ(descriptionEntities(*user), QString::fromUtf8(row.entities));
    }
}

// An id_str that is missing or a number refuses the whole user, as does JSON that is not an
// object. Other fields of the wrong type do not: they fall back to a default.
TEST(UserMapping, RequiredFieldsAndFallbacks) {
    EXPECT_FALSE(User::fromJson(jsonOf(R"({"name": "n", "screen_name": "s"})")).has_value());
    EXPECT_FALSE(User::fromJson(jsonOf(R"({"id_str": 1, "name": "n", "screen_name": "s"})")).has_value());
    EXPECT_FALSE(User::fromJson(jsonOf(R"([1])")).has_value());
    // A count given as text becomes 0, and a verified flag of 1 is not true. The short link alone
    // gives no url without an entity to expand it, and a date in another format is dropped.
    const std::optional<User> user = User::fromJson(jsonOf(R"({"id_str": "1", "name": "n", "screen_name": "s",
        "followers_count": "12", "verified": 1, "url": "https://t.co/u", "entities": {"url": {"urls": []}},
        "created_at": "2020-01-01"})"));
    ASSERT_TRUE(user.has_value());
    EXPECT_EQ(user->followersCount(), 0);
    EXPECT_FALSE(user->verified());
    EXPECT_FALSE(user->url().has_value());
    EXPECT_FALSE(user->createdAt().has_value());
    // A missing profile image gives an empty string, while a missing background image gives no
    // value; callers have to test the two differently.
    EXPECT_EQ(user->profileImageUrl(), QString());
    EXPECT_FALSE(user->profileBackgroundImageUrl().has_value());
}

// The user and created_at keys must be present, but their content may be unusable: a null user and
// an unreadable date still map, as the third row shows. That row also has no mode, and the list
// then counts as private.
TEST(ListMapping, ModeUserAndDateRules) {
    struct Row {
        const char* json;
        // When this is false the other flags of the row are not read.
        bool maps;
        bool isPrivate;
        bool hasUser;
        bool hasDate;
    } rows[] = {
        {R"({"id_str": "7", "name": "N", "slug": "n", "created_at": "Wed Mar 14 09:12:00 +0000 2012", "mode": "public", "user": {"id_str": "1", "name": "A", "screen_name": "a"}})",
         true, false, true, true},
        {R"({"id_str": "7", "name": "N", "slug": "n", "created_at": "Wed Mar 14 09:12:00 +0000 2012", "mode": "private", "user": null})",
         true, true, false, true},
        {R"({"id_str": "7", "name": "N", "slug": "n", "created_at": "2012-03-14", "user": null})", true, true, false,
         false},
        {R"({"id_str": "7", "name": "N", "slug": "n", "created_at": "2012-03-14"})", false, false, false, false},
        {R"({"id_str": "7", "name": "N", "slug": "n", "user": null})", false, false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.json);
        const std::optional<TwitterList> list = TwitterList::fromJson(jsonOf(row.json));
        ASSERT_EQ(list.has_value(), row.maps);
        if (!list)
            continue;
        EXPECT_EQ(list->isPrivate(), row.isPrivate);
        EXPECT_EQ(!list->user().isNull(), row.hasUser);
        EXPECT_EQ(list->createdAt().has_value(), row.hasDate);
        // No row has a description or a following flag, so these check the defaults.
        EXPECT_FALSE(list->desc().has_value());
        EXPECT_FALSE(list->following());
    }
}

// A complete object keeps its query as written, operators included, and gets its date parsed. An
// object whose query is a number gives no value.
TEST(SavedSearchMapping, RequiresTextFields) {
    const auto search = TwitterSavedSearch::fromJson(jsonOf(
        R"({"id_str": "3", "name": "qt", "query": "#qt lang:en", "created_at": "Wed Mar 14 09:12:00 +0000 2012"})"));
    ASSERT_TRUE(search.has_value());
    EXPECT_EQ(search->query(), QStringLiteral("#qt lang:en"));
    EXPECT_TRUE(search->createdAt().has_value());
    EXPECT_FALSE(TwitterSavedSearch::fromJson(jsonOf(R"({"id_str": "3", "name": "qt", "query": 5, "created_at": "x"})"))
                     .has_value());
}

} // namespace
