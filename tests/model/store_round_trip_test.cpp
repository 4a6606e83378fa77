/*
 * Writes mapped statuses, users, lists and messages to a store in a StoreFolder and checks what
 * comes back. Objects start out unmanaged, are added inside safeWrite, and are then read through
 * filters or primary keys and compared with a second mapping of the same JSON. The later tests
 * cover what depends on several rows: cascading deletes, updates that must reach every stored copy
 * of a status or list, and per-account copies of messages. safeWrite returns a value only on
 * failure, hence the checks that has_value() is false.
 */
#include "model/Account.h"
#include "model/AccountRows.h"
#include "model/DirectMessageEvent.h"
#include "model/ModelFixtures.h"
#include "model/Status.h"
#include "model/TwitterList.h"

#include <thread>

using namespace nuvra::api;

using namespace nuvra;
using namespace nuvra::model;
using namespace nuvra::model::testing;

namespace {

// The page test also maps this list as one page and derives its expected row count from it, so a
// new fixture with nested statuses changes the 3 added there.
const char* statusFixtures[] = {"full_text_range",     "amp_escaped",      "reply_leading_mentions",
                                "quote_trailing_link", "photos",           "video",
                                "animated_gif",        "retweet_of_quote", "emoji_entities"};

class RoundTrip : public ::testing::TestWithParam<const char*> {};

// A mapped status added to the store, read back and detached equals the same tweet mapped again
// (adding turns the added value itself into the stored object).
TEST_P(RoundTrip, StatusComesBackEqual) {
    // Declared before the realm in each test, so that the realm handle is released first when the
    // test ends.
    StoreFolder folder;
    store::RealmRef realm = folder.open();
    ASSERT_TRUE(realm);
    const JSON json = fixture(QString::fromLatin1(GetParam()));
    const Status added = *Status::fromJson(json, QStringLiteral("1001"));
    const Status expected = *Status::fromJson(json, QStringLiteral("1001"));
    ASSERT_FALSE(realm->safeWrite([&] { realm->add(added.object()); }).has_value());

    // Filters on the id as well, because a fixture with a retweeted or quoted tweet stores those
    // as further Status rows of the same account.
    const store::Results found =
        realm->objects(QStringLiteral("Status"))
            .filter(QStringLiteral("id == %@ AND accountId == %@"), {expected.id(), QStringLiteral("1001")});
    ASSERT_EQ(found.count(), 1);
    // The copy no longer belongs to the store, so comparing it shows that detaching keeps nested
    // objects too.
    const store::Object copy = found.first().detached();
    EXPECT_FALSE(copy.isManaged());
    QString difference;
    EXPECT_TRUE(deepEqual(copy, expected.object(), &difference)) << difference.toStdString();
    // The stored object is compared directly as well, which tells a loss in storing from a loss in
    // detaching.
    EXPECT_TRUE(deepEqual(found.first(), expected.object(), &difference)) << difference.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RoundTrip, ::testing::ValuesIn(statusFixtures),
                         [](const auto& info) { return std::string(info.param); });

TEST(RoundTripOthers, UserListAndMessageComeBackEqual) {
    StoreFolder folder;
    store::RealmRef realm = folder.open();
    ASSERT_TRUE(realm);
    const JSON userJson = fixture(QStringLiteral("user_description"));
    const JSON eventJson = fixture(QStringLiteral("dm_event_media"));
    const QByteArray listText =
        R"({"id_str": "7", "name": "Qt", "slug": "qt", "created_at": "Wed Mar 14 09:12:00 +0000 2012",
        "mode": "public", "description": "all things Qt", "following": true, "user": {"id_str": "1", "name": "A", "screen_name": "a"}})";

    // Each pair holds two separate mappings: the first is added and becomes managed, the second
    // stays untouched as the expected value.
    const std::vector<std::pair<store::Object, store::Object>> pairs = {
        {User::fromJson(userJson)->object(), User::fromJson(userJson)->object()},
        {TwitterList::fromJson(JSON::fromData(listText))->object(),
         TwitterList::fromJson(JSON::fromData(listText))->object()},
        {DirectMessageEvent::fromJson(eventJson, QStringLiteral("1001"))->object(),
         DirectMessageEvent::fromJson(eventJson, QStringLiteral("1001"))->object()},
    };
    // Keeps what add() returns, in the order of the pairs, so that the three types can be compared
    // by index without a query for each.
    std::vector<store::Object> stored;
    ASSERT_FALSE(realm
                     ->safeWrite([&] {
                         for (const auto& pair : pairs)
                             stored.push_back(realm->add(pair.first));
                     })
                     .has_value());
    for (size_t i = 0; i < pairs.size(); ++i) {
        QString difference;
        EXPECT_TRUE(deepEqual(stored[i].detached(), pairs[i].second, &difference)) << difference.toStdString();
    }
}

// Refreshes map a page on a worker thread and add it on the thread that writes.
TEST(RoundTripOthers, PageMappedOnAnotherThreadIsAddedInOneWrite) {
    StoreFolder folder;
    store::RealmRef realm = folder.open();
    ASSERT_TRUE(realm);
    // Builds a JSON array by hand: each fixture is followed by a comma, and the last comma is then
    // overwritten with the closing bracket.
    QByteArray page = "[";
    for (const char* name : statusFixtures)
        page += fixtureBytes(QString::fromLatin1(name)) + ",";
    page[page.size() - 1] = ']';
    std::vector<Status> statuses;
    // Mapping needs no realm, so the worker touches only page and statuses; the realm handle stays
    // on the thread that opened it. join() has to come before statuses is read, as nothing else
    // orders the two threads.
    std::thread worker([&] { statuses = Status::fromJsonArray(JSON::fromData(page), QStringLiteral("1001")); });
    worker.join();
    // Shows that no tweet of the page was dropped, and front() below relies on the vector not
    // being empty.
    ASSERT_EQ(statuses.size(), std::size(statusFixtures));
    std::vector<store::Object> objects;
    for (const Status& status : statuses)
        objects.push_back(status.object());
    ASSERT_FALSE(realm
                     ->safeWrite([&] {
                         for (const store::Object& object : objects)
                             realm->add(object);
                     })
                     .has_value());
    // The objects vector holds handles to the same objects, so adding them also turned the mapped
    // statuses into managed ones.
    EXPECT_TRUE(statuses.front().isManaged());
    // Nested statuses carry the account id too: the retweet of a quote brings two and the quote
    // one, which makes 9 + 3 = 12.
    EXPECT_EQ(realm->objects(QStringLiteral("Status"))
                  .filter(QStringLiteral("accountId == %@"), {QStringLiteral("1001")})
                  .count(),
              qsizetype(std::size(statusFixtures)) + 3); // and the nested retweeted and quoted statuses
}

// A status owns its author, entities, media (with their variants) and nested statuses: deleting
// it with what it owns leaves no row behind.
TEST(RoundTripOthers, DeletingAStatusTakesEverythingItOwns) {
    StoreFolder folder;
    store::RealmRef realm = folder.open();
    ASSERT_TRUE(realm);
    // Lives outside the lambda because the second write deletes through this handle.
    Status stored;
    ASSERT_FALSE(
        realm
            ->safeWrite([&] {
                stored = Status(realm->add(
                    Status::fromJson(fixture(QStringLiteral("retweet_of_quote")), QStringLiteral("1"))->object()));
                // Brings in a media entity with variants, so the check also covers that deeper
                // level of ownership.
                realm->add(Status::fromJson(fixture(QStringLiteral("video")), QStringLiteral("1"))->object());
            })
            .has_value());
    ASSERT_FALSE(realm
                     ->safeWrite([&] {
                         // Starting from the retweet, the cascade has to pass through the quote to
                         // the tweet it quotes. The video status is deleted through a query
                         // result, so both forms of the call are used.
                         realm->removeCascading(stored.object());
                         realm->removeCascading(
                             realm->objects(QStringLiteral("Status"))
                                 .filter(QStringLiteral("id == %@"), {QStringLiteral("1500000000000000006")}));
                     })
                     .has_value());
    // Counts whole tables rather than looking up ids, so an orphaned row of any listed type makes
    // the test fail.
    for (const char* name :
         {"Status", "User", "UrlEntity", "HashtagEntity", "UserMentionEntity", "MediaEntity", "VideoEntityVariant"})
        EXPECT_EQ(realm->objects(QString::fromLatin1(name)).count(), 0) << name;
}

TEST(StoredCopies, LikeAndRetweetStateReachEveryCopyOfTheAccountOnly) {
    StoreFolder folder;
    store::RealmRef realm = folder.open();
    ASSERT_TRUE(realm);
    // Account A holds the quoted tweet on its own, inside a quote, and once more; B holds it once.
    const JSON quoted = fixture(QStringLiteral("quote_trailing_link"))["quoted_status"];
    const JSON quote = fixture(QStringLiteral("quote_trailing_link"));
    ASSERT_FALSE(realm
                     ->safeWrite([&] {
                         realm->add(Status::fromJson(quoted, QStringLiteral("A"))->object());
                         realm->add(Status::fromJson(quote, QStringLiteral("A"))->object());
                         realm->add(Status::fromJson(quoted, QStringLiteral("A"))->object());
                         realm->add(Status::fromJson(quoted, QStringLiteral("B"))->object());
                     })
                     .has_value());

    // Plays the part of the service's answer to a like or retweet: it has the same id but isn't
    // added to the store, and only its values are carried over.
    Status reply = *Status::fromJson(quoted, QStringLiteral("A"));
    reply.setLikedByMe(true);
    reply.setRetweetedByMe(true);
    reply.setLikeCount(99);
    reply.setRetweetCount(7);
    // Called outside safeWrite and without a realm, unlike the list version below; a returned
    // value means that it failed. The handle used here is refreshed afterwards, before its rows
    // are read.
    ASSERT_FALSE(Status::updateStoredCopies(reply, QStringLiteral("A")).has_value());

    realm->refresh();
    // Filters by id alone, so that B's copy is among the results and can be shown to be unchanged.
    const store::Results copies = realm->objects(QStringLiteral("Status"))
                                      .filter(QStringLiteral("id == %@"), {QStringLiteral("1400000000000000004")});
    ASSERT_EQ(copies.count(), 4);
    int changed = 0;
    for (const store::Object& object : copies) {
        const Status copy(object);
        const bool ofA = copy.accountId() == QLatin1String("A");
        EXPECT_EQ(copy.likedByMe(), ofA);
        EXPECT_EQ(copy.retweetedByMe(), ofA);
        // 17 and 4 are the counts in the fixture, which B's copy must keep.
        EXPECT_EQ(copy.likeCount(), ofA ? 99 : 17);
        EXPECT_EQ(copy.retweetCount(), ofA ? 7 : 4);
        EXPECT_EQ(copy.displayText(), QStringLiteral("The original #take"));
        // Adds 1 for each copy of A: the one on its own, the one inside the quote and the repeated
        // one.
        changed += ofA;
    }
    EXPECT_EQ(changed, 3);
}

// The list's own fields reach every stored copy; "following" is the acting account's relation to
// the list and reaches that account's copies only (its lists row and its columns).
TEST(StoredCopies, ListChangesReachEveryCopyAndFollowingOnlyTheActingAccounts) {
    StoreFolder folder;
    store::RealmRef realm = folder.open();
    ASSERT_TRUE(realm);
    // Has neither "mode" nor "following"; such a list reads as private and not followed, so the
    // update below has something to change in both.
    const QByteArray listText =
        R"({"id_str": "7", "name": "Qt", "slug": "qt", "created_at": "Wed Mar 14 09:12:00 +0000 2012",
        "description": "old", "user": {"id_str": "1", "name": "A", "screen_name": "a"}})";
    // Maps the JSON anew on each call, so every place gets its own object. A single shared object
    // would let one update appear everywhere and prove nothing.
    const auto listCopy = [&] { return *TwitterList::fromJson(JSON::fromData(listText)); };
    const AccountLists listsOfA = AccountLists::getOrCreate(*realm, QStringLiteral("A"));
    const AccountLists listsOfB = AccountLists::getOrCreate(*realm, QStringLiteral("B"));
    ASSERT_FALSE(realm
                     ->safeWrite([&] {
                         // Gives each account two copies, one in its lists row and one in a
                         // column. The column is attached to the account before that is added, so
                         // it is stored along with it.
                         for (const char* accountId : {"A", "B"}) {
                             AccountLists lists = QLatin1String(accountId) == QLatin1String("A") ? listsOfA : listsOfB;
                             lists.lists().append(listCopy());
                             Account account = Account::make();
                             account.setId(QString::fromLatin1(accountId));
                             Column column = Column::make();
                             column.setTwitterList(listCopy());
                             account.columns().append(column);
                             realm->add(account.object());
                         }
                         // A list with another id next to the matching one, to show that the
                         // update selects by id.
                         TwitterList other = listCopy();
                         other.setId(QStringLiteral("8"));
                         AccountLists(listsOfA).lists().append(other);
                     })
                     .has_value());

    // The description is absent, the date can't be parsed and the user is null. The first empties
    // the stored text, while the other two leave the stored values in place.
    TwitterList changed = *TwitterList::fromJson(JSON::fromData(
        R"({"id_str": "7", "name": "Qt 6", "slug": "qt-6", "created_at": "x", "mode": "public", "following": true, "user": null})"));
    // This update runs inside the caller's write, so it is wrapped in safeWrite here.
    ASSERT_FALSE(realm->safeWrite([&] { TwitterList::updateStoredCopies(changed, QStringLiteral("A")); }).has_value());

    const auto check = [&](const TwitterList& list, bool ofA) {
        const bool same = list.id() == QLatin1String("7");
        EXPECT_EQ(list.name(), same ? QStringLiteral("Qt 6") : QStringLiteral("Qt"));
        EXPECT_EQ(list.slug(), same ? QStringLiteral("qt-6") : QStringLiteral("qt"));
        EXPECT_EQ(list.desc(), same ? QStringLiteral("") : QStringLiteral("old"));
        EXPECT_EQ(list.isPrivate(), !same);
        // Takes both the right list and the acting account: B's copies of list 7 get the new name
        // but stay unfollowed, and so does A's list 8.
        EXPECT_EQ(list.following(), same && ofA);
        EXPECT_FALSE(list.user().isNull()); // left as it was
        EXPECT_TRUE(list.createdAt().has_value());
    };
    int copies = 0;
    for (const char* accountId : {"A", "B"}) {
        const bool ofA = QLatin1String(accountId) == QLatin1String("A");
        for (const TwitterList& list : AccountLists::getOrCreate(*realm, QString::fromLatin1(accountId)).lists()) {
            check(list, ofA);
            ++copies;
        }
        for (const Column& column : Account::find(*realm, QString::fromLatin1(accountId)).columns()) {
            check(column.twitterList(), ofA);
            ++copies;
        }
    }
    // Two copies for each of the two accounts plus list 8 make 5. Without this count, empty lists
    // or columns would let the loops pass unchecked.
    EXPECT_EQ(copies, 5);
}

TEST(DirectMessages, EachSignedInAccountKeepsItsOwnCopyOfAnEvent) {
    StoreFolder folder;
    store::RealmRef realm = folder.open();
    ASSERT_TRUE(realm);
    const JSON event = fixture(QStringLiteral("dm_event_media"));
    ASSERT_FALSE(realm
                     ->safeWrite([&] {
                         realm->add(DirectMessageEvent::fromJson(event, QStringLiteral("1001"))->object());
                         realm->add(DirectMessageEvent::fromJson(event, QStringLiteral("1002"))->object());
                         // The next refresh of the first account meets the same event again.
                         DirectMessageEvent again = *DirectMessageEvent::fromJson(event, QStringLiteral("1001"));
                         again.setRead(true);
                         // Modified makes add() update the row with the same primary key, so the
                         // third add leaves two rows, not three.
                         realm->add(again.object(), store::UpdatePolicy::Modified);
                     })
                     .has_value());

    const store::Results messages = realm->objects(QStringLiteral("DirectMessageEvent"));
    ASSERT_EQ(messages.count(), 2);
    // The key combines account and event id, which is what allows one event to be stored once per
    // account.
    const DirectMessageEvent ofFirst(realm->object(
        QStringLiteral("DirectMessageEvent"),
        DirectMessageEvent::primaryKeyFor(QStringLiteral("1001"), QStringLiteral("1700000000000000001"))));
    const DirectMessageEvent ofSecond(realm->object(
        QStringLiteral("DirectMessageEvent"),
        DirectMessageEvent::primaryKeyFor(QStringLiteral("1002"), QStringLiteral("1700000000000000001"))));
    ASSERT_FALSE(ofFirst.isNull());
    ASSERT_FALSE(ofSecond.isNull());
    // Direction is worked out from the account: the same event is incoming for 1001 and outgoing
    // for 1002, whose copy names 1001 as the other user.
    EXPECT_TRUE(ofFirst.incoming());
    EXPECT_TRUE(ofFirst.read());
    EXPECT_FALSE(ofSecond.incoming());
    EXPECT_EQ(ofSecond.userId(), QStringLiteral("1001"));
    // Adding the event again must not double its media: the list still has one entry.
    EXPECT_EQ(ofFirst.mediaEntities().count(), 1);

    DirectMessageUpdate update = DirectMessageUpdate::make();
    update.setAccountId(QStringLiteral("1001"));
    update.setLastUpdate(QDateTime::fromMSecsSinceEpoch(5000, Qt::UTC));
    ASSERT_FALSE(realm->safeWrite([&] { realm->add(update.object(), store::UpdatePolicy::Modified); }).has_value());
    // This row is keyed by the account id alone, so an account has a single time of last update.
    EXPECT_EQ(
        DirectMessageUpdate(realm->object(QStringLiteral("DirectMessageUpdate"), QStringLiteral("1001"))).lastUpdate(),
        QDateTime::fromMSecsSinceEpoch(5000, Qt::UTC));
}

} // namespace
