// Awkward input: texts that need encoding reach the service intact and correctly signed; requests
// about things the service does not know fail with the service's own error.
#include "EndpointsServiceFixture.h"

using namespace nuvra::api;

using namespace endpoints;

namespace {

// Adds nothing but a suite name; the fixture's SetUp() still removes the account clients before
// each test.
class EndpointInput : public ServiceFixture {};

using Call = std::function<void(TwitterClient&, Delivery&)>;

// Left untyped so that it converts to whichever optional a call takes, such as a page, a queue, a
// flag or a media id.
const auto kNone = std::nullopt;

} // namespace

// Sends one text through the three places a request can carry it: the query string, a form body
// and a JSON body. Each row must succeed and the logged text must equal the original, so an
// encoding mistake shows up in the row for its own carrier.
TEST_F(EndpointInput, AwkwardTextsArriveIntactAndSigned) {
    // Brackets, quotes, "&", "=", "+", a literal percent escape, a hash and emoji outside the BMP.
    const QString text = QStringLiteral("[qt] \"café & tea\" a&b=c+d 100%25 #x 🎉👩‍💻");
    // The service logs the text under a different key for each carrier, so a row brings its own
    // seenText to dig it out.
    struct Case {
        const char* name;
        Call call;
        const char* path;
        std::function<QString(const QJsonObject& request)> seenText;
    } cases[] = {
        {"tweet search (query string)",
         [&](TwitterClient& c, Delivery& d) {
             c.searchStatuses(text, TwitterClient::SearchResultType::mixed, kNone, kNone, {}, d.search(), d.failure());
         },
         "search/tweets.json",
         [](const QJsonObject& r) { return r[QLatin1String("query")][QLatin1String("q")].toString(); }},
        {"people search (query string)",
         [&](TwitterClient& c, Delivery& d) {
             c.searchPeople(text, {.count = 20, .includeEntities = true}, d.success(), d.failure());
         },
         "users/search.json",
         [](const QJsonObject& r) { return r[QLatin1String("query")][QLatin1String("q")].toString(); }},
        {"list description (form body)",
         [&](TwitterClient& c, Delivery& d) {
             // In a form body a raw "&" would start a new field and a raw "+" would be read as a
             // space, so the description comes back whole only if such characters were
             // percent-encoded.
             c.updateList(kQtFolksList, QStringLiteral("Qt folks"), true, text, d.success(), d.failure());
         },
         "lists/update.json",
         [](const QJsonObject& r) { return r[QLatin1String("form")][QLatin1String("description")].toString(); }},
        {"direct message (JSON body)",
         [&](TwitterClient& c, Delivery& d) { c.sendDirectMessage(kAda, text, kNone, d.success(), d.failure()); },
         "direct_messages/events/new.json",
         [](const QJsonObject& r) {
             // A level missing from the nesting yields an undefined value and in the end an empty
             // string, which fails the comparison instead of crashing.
             return r[QLatin1String("json")][QLatin1String("event")][QLatin1String("message_create")]
                     [QLatin1String("message_data")][QLatin1String("text")]
                         .toString();
         }},
    };

    auto client = accountClient();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(service->clearRequests());
        // The closures keep this object's address, so a row waits for one of them before the
        // delivery goes out of scope. A new one for each row also starts calls at 0, which
        // succeeded() needs to find exactly 1.
        Delivery delivery;
        c.call(*client, delivery);
        ASSERT_TRUE(delivery.wait());
        // A signature the service computes differently answers 401 with code 32.
        EXPECT_TRUE(delivery.succeeded()) << delivery.errorText().toStdString();
        const QList<QJsonObject> seen = requestsTo(QLatin1String(c.path));
        ASSERT_EQ(seen.size(), 1);
        EXPECT_EQ(seen[0][QLatin1String("status")].toInt(), 200);
        // For example, "100%25" must travel in a query as "100%2525"; sent as it stands it would
        // be decoded to "100%".
        EXPECT_EQ(c.seenText(seen[0]), text);
    }
}

// Each row uses an id the service does not know and must end in the failure closure with HTTP
// status 404. The service's own code tells the cases apart: 50 for a user, 17 for a lookup without
// a match, 34 for a list or trend place and 108 for a message recipient.
TEST_F(EndpointInput, UnknownIdsFailWithTheServiceError) {
    const QString unknown = QStringLiteral("999");
    struct Case {
        const char* name;
        Call call;
        qint64 errorCode;
        const char* message;
    } cases[] = {
        {"fetchUser", [&](TwitterClient& c, Delivery& d) { c.fetchUser(unknown, true, d.success(), d.failure()); }, 50,
         "User not found."},
        {"fetchUsers", [&](TwitterClient& c, Delivery& d) { c.fetchUsers({unknown}, kNone, d.success(), d.failure()); },
         17, "No user matches for specified terms."},
        {"fetchFollowers",
         [&](TwitterClient& c, Delivery& d) {
             c.fetchFollowers(unknown, {.count = 200, .skipStatus = true, .includeUserEntities = true}, d.page(),
                              d.failure());
         },
         50, "User not found."},
        {"blockUser", [&](TwitterClient& c, Delivery& d) { c.blockUser(unknown, d.success(), d.failure()); }, 50,
         "User not found."},
        {"followUser", [&](TwitterClient& c, Delivery& d) { c.followUser(unknown, kNone, d.success(), d.failure()); },
         50, "User not found."},
        {"fetchListMembers",
         [&](TwitterClient& c, Delivery& d) { c.fetchListMembers(unknown, true, 200, {}, d.page(), d.failure()); }, 34,
         "Sorry, that page does not exist."},
        {"addListMember",
         [&](TwitterClient& c, Delivery& d) { c.addListMember(kQtFolksList, unknown, d.success(), d.failure()); }, 50,
         "User not found."},
        {"fetchTrends", [&](TwitterClient& c, Delivery& d) { c.fetchTrends(unknown, false, d.success(), d.failure()); },
         34, "Sorry, that page does not exist."},
        {"sendDirectMessage",
         [&](TwitterClient& c, Delivery& d) {
             c.sendDirectMessage(unknown, QStringLiteral("hi"), kNone, d.success(), d.failure());
         },
         108, "Cannot find specified user."},
        {"reportSpam", [&](TwitterClient& c, Delivery& d) { c.reportSpam(unknown, d.success(), d.failure()); }, 50,
         "User not found."},
    };

    auto client = accountClient();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Delivery delivery;
        c.call(*client, delivery);
        ASSERT_TRUE(delivery.wait());
        // json is set by success() and paged by page(), so these two checks show that neither kind
        // of success closure ran.
        EXPECT_FALSE(delivery.json);
        EXPECT_FALSE(delivery.paged);
        ASSERT_TRUE(delivery.error);
        const TwitterError* error = delivery.error->twitterError();
        ASSERT_TRUE(error) << delivery.errorText().toStdString();
        EXPECT_EQ(error->kind.type(), TwitterError::ErrorKind::Type::urlResponseError);
        EXPECT_EQ(error->kind.status(), 404);
        EXPECT_EQ(error->kind.errorCode(), c.errorCode);
        EXPECT_EQ(error->kind.errorMessage(), QString::fromLatin1(c.message));
        // None of these calls names a queue, and without one the closure is expected on the main
        // thread.
        EXPECT_TRUE(delivery.onMainThread);
    }
}

// An empty id list is still sent, as an empty "user_id"; the service then finds nobody.
TEST_F(EndpointInput, EmptyIdListStillSendsItsKey) {
    auto client = accountClient();
    Delivery delivery;
    client->fetchUsers({}, kNone, delivery.success(), delivery.failure());
    ASSERT_TRUE(delivery.wait());
    ASSERT_TRUE(delivery.error && delivery.error->twitterError());
    EXPECT_EQ(delivery.error->twitterError()->kind.errorCode(), 17);

    const QList<QJsonObject> seen = requestsTo(QStringLiteral("users/lookup.json"));
    ASSERT_EQ(seen.size(), 1);
    const QJsonObject query = seen[0][QLatin1String("query")].toObject();
    // contains() tells an empty value from a missing key; toString() alone would give an empty
    // string for both.
    ASSERT_TRUE(query.contains(QLatin1String("user_id")));
    EXPECT_EQ(query[QLatin1String("user_id")].toString(), QString());
}
