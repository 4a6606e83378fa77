/*
 * Checks a service's HTTP API from the outside, through signed requests and what comes back. One
 * test walks a table of routes and checks status and shape; the others follow a change from one
 * request into the next, page through cursors and search results, and send odd text and unknown
 * ids. Expected counts, such as 8 followers or 12 message events, depend on the data the service
 * holds, so changing that data means changing these numbers. Requests within a test run in
 * sequence on one service, and a POST can change what later requests see.
 */
#include "ServiceTestClient.h"
#include "support/ServiceSuite.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace servicetest;

namespace {

class EndpointsTest : public ServiceSuite {
protected:
    Reply call(const QByteArray& method, const QString& path, const Params& params) {
        // The path has to be relative, without a leading slash: resolved() would otherwise replace
        // the path of the base URL instead of adding to it. Each call is signed for the same
        // account.
        return send(manager, method, service->apiBaseUrl().resolved(QUrl(path)), params,
                    signingFor(ServiceProcess::account()));
    }
    static QStringList field(const QJsonArray& items, const char* key) {
        // Keeps the order of the items and adds an empty string for an item without the key, so
        // the result is as long as items.
        QStringList out;
        for (const QJsonValue& v : items)
            out.append(v.toObject().value(QLatin1String(key)).toString());
        return out;
    }

    QNetworkAccessManager manager;
};

const QString kAda = QStringLiteral("1000000002");
const QString kZoe = QStringLiteral("1000000004");
const QString kReaderOne = QStringLiteral("1000000007");

TEST_F(EndpointsTest, EveryRouteAnswersWithTheExpectedShape) {
    struct Case {
        QByteArray method;
        QString path;
        Params params;
        // The predicate gets the parsed body whatever the status was, so it must cope with an
        // empty document; Qt's JSON lookups do, by yielding empty values.
        std::function<bool(const QJsonDocument&)> shape;
    };
    auto isArray = [](const QJsonDocument& d) { return d.isArray() && !d.array().isEmpty(); };
    auto hasKey = [](const char* key) {
        // The pointer is captured by value, which holds because each key is a string literal. An
        // array body gives an empty object and so false.
        return [key](const QJsonDocument& d) { return d.object().contains(QLatin1String(key)); };
    };
    auto isUser = hasKey("screen_name");
    auto isList = hasKey("slug");
    // The id is kept as text because it lies above 9007199254740992, the limit up to which a
    // double holds every integer; as a JSON number it could come back changed.
    const QString qtFolks = QStringLiteral("1600000000000000001");
    // The rows run from top to bottom on the same service, and the order matters for the POST
    // rows: the mute of kZoe, the follow of kReaderOne and the subscription to qtFolks are each
    // undone by the row after them. A new row that leaves something changed can upset the counts
    // below it.
    const Case cases[] = {
        {"GET",
         QStringLiteral("users/show.json"),
         {{QStringLiteral("screen_name"), QStringLiteral("ADA_lovelace")}},
         isUser},
        {"GET",
         QStringLiteral("users/show.json"),
         {{QStringLiteral("user_id"), kAda}, {QStringLiteral("include_entities"), QStringLiteral("true")}},
         isUser},
        {"GET",
         QStringLiteral("users/lookup.json"),
         {{QStringLiteral("user_id"), kAda + QLatin1Char(',') + kZoe}},
         [](const QJsonDocument& d) { return d.array().size() == 2; }},
        {"GET",
         QStringLiteral("blocks/list.json"),
         {{QStringLiteral("include_entities"), QStringLiteral("false")},
          {QStringLiteral("skip_status"), QStringLiteral("true")}},
         hasKey("next_cursor_str")},
        {"GET",
         QStringLiteral("mutes/users/list.json"),
         {{QStringLiteral("include_entities"), QStringLiteral("false")},
          {QStringLiteral("skip_status"), QStringLiteral("true")}},
         hasKey("users")},
        {"POST",
         QStringLiteral("mutes/users/create.json"),
         {{QStringLiteral("user_id"), kZoe},
          {QStringLiteral("include_entities"), QStringLiteral("false")},
          {QStringLiteral("skip_status"), QStringLiteral("true")}},
         isUser},
        {"POST", QStringLiteral("mutes/users/destroy.json"), {{QStringLiteral("user_id"), kZoe}}, isUser},
        {"GET",
         QStringLiteral("friends/list.json"),
         {{QStringLiteral("user_id"), kAda}, {QStringLiteral("count"), QStringLiteral("200")}},
         hasKey("users")},
        {"GET",
         QStringLiteral("friendships/lookup.json"),
         {{QStringLiteral("user_id"), kAda}},
         [](const QJsonDocument& d) {
             return d.array()
                 .first()
                 .toObject()
                 .value(QLatin1String("connections"))
                 .toArray()
                 .contains(QStringLiteral("followed_by"));
         }},
        {"GET",
         QStringLiteral("friendships/show.json"),
         {{QStringLiteral("source_id"), QStringLiteral("1000000001")}, {QStringLiteral("target_id"), kAda}},
         [](const QJsonDocument& d) {
             // toBool() gives false for a missing field, so the row passes only on an explicit
             // true.
             return d.object()
                 .value(QLatin1String("relationship"))
                 .toObject()
                 .value(QLatin1String("source"))
                 .toObject()
                 .value(QLatin1String("following"))
                 .toBool();
         }},
        {"POST",
         QStringLiteral("friendships/update.json"),
         {{QStringLiteral("user_id"), kAda}, {QStringLiteral("retweets"), QStringLiteral("false")}},
         [](const QJsonDocument& d) {
             // The default here is true, so a missing want_retweets fails the row; with the plain
             // default of false, a body without the field would pass as if the update had worked.
             // The rows that check following after a destroy use toBool(true) for the same reason.
             return !d.object()
                         .value(QLatin1String("relationship"))
                         .toObject()
                         .value(QLatin1String("source"))
                         .toObject()
                         .value(QLatin1String("want_retweets"))
                         .toBool(true);
         }},
        {"POST",
         QStringLiteral("friendships/create.json"),
         {{QStringLiteral("user_id"), kReaderOne}, {QStringLiteral("follow"), QStringLiteral("false")}},
         [](const QJsonDocument& d) { return d.object().value(QLatin1String("following")).toBool(); }},
        {"POST",
         QStringLiteral("friendships/destroy.json"),
         {{QStringLiteral("user_id"), kReaderOne}},
         [](const QJsonDocument& d) { return !d.object().value(QLatin1String("following")).toBool(true); }},
        {"GET",
         QStringLiteral("lists/memberships.json"),
         {{QStringLiteral("user_id"), kAda},
          {QStringLiteral("count"), QStringLiteral("1000")},
          {QStringLiteral("filter_to_owned_lists"), QStringLiteral("true")}},
         [](const QJsonDocument& d) { return d.object().value(QLatin1String("lists")).toArray().size() == 2; }},
        {"GET",
         QStringLiteral("lists/list.json"),
         {{QStringLiteral("reverse"), QStringLiteral("false")}},
         [](const QJsonDocument& d) { return d.array().size() == 4; }},
        {"GET", QStringLiteral("lists/list.json"), {{QStringLiteral("user_id"), kAda}}, isArray},
        {"POST",
         QStringLiteral("lists/subscribers/create.json"),
         {{QStringLiteral("list_id"), qtFolks}},
         [](const QJsonDocument& d) { return d.object().value(QLatin1String("following")).toBool(); }},
        {"POST",
         QStringLiteral("lists/subscribers/destroy.json"),
         {{QStringLiteral("list_id"), qtFolks}},
         [](const QJsonDocument& d) { return !d.object().value(QLatin1String("following")).toBool(true); }},
        {"POST",
         QStringLiteral("lists/update.json"),
         {{QStringLiteral("list_id"), qtFolks},
          {QStringLiteral("name"), QStringLiteral("Qt & friends")},
          {QStringLiteral("mode"), QStringLiteral("private")}},
         [](const QJsonDocument& d) {
             // The ampersand tests the encoding: it travels as %26 in the form body and as %2526
             // inside the signature base, and must come back as a plain &.
             return d.object().value(QLatin1String("mode")).toString() == QLatin1String("private") &&
                    d.object().value(QLatin1String("name")).toString() == QLatin1String("Qt & friends");
         }},
        {"GET",
         QStringLiteral("saved_searches/list.json"),
         {},
         [](const QJsonDocument& d) {
             return d.array().size() == 2 && d.array()[0].toObject().contains(QLatin1String("query"));
         }},
        {"GET",
         QStringLiteral("users/search.json"),
         {{QStringLiteral("q"), QStringLiteral("reader")},
          {QStringLiteral("count"), QStringLiteral("20")},
          {QStringLiteral("include_entities"), QStringLiteral("true")}},
         [](const QJsonDocument& d) { return d.array().size() == 4; }},
        {"GET",
         QStringLiteral("trends/available.json"),
         {},
         [](const QJsonDocument& d) { return d.array().size() >= 3; }},
        {"GET",
         QStringLiteral("trends/place.json"),
         {{QStringLiteral("id"), QStringLiteral("1")}, {QStringLiteral("exclude"), QStringLiteral("hashtags")}},
         [](const QJsonDocument& d) {
             const QJsonArray trends = d.array().first().toObject().value(QLatin1String("trends")).toArray();
             // The empty check must stay: first() of an empty array leads to an empty name, which
             // does not start with # and would pass. Only the first trend is looked at.
             return !trends.isEmpty() &&
                    !trends.first().toObject().value(QLatin1String("name")).toString().startsWith(QLatin1Char('#'));
         }},
        {"GET",
         QStringLiteral("trends/closest.json"),
         {{QStringLiteral("lat"), QStringLiteral("51.0")}, {QStringLiteral("long"), QStringLiteral("0.0")}},
         [](const QJsonDocument& d) {
             return d.array().first().toObject().value(QLatin1String("woeid")).toInt() == 44418;
         }},
        {"GET",
         QStringLiteral("direct_messages/events/list.json"),
         {{QStringLiteral("count"), QStringLiteral("50")}},
         [](const QJsonDocument& d) { return d.object().value(QLatin1String("events")).toArray().size() == 12; }},
        {"POST",
         QStringLiteral("users/report_spam.json"),
         {{QStringLiteral("user_id"), QStringLiteral("1000000006")}},
         isUser},
        {"GET",
         QStringLiteral("search/tweets.json"),
         {{QStringLiteral("q"), QStringLiteral("#nuvra")}, {QStringLiteral("result_type"), QStringLiteral("popular")}},
         hasKey("search_metadata")},
    };
    for (const Case& c : cases) {
        const Reply reply = call(c.method, c.path, c.params);
        // EXPECT rather than ASSERT lets the remaining rows run after a failure, and the path with
        // the first 300 bytes of the body tells which row it was.
        EXPECT_EQ(reply.status, 200) << c.path.toStdString() << " " << reply.body.left(300).toStdString();
        EXPECT_TRUE(c.shape(reply.json())) << c.path.toStdString() << " " << reply.body.left(300).toStdString();
    }
    (void)isList;
}

TEST_F(EndpointsTest, StateFollowsTheRequests) {
    // A block shows in blocks/list and removes the follow.
    ASSERT_EQ(call("POST", QStringLiteral("blocks/create.json"),
                   {{QStringLiteral("user_id"), kZoe}, {QStringLiteral("skip_status"), QStringLiteral("true")}})
                  .status,
              200);
    EXPECT_TRUE(
        field(
            call("GET", QStringLiteral("blocks/list.json"), {}).json().object().value(QLatin1String("users")).toArray(),
            "id_str")
            .contains(kZoe));
    // This has to come before the block is lifted, so that the missing follow is seen while the
    // block stands. Whether lifting it restores the follow is not checked.
    EXPECT_FALSE(field(call("GET", QStringLiteral("friends/list.json"),
                            {{QStringLiteral("user_id"), QStringLiteral("1000000001")}})
                           .json()
                           .object()
                           .value(QLatin1String("users"))
                           .toArray(),
                       "id_str")
                     .contains(kZoe));
    ASSERT_EQ(call("POST", QStringLiteral("blocks/destroy.json"), {{QStringLiteral("user_id"), kZoe}}).status, 200);
    EXPECT_FALSE(
        field(
            call("GET", QStringLiteral("blocks/list.json"), {}).json().object().value(QLatin1String("users")).toArray(),
            "id_str")
            .contains(kZoe));

    // A new list member shows in lists/members; a removed one leaves it.
    const QString list = QStringLiteral("1600000000000000001");
    ASSERT_EQ(call("POST", QStringLiteral("lists/members/create.json"),
                   {{QStringLiteral("list_id"), list}, {QStringLiteral("user_id"), kReaderOne}})
                  .status,
              200);
    // Each call sends a new request, so the same lambda gives the state after the create and again
    // after the destroy.
    auto members = [&] {
        return field(call("GET", QStringLiteral("lists/members.json"),
                          {{QStringLiteral("list_id"), list},
                           {QStringLiteral("count"), QStringLiteral("200")},
                           {QStringLiteral("skip_status"), QStringLiteral("true")}})
                         .json()
                         .object()
                         .value(QLatin1String("users"))
                         .toArray(),
                     "id_str");
    };
    EXPECT_TRUE(members().contains(kReaderOne));
    ASSERT_EQ(call("POST", QStringLiteral("lists/members/destroy.json"),
                   {{QStringLiteral("list_id"), list}, {QStringLiteral("user_id"), kReaderOne}})
                  .status,
              200);
    EXPECT_FALSE(members().contains(kReaderOne));
    // Only the owner changes a list.
    EXPECT_EQ(call("POST", QStringLiteral("lists/members/create.json"),
                   {{QStringLiteral("list_id"), QStringLiteral("1600000000000000004")},
                    {QStringLiteral("user_id"), kReaderOne}})
                  .status,
              403);

    // A sent message shows first in the event list, with its media.
    const Reply init = call("POST", QStringLiteral("media/upload.json"),
                            {{QStringLiteral("command"), QStringLiteral("INIT")},
                             {QStringLiteral("total_bytes"), QStringLiteral("4")},
                             {QStringLiteral("media_type"), QStringLiteral("image/jpeg")}});
    const QString mediaId = init.json().object().value(QLatin1String("media_id_string")).toString();
    // The order is INIT, APPEND, FINALIZE. The eight base64 characters, two of them padding, stand
    // for 8 / 4 * 3 - 2 = 4 bytes, the total_bytes announced by INIT, so both have to change
    // together. APPEND is expected to answer 204, which has no body.
    ASSERT_EQ(call("POST", QStringLiteral("media/upload.json"),
                   {{QStringLiteral("command"), QStringLiteral("APPEND")},
                    {QStringLiteral("media_id"), mediaId},
                    {QStringLiteral("segment_index"), QStringLiteral("0")},
                    {QStringLiteral("media_data"), QStringLiteral("AAECAw==")}})
                  .status,
              204);
    ASSERT_EQ(call("POST", QStringLiteral("media/upload.json"),
                   {{QStringLiteral("command"), QStringLiteral("FINALIZE")}, {QStringLiteral("media_id"), mediaId}})
                  .status,
              201);
    // The text mixes brackets, an ampersand and an emoji, which takes four bytes in UTF-8, so
    // damage from HTML or JSON escaping would show in the comparison below. The media is named
    // under attachment by id, and the event list returns it under id_str.
    const QJsonObject body{
        {QStringLiteral("event"),
         QJsonObject{{QStringLiteral("type"), QStringLiteral("message_create")},
                     {QStringLiteral("message_create"),
                      QJsonObject{{QStringLiteral("target"), QJsonObject{{QStringLiteral("recipient_id"), kAda}}},
                                  {QStringLiteral("message_data"),
                                   QJsonObject{{QStringLiteral("text"), QStringLiteral("Ciao [Ada] & 😀")},
                                               {QStringLiteral("attachment"),
                                                QJsonObject{{QStringLiteral("type"), QStringLiteral("media")},
                                                            {QStringLiteral("media"),
                                                             QJsonObject{{QStringLiteral("id"), mediaId}}}}}}}}}}}};
    const Reply sent =
        sendJson(manager, service->apiBaseUrl().resolved(QUrl(QStringLiteral("direct_messages/events/new.json"))),
                 QJsonDocument(body), signingFor(ServiceProcess::account()));
    ASSERT_EQ(sent.status, 200) << sent.body.toStdString();
    // With count 1 the list holds one event, and it is the message just sent only if the service
    // sorts newest first.
    const QJsonObject newest = call("GET", QStringLiteral("direct_messages/events/list.json"),
                                    {{QStringLiteral("count"), QStringLiteral("1")}})
                                   .json()
                                   .object()
                                   .value(QLatin1String("events"))
                                   .toArray()
                                   .first()
                                   .toObject();
    const QJsonObject data =
        newest.value(QLatin1String("message_create")).toObject().value(QLatin1String("message_data")).toObject();
    EXPECT_EQ(data.value(QLatin1String("text")).toString(), QStringLiteral("Ciao [Ada] & 😀"));
    EXPECT_EQ(data.value(QLatin1String("attachment"))
                  .toObject()
                  .value(QLatin1String("media"))
                  .toObject()
                  .value(QLatin1String("id_str"))
                  .toString(),
              mediaId);
    // An unknown recipient is refused.
    QJsonObject wrong = body;
    // Only the recipient matters: 42 belongs to no user, and the rest of the body is well formed,
    // so the refusal cannot come from its shape.
    const Reply refused =
        sendJson(manager, service->apiBaseUrl().resolved(QUrl(QStringLiteral("direct_messages/events/new.json"))),
                 QJsonDocument(QJsonObject{
                     {QStringLiteral("event"),
                      QJsonObject{{QStringLiteral("type"), QStringLiteral("message_create")},
                                  {QStringLiteral("message_create"),
                                   QJsonObject{{QStringLiteral("target"),
                                                QJsonObject{{QStringLiteral("recipient_id"), QStringLiteral("42")}}},
                                               {QStringLiteral("message_data"),
                                                QJsonObject{{QStringLiteral("text"), QStringLiteral("hi")}}}}}}}}),
                 signingFor(ServiceProcess::account()));
    EXPECT_EQ(refused.status, 404);
    // The status alone would also fit an unknown route, which answers 404 with code 34 elsewhere
    // in these tests; 108 shows that the recipient was the cause.
    EXPECT_EQ(refused.errorCode(), 108);
}

TEST_F(EndpointsTest, FollowersPageByCursorUntilZero) {
    QString cursor;
    QStringList seen;
    QStringList cursors;
    // Five rounds are a bound, not the expected number: if the service never answered with cursor
    // 0 the loop would still end, and the size check on cursors would fail.
    for (int page = 0; page < 5; ++page) {
        Params params{{QStringLiteral("user_id"), QStringLiteral("1000000001")},
                      {QStringLiteral("count"), QStringLiteral("3")}};
        // The first request goes without a cursor. If a reply lacked next_cursor_str, the cursor
        // would be empty and the next round would fetch the first page again, which the check for
        // repeated ids catches.
        if (!cursor.isEmpty())
            params.append({QStringLiteral("cursor"), cursor});
        const QJsonObject reply = call("GET", QStringLiteral("followers/list.json"), params).json().object();
        seen += field(reply.value(QLatin1String("users")).toArray(), "id_str");
        cursor = reply.value(QLatin1String("next_cursor_str")).toString();
        cursors.append(cursor);
        if (cursor == QLatin1String("0"))
            break;
    }
    // Eight followers at three per page make pages of 3, 3 and 2, so three cursors are collected
    // and the last is 0. The set removes repeats, so a size of 8 means no follower came twice.
    EXPECT_EQ(cursors.size(), 3);
    EXPECT_EQ(cursors.last(), QStringLiteral("0"));
    EXPECT_EQ(seen.size(), 8);
    EXPECT_EQ(QSet<QString>(seen.begin(), seen.end()).size(), 8);
}

TEST_F(EndpointsTest, SearchPagesByNextResults) {
    Params params{{QStringLiteral("q"), QStringLiteral("#nuvra")},
                  {QStringLiteral("result_type"), QStringLiteral("recent")},
                  {QStringLiteral("count"), QStringLiteral("15")}};
    const QJsonObject first = call("GET", QStringLiteral("search/tweets.json"), params).json().object();
    const QJsonArray firstPage = first.value(QLatin1String("statuses")).toArray();
    ASSERT_EQ(firstPage.size(), 15);
    const QString next =
        first.value(QLatin1String("search_metadata")).toObject().value(QLatin1String("next_results")).toString();
    ASSERT_TRUE(next.startsWith(QLatin1Char('?')));
    // next_results is a ready query string with a leading ?, which mid(1) drops before parsing.
    const QUrlQuery nextQuery(next.mid(1));
    EXPECT_EQ(nextQuery.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded), QStringLiteral("#nuvra"));
    Params following;
    // The items are handed on decoded because send encodes them itself. Passing them in encoded
    // form would encode twice: # written as %23 would leave as %2523, another search text.
    for (const auto& item : nextQuery.queryItems(QUrl::FullyDecoded))
        following.append({item.first, item.second});
    const QJsonObject second = call("GET", QStringLiteral("search/tweets.json"), following).json().object();
    const QJsonArray secondPage = second.value(QLatin1String("statuses")).toArray();
    // This must be an ASSERT: with an empty page the id below would read as 0, and the comparison
    // would pass.
    ASSERT_FALSE(secondPage.isEmpty());
    // Ids fall from newer to older, so the first id of the second page must lie below the last of
    // the first one; equality would mean a tweet shown twice. They are compared as numbers, since
    // text order goes wrong when lengths differ: "9" sorts after "10".
    EXPECT_LT(secondPage.first().toObject().value(QLatin1String("id_str")).toString().toLongLong(),
              firstPage.last().toObject().value(QLatin1String("id_str")).toString().toLongLong());
    for (const QJsonValue& v : firstPage)
        EXPECT_TRUE(v.toObject()
                        .value(QLatin1String("text"))
                        .toString()
                        .contains(QLatin1String("#nuvra"), Qt::CaseInsensitive)); // no tweet_mode: "text"
}

TEST_F(EndpointsTest, OddSearchTextArrivesIntactAndUnknownIdsAnswerNotFound) {
    ASSERT_TRUE(service->clearRequests());
    // The text holds characters with a meaning in a form query: a bare & would end the value, and
    // + could be read as a space. They leave as %26 and %2B, and the accented letters and the
    // emoji as UTF-8 bytes.
    const QString query = QStringLiteral("[qt] \"exact phrase\" a&b=c+d 😀 Grüße");
    const Reply reply = call("GET", QStringLiteral("search/tweets.json"),
                             {{QStringLiteral("q"), query}, {QStringLiteral("result_type"), QStringLiteral("mixed")}});
    EXPECT_EQ(reply.status, 200) << reply.body.toStdString();
    EXPECT_TRUE(reply.json().object().value(QLatin1String("statuses")).isArray());
    const QJsonArray log = service->requests();
    ASSERT_EQ(log.size(), 1);
    // The comparison uses the text the service recorded in its log, since the search result itself
    // would not show a garbled query.
    EXPECT_EQ(log[0].toObject().value(QLatin1String("params")).toObject().value(QLatin1String("q")).toString(), query);

    struct Case {
        QByteArray method;
        QString path;
        Params params;
        int code;
    };
    // The status is 404 in each row, so the code tells the cases apart: 50 for a user, 144 for a
    // tweet, and 34 for a list, a place or a route that does not exist. In the retweet row the id
    // is part of the path.
    const Case unknown[] = {
        {"GET", QStringLiteral("users/show.json"), {{QStringLiteral("user_id"), QStringLiteral("999")}}, 50},
        {"GET", QStringLiteral("statuses/show.json"), {{QStringLiteral("id"), QStringLiteral("999")}}, 144},
        {"GET", QStringLiteral("lists/members.json"), {{QStringLiteral("list_id"), QStringLiteral("999")}}, 34},
        {"GET", QStringLiteral("trends/place.json"), {{QStringLiteral("id"), QStringLiteral("999")}}, 34},
        {"POST", QStringLiteral("statuses/retweet/999.json"), {}, 144},
        {"GET", QStringLiteral("no/such/route.json"), {}, 34},
    };
    for (const Case& c : unknown) {
        const Reply r = call(c.method, c.path, c.params);
        EXPECT_EQ(r.status, 404) << c.path.toStdString();
        EXPECT_EQ(r.errorCode(), c.code) << c.path.toStdString() << " " << r.body.toStdString();
    }
}

} // namespace
