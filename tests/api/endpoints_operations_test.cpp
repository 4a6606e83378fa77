// Every user, friendship, list, search, trend, message and spam-report operation against the local
// service: the request the service saw and what the caller was handed.
#include "EndpointsServiceFixture.h"

using namespace nuvra::api;

using namespace endpoints;

namespace {

using Params = std::initializer_list<std::pair<const char*, QString>>;

// Builds the expected parameters with each value as text, because query and form parameters have
// no other type: a count is "3" and a flag is "true". The initializer list is just a view of
// temporaries, so it is read during the call and not kept.
QJsonObject jsonObject(Params params) {
    QJsonObject out;
    for (const auto& [key, value] : params)
        out.insert(QLatin1String(key), value);
    return out;
}

// One table row: how to make a call, what the service's log must then hold and what the caller
// must have been handed. runAll() works through the rows. A row with a JSON body leaves params
// empty, since that body is not logged as parameters.
struct Operation {
    const char* name;
    // Must hand over closures taken from the given Delivery, or runAll() has nothing to wait for.
    std::function<void(TwitterClient&, Delivery&)> call;
    const char* method;
    // Relative to "/1.1/", which runAll() puts in front before comparing.
    const char* path;
    const char* bodyKind; // "none" (GET), "form" or "json"
    QJsonObject params;   // the operation's own; the core adds "tweet_mode"
    // Runs after the delivery has succeeded, so it need not look at error. It must read the field
    // that belongs to the closure used: json for success(), items for page(), statuses and
    // searchMetadata for search(); the others stay empty.
    std::function<void(const Delivery&)> checkResult;
    int status = 200; // the service's reply
};

using D = Delivery;
using TC = TwitterClient;
// One untyped value fills an absent cursor, flag, queue, page or description.
const auto kNone = std::nullopt;

// A queue off the main thread, for the operations that take one.
TwitterClient::Queue workQueue() {
    // Rows that check the thread after passing this queue expect onMainThread to be false, which
    // proves that the queue argument took effect and was not just accepted.
    return nuvra::platform::DispatchQueue::global(nuvra::platform::QualityOfService::Default);
}

// A failed ASSERT leaves just this helper, which is why it returns void. That is enough to keep
// the next line from unwrapping an empty json, while the caller carries on with the failure
// recorded.
void isUser(const D& d, const QString& screenName) {
    ASSERT_TRUE(d.json);
    EXPECT_EQ((*d.json)["screen_name"].asString(), screenName);
}

// Compares the names in order, so a page with the right users in another order fails. A next
// cursor of "0" means that no page follows. The previous cursor has to be present, but its value
// is left to the rows that care about it.
void isPage(const D& d, const QStringList& screenNames, const QString& next) {
    ASSERT_TRUE(d.paged);
    EXPECT_EQ(stringsAt(d.items, "screen_name"), screenNames);
    EXPECT_EQ(d.nextCursor, next);
    EXPECT_TRUE(d.previousCursor);
}

// The rows lean on the seed data: reader_three starts out blocked and reader_four muted, which
// gives the list, unblock and unmute rows something to work on. Blocking or muting zoe_writes
// cannot disturb another row, because runAll() resets the service before each one.
std::vector<Operation> userOperations() {
    return {
        {"fetchUser", [](TC& c, D& d) { c.fetchUser(kAda, kNone, d.success(), d.failure()); }, "GET", "users/show.json",
         "none", jsonObject({{"user_id", kAda}}), [](const D& d) { isUser(d, QStringLiteral("ada_lovelace")); }},
        {"fetchUserByScreenName",
         [](TC& c, D& d) { c.fetchUserByScreenName(QStringLiteral("grace_hopper"), true, d.success(), d.failure()); },
         "GET", "users/show.json", "none", jsonObject({{"screen_name", "grace_hopper"}, {"include_entities", "true"}}),
         [](const D& d) { EXPECT_EQ((*d.json)["id_str"].asString(), kGrace); }},
        {"fetchUsers",
         [](TC& c, D& d) {
             // The two ids become a single user_id value joined by a comma,
             // "1000000002,1000000004", and the reply is expected in the order asked for.
             c.fetchUsers({kAda, kZoe}, false, d.success(), d.failure());
         },
         "GET", "users/lookup.json", "none",
         jsonObject({{"user_id", kAda + "," + kZoe}, {"include_entities", "false"}}),
         [](const D& d) {
             EXPECT_EQ(stringsAt(*d.json, "id_str"), (QStringList{kAda, kZoe}));
         }},
        {"fetchBlockedUsers", [](TC& c, D& d) { c.fetchBlockedUsers(kNone, d.page(), d.failure()); }, "GET",
         "blocks/list.json", "none", jsonObject({{"include_entities", "false"}, {"skip_status", "true"}}),
         [](const D& d) { isPage(d, {QStringLiteral("reader_three")}, QStringLiteral("0")); }},
        {"blockUser", [](TC& c, D& d) { c.blockUser(kZoe, d.success(), d.failure()); }, "POST", "blocks/create.json",
         "form", jsonObject({{"user_id", kZoe}, {"include_entities", "false"}, {"skip_status", "true"}}),
         [](const D& d) { isUser(d, QStringLiteral("zoe_writes")); }},
        {"unblockUser", [](TC& c, D& d) { c.unblockUser(kReaderThree, d.success(), d.failure()); }, "POST",
         "blocks/destroy.json", "form",
         jsonObject({{"user_id", kReaderThree}, {"include_entities", "false"}, {"skip_status", "true"}}),
         [](const D& d) { isUser(d, QStringLiteral("reader_three")); }},
        {"fetchMutedUsers", [](TC& c, D& d) { c.fetchMutedUsers(QStringLiteral("-1"), d.page(), d.failure()); }, "GET",
         "mutes/users/list.json", "none",
         jsonObject({{"include_entities", "false"}, {"skip_status", "true"}, {"cursor", "-1"}}),
         [](const D& d) { isPage(d, {QStringLiteral("reader_four")}, QStringLiteral("0")); }},
        {"muteUser", [](TC& c, D& d) { c.muteUser(kZoe, d.success(), d.failure()); }, "POST", "mutes/users/create.json",
         "form", jsonObject({{"user_id", kZoe}, {"include_entities", "false"}, {"skip_status", "true"}}),
         [](const D& d) { isUser(d, QStringLiteral("zoe_writes")); }},
        {"unmuteUser", [](TC& c, D& d) { c.unmuteUser(kReaderFour, d.success(), d.failure()); }, "POST",
         "mutes/users/destroy.json", "form",
         jsonObject({{"user_id", kReaderFour}, {"include_entities", "false"}, {"skip_status", "true"}}),
         [](const D& d) { isUser(d, QStringLiteral("reader_four")); }},
    };
}

// Several rows come in pairs to keep an absent option apart from a false one. followUser with
// kNone must send no "follow" key at all, while false must send "follow" as "false"; treating the
// two alike would break one row of the pair.
std::vector<Operation> friendshipOperations() {
    return {
        {"fetchFollowers with only a user id", [](TC& c, D& d) { c.fetchFollowers(kGrace, {}, d.page(), d.failure()); },
         "GET", "followers/list.json", "none", jsonObject({{"user_id", kGrace}}),
         [](const D& d) {
             // Grace's two followers fit on one page, so the next cursor is "0". Since the options
             // are empty, user_id is the one parameter of its own that this request may carry.
             isPage(d, {QStringLiteral("nuvra_demo"), QStringLiteral("ada_lovelace")}, QStringLiteral("0"));
             EXPECT_TRUE(d.onMainThread);
         }},
        {"fetchFollowers with every argument",
         [](TC& c, D& d) {
             c.fetchFollowers(
                 kDemo, {.cursor = QStringLiteral("2"), .count = 3, .skipStatus = true, .includeUserEntities = false},
                 d.page(), d.failure());
         },
         "GET", "followers/list.json", "none",
         jsonObject({{"user_id", kDemo},
                     {"cursor", "2"},
                     {"count", "3"},
                     {"skip_status", "true"},
                     {"include_user_entities", "false"}}),
         [](const D& d) {
             ASSERT_TRUE(d.paged);
             EXPECT_EQ(d.items.asArray()->size(), 3);
             // The service's cursors count entries: a page that starts at 2 and takes 3 is
             // followed by one that starts at 5.
             EXPECT_EQ(d.nextCursor, QStringLiteral("5"));
             EXPECT_FALSE(d.items[0]["status"].asObject()); // skip_status was honoured
         }},
        {"fetchFollowing on a queue",
         [](TC& c, D& d) {
             c.fetchFollowing(kAda, {.count = 200, .skipStatus = true, .includeUserEntities = true}, workQueue(),
                              d.page(), d.failure());
         },
         "GET", "friends/list.json", "none",
         jsonObject({{"user_id", kAda}, {"count", "200"}, {"skip_status", "true"}, {"include_user_entities", "true"}}),
         [](const D& d) {
             // Names are not needed here, so the ids are compared, again in the order the service
             // lists them.
             EXPECT_EQ(stringsAt(d.items, "id_str"), (QStringList{kDemo, kGrace, kZoe}));
             EXPECT_FALSE(d.onMainThread);
         }},
        {"fetchFriendshipConnections",
         [](TC& c, D& d) { c.fetchFriendshipConnections(kAda, d.success(), d.failure()); }, "GET",
         "friendships/lookup.json", "none", jsonObject({{"user_id", kAda}}),
         [](const D& d) {
             EXPECT_EQ(stringsAt(*d.json, "id_str"), QStringList{kAda});
             // One id asked for gives an array of one entry. The demo account follows ada in the
             // seed data, hence "following" as the first connection.
             EXPECT_EQ((*d.json)[0]["connections"][0].asString(), QStringLiteral("following"));
         }},
        {"fetchRelationship", [](TC& c, D& d) { c.fetchRelationship(kZoe, kDemo, d.success(), d.failure()); }, "GET",
         "friendships/show.json", "none", jsonObject({{"source_id", kZoe}, {"target_id", kDemo}}),
         [](const D& d) {
             // Both ends are checked, because swapped arguments would still bring back a
             // well-formed relationship. Neither end has to be a default: the source is zoe
             // although the demo account is the one asking.
             EXPECT_EQ((*d.json)["relationship"]["source"]["id_str"].asString(), kZoe);
             EXPECT_EQ((*d.json)["relationship"]["target"]["id_str"].asString(), kDemo);
         }},
        {"setWantsRetweets", [](TC& c, D& d) { c.setWantsRetweets(kAda, false, d.success(), d.failure()); }, "POST",
         "friendships/update.json", "form", jsonObject({{"user_id", kAda}, {"retweets", "false"}}),
         [](const D& d) { EXPECT_EQ((*d.json)["relationship"]["source"]["want_retweets"].asBool(), false); }},
        {"followUser with the flag absent",
         [](TC& c, D& d) { c.followUser(kReaderOne, kNone, d.success(), d.failure()); }, "POST",
         "friendships/create.json", "form", jsonObject({{"user_id", kReaderOne}}),
         [](const D& d) { EXPECT_EQ((*d.json)["following"].asBool(), true); }},
        {"followUser with the flag false",
         [](TC& c, D& d) { c.followUser(kReaderOne, false, d.success(), d.failure()); }, "POST",
         "friendships/create.json", "form", jsonObject({{"user_id", kReaderOne}, {"follow", "false"}}),
         [](const D& d) { isUser(d, QStringLiteral("reader_one")); }},
        {"unfollowUser", [](TC& c, D& d) { c.unfollowUser(kAda, d.success(), d.failure()); }, "POST",
         "friendships/destroy.json", "form", jsonObject({{"user_id", kAda}}),
         [](const D& d) { EXPECT_EQ((*d.json)["following"].asBool(), false); }},
    };
}

// fetchLists is reached through two overloads: a bool first argument is sent as "reverse" for the
// account's own view, and a QString is sent as "user_id" for somebody else's. The expected ids and
// member counts are those of the seed data, so a change there has to be followed here.
std::vector<Operation> listOperations() {
    // The list screen holds follow and unfollow as one kind of action.
    auto listAction = [](TC::ListAction action, const QString& listId) {
        // Captures the member pointer and the id by value, because the closure is called from
        // runAll() after this function has returned.
        return [action, listId](TC& c, D& d) { (c.*action)(listId, d.success(), d.failure()); };
    };
    return {
        {"fetchListMemberships",
         [](TC& c, D& d) { c.fetchListMemberships(kAda, 1000, {.filterToOwnedLists = true}, d.page(), d.failure()); },
         "GET", "lists/memberships.json", "none",
         jsonObject({{"user_id", kAda}, {"count", "1000"}, {"filter_to_owned_lists", "true"}}),
         [](const D& d) {
             // These items are lists and not users, so isPage(), which compares screen names, does
             // not fit and its steps are written out with ids.
             ASSERT_TRUE(d.paged);
             EXPECT_EQ(stringsAt(d.items, "id_str"), (QStringList{kQtFolksList, kEveryoneList}));
             EXPECT_EQ(d.nextCursor, QStringLiteral("0"));
         }},
        {"fetchLists", [](TC& c, D& d) { c.fetchLists(false, kNone, d.success(), d.failure()); }, "GET",
         "lists/list.json", "none", jsonObject({{"reverse", "false"}}),
         [](const D& d) {
             // The demo account's own three lists come first and ada's list, which it follows,
             // comes last; the next row reverses this.
             EXPECT_EQ(stringsAt(*d.json, "id_str"),
                       (QStringList{kQtFolksList, kPrivateList, kEveryoneList, kMathematicsList}));
         }},
        {"fetchLists on a queue", [](TC& c, D& d) { c.fetchLists(true, workQueue(), d.success(), d.failure()); }, "GET",
         "lists/list.json", "none", jsonObject({{"reverse", "true"}}),
         [](const D& d) {
             // With reverse set, the followed list moves to the front. value(0) gives an empty
             // string for an empty list, so a bad reply fails the comparison instead of reading
             // past the end.
             EXPECT_EQ(stringsAt(*d.json, "id_str").value(0), kMathematicsList);
             EXPECT_FALSE(d.onMainThread);
         }},
        {"fetchLists of a user", [](TC& c, D& d) { c.fetchLists(kAda, kNone, d.success(), d.failure()); }, "GET",
         "lists/list.json", "none", jsonObject({{"user_id", kAda}}),
         [](const D& d) { EXPECT_EQ(stringsAt(*d.json, "id_str"), QStringList{kMathematicsList}); }},
        {"addListMember", [](TC& c, D& d) { c.addListMember(kQtFolksList, kZoe, d.success(), d.failure()); }, "POST",
         "lists/members/create.json", "form", jsonObject({{"list_id", kQtFolksList}, {"user_id", kZoe}}),
         [](const D& d) { EXPECT_EQ((*d.json)["member_count"].asInteger(), 4); }},
        {"removeListMember", [](TC& c, D& d) { c.removeListMember(kQtFolksList, kAda, d.success(), d.failure()); },
         "POST", "lists/members/destroy.json", "form", jsonObject({{"list_id", kQtFolksList}, {"user_id", kAda}}),
         [](const D& d) { EXPECT_EQ((*d.json)["member_count"].asInteger(), 2); }},
        {"subscribeList", listAction(&TC::subscribeList, kQtFolksList), "POST", "lists/subscribers/create.json", "form",
         jsonObject({{"list_id", kQtFolksList}}), [](const D& d) { EXPECT_EQ((*d.json)["following"].asBool(), true); }},
        {"unsubscribeList", listAction(&TC::unsubscribeList, kMathematicsList), "POST",
         "lists/subscribers/destroy.json", "form", jsonObject({{"list_id", kMathematicsList}}),
         [](const D& d) { EXPECT_EQ((*d.json)["following"].asBool(), false); }},
        {"fetchListMembers without a cursor",
         [](TC& c, D& d) { c.fetchListMembers(kQtFolksList, true, 200, {}, d.page(), d.failure()); }, "GET",
         "lists/members.json", "none",
         jsonObject({{"list_id", kQtFolksList}, {"count", "200"}, {"skip_status", "true"}}),
         [](const D& d) {
             // The list has three members in the seed data. That is also where the counts above
             // come from: adding zoe gives 4 and removing ada gives 2, each starting from a
             // freshly reset service.
             isPage(d, {QStringLiteral("ada_lovelace"), QStringLiteral("grace_hopper"), QStringLiteral("kenji_dev")},
                    QStringLiteral("0"));
         }},
        {"fetchListMembers with a cursor",
         [](TC& c, D& d) {
             c.fetchListMembers(kEveryoneList, false, 5, {.cursor = QStringLiteral("5"), .includeEntities = false},
                                d.page(), d.failure());
         },
         "GET", "lists/members.json", "none",
         jsonObject({{"list_id", kEveryoneList},
                     {"cursor", "5"},
                     {"count", "5"},
                     {"include_entities", "false"},
                     {"skip_status", "false"}}),
         [](const D& d) {
             // Starting at entry 5 with room for 5, the page finds four members left and ends the
             // list, hence the next cursor "0".
             isPage(d,
                    {QStringLiteral("reader_one"), QStringLiteral("reader_two"), QStringLiteral("reader_three"),
                     QStringLiteral("reader_four")},
                    QStringLiteral("0"));
             // Going back 5 entries from 5 reaches the start, and "-1" is the cursor of a first
             // page.
             EXPECT_EQ(d.previousCursor, QStringLiteral("-1"));
         }},
        {"updateList to private without a description",
         [](TC& c, D& d) {
             // The absent description must leave its key out of the form, and false for the third
             // argument becomes mode "private". The "&" in the name also has to be encoded, or the
             // form would break into another field there.
             c.updateList(kQtFolksList, QStringLiteral("Qt & friends"), false, kNone, d.success(), d.failure());
         },
         "POST", "lists/update.json", "form",
         jsonObject({{"list_id", kQtFolksList}, {"name", "Qt & friends"}, {"mode", "private"}}),
         [](const D& d) {
             EXPECT_EQ((*d.json)["name"].asString(), QStringLiteral("Qt & friends"));
             EXPECT_EQ((*d.json)["mode"].asString(), QStringLiteral("private"));
         }},
        {"updateList to public with an empty description",
         [](TC& c, D& d) {
             // QString() is a description that is present and empty, so the key is sent with an
             // empty value, unlike kNone in the row before, which sends no key.
             c.updateList(kQtFolksList, QStringLiteral("Qt folks"), true, QString(), d.success(), d.failure());
         },
         "POST", "lists/update.json", "form",
         jsonObject({{"list_id", kQtFolksList}, {"name", "Qt folks"}, {"mode", "public"}, {"description", ""}}),
         [](const D& d) {
             EXPECT_EQ((*d.json)["mode"].asString(), QStringLiteral("public"));
             // asString() returns an optional, and an empty optional does not equal an empty
             // string, so this also requires the member to be in the reply.
             EXPECT_EQ((*d.json)["description"].asString(), QString());
         }},
        {"fetchSavedSearches", [](TC& c, D& d) { c.fetchSavedSearches(workQueue(), d.success(), d.failure()); }, "GET",
         "saved_searches/list.json", "none", QJsonObject(),
         [](const D& d) {
             // The call has no parameters of its own, so the "tweet_mode" that runAll() adds is
             // the whole of what the service may see.
             EXPECT_EQ(stringsAt(*d.json, "query"),
                       (QStringList{QStringLiteral("#nuvra"), QStringLiteral("from:ada_lovelace")}));
             EXPECT_FALSE(d.onMainThread);
         }},
    };
}

// Covers options that change form on their way out. For trends, false sends no "exclude" key and
// true sends "hashtags". Whole coordinates are written with a decimal, so 45 and 10 go out as
// "45.0" and "10.0".
std::vector<Operation> searchOperations() {
    return {
        {"searchPeople with the query alone",
         [](TC& c, D& d) {
             // The returned task is visible just here, so its validity is checked inside the call
             // and not in checkResult.
             EXPECT_TRUE(c.searchPeople(QStringLiteral("lovelace"), {}, d.success(), d.failure()).isValid());
         },
         "GET", "users/search.json", "none", jsonObject({{"q", "lovelace"}}),
         [](const D& d) { EXPECT_TRUE(stringsAt(*d.json, "screen_name").contains(QStringLiteral("ada_lovelace"))); }},
        {"searchPeople with a page",
         [](TC& c, D& d) {
             c.searchPeople(QStringLiteral("reader"), {.page = 2, .count = 2, .includeEntities = true}, d.success(),
                            d.failure());
         },
         "GET", "users/search.json", "none",
         jsonObject({{"q", "reader"}, {"page", "2"}, {"count", "2"}, {"include_entities", "true"}}),
         [](const D& d) {
             // Pages count from 1: at two a page, page 2 holds the third and fourth matches.
             EXPECT_EQ(stringsAt(*d.json, "screen_name"),
                       (QStringList{QStringLiteral("reader_three"), QStringLiteral("reader_four")}));
         }},
        {"searchStatuses popular without a page",
         [](TC& c, D& d) {
             c.searchStatuses(QStringLiteral("nuvra"), TC::SearchResultType::popular, kNone, kNone, {}, d.search(),
                              d.failure());
         },
         "GET", "search/tweets.json", "none", jsonObject({{"q", "nuvra"}, {"result_type", "popular"}}),
         [](const D& d) {
             ASSERT_TRUE(d.searched);
             EXPECT_TRUE(d.statuses.asArray());
             // No count was sent, so 15 is the number the service falls back to.
             EXPECT_EQ(d.searchMetadata["count"].asInteger(), 15);
             EXPECT_TRUE(d.onMainThread);
         }},
        {"searchStatuses with a page, a queue and every refinement",
         [](TC& c, D& d) {
             // The fields are since_id, max_id and count, in that order. Ids stay texts because
             // the largest signed 64-bit value, used here, would lose its last digits as a double.
             const TwitterPage page{QStringLiteral("1"), QStringLiteral("9223372036854775807"), 5};
             // Filled by position: geocode, lang, locale, until, include_entities, callback. Most
             // of these are texts, so a swap would still compile; giving each a different value
             // lets the parameter check catch it.
             const TC::SearchRefinements refinements{QStringLiteral("51.5,-0.1,10km"),
                                                     QStringLiteral("en"),
                                                     QStringLiteral("ja"),
                                                     QStringLiteral("2030-01-01"),
                                                     true,
                                                     QStringLiteral("cb")};
             c.searchStatuses(QStringLiteral("the"), TC::SearchResultType::recent, page, workQueue(), refinements,
                              d.search(), d.failure());
         },
         "GET", "search/tweets.json", "none",
         jsonObject({{"q", "the"},
                     {"count", "5"},
                     {"since_id", "1"},
                     {"max_id", "9223372036854775807"},
                     {"geocode", "51.5,-0.1,10km"},
                     {"lang", "en"},
                     {"locale", "ja"},
                     {"result_type", "recent"},
                     {"until", "2030-01-01"},
                     {"include_entities", "true"},
                     {"callback", "cb"}}),
         [](const D& d) {
             // The count of 5 limits the page, and "next_results" in the metadata shows that the
             // service has more to give.
             EXPECT_EQ(d.statuses.asArray()->size(), 5);
             EXPECT_TRUE(d.searchMetadata["next_results"].asString());
             EXPECT_FALSE(d.onMainThread);
         }},
        {"fetchTrendLocations", [](TC& c, D& d) { c.fetchTrendLocations(d.success(), d.failure()); }, "GET",
         "trends/available.json", "none", QJsonObject(),
         [](const D& d) { EXPECT_EQ(stringsAt(*d.json, "name").value(0), QStringLiteral("Worldwide")); }},
        {"fetchTrends with hashtags",
         [](TC& c, D& d) { c.fetchTrends(QStringLiteral("1"), false, d.success(), d.failure()); }, "GET",
         "trends/place.json", "none", jsonObject({{"id", "1"}}),
         [](const D& d) {
             // The reply is an array of places with the trends inside its first entry, hence the
             // [0]. The row after this one excludes hashtags, which leaves "Café" as the one name
             // without a "#".
             EXPECT_EQ(stringsAt((*d.json)[0]["trends"], "name"),
                       (QStringList{QStringLiteral("#nuvra"), QStringLiteral("#qt6"), QStringLiteral("Café"),
                                    QStringLiteral("#emoji")}));
         }},
        {"fetchTrends without hashtags",
         [](TC& c, D& d) { c.fetchTrends(QStringLiteral("1"), true, d.success(), d.failure()); }, "GET",
         "trends/place.json", "none", jsonObject({{"id", "1"}, {"exclude", "hashtags"}}),
         [](const D& d) { EXPECT_EQ(stringsAt((*d.json)[0]["trends"], "name"), QStringList{QStringLiteral("Café")}); }},
        {"fetchClosestTrendLocations",
         [](TC& c, D& d) { c.fetchClosestTrendLocations(45, 10, d.success(), d.failure()); }, "GET",
         "trends/closest.json", "none", jsonObject({{"lat", "45.0"}, {"long", "10.0"}}),
         [](const D& d) { EXPECT_EQ(stringsAt(*d.json, "name"), QStringList{QStringLiteral("Berlin")}); }},
    };
}

// Message events carry their cursor inside the JSON, so these calls take success() and not page(),
// and the rows read "next_cursor" themselves.
std::vector<Operation> messageOperations() {
    return {
        {"fetchDirectMessageEvents on a queue",
         [](TC& c, D& d) { c.fetchDirectMessageEvents(50, kNone, workQueue(), d.success(), d.failure()); }, "GET",
         "direct_messages/events/list.json", "none", jsonObject({{"count", "50"}}),
         [](const D& d) {
             EXPECT_EQ(stringsAt((*d.json)["events"], "type").value(0), QStringLiteral("message_create"));
             EXPECT_FALSE(d.onMainThread);
         }},
        {"fetchDirectMessageEvents with a cursor",
         [](TC& c, D& d) { c.fetchDirectMessageEvents(2, QStringLiteral("2"), kNone, d.success(), d.failure()); },
         "GET", "direct_messages/events/list.json", "none", jsonObject({{"count", "2"}, {"cursor", "2"}}),
         [](const D& d) {
             EXPECT_EQ((*d.json)["events"].asArray()->size(), 2);
             // The page started at 2 and took 2 events, so the next one starts at 4.
             EXPECT_EQ((*d.json)["next_cursor"].asString(), QStringLiteral("4"));
         }},
        {"sendDirectMessage without media",
         [](TC& c, D& d) { c.sendDirectMessage(kAda, QStringLiteral("Tea at 4?"), kNone, d.success(), d.failure()); },
         "POST", "direct_messages/events/new.json", "json", QJsonObject(),
         [](const D& d) {
             // The row can check the text and recipient just as the reply echoes them; the exact
             // JSON body that was sent is compared in DirectMessageBodies.
             EXPECT_EQ((*d.json)["event"]["message_create"]["message_data"]["text"].asString(),
                       QStringLiteral("Tea at 4?"));
             EXPECT_EQ((*d.json)["event"]["message_create"]["target"]["recipient_id"].asString(), kAda);
         }},
        {"reportSpam", [](TC& c, D& d) { c.reportSpam(kZoe, d.success(), d.failure()); }, "POST",
         "users/report_spam.json", "form", jsonObject({{"user_id", kZoe}}),
         [](const D& d) { isUser(d, QStringLiteral("zoe_writes")); }},
    };
}

// A 1 by 1 PNG, the picture the profile uploads send.
QByteArray tinyPng() {
    // Decoded to raw bytes, because the upload calls take the picture itself and not its base64
    // text.
    return QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==");
}

// Status, timeline and profile operations with their options; `first` and `second` are ids of
// statuses of the service's home timeline.
std::vector<Operation> statusAndProfileOperations(const QString& first, const QString& second) {
    // The client is given raw bytes and puts base64 in the form, so this is the text the "image"
    // and "banner" fields must hold. Its closing "=" signs have to survive the form encoding.
    const QString image = QString::fromLatin1(tinyPng().toBase64());
    return {
        {"fetchStatus with every option on a queue",
         [first](TC& c, D& d) {
             // The row's closures capture the id by value, as they run after this function has
             // returned.
             c.fetchStatus(first, {.trimUser = true, .includeMyRetweet = true, .includeEntities = false}, workQueue(),
                           d.success(), d.failure());
         },
         "GET", "statuses/show.json", "none",
         jsonObject(
             {{"id", first}, {"trim_user", "true"}, {"include_my_retweet", "true"}, {"include_entities", "false"}}),
         [first](const D& d) {
             EXPECT_EQ((*d.json)["id_str"].asString(), first);
             EXPECT_FALSE(d.onMainThread);
         }},
        {"fetchStatus without options",
         [first](TC& c, D& d) { c.fetchStatus(first, {}, kNone, d.success(), d.failure()); }, "GET",
         "statuses/show.json", "none", jsonObject({{"id", first}}), [](const D& d) { EXPECT_TRUE(d.onMainThread); }},
        {"fetchStatuses",
         [first, second](TC& c, D& d) {
             c.fetchStatuses({first, second}, {.includeEntities = true, .map = false}, d.success(), d.failure());
         },
         "GET", "statuses/lookup.json", "none",
         jsonObject({{"id", first + "," + second}, {"include_entities", "true"}, {"map", "false"}}),
         [first, second](const D& d) {
             const QStringList ids = stringsAt(*d.json, "id_str");
             // Tests for membership, so the order of a lookup reply is left open.
             EXPECT_TRUE(ids.contains(first) && ids.contains(second));
         }},
        {"fetchUserTimeline with a page and options",
         [](TC& c, D& d) {
             // The page sets a count and leaves both id bounds empty, so neither "since_id" nor
             // "max_id" may appear. includeRetweets is sent under the shorter key "include_rts".
             c.fetchUserTimeline(
                 kDemo,
                 {.page = TwitterPage{std::nullopt, std::nullopt, 5}, .trimUser = true, .includeRetweets = false},
                 kNone, d.success(), d.failure());
         },
         "GET", "statuses/user_timeline.json", "none",
         jsonObject({{"user_id", kDemo}, {"count", "5"}, {"trim_user", "true"}, {"include_rts", "false"}}),
         [](const D& d) { EXPECT_TRUE(d.json->asArray()); }},
        {"fetchListStatuses",
         [](TC& c, D& d) {
             c.fetchListStatuses(
                 kQtFolksList,
                 {.page = TwitterPage{std::nullopt, std::nullopt, 3}, .includeEntities = true, .includeRetweets = true},
                 workQueue(), d.success(), d.failure());
         },
         "GET", "lists/statuses.json", "none",
         jsonObject({{"list_id", kQtFolksList}, {"count", "3"}, {"include_entities", "true"}, {"include_rts", "true"}}),
         [](const D& d) { EXPECT_TRUE(d.json->asArray()); }},
        {"fetchFavorites of a user",
         [](TC& c, D& d) {
             // With a userId the request names that user; the row after it passes empty options
             // and must send no parameter of its own.
             c.fetchFavorites({.userId = kAda, .page = TwitterPage{std::nullopt, std::nullopt, 2}}, kNone, d.success(),
                              d.failure());
         },
         "GET", "favorites/list.json", "none", jsonObject({{"user_id", kAda}, {"count", "2"}}),
         [](const D& d) { EXPECT_TRUE(d.json->asArray()); }},
        {"fetchFavorites of the account", [](TC& c, D& d) { c.fetchFavorites({}, kNone, d.success(), d.failure()); },
         "GET", "favorites/list.json", "none", QJsonObject(), [](const D& d) { EXPECT_TRUE(d.json->asArray()); }},
        {"fetchVerifiedAccount",
         [](TC& c, D& d) {
             c.fetchVerifiedAccount({.includeEntities = false, .skipStatus = true}, d.success(), d.failure());
         },
         "GET", "account/verify_credentials.json", "none",
         jsonObject({{"include_entities", "false"}, {"skip_status", "true"}}),
         [](const D& d) { isUser(d, QStringLiteral("nuvra_demo")); }},
        {"saveProfile with some fields",
         [](TC& c, D& d) {
             // Fields that are set are sent. The expected form also holds "include_entities" and
             // "skip_status", which the call does not mention, because the client adds them
             // itself.
             c.saveProfile({.name = QStringLiteral("Nuvra Demo"), .location = QStringLiteral("Lisbon")}, d.success(),
                           d.failure());
         },
         "POST", "account/update_profile.json", "form",
         jsonObject(
             {{"name", "Nuvra Demo"}, {"location", "Lisbon"}, {"include_entities", "false"}, {"skip_status", "true"}}),
         [](const D& d) { EXPECT_EQ((*d.json)["location"].asString(), QStringLiteral("Lisbon")); }},
        {"uploadProfileImage",
         [](TC& c, D& d) { c.uploadProfileImage(tinyPng(), {.skipStatus = true}, d.success(), d.failure()); }, "POST",
         "account/update_profile_image.json", "form", jsonObject({{"image", image}, {"skip_status", "true"}}),
         [](const D& d) { EXPECT_TRUE((*d.json)["profile_image_url_https"].asString()); }},
        {"uploadProfileBanner with a crop",
         [](TC& c, D& d) {
             // offsetLeft is 0 and must still be sent as "0": zero is a value here, not a missing
             // one. This row also ends with 201, the status expected both in the service's log and
             // in the response handed to the caller.
             c.uploadProfileBanner(tinyPng(), {.width = 1, .height = 1, .offsetLeft = 0, .offsetTop = 1}, d.success(),
                                   d.failure());
         },
         "POST", "account/update_profile_banner.json", "form",
         jsonObject({{"banner", image}, {"width", "1"}, {"height", "1"}, {"offset_left", "0"}, {"offset_top", "1"}}),
         [](const D& d) { EXPECT_EQ(d.status, 201); }, 201},
    };
}

// Runs the tables above against the service and also hosts the tests below that need several
// dependent steps.
class EndpointOperations : public ServiceFixture {
protected:
    // Sends each operation on a fresh service state and checks the one request the service saw and
    // what the caller was handed.
    void runAll(const std::vector<Operation>& operations) {
        // One demo account client serves the whole table, so rows are kept apart by resetting the
        // service, not by changing clients. A failed ASSERT in the loop returns from here and
        // skips the remaining rows.
        auto client = accountClient();
        for (const Operation& operation : operations) {
            // Names the row in failure messages, including those raised inside checkResult.
            SCOPED_TRACE(operation.name);
            // Two later checks depend on this: the log must start empty for the count of one
            // request, and the seed data must be back in place for results such as a member count
            // of 4 in one row and 2 in the next.
            ASSERT_TRUE(service->reset());
            Delivery delivery;
            operation.call(*client, delivery);
            // The closure may run on another thread. It raises the atomic counter after storing
            // its results, so once wait() has seen the counter move the plain fields can be read
            // here.
            ASSERT_TRUE(delivery.wait());
            // Comes before the checks on the log, so that a refused request is reported with the
            // service's error text.
            ASSERT_TRUE(delivery.succeeded()) << delivery.errorText().toStdString();

            // Takes the whole log and not just the entries for this path, so a stray request to
            // anywhere else fails the row as well.
            const QJsonArray requests = service->requests();
            ASSERT_EQ(requests.size(), 1);
            const QJsonObject seen = requests[0].toObject();
            EXPECT_EQ(seen[QLatin1String("method")].toString(), QLatin1String(operation.method));
            EXPECT_EQ(seen[QLatin1String("path")].toString(), QStringLiteral("/1.1/") + QLatin1String(operation.path));
            EXPECT_EQ(seen[QLatin1String("bodyKind")].toString(), QLatin1String(operation.bodyKind));
            EXPECT_EQ(seen[QLatin1String("status")].toInt(), operation.status);
            // A GET carries its parameters in the query, a form POST in its body.
            const bool isGet = QLatin1String(operation.method) == QLatin1String("GET");
            // A form is expected for a POST with parameters of its own. The JSON message row is a
            // POST too, but its params are empty, so it comes out as expecting no form.
            EXPECT_EQ(seen[QLatin1String("form")].toObject().isEmpty(), isGet || operation.params.isEmpty());

            QJsonObject expected = operation.params;
            // fetchFavorites without options, for example, expects exactly "tweet_mode" set to
            // "extended". A JSON body gets no such addition, so there the expected object stays
            // empty.
            if (QLatin1String(operation.bodyKind) != QLatin1String("json"))
                expected.insert(QStringLiteral("tweet_mode"), QStringLiteral("extended"));
            // "params" holds query and form parameters alike. Whole objects are compared, so an
            // unexpected parameter fails as surely as a missing one.
            EXPECT_EQ(seen[QLatin1String("params")].toObject(), expected)
                << QJsonDocument(seen[QLatin1String("params")].toObject()).toJson().toStdString();

            operation.checkResult(delivery);
            // Exactly one closure, once: nothing more arrives later.
            QCoreApplication::processEvents();
            EXPECT_EQ(delivery.calls.load(), 1);
        }
    }
};

} // namespace

TEST_F(EndpointOperations, Users) {
    runAll(userOperations());
}
TEST_F(EndpointOperations, Friendships) {
    runAll(friendshipOperations());
}
TEST_F(EndpointOperations, Lists) {
    runAll(listOperations());
}
TEST_F(EndpointOperations, SearchAndTrends) {
    runAll(searchOperations());
}
TEST_F(EndpointOperations, MessagesAndSpamReports) {
    runAll(messageOperations());
}

// Status ids are not among the fixture's constants, so two are taken from the home timeline first.
// runAll() resets the service before each row, which means that the ids have to be the same again
// after a reset.
TEST_F(EndpointOperations, StatusesTimelinesAndProfile) {
    Delivery home;
    accountClient()->fetchHomeTimeline({.page = TwitterPage{std::nullopt, std::nullopt, 2}}, kNone, home.success(),
                                       home.failure());
    ASSERT_TRUE(home.wait());
    ASSERT_TRUE(home.succeeded()) << home.errorText().toStdString();
    const QStringList ids = stringsAt(*home.json, "id_str");
    // An ASSERT, because both entries are read by index in the next step.
    ASSERT_EQ(ids.size(), 2);
    runAll(statusAndProfileOperations(ids[0], ids[1]));
}

// Checks the conversion in both directions: each value survives a round trip, and a text that
// differs in the slightest is refused.
TEST(SearchResultType, RawValuesAreExactTexts) {
    using T = TwitterClient::SearchResultType;
    for (T type : {T::mixed, T::recent, T::popular})
        EXPECT_EQ(TwitterClient::searchResultTypeFromRawValue(TwitterClient::searchResultTypeRawValue(type)), type);
    // The round trip would pass with any three distinct texts, so this pins one of them to the
    // word the service expects.
    EXPECT_EQ(TwitterClient::searchResultTypeRawValue(T::popular), QStringLiteral("popular"));
    // Matching is exact: "Recent" is not "recent", and a leading space, an empty text or an
    // unknown word gives nullopt and not a default value.
    for (const char* raw : {"Recent", "RECENT", "", " mixed", "top"})
        EXPECT_EQ(TwitterClient::searchResultTypeFromRawValue(QString::fromLatin1(raw)), std::nullopt) << raw;
}

// A message's JSON body has exactly the members the service expects: "message_data" holds only
// the text, or the text and one media attachment.
TEST_F(EndpointOperations, DirectMessageBodies) {
    auto client = accountClient();

    Delivery upload;
    // The attachment case needs a media id that the service has issued, so an upload comes first.
    // Its content is just 2048 equal bytes; the name and type are what make it a photo here.
    client->uploadMedia(
        QByteArray(2048, 'x'), QStringLiteral("photo.jpg"), QStringLiteral("image/jpeg"),
        TwitterClient::MediaCategory::messageImage, nuvra::platform::DispatchQueue::main(),
        [&upload](const JSON& json) {
            // This closure receives the JSON without a response, so Delivery::success() does not
            // fit. It does what wait() and succeeded() need, storing the result before raising
            // calls; status and onMainThread keep their defaults.
            upload.json = json;
            ++upload.calls;
        },
        upload.failure());
    ASSERT_TRUE(upload.wait());
    ASSERT_TRUE(upload.succeeded()) << upload.errorText().toStdString();
    // A missing id turns into an empty string, so the next check covers both a missing and an
    // empty one.
    const QString mediaId = (*upload.json)["media_id_string"].asString().value_or(QString());
    ASSERT_FALSE(mediaId.isEmpty());

    // mediaId is what the call is given, and messageData is the complete "message_data" object it
    // must produce.
    struct Case {
        std::optional<QString> mediaId;
        QJsonObject messageData;
    } cases[] = {
        {std::nullopt, QJsonObject{{QStringLiteral("text"), QStringLiteral("")}}},
        {mediaId, QJsonObject{{QStringLiteral("text"), QStringLiteral("")},
                              {QStringLiteral("attachment"),
                               QJsonObject{{QStringLiteral("type"), QStringLiteral("media")},
                                           {QStringLiteral("media"), QJsonObject{{QStringLiteral("id"), mediaId}}}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mediaId.value_or(QStringLiteral("no media")).toStdString());
        // Clears the log without calling reset(), since the second case still needs the media
        // uploaded above.
        ASSERT_TRUE(service->clearRequests());
        Delivery sent;
        // The text is empty on purpose: it must be sent as "" and not dropped from the body.
        client->sendDirectMessage(kGrace, QString(), c.mediaId, sent.success(), sent.failure());
        ASSERT_TRUE(sent.wait());
        ASSERT_TRUE(sent.succeeded()) << sent.errorText().toStdString();

        const QList<QJsonObject> seen = requestsTo(QStringLiteral("direct_messages/events/new.json"));
        ASSERT_EQ(seen.size(), 1);
        // Written out to the outermost level and compared as a whole, so an extra member anywhere
        // in the body fails, such as a "tweet_mode" or an empty "attachment" when there is no
        // media.
        const QJsonObject expected{
            {QStringLiteral("event"),
             QJsonObject{{QStringLiteral("type"), QStringLiteral("message_create")},
                         {QStringLiteral("message_create"),
                          QJsonObject{{QStringLiteral("target"), QJsonObject{{QStringLiteral("recipient_id"), kGrace}}},
                                      {QStringLiteral("message_data"), c.messageData}}}}}};
        EXPECT_EQ(seen[0][QLatin1String("json")].toObject(), expected);
        // Nothing may be moved into the URL either, "tweet_mode" included.
        EXPECT_EQ(seen[0][QLatin1String("query")].toObject(), QJsonObject());

        const JSON attachment = (*sent.json)["event"]["message_create"]["message_data"]["attachment"];
        // One comparison serves both cases: without media the look-ups end in an empty optional,
        // which equals the absent mediaId, and with media the reply must name the uploaded id.
        EXPECT_EQ(attachment["media"]["id_str"].asString(), c.mediaId);
    }
}

// What the operations change shows in the lists the service hands back.
TEST_F(EndpointOperations, StateFollowsTheOperations) {
    // The steps build on one another, so the service is not reset between them and their order
    // matters.
    auto client = accountClient();
    // Makes one call and waits for it. The closures hold the Delivery's address, and its atomic
    // member rules out copying or moving, so it lives on the heap and its pointer is returned.
    // EXPECT is used because ASSERT needs a function that returns void.
    auto run = [](const std::function<void(Delivery&)>& call) {
        auto delivery = std::make_unique<Delivery>();
        call(*delivery);
        EXPECT_TRUE(delivery->wait());
        EXPECT_TRUE(delivery->succeeded()) << delivery->errorText().toStdString();
        return delivery;
    };

    run([&](D& d) { client->blockUser(kZoe, d.success(), d.failure()); });
    auto blocked = run([&](D& d) { client->fetchBlockedUsers(kNone, d.page(), d.failure()); });
    // The new block is listed ahead of the one from the seed data, so the newest comes first.
    EXPECT_EQ(stringsAt(blocked->items, "id_str"), (QStringList{kZoe, kReaderThree}));

    run([&](D& d) { client->addListMember(kQtFolksList, kReaderOne, d.success(), d.failure()); });
    // The count of 200 is far more than the list holds, so the new member cannot be hidden on a
    // second page.
    auto members = run([&](D& d) { client->fetchListMembers(kQtFolksList, true, 200, {}, d.page(), d.failure()); });
    EXPECT_TRUE(stringsAt(members->items, "id_str").contains(kReaderOne));

    auto sent =
        run([&](D& d) { client->sendDirectMessage(kAda, QStringLiteral("Hello 👋"), kNone, d.success(), d.failure()); });
    // The id from the reply ties the listed event to this very message; the text alone could match
    // another one.
    const auto sentId = (*sent->json)["event"]["id"].asString();
    ASSERT_TRUE(sentId);
    auto events = run([&](D& d) { client->fetchDirectMessageEvents(50, kNone, kNone, d.success(), d.failure()); });
    // Events are listed newest first, so the message just sent is at index 0.
    EXPECT_EQ((*events->json)["events"][0]["id"].asString(), sentId);
    EXPECT_EQ((*events->json)["events"][0]["message_create"]["message_data"]["text"].asString(),
              QStringLiteral("Hello 👋"));

    // Nothing to be called: the request is still sent.
    client->muteUser(kGrace, nullptr, nullptr);
    // There is no closure to wait for, so the log is polled until the request turns up. Reading
    // the mute list before that could miss the change.
    ASSERT_TRUE(waitFor([] { return !requestsTo(QStringLiteral("mutes/users/create.json")).isEmpty(); }));
    auto muted = run([&](D& d) { client->fetchMutedUsers(kNone, d.page(), d.failure()); });
    EXPECT_TRUE(stringsAt(muted->items, "id_str").contains(kGrace));
}

// The people search hands back its request so that a newer search can end it while it runs.
TEST_F(EndpointOperations, APeopleSearchCanBeCancelledInFlight) {
    // Holds the reply back for 30 seconds, so the search is still running when it is cancelled.
    ASSERT_TRUE(service->setFault(QJsonObject{{QStringLiteral("route"), QStringLiteral("/1.1/users/search.json")},
                                              {QStringLiteral("delayMs"), 30000}}));
    auto client = accountClient();
    Delivery replaced;
    // The task is kept because it is the handle through which this one request can be ended.
    const RequestTask task = client->searchPeople(QStringLiteral("ada"), {.count = 20, .includeEntities = true},
                                                  replaced.success(), replaced.failure());
    // Makes sure the request has reached the service; cancelling straight away could end it before
    // it was sent, which would be a different case.
    ASSERT_TRUE(waitFor([] { return !requestsTo(QStringLiteral("users/search.json")).isEmpty(); }));
    task.cancel();
    // Cancelling does not silence the request: the failure closure still runs, and its error says
    // that it was a cancellation.
    ASSERT_TRUE(replaced.wait());
    ASSERT_TRUE(replaced.error);
    EXPECT_TRUE(replaced.error->isCancellation()) << replaced.errorText().toStdString();
    // The success closure must not have stored a result for the search that was given up.
    EXPECT_FALSE(replaced.json);
}
