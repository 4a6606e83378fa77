/*
 * Checks the API layer without a server: how a request becomes a URL, headers and body, how
 * replies and error bodies are read, which addresses may be contacted, and when clients are reused
 * or rebuilt. The request tests build an HTTPRequest and compare the result without sending it.
 * One test does start a request, at an address the client must refuse, and runs the Qt event loop
 * until the failure arrives. Current settings and the clients kept per account are shared by the
 * process, so a change made in one test can reach another.
 */
#include "api/ApiSettings.h"
#include "api/Endpoints.h"
#include "api/HTTPRequest.h"
#include "api/OAuthClient.h"
#include "api/TwitterClient.h"
#include "support/QStringPrinter.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <ostream>

using namespace nuvra::api;

namespace {

const QUrl kUrl(QStringLiteral("https://api.example.com/1.1/x.json"));

// An absent header reads as empty text here, so BodyKinds asks hasRawHeader() where absence
// matters.
QString contentType(const HTTPRequest::URLRequest& r) {
    return QString::fromLatin1(r.request.rawHeader("Content-Type"));
}

} // namespace

TEST(HTTPRequestBuilding, ParametersTravelByMethod) {
    // The oauth_callback entry must show up in neither query nor body: parameters with the oauth_
    // prefix are kept out of both, so just count=200 remains.
    const Parameters parameters{{QStringLiteral("count"), 200},
                                {QStringLiteral("oauth_callback"), QStringLiteral("cb")}};
    struct Case {
        HTTPMethodType method;
        bool inQuery;
    } cases[] = {{HTTPMethodType::GET, true},    {HTTPMethodType::HEAD, true},    {HTTPMethodType::DELETE, true},
                 {HTTPMethodType::POST, false},  {HTTPMethodType::PUT, false},    {HTTPMethodType::OPTIONS, false},
                 {HTTPMethodType::TRACE, false}, {HTTPMethodType::CONNECT, false}};
    for (const Case& c : cases) {
        HTTPRequest request(kUrl, c.method, parameters);
        // Brings the form Content-Type checked below; without it the body is written raw, as
        // BodyKinds shows with "a=b c".
        request.encodeParameters = true;
        const auto built = request.makeURLRequest();
        EXPECT_EQ(built.verb, methodName(c.method).toLatin1());
        EXPECT_EQ(contentType(built), QStringLiteral("application/x-www-form-urlencoded; charset=utf-8"));
        if (c.inQuery) {
            EXPECT_EQ(built.request.url().toString(), kUrl.toString() + QStringLiteral("?count=200"));
            EXPECT_TRUE(built.body.isEmpty());
        } else {
            EXPECT_EQ(built.request.url(), kUrl);
            EXPECT_EQ(built.body, QByteArray("count=200"));
            EXPECT_EQ(built.request.rawHeader("Content-Length"), QByteArray("9"));
        }
    }
    // A URL with a query gets "&"; a second build does not append twice.
    HTTPRequest withQuery(QUrl(QStringLiteral("https://a.example/x?a=1")), HTTPMethodType::GET, parameters);
    // The result is dropped: this call is here for the side effect it must not have on the
    // request's stored URL.
    withQuery.makeURLRequest();
    EXPECT_EQ(withQuery.makeURLRequest().request.url().toString(), QStringLiteral("https://a.example/x?a=1&count=200"));
}

TEST(HTTPRequestBuilding, BodyKinds) {
    // Plain form: nothing encoded, no Content-Type.
    HTTPRequest plain(kUrl, HTTPMethodType::POST, Parameters{{QStringLiteral("a"), QStringLiteral("b c")}});
    const auto plainBuilt = plain.makeURLRequest();
    EXPECT_EQ(plainBuilt.body, QByteArray("a=b c"));
    EXPECT_FALSE(plainBuilt.request.hasRawHeader("Content-Type"));

    // Only OAuth parameters: no query, no body, no content headers.
    HTTPRequest oauthOnly(kUrl, HTTPMethodType::GET, Parameters{{QStringLiteral("oauth_token"), QStringLiteral("t")}});
    const auto oauthBuilt = oauthOnly.makeURLRequest();
    EXPECT_EQ(oauthBuilt.request.url(), kUrl);
    EXPECT_FALSE(oauthBuilt.request.hasRawHeader("Content-Type"));

    // A JSON body wins over uploads and parameters.
    HTTPRequest json(kUrl, HTTPMethodType::POST, Parameters{{QStringLiteral("a"), 1}});
    json.addUpload("x", QStringLiteral("media"), std::nullopt, std::nullopt);
    json.setJSONBody(QVariantMap{{QStringLiteral("event"), QStringLiteral("e")}});
    const auto jsonBuilt = json.makeURLRequest();
    EXPECT_EQ(contentType(jsonBuilt), QStringLiteral("application/json"));
    EXPECT_EQ(jsonBuilt.request.url(), kUrl);
    EXPECT_TRUE(jsonBuilt.body.contains("\"event\": \"e\""));
}

TEST(HTTPRequestBuilding, MultipartBody) {
    HTTPRequest request(kUrl, HTTPMethodType::POST, Parameters{{QStringLiteral("command"), QStringLiteral("APPEND")}});
    // The quote, CR, LF and é must each become "_". A CR LF left in the name would end the header
    // and turn "X: 1" into a header of its own, and a bare quote would end the file name early.
    request.addUpload("BYTES", QStringLiteral("media"), std::nullopt, QStringLiteral("pic\"\r\nX: 1 é.jpg"));
    const auto first = request.makeURLRequest();
    const auto second = request.makeURLRequest();
    const QByteArray type = first.request.rawHeader("Content-Type");
    ASSERT_TRUE(type.startsWith("multipart/form-data; boundary=--"));
    const QByteArray boundary = type.mid(type.indexOf('=') + 1);
    // The 38 characters include the boundary's own two leading dashes, so the delimiter lines in
    // the body, which add two more, begin with four.
    EXPECT_EQ(boundary.size(), 38);
    // Each build draws a new boundary, so a header and a body belong together when they come from
    // the same build.
    EXPECT_NE(second.request.rawHeader("Content-Type"), type);

    // The file part comes before the parameters, and the last delimiter ends in two extra dashes.
    const QByteArray expected = "--" + boundary + "\r\n" +
                                "Content-Disposition: form-data; name=\"media\"; filename=\"pic___X: 1 _.jpg\"\r\n"
                                "Content-Type: application/octet-stream\r\n\r\nBYTES\r\n--" +
                                boundary + "\r\nContent-Disposition: form-data; name=\"command\"\r\n\r\nAPPEND\r\n--" +
                                boundary + "--\r\n";
    EXPECT_EQ(first.body, expected);
    EXPECT_EQ(first.request.rawHeader("Content-Length"), QByteArray::number(expected.size()));

    // With no file name the header still keeps its trailing "; ".
    const QByteArray noName = HTTPRequest::multipartFilePart(
        QStringLiteral("--B"), {"d", QStringLiteral("media"), std::nullopt, std::nullopt});
    EXPECT_TRUE(noName.startsWith("----B\r\nContent-Disposition: form-data; name=\"media\"; \r\n"));
}

TEST(HTTPRequestBuilding, StatusDescriptions) {
    EXPECT_EQ(HTTPRequest::statusDescription(404, QStringLiteral("abc")),
              QStringLiteral("HTTP Status 404: Not Found, Response: abc"));
    // 418 and 200 get the bare number and their response text is dropped, unlike the codes that
    // come with a description.
    EXPECT_EQ(HTTPRequest::statusDescription(418, QStringLiteral("abc")), QStringLiteral("HTTP Status 418"));
    EXPECT_EQ(HTTPRequest::statusDescription(420, QString()),
              QStringLiteral("HTTP Status 420: Enhance Your Calm, Response: "));
    EXPECT_EQ(HTTPRequest::statusDescription(509, QString()),
              QStringLiteral("HTTP Status 509: Unassigned, Response: "));
    EXPECT_EQ(HTTPRequest::statusDescription(200, QStringLiteral("x")), QStringLiteral("HTTP Status 200"));
}

TEST(HTTPRequestBuilding, ServiceErrorBodies) {
    struct Case {
        const char* body;
        // The first error's code decides: without one there is no result even if a message is
        // present, while a code without a message still counts. 34.0 is accepted as 34, but 1e300
        // doesn't fit in 64 bits and is rejected.
        std::optional<qint64> code;
        std::optional<QString> message;
    } cases[] = {
        {R"({"errors":[{"code":187,"message":"Status is a duplicate."},{"code":1}]})", 187,
         QStringLiteral("Status is a duplicate.")},
        {R"({"errors":[{"code":34.0}]})", 34, std::nullopt},
        {R"({"errors":[{"message":"x"}]})", std::nullopt, std::nullopt},
        {R"({"errors":[]})", std::nullopt, std::nullopt},
        {R"([{"code":1}])", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"<html>", std::nullopt, std::nullopt},
        {R"({"errors":[{"code":1e300}]})", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto parsed = HTTPRequest::parseServiceError(QByteArray(c.body));
        // ASSERT stops the test here on a mismatch, as the block below dereferences c.code
        // whenever something was parsed.
        ASSERT_EQ(parsed.has_value(), c.code.has_value()) << c.body;
        if (parsed) {
            EXPECT_EQ(parsed->first, *c.code);
            EXPECT_EQ(parsed->second, c.message);
        }
    }
}

TEST(Endpoints, PathIdentifiersMustBeDecimal) {
    EXPECT_EQ(Endpoints::kDestroyStatus.path({{QStringLiteral("id"), QStringLiteral("20")}}),
              QStringLiteral("statuses/destroy/20.json"));
    // The identifier becomes part of the path, so "20/../x" or "20?x=1" would change which address
    // is asked. Full-width digits are refused as well: they are digits in Unicode but not ASCII 0
    // to 9.
    for (const char* bad : {"", "20/../x", "1e5", "-1", " 20", "２０", "20?x=1"})
        EXPECT_FALSE(Endpoints::kRetweet.path({{QStringLiteral("id"), QString::fromUtf8(bad)}})) << bad;
    // A missing identifier also gives no path, while a path without a placeholder needs no
    // identifiers.
    EXPECT_FALSE(Endpoints::kRetweet.path({}));
    EXPECT_EQ(Endpoints::kHomeTimeline.path({}), QStringLiteral("statuses/home_timeline.json"));
}

TEST(Endpoints, ParametersAndPages) {
    Parameters existing{{QStringLiteral("since_id"), QStringLiteral("1")},
                        {QStringLiteral("max_id"), QStringLiteral("2")}};
    // A page replaces the paging entries left from before: since_id and max_id, unset in this
    // page, are removed and count becomes 50. Passing no page, as done next, changes nothing.
    TwitterPage::addParameters(TwitterPage{std::nullopt, std::nullopt, 50}, existing);
    EXPECT_EQ(existing, (Parameters{{QStringLiteral("count"), 50}}));
    TwitterPage::addParameters(std::nullopt, existing);
    EXPECT_EQ(existing.size(), 1);

    // An unset option adds no entry, but an empty list of ids adds one with empty text, hence
    // "user_id=" in the result.
    const Parameters built = ParameterBuilder()
                                 .given(QStringLiteral("flag"), std::optional<bool>(false))
                                 .given(QStringLiteral("absent"), std::optional<bool>())
                                 .ids(QStringLiteral("user_id"), {})
                                 .ids(QStringLiteral("id"), {QStringLiteral("12"), QStringLiteral("34")})
                                 .build();
    // Names are sorted, so id precedes user_id although it was added later, and the comma that
    // joins the ids is encoded as %2C.
    EXPECT_EQ(Query::percentEncodedQueryString(built), QStringLiteral("flag=false&id=12%2C34&user_id="));
}

TEST(Endpoints, CursorPagesAndSearchResults) {
    struct Case {
        JSON reply;
        bool itemsValid;
        // A cursor is handed on as text, "0" included; a numeric one, such as 5, counts as absent.
        std::optional<QString> previous;
        std::optional<QString> next;
    } cases[] = {
        {JSON::object({{"users", JSON::array({1})}, {"next_cursor_str", "0"}, {"previous_cursor_str", "0"}}), true,
         QStringLiteral("0"), QStringLiteral("0")},
        {JSON::object({{"users", JSON::array({})}, {"next_cursor_str", 5}}), true, std::nullopt, std::nullopt},
        {JSON::array({1}), false, std::nullopt, std::nullopt},
        {JSON::object({}), false, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        // The closure must run even for a reply of the wrong shape, where it sees items of kind
        // Invalid. The flag proves that the checks inside it weren't skipped.
        bool called = false;
        TwitterClient::deliverCursorPage(c.reply, "users",
                                         [&](const JSON& items, const auto& previous, const auto& next) {
                                             called = true;
                                             EXPECT_EQ(items.kind() != JSON::Kind::Invalid, c.itemsValid);
                                             EXPECT_EQ(previous, c.previous);
                                             EXPECT_EQ(next, c.next);
                                         });
        EXPECT_TRUE(called);
    }
    TwitterClient::deliverSearchResults(JSON::object({{"statuses", JSON::array({})}}),
                                        [](const JSON& s, const JSON& m) {
                                            EXPECT_EQ(s.kind(), JSON::Kind::Array);
                                            EXPECT_EQ(m.kind(), JSON::Kind::Invalid);
                                        });
}

TEST(Transport, SpeaksHttpsOrLoopbackOnly) {
    struct Case {
        const char* url;
        // Scheme and host both count: plain HTTP needs a loopback host, FTP is refused even there,
        // and "127.0.0.1.example.com" is an ordinary host name that merely begins like a loopback
        // address.
        bool allowed;
    } cases[] = {{"https://api.example.com/1.1/", true},
                 {"http://127.0.0.1:8080/1.1/", true},
                 {"http://localhost/", true},
                 {"http://[::1]:9/", true},
                 {"http://api.example.com/1.1/", false},
                 {"http://10.0.0.1/", false},
                 {"ftp://127.0.0.1/", false},
                 {"http://127.0.0.1.example.com/", false}};
    for (const Case& c : cases)
        EXPECT_EQ(OAuthClient::isAllowedAddress(QUrl(QString::fromLatin1(c.url))), c.allowed) << c.url;

    // A plain-HTTP base outside loopback fails the request without sending it.
    const ApiSettings saved = ApiSettings::current();
    ApiSettings::setCurrent(ApiSettings::forServiceRoot(QUrl(QStringLiteral("http://api.example.com/"))));
    auto client = std::make_shared<TwitterClient>(QStringLiteral("t"), QStringLiteral("s"));
    std::optional<RequestError> failure;
    client->fetchHomeTimeline({}, std::nullopt, nullptr, [&](const RequestError& error) { failure = error; });
    QDeadlineTimer deadline(30000);
    // The failure arrives through the event loop, which this test has to run itself, in slices of
    // at most 20 ms for up to 30 seconds.
    while (!failure && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->refusal());
    ApiSettings::setCurrent(saved);
}

TEST(Clients, OnePerAccountRebuiltWhenTokensChange) {
    const AccountCredentials first{QStringLiteral("1"), QStringLiteral("a"), QStringLiteral("b")};
    const auto client = TwitterClient::client(first);
    EXPECT_EQ(TwitterClient::client(first), client);
    EXPECT_EQ(client->oauthClient()->credential()->accessToken->key, QStringLiteral("a"));

    // Same account id, new tokens: the kept client is replaced rather than changed in place.
    const auto rebuilt = TwitterClient::client({QStringLiteral("1"), QStringLiteral("c"), QStringLiteral("d")});
    EXPECT_NE(rebuilt, client);
    EXPECT_EQ(rebuilt->oauthClient()->credential()->accessToken->secret, QStringLiteral("d"));

    TwitterClient::removeClient(QStringLiteral("1"));
    // rebuilt is still held here, so its address can't be reused and a different pointer really
    // means a new client.
    EXPECT_NE(TwitterClient::client({QStringLiteral("1"), QStringLiteral("c"), QStringLiteral("d")}), rebuilt);
    EXPECT_EQ(TwitterClient::sharedSignInClient(), TwitterClient::sharedSignInClient());
}

TEST(Clients, ConsumerCredentialsAreSettings) {
    const ApiSettings defaults = ApiSettings::defaults();
    EXPECT_EQ(defaults.consumerKey.size(), 25);
    EXPECT_EQ(defaults.consumerSecret.size(), 50);
    // A value of the wrong type, here the number 5 for the secret, is ignored and the default
    // stays. The one service root gives both bases: "/1.1/" is added for the API and "/" for
    // OAuth.
    const ApiSettings changed =
        ApiSettings::fromValues({{QLatin1String(ApiSettings::kConsumerKeyKey), QStringLiteral("k")},
                                 {QLatin1String(ApiSettings::kServiceRootKey), QStringLiteral("http://127.0.0.1:9")},
                                 {QLatin1String(ApiSettings::kConsumerSecretKey), 5}});
    EXPECT_EQ(changed.consumerKey, QStringLiteral("k"));
    EXPECT_EQ(changed.consumerSecret, defaults.consumerSecret);
    EXPECT_EQ(changed.apiBase, QUrl(QStringLiteral("http://127.0.0.1:9/1.1/")));
    EXPECT_EQ(changed.oauthBase, QUrl(QStringLiteral("http://127.0.0.1:9/")));
}
