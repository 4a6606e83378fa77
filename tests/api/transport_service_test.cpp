// End-to-end: the client against the local stand-in of the service, started on a free loopback port.
#include "api/InContext.h"
#include "api/StringHelpers.h"
#include "api/TwitterClient.h"
#include "platform/MainThread.h"
#include "platform/ManualScheduler.h"
#include "EndpointsServiceFixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <ostream>

using namespace nuvra::api;

namespace {

// What one request delivered, written by whichever thread runs the closure.
struct Outcome {
    // Either json or error is filled, depending on which closure ran; tests wait for done first,
    // then check the one they expect.
    std::optional<JSON> json;
    std::optional<RequestError> error;
    bool onMainThread = false;
    // Set last by each closure. The atomic store publishes the plain fields written before it, so
    // the test thread may read them once it has seen true here, even when a pool thread filled
    // them.
    std::atomic<bool> done{false};

    // The closures capture this, so an Outcome must stay where it is until its request has ended.
    // The atomic member also rules out copying or moving it.
    TwitterClient::Success success() {
        return [this](const JSON& value, const HTTPResponse&) {
            json = value;
            onMainThread = nuvra::platform::isMainThread();
            done = true;
        };
    }
    // The same record for calls whose success closure gets no HTTPResponse, such as posting and
    // uploading.
    TwitterClient::JSONSuccess jsonSuccess() {
        return [this](const JSON& value) {
            json = value;
            onMainThread = nuvra::platform::isMainThread();
            done = true;
        };
    }
    TwitterClient::Failure failure() {
        return [this](const RequestError& e) {
            error = e;
            onMainThread = nuvra::platform::isMainThread();
            done = true;
        };
    }
    // True means that some closure ran, a success or a failure, so callers still check json or
    // error. The error->description() they stream into a check for json is evaluated when that
    // check fails, which is when error is set.
    bool wait() {
        return waitFor([this] { return done.load(); });
    }
};

// Reads the text form of the ids: numbers of the size used here, such as 1720000000000000000,
// exceed 2^53 and can lose digits as JSON doubles.
QStringList idsOf(const JSON& array) {
    return endpoints::stringsAt(array, "id_str");
}

// The logged requests to a full path ("/oauth/request_token"), oldest first.
QJsonArray loggedRequests(ServiceProcess& service, const QString& path) {
    QJsonArray matching;
    // Compares the path alone; the log keeps query and form parameters apart from it, under
    // "params".
    for (const QJsonValue& entry : service.requests())
        if (entry[QLatin1String("path")].toString() == path)
            matching.append(entry);
    return matching;
}

} // namespace

class ServiceTest : public endpoints::ServiceFixture {};

// ---- Sign-in -------------------------------------------------------------------------------------

namespace {

// Stands in for the desktop's browser: fetches the authorize page and hands its redirect to the
// application the way the desktop does, through postAuthCallback. A stray callback for another
// request token goes first; it must be ignored.
class FakeBrowser {
public:
    // The opener is one hook for all clients and captures this, so the browser has to exist before
    // a sign-in begins, and the destructor takes the hook away again.
    FakeBrowser() {
        // The redirect leads to the application's own nuvra-auth scheme, which can't be fetched.
        // Left unfollowed, the reply finishes with the Location header that is passed on below.
        manager_.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        TwitterClient::setAuthorizePageOpener([this](const QUrl& page) {
            pages.append(page);
            // With deliver off the page is just recorded and the sign-in stays pending, so a test
            // can post callbacks of its own.
            if (!deliver)
                return true;
            TwitterClient::postAuthCallback(QUrl(QStringLiteral("nuvra-auth://?oauth_token=stray&oauth_verifier=x")));
            QNetworkReply* reply = manager_.get(QNetworkRequest(page));
            // The reply is also the context object, so the connection ends with it. deleteLater()
            // waits for the event loop, so the header is still readable in the next statement and
            // the sender isn't destroyed inside its own signal.
            QObject::connect(reply, &QNetworkReply::finished, reply, [reply] {
                reply->deleteLater();
                TwitterClient::postAuthCallback(QUrl(QString::fromUtf8(reply->rawHeader("Location"))));
            });
            return true;
        });
    }
    ~FakeBrowser() { TwitterClient::setAuthorizePageOpener(nullptr); }

    QList<QUrl> pages;
    bool deliver = true;

private:
    QNetworkAccessManager manager_;
};

struct SignInOutcome {
    std::optional<OAuthAccessToken> token;
    std::optional<RequestError> error;
    bool done = false;
};

// Both closures hold outcome by reference, so it has to live until the sign-in has ended. They set
// done last, after the token or the error it announces.
void beginSignIn(const std::shared_ptr<TwitterClient>& client, SignInOutcome& outcome) {
    client->beginSignIn(
        QUrl(QStringLiteral("nuvra-auth://")),
        [&outcome](const OAuthAccessToken& token, const HTTPResponse&) {
            outcome.token = token;
            outcome.done = true;
        },
        [&outcome](const RequestError& error) {
            outcome.error = error;
            outcome.done = true;
        });
}

} // namespace

TEST_F(ServiceTest, SignInTradesTheCallbackForTheAccessToken) {
    // Comes first, so that the opener is in place when the sign-in asks for its page.
    FakeBrowser browser;
    auto client = std::make_shared<TwitterClient>();
    // A stale user credential is dropped: every sign-in starts without one.
    const auto other = ServiceProcess::account(2);
    // Account 2 is signed in while the sign-in will be for account 0, so a leftover credential
    // can't pass for the new one. The logged request-token call, checked below to carry no
    // oauth_token, shows that it was dropped before the first request.
    client->oauthClient()->setCredential(Credential{OAuthAccessToken{other.token, other.tokenSecret, {}, {}, {}}});

    SignInOutcome outcome;
    beginSignIn(client, outcome);
    ASSERT_TRUE(waitFor([&] { return outcome.done; }));
    ASSERT_TRUE(outcome.token) << outcome.error->description().toStdString();

    const auto expected = ServiceProcess::account(0);
    EXPECT_EQ(outcome.token->key, expected.token);
    EXPECT_EQ(outcome.token->secret, expected.tokenSecret);
    EXPECT_EQ(outcome.token->screenName, expected.screenName);
    EXPECT_EQ(outcome.token->userID, expected.userId);
    EXPECT_EQ(client->oauthClient()->credential()->accessToken->key, expected.token);
    EXPECT_FALSE(TwitterClient::isSignInPending());

    ASSERT_EQ(browser.pages.size(), 1);
    const QUrl page = browser.pages.first();
    EXPECT_EQ(page.path(), QStringLiteral("/oauth/authorize"));
    EXPECT_TRUE(page.query().startsWith(QStringLiteral("oauth_token=")));
    // One parameter and no more: OnlyOneSignInIsPending takes the token with mid(12), past the 12
    // characters of "oauth_token=", and relies on nothing following it.
    EXPECT_FALSE(page.query().contains(QLatin1Char('&')));

    const QJsonArray requestTokenCalls = loggedRequests(*service, QStringLiteral("/oauth/request_token"));
    ASSERT_EQ(requestTokenCalls.size(), 1);
    EXPECT_FALSE(requestTokenCalls[0][QLatin1String("oauth")].toObject().contains(QLatin1String("oauth_token")));
    // One exchange, although two callbacks came in: the stray one caused none.
    EXPECT_EQ(loggedRequests(*service, QStringLiteral("/oauth/access_token")).size(), 1);

    // The client now signs as the user.
    Outcome me;
    // The checks above show what the client stored; a request accepted as this user shows that it
    // also signs with it.
    client->fetchVerifiedAccount({.includeEntities = true, .skipStatus = true}, me.success(), me.failure());
    ASSERT_TRUE(me.wait());
    ASSERT_TRUE(me.json) << me.error->description().toStdString();
    EXPECT_EQ((*me.json)["screen_name"].asString(), expected.screenName);
}

TEST_F(ServiceTest, DeniedSignInEndsAsFailure) {
    FakeBrowser browser;
    // With true as the second argument the service denies the sign-in instead of granting it.
    ASSERT_TRUE(service->setAuthorization(ServiceProcess::account(0).screenName, true));
    auto client = std::make_shared<TwitterClient>();
    SignInOutcome outcome;
    beginSignIn(client, outcome);
    ASSERT_TRUE(waitFor([&] { return outcome.done; }));
    ASSERT_TRUE(outcome.error);
    ASSERT_TRUE(outcome.error->twitterError());
    EXPECT_EQ(outcome.error->twitterError()->kind.type(), TwitterError::ErrorKind::Type::badOAuthResponse);
    EXPECT_FALSE(TwitterClient::isSignInPending());
    // A denial ends the sign-in before the exchange, so the access-token address isn't asked at
    // all.
    EXPECT_TRUE(loggedRequests(*service, QStringLiteral("/oauth/access_token")).isEmpty());
}

TEST_F(ServiceTest, OnlyOneSignInIsPending) {
    FakeBrowser browser;
    browser.deliver = false;
    auto client = std::make_shared<TwitterClient>();
    SignInOutcome first;
    SignInOutcome second;
    beginSignIn(client, first);
    ASSERT_TRUE(waitFor([&] { return browser.pages.size() == 1; }));
    const QString firstToken = browser.pages[0].query().mid(12);
    beginSignIn(client, second);
    // Two things must happen, in no fixed order: the first sign-in fails and the second one opens
    // its page.
    ASSERT_TRUE(waitFor([&] { return first.done && browser.pages.size() == 2; }));
    ASSERT_TRUE(first.error);
    EXPECT_TRUE(first.error->isCancellation());

    // The first sign-in's callback no longer reaches anything; a callback without verifier for the
    // running one fails it.
    TwitterClient::postAuthCallback(QUrl(QStringLiteral("nuvra-auth://?oauth_verifier=v&oauth_token=") + firstToken));
    EXPECT_TRUE(TwitterClient::isSignInPending());
    const QString secondToken = browser.pages[1].query().mid(12);
    // The right token without a verifier is an answer to the running sign-in and fails it, whereas
    // the first sign-in's token, posted above with a verifier, left it pending.
    TwitterClient::postAuthCallback(QUrl(QStringLiteral("nuvra-auth://?oauth_token=") + secondToken));
    ASSERT_TRUE(waitFor([&] { return second.done; }));
    ASSERT_TRUE(second.error && second.error->twitterError());
    EXPECT_EQ(second.error->twitterError()->message, QStringLiteral("Bad OAuth response received from server"));
    EXPECT_TRUE(loggedRequests(*service, QStringLiteral("/oauth/access_token")).isEmpty());

    // Giving up ends a waiting sign-in.
    SignInOutcome third;
    // The second sign-in has ended, so this one displaces nothing and waits on its page until
    // cancelSignIn().
    beginSignIn(client, third);
    ASSERT_TRUE(waitFor([&] { return browser.pages.size() == 3; }));
    TwitterClient::cancelSignIn();
    ASSERT_TRUE(waitFor([&] { return third.done; }));
    EXPECT_TRUE(third.error && third.error->isCancellation());
}

// ---- Timelines -----------------------------------------------------------------------------------

// A callback with no query carries no verifier and fails the running sign-in; one for another
// request token is passed over.
TEST_F(ServiceTest, CallbackWithoutQueryFailsTheSignIn) {
    FakeBrowser browser;
    browser.deliver = false;
    auto client = std::make_shared<TwitterClient>();
    SignInOutcome outcome;
    beginSignIn(client, outcome);
    ASSERT_TRUE(waitFor([&] { return browser.pages.size() == 1; }));
    // Carries a verifier but matches no pending request token, so it must change nothing.
    TwitterClient::postAuthCallback(QUrl(QStringLiteral("nuvra-auth://?oauth_token=another&oauth_verifier=v")));
    // Nothing must end the sign-in: a while to see the callback for another token is passed over.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(TwitterClient::isSignInPending());
    // With no token to compare, the callback is taken as the answer to the running sign-in.
    TwitterClient::postAuthCallback(QUrl(QStringLiteral("nuvra-auth://")));
    ASSERT_TRUE(waitFor([&] { return outcome.done; }));
    ASSERT_TRUE(outcome.error && outcome.error->twitterError());
    EXPECT_EQ(outcome.error->twitterError()->message, QStringLiteral("Bad OAuth response received from server"));
    EXPECT_FALSE(TwitterClient::isSignInPending());
    EXPECT_TRUE(loggedRequests(*service, QStringLiteral("/oauth/access_token")).isEmpty());
}

TEST_F(ServiceTest, CallbackWithAVerifierButNoTokenFailsTheSignIn) {
    FakeBrowser browser;
    browser.deliver = false;
    // A token that is absent and one that is present but empty are treated alike: neither counts
    // as belonging to another sign-in, so both fail the running one.
    for (const char* callback : {"nuvra-auth://?oauth_verifier=abc", "nuvra-auth://?oauth_token=&oauth_verifier=abc"}) {
        SCOPED_TRACE(callback);
        auto client = std::make_shared<TwitterClient>();
        SignInOutcome outcome;
        // The browser serves both rounds and its list grows, so each round waits for one page more
        // than it started with: 1, then 2.
        const auto pages = browser.pages.size();
        beginSignIn(client, outcome);
        ASSERT_TRUE(waitFor([&] { return browser.pages.size() == pages + 1; }));
        TwitterClient::postAuthCallback(QUrl(QString::fromLatin1(callback)));
        ASSERT_TRUE(waitFor([&] { return outcome.done; }));
        ASSERT_TRUE(outcome.error && outcome.error->twitterError());
        EXPECT_EQ(outcome.error->twitterError()->message, QStringLiteral("Bad OAuth response received from server"));
        EXPECT_FALSE(TwitterClient::isSignInPending());
    }
    EXPECT_TRUE(loggedRequests(*service, QStringLiteral("/oauth/access_token")).isEmpty());
}

// The application's bearer token: asked for with the client-credentials grant and handed on as
// it came, the signed-in credential left as it was; its invalidation clears the credential and
// hands on the token the service names.
TEST_F(ServiceTest, TheBearerTokenIsRequestedAndInvalidatedOnTheSignInRoot) {
    auto client = std::make_shared<TwitterClient>();
    const auto user = ServiceProcess::account(0);
    // A signed-in user, there to show that asking for a bearer token leaves the credential alone
    // and that invalidating the token clears it.
    client->oauthClient()->setCredential(Credential{OAuthAccessToken{user.token, user.tokenSecret, {}, {}, {}}});

    std::optional<JSON> bearer;
    std::optional<RequestError> error;
    client->requestAppOnlyBearerToken([&](const JSON& reply, const HTTPResponse&) { bearer = reply; },
                                      [&](const RequestError& e) { error = e; });
    // Ends on either result, so that a failure is reported at once rather than after the wait runs
    // out.
    ASSERT_TRUE(waitFor([&] { return bearer || error; }));
    ASSERT_TRUE(bearer) << error->description().toStdString();
    EXPECT_EQ((*bearer)["token_type"].asString(), QStringLiteral("bearer"));
    EXPECT_TRUE((*bearer)["access_token"].asString());
    EXPECT_EQ(client->oauthClient()->credential()->accessToken->key, user.token) << "no credential changes";
    // The bearer-token addresses sit outside the /1.1/ base that the timeline calls use.
    const QJsonArray asked = loggedRequests(*service, QStringLiteral("/oauth2/token"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0][QLatin1String("method")].toString(), QStringLiteral("POST"));
    EXPECT_EQ(asked[0][QLatin1String("params")][QLatin1String("grant_type")].toString(),
              QStringLiteral("client_credentials"));

    // The outer optional says that an answer came, the inner one that the answer named a token.
    // Both have to be tested before the token is read.
    std::optional<std::optional<OAuthAccessToken>> invalidated;
    client->invalidateBearerToken(
        [&](const std::optional<OAuthAccessToken>& token, const HTTPResponse&) { invalidated = token; },
        [&](const RequestError& e) { error = e; });
    ASSERT_TRUE(waitFor([&] { return invalidated || error; }));
    ASSERT_TRUE(invalidated) << error->description().toStdString();
    ASSERT_TRUE(*invalidated);
    EXPECT_FALSE((*invalidated)->key.isEmpty());
    // A bearer token consists of a key alone, unlike the user tokens, which pair a key with a
    // secret.
    EXPECT_TRUE((*invalidated)->secret.isEmpty());
    EXPECT_FALSE(client->oauthClient()->credential()) << "the credential is cleared";
    EXPECT_EQ(loggedRequests(*service, QStringLiteral("/oauth2/invalidate_token")).size(), 1);
}

TEST_F(ServiceTest, HomeTimelinePagesBySinceAndMaxId) {
    auto client = accountClient();
    Outcome first;
    // Ten statuses, newest first; the next two requests are measured against this list by the id
    // at index 5.
    client->fetchHomeTimeline({.page = TwitterPage{std::nullopt, std::nullopt, 10}}, std::nullopt, first.success(),
                              first.failure());
    ASSERT_TRUE(first.wait());
    ASSERT_TRUE(first.json) << first.error->description().toStdString();
    EXPECT_TRUE(first.onMainThread);
    const QStringList ids = idsOf(*first.json);
    ASSERT_EQ(ids.size(), 10);

    // Newer than the sixth: the five above it. On a pool queue the closure runs off the main thread.
    Outcome newer;
    // since_id leaves out its own status, so ids[5] gives indexes 0 to 4: five results, though ten
    // were asked for.
    client->fetchHomeTimeline({.page = TwitterPage{ids[5], std::nullopt, 10}},
                              nuvra::platform::DispatchQueue::global(nuvra::platform::QualityOfService::Default),
                              newer.success(), newer.failure());
    ASSERT_TRUE(newer.wait());
    ASSERT_TRUE(newer.json);
    EXPECT_FALSE(newer.onMainThread);
    EXPECT_EQ(idsOf(*newer.json), ids.mid(0, 5));

    // Up to the sixth (max_id is inclusive).
    Outcome older;
    client->fetchHomeTimeline({.page = TwitterPage{std::nullopt, ids[5], 3}}, std::nullopt, older.success(),
                              older.failure());
    ASSERT_TRUE(older.wait());
    ASSERT_TRUE(older.json);
    // Starts at index 5 itself and takes three, so indexes 5, 6 and 7.
    EXPECT_EQ(idsOf(*older.json), ids.mid(5, 3));

    const QJsonObject query = loggedRequests(*service, QStringLiteral("/1.1/statuses/home_timeline.json"))
                                  .last()[QLatin1String("params")]
                                  .toObject();
    // Added by the client; none of the calls above asks for it.
    EXPECT_EQ(query[QLatin1String("tweet_mode")].toString(), QStringLiteral("extended"));
}

// Parameters with brackets, spaces, "&", "=", "+", emoji and non-ASCII text are signed so the
// service accepts them, in a query and in a form body.
TEST_F(ServiceTest, SignsAwkwardParameterTexts) {
    const QString text = QStringLiteral("[list] a b & c = d + e, 100% 😀 ünïcödé ~!*'();:@$/?#");
    auto client = accountClient();
    Outcome get;
    // The brackets stand in a name as well as in the value, because OAuth signs names and values
    // alike and both have to be encoded the same way on each side.
    client->fetchTimeline(QStringLiteral("statuses/home_timeline.json"), Parameters{{QStringLiteral("x[]"), text}},
                          {.page = TwitterPage{std::nullopt, std::nullopt, 1}}, std::nullopt, get.success(),
                          get.failure());
    ASSERT_TRUE(get.wait());
    EXPECT_TRUE(get.json) << get.error->description().toStdString();

    Outcome post;
    client->postStatus(PostStatusOptions{text}, post.jsonSuccess(), post.failure());
    ASSERT_TRUE(post.wait());
    ASSERT_TRUE(post.json) << post.error->description().toStdString();
    // The service returns "&" as "&amp;", so the reply is decoded before it is compared with what
    // was sent.
    EXPECT_EQ(htmlEntitiesDecoded((*post.json)["full_text"].asString().value_or(QString())).text, text);
}

TEST_F(ServiceTest, IdentifiersInPathsMustBeNumbers) {
    auto client = accountClient();
    Outcome outcome;
    // Put into the path as it stands, this text would climb out of "statuses/destroy/" and name a
    // different address.
    client->destroyStatus(QStringLiteral("1/../../account/settings"), true, outcome.jsonSuccess(), outcome.failure());
    ASSERT_TRUE(outcome.wait());
    ASSERT_TRUE(outcome.error);
    EXPECT_TRUE(outcome.error->refusal());
    // The refusal has to come before sending, so the log must hold no such request.
    for (const QJsonValue& entry : service->requests())
        EXPECT_FALSE(entry[QLatin1String("path")].toString().contains(QLatin1String("destroy")));
}

// ---- Faults ----------------------------------------------------------------------------------------

TEST_F(ServiceTest, InjectedFaultsMapToErrors) {
    using T = TwitterError::ErrorKind::Type;
    struct Case {
        const char* name;
        QJsonObject fault;
        std::optional<T> kind; // absent: a success
        // Compared for rows of kind urlResponseError. A 0 in errorCode means that the body gave no
        // service code, as with the HTML page.
        int status = 0;
        qint64 errorCode = 0;
    } cases[] = {
        {"401 with service code", {{"status", 401}, {"errorCode", 89}}, T::urlResponseError, 401, 89},
        // Its window open again at once, so the rows after it are sent.
        {"429", {{"status", 429}, {"rateLimitReset", 1}}, T::urlResponseError, 429, 88},
        {"500", {{"status", 500}}, T::urlResponseError, 500, 131},
        {"503 html", {{"status", 503}, {"body", "html"}}, T::urlResponseError, 503, 0},
        {"malformed body", {{"status", 200}, {"body", "malformed"}}, T::jsonParseError},
        {"empty 2xx", {{"status", 200}, {"body", "empty"}}, std::nullopt},
    };
    auto client = accountClient();
    // The 429 row sets its reset to 1, a second after the epoch and so long past. The codes 88 and
    // 131 aren't named in the faults: the service adds them by itself.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject fault = c.fault;
        fault.insert(QStringLiteral("route"), QStringLiteral("/1.1/statuses/mentions_timeline.json"));
        // One request uses the fault up, so it can't spill into the next row.
        fault.insert(QStringLiteral("count"), 1);
        ASSERT_TRUE(service->setFault(fault));
        Outcome outcome;
        client->fetchMentionsTimeline({}, std::nullopt, outcome.success(), outcome.failure());
        ASSERT_TRUE(outcome.wait());
        EXPECT_TRUE(outcome.onMainThread);
        if (!c.kind) {
            ASSERT_TRUE(outcome.json);
            // An empty success body is handed on as a JSON text holding the two characters "{}",
            // not as an object.
            EXPECT_EQ(outcome.json->asString(), QStringLiteral("{}"));
            continue;
        }
        ASSERT_TRUE(outcome.error && outcome.error->twitterError());
        const TwitterError& error = *outcome.error->twitterError();
        EXPECT_EQ(error.kind.type(), *c.kind);
        if (c.kind == T::urlResponseError) {
            EXPECT_EQ(error.kind.status(), c.status);
            EXPECT_EQ(error.kind.errorCode(), c.errorCode);
            // The service's own message travels with its code: in these rows both are there or
            // neither is.
            EXPECT_EQ(error.kind.errorMessage().has_value(), c.errorCode != 0);
            EXPECT_TRUE(error.message.startsWith(QStringLiteral("HTTP Status ") + QString::number(c.status)));
        }
    }

    // A truncated body and a cancelled request end in a failure, nothing else.
    ASSERT_TRUE(service->setFault(
        QJsonObject{{"route", "/1.1/statuses/mentions_timeline.json"}, {"body", "truncated"}, {"count", 1}}));
    Outcome truncated;
    client->fetchMentionsTimeline({}, std::nullopt, truncated.success(), truncated.failure());
    ASSERT_TRUE(truncated.wait());
    EXPECT_TRUE(truncated.error);

    // Five seconds of delay keep the reply away long enough for cancel() to reach a request that
    // is still running.
    ASSERT_TRUE(service->setFault(QJsonObject{{"route", "/1.1/statuses/show.json"}, {"delayMs", 5000}, {"count", 1}}));
    Outcome cancelled;
    RequestTask task =
        client->sendJSONRequest(QStringLiteral("statuses/show.json"), TwitterURL::api, HTTPMethodType::GET,
                                Parameters{{QStringLiteral("id"), QStringLiteral("1")}}, std::nullopt,
                                cancelled.success(), cancelled.failure());
    task.cancel();
    ASSERT_TRUE(cancelled.wait());
    ASSERT_TRUE(cancelled.error);
    EXPECT_TRUE(cancelled.error->isCancellation());
    EXPECT_FALSE(cancelled.error->isTimeout());
}

// A request that runs out of time fails as timed out, not as cancelled.
TEST_F(ServiceTest, ARequestThatTakesTooLongTimesOut) {
    ApiSettings settings = ApiSettings::current();
    const ApiSettings before = settings;
    // 0.3 seconds against a reply held back for 3, so the client's own limit must be what ends the
    // request.
    settings.requestTimeout = 0.3;
    ApiSettings::setCurrent(settings);
    ASSERT_TRUE(service->setFault(QJsonObject{{"route", "/1.1/statuses/show.json"}, {"delayMs", 3000}, {"count", 1}}));
    Outcome slow;
    accountClient()->sendJSONRequest(QStringLiteral("statuses/show.json"), TwitterURL::api, HTTPMethodType::GET,
                                     Parameters{{QStringLiteral("id"), QStringLiteral("1")}}, std::nullopt,
                                     slow.success(), slow.failure());
    // The result is kept instead of asserted here, because a failing ASSERT returns from the test
    // and would leave the 0.3-second limit to the tests that follow.
    const bool finished = slow.wait();
    ApiSettings::setCurrent(before);
    ASSERT_TRUE(finished);
    ASSERT_TRUE(slow.error);
    EXPECT_TRUE(slow.error->isTimeout()) << slow.error->description().toStdString();
    EXPECT_FALSE(slow.error->isCancellation());
}

namespace {

// Settings changed for one test, put back when it ends.
class ScopedApiSettings {
public:
    // change works on a copy of the current settings, so it needs to set just the fields it cares
    // about and the others stay as they were.
    explicit ScopedApiSettings(const std::function<void(ApiSettings&)>& change) : before_(ApiSettings::current()) {
        ApiSettings changed = before_;
        change(changed);
        ApiSettings::setCurrent(changed);
    }
    // A destructor also runs when a failing ASSERT returns early, so the changed settings don't
    // reach later tests.
    ~ScopedApiSettings() { ApiSettings::setCurrent(before_); }

private:
    const ApiSettings before_;
};

// Another origin on this machine: a port of its own that keeps every byte it is sent and answers
// each request with an empty list.
class OtherOrigin {
public:
    OtherOrigin() {
        // Port 0 lets the system pick a free port, which port() reads back.
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            // One newConnection signal can stand for several connections, so the loop takes all
            // that are waiting.
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // Bytes from each connection go into the same buffer, whether or not they form
                    // a whole request, so even a single stray byte would show.
                    received += socket->readAll();
                    // A blank line ends the request head, and the two-byte body is the empty list.
                    // Answering lets a client that wrongly came here finish instead of hanging.
                    if (received.contains("\r\n\r\n"))
                        socket->write("HTTP/1.1 200 OK\r\ncontent-length: 2\r\n\r\n[]");
                });
            }
        });
    }
    quint16 port() const { return server_.serverPort(); }

    QByteArray received;

private:
    QTcpServer server_;
};

} // namespace

// A redirect within the service's origin is followed and signed again for its own address (the
// service checks that signature); a redirect to another origin ends the request as a refusal, and
// that origin receives nothing, least of all the signed Authorization with the access token.
TEST_F(ServiceTest, RedirectsAreFollowedOnlyWithinTheOriginAndSignedAgain) {
    OtherOrigin other;
    const QString shown = QStringLiteral("1720000000000000000");
    // Same host, other port: that is already a different origin.
    const QString elsewhere = QStringLiteral("http://127.0.0.1:%1").arg(other.port());
    // The same service under another name. The host counts as it is written, not by where it
    // resolves, so localhost isn't the origin the client is set to.
    const QString byName = QStringLiteral("http://localhost:%1").arg(service->port());
    struct Case {
        const char* name;
        bool post;
        int status;
        QString to; // the redirect's origin
        bool followed;
    };
    // {{base}} is filled in by the service with its own address. A 307 obliges the client to
    // repeat the method and the body, which the POST rows rely on.
    const Case cases[] = {
        {"a GET, 302 within the origin", false, 302, QStringLiteral("{{base}}"), true},
        {"a POST, 307 within the origin keeps its body", true, 307, QStringLiteral("{{base}}"), true},
        {"a GET, 302 to another port", false, 302, elsewhere, false},
        {"a POST, 307 to another port", true, 307, elsewhere, false},
        {"a GET, 302 to another host name of the same service", false, 302, byName, false},
    };
    auto client = accountClient();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The request counts below are per row, so the log has to start empty.
        ASSERT_TRUE(service->clearRequests());
        other.received.clear();
        const QString route =
            c.post ? QStringLiteral("/1.1/statuses/update.json") : QStringLiteral("/1.1/statuses/show.json");
        // The GET target repeats the id, since a Location replaces the whole address, query
        // included.
        const QString target = c.to + route + (c.post ? QString() : QStringLiteral("?id=") + shown);
        // The fault covers one request, so a redirect followed back to the same route gets a real
        // answer the second time.
        ASSERT_TRUE(
            service->setFault(QJsonObject{{"route", route}, {"status", c.status}, {"redirect", target}, {"count", 1}}));
        Outcome outcome;
        if (c.post)
            client->postStatus(PostStatusOptions{QStringLiteral("Moved & [signed] again")}, outcome.jsonSuccess(),
                               outcome.failure());
        else
            client->fetchStatus(shown, {}, std::nullopt, outcome.success(), outcome.failure());
        ASSERT_TRUE(outcome.wait());
        const QJsonArray logged = loggedRequests(*service, route);
        if (c.followed) {
            ASSERT_TRUE(outcome.json) << outcome.error->description().toStdString();
            // The text coming back shows that the body was sent again with the second request; the
            // service returns its "&" escaped.
            if (c.post)
                EXPECT_EQ((*outcome.json)["full_text"].asString(), QStringLiteral("Moved &amp; [signed] again"));
            else
                EXPECT_EQ((*outcome.json)["id_str"].asString(), shown);
            // The request that was redirected and the one that followed it, in that order.
            ASSERT_EQ(logged.size(), 2);
            EXPECT_EQ(logged[1][QLatin1String("status")].toInt(), 200);
        } else {
            ASSERT_TRUE(outcome.error);
            ASSERT_TRUE(outcome.error->refusal()) << outcome.error->description().toStdString();
            EXPECT_EQ(logged.size(), 1);
        }
        // Nothing must reach the other origin: a while to see nothing comes.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        // Lower-cased because header names may come in any case. This check names the worst leak
        // and prints what arrived, before the next one demands complete silence.
        EXPECT_FALSE(other.received.toLower().contains("authorization")) << other.received.toStdString();
        EXPECT_TRUE(other.received.isEmpty());
    }
}

// An answer longer than the bound fails as the service's malformed answer, whether its length is
// announced or it just keeps coming; one under the bound is read as usual.
TEST_F(ServiceTest, AnAnswerOverTheSizeBoundFailsUnread) {
    constexpr qint64 bound = 1024 * 1024;
    // Named so that it lives to the end of the test; a temporary would put the old limit back at
    // once.
    const ScopedApiSettings small([](ApiSettings& settings) { settings.maxReplyBytes = bound; });
    struct Case {
        const char* name;
        qint64 bytes;
        // When false the service sends no content-length, so the client has to find out the size
        // by counting what arrives.
        bool announced;
        bool fails;
    } cases[] = {
        {"announced over the bound", 2 * bound, true, true},
        {"unannounced over the bound", 2 * bound, false, true},
        {"far over the bound", 64 * bound, true, true},
        {"under the bound", bound - 1, true, false},
        {"unannounced under the bound", bound - 1, false, false},
    };
    auto client = accountClient();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(service->setFault(QJsonObject{{"route", "/1.1/statuses/mentions_timeline.json"},
                                                  {"status", 200},
                                                  {"body", "huge"},
                                                  {"bytes", double(c.bytes)},
                                                  {"contentLength", c.announced},
                                                  {"count", 1}}));
        Outcome outcome;
        client->fetchMentionsTimeline({}, std::nullopt, outcome.success(), outcome.failure());
        ASSERT_TRUE(outcome.wait());
        if (!c.fails) {
            ASSERT_TRUE(outcome.json) << outcome.error->description().toStdString();
            // The body is a list holding one text, so two brackets and two quotes come off:
            // 1048575 bytes give 1048571 characters.
            EXPECT_EQ((*outcome.json)[0].asString()->size(), c.bytes - 4);
            continue;
        }
        ASSERT_TRUE(outcome.error && outcome.error->twitterError());
        EXPECT_EQ(outcome.error->twitterError()->kind.type(), TwitterError::ErrorKind::Type::malformedResponse);
        // The message gives the bound, 1048576 bytes or 1 MB, and not the size of the answer,
        // which is 2 or 64 times that.
        EXPECT_EQ(outcome.error->twitterError()->message, QStringLiteral("The service's answer is larger than 1 MB"));
    }
}

namespace {

// Answers every request with `status` and a body of `bytes`, written only as fast as the client
// takes it (so the server itself holds little), and counts the body bytes it got out before the
// client closed the connection.
class EndlessAnswer {
public:
    // The server works through the event loop of the thread that creates it, so it sends nothing
    // until the test waits.
    EndlessAnswer(int status, qint64 bytes, bool announced) : status_(status), bytes_(bytes), announced_(announced) {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
                // Each time the socket gets bytes out, feed() tops it up, so the client's reading
                // sets the pace.
                QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket] { feed(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
                    ++closed;
                    socket->deleteLater();
                });
            }
        });
    }
    QUrl apiBase() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/1.1/").arg(server_.serverPort())); }

    // Counts what was handed to the socket, so it includes bytes still waiting in buffers and is
    // an upper limit for what the client has read.
    qint64 bodyBytesSent = 0;
    int closed = 0;

private:
    void answer(QTcpSocket* socket) {
        // A request head may arrive in pieces, so what has come is kept per connection until the
        // blank line is in.
        QByteArray& head = heads_[socket];
        head += socket->readAll();
        // Later bytes on the same connection mustn't put a second status line into the middle of
        // the body.
        if (!head.contains("\r\n\r\n") || answered_.contains(socket))
            return;
        answered_.insert(socket);
        QByteArray answer = "HTTP/1.1 " + QByteArray::number(status_) + " Status\r\ncontent-type: application/json\r\n";
        if (announced_)
            answer += "content-length: " + QByteArray::number(bytes_) + "\r\n";
        // With no content-length, the end of the connection marks the end of the body, so the
        // client can't know the size beforehand.
        socket->write(answer + "connection: close\r\n\r\n");
        // Gets the body going; from here on bytesWritten keeps calling feed().
        feed(socket);
    }
    void feed(QTcpSocket* socket) {
        static const QByteArray kChunk(64 * 1024, 'x');
        // Writes while less than 256 KB waits in the socket, in chunks of at most 64 KB, so less
        // than 320 KB is held here at a time. The state check stops the loop once the client has
        // gone.
        while (socket->state() == QAbstractSocket::ConnectedState && bodyBytesSent < bytes_ &&
               socket->bytesToWrite() < 4 * kChunk.size()) {
            const qint64 size = std::min<qint64>(kChunk.size(), bytes_ - bodyBytesSent);
            socket->write(kChunk.constData(), size);
            bodyBytesSent += size;
        }
        // Reached when a client takes the whole body. Closing then ends the response, which is the
        // only end marker if no length was announced.
        if (bodyBytesSent >= bytes_ && socket->bytesToWrite() == 0)
            socket->disconnectFromHost();
    }

    QTcpServer server_;
    const int status_;
    const qint64 bytes_;
    const bool announced_;
    QHash<QTcpSocket*, QByteArray> heads_;
    QSet<QTcpSocket*> answered_;
};

// The peak of this process's resident memory since the last reset, in bytes; the reset may be
// refused (then the peak is of the whole run so far).
qint64 residentPeak() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // The value is given in kB, as in "VmHWM: 2048 kB": past the six-character label the first
    // word is 2048, which makes 2097152 bytes. If the file can't be opened or has no such entry,
    // the result is 0.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    return 0;
}

bool resetResidentPeak() {
    // Writing 5 to clear_refs asks the Linux kernel to set the peak back to the memory resident at
    // present.
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}

} // namespace

// Every answer is bounded whatever its status: a 401 or a 500 whose body has no end fails at the
// small bound of an error's body, and a success at the bound of an answer, before the process
// holds more than that. The network layer's own handling of a 401 takes its whole body in, unseen:
// here the bytes the server got out and this process's memory show that nothing of the kind did.
TEST_F(ServiceTest, AnAnswerOfAnyStatusStopsAtItsBoundAsItArrives) {
    // Far above the 16 MB and 32 MB limits checked below, so taking in the whole body couldn't go
    // unnoticed.
    constexpr qint64 kHuge = 256LL * 1024 * 1024;
    constexpr qint64 kMegabyte = 1024 * 1024;
    struct Case {
        const char* name;
        int status;
        bool announced;
        // The text shows which bound applied: 64 KB for the error answers, the configured 1 MB for
        // the success.
        const char* message;
    } cases[] = {
        {"a 401 announcing its length", 401, true, "The service's answer is larger than 64 KB"},
        {"a 401 without a length", 401, false, "The service's answer is larger than 64 KB"},
        {"a 500 without a length", 500, false, "The service's answer is larger than 64 KB"},
        {"a 200 without a length", 200, false, "The service's answer is larger than 1 MB"},
    };
    auto client = accountClient();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the settings that point at it, so destruction in reverse order restores
        // the settings first and then closes the server.
        EndlessAnswer server(c.status, kHuge, c.announced);
        const ScopedApiSettings pointed([&](ApiSettings& settings) {
            // The client was made before this change and must still go to the new address, so
            // settings have to be read when a request is made, not when the client is built.
            settings.apiBase = server.apiBase();
            settings.maxReplyBytes = kMegabyte;
        });
        // The reset has to come before the starting value is read: a higher peak from an earlier
        // row or test would hide any growth in this one.
        const bool peakReset = resetResidentPeak();
        const qint64 before = residentPeak();
        Outcome outcome;
        client->fetchMentionsTimeline({}, std::nullopt, outcome.success(), outcome.failure());
        ASSERT_TRUE(outcome.wait());
        ASSERT_TRUE(outcome.error && outcome.error->twitterError())
            << (outcome.error ? outcome.error->description().toStdString() : "a success");
        EXPECT_EQ(outcome.error->twitterError()->kind.type(), TwitterError::ErrorKind::Type::malformedResponse);
        EXPECT_EQ(outcome.error->twitterError()->message, QString::fromLatin1(c.message));
        // The error may be delivered before the connection is torn down; once it has closed,
        // bodyBytesSent no longer grows.
        ASSERT_TRUE(waitFor([&] { return server.closed == 1; })) << "the connection is still open";
        // What the connection's buffers hold on both sides, at most, beyond what was read.
        EXPECT_LT(server.bodyBytesSent, 16 * kMegabyte);
        // Without a reset the peak covers the whole run so far, and a small difference would prove
        // nothing.
        if (peakReset) {
            // An eighth of the body, so holding the whole answer would fail this check, with room
            // left for other allocations.
            EXPECT_LT(residentPeak() - before, 32 * kMegabyte);
        }
    }
}

// An answer that trickles in never holds its request past the deadline from its start: it fails as
// timed out, though bytes keep coming well within the idle time-out.
TEST_F(ServiceTest, ADrippingAnswerTimesOutAtTheDeadline) {
    const ScopedApiSettings shortDeadline([](ApiSettings& settings) { settings.requestTimeout = 0.5; });
    // At 50 bytes per second about 25 have come by the half-second deadline, far short of a whole
    // status, so the answer can't finish in time.
    ASSERT_TRUE(
        service->setFault(QJsonObject{{"route", "/1.1/statuses/show.json"}, {"dripBytesPerSecond", 50}, {"count", 1}}));
    Outcome slow;
    accountClient()->fetchStatus(QStringLiteral("1720000000000000000"), {}, std::nullopt, slow.success(),
                                 slow.failure());
    ASSERT_TRUE(slow.wait());
    ASSERT_TRUE(slow.error);
    EXPECT_TRUE(slow.error->isTimeout()) << slow.error->description().toStdString();
    EXPECT_FALSE(slow.error->isCancellation());
}

// A 429 that names its reset keeps that endpoint waiting until then, at most one rate-limit
// window: its requests fail at once with the service's answer and are not sent; other endpoints go
// on. Once the wait is over the endpoint is asked again.
TEST_F(ServiceTest, ARateLimitedEndpointWaitsForItsReset) {
    // Time moves here through advance() alone, so the test can pass minutes of waiting at once and
    // stop exactly one second short of a reset.
    nuvra::platform::ManualScheduler clock(QDateTime::currentDateTimeUtc());
    const nuvra::platform::ScopedScheduler installed(clock);
    const QString limited = QStringLiteral("/1.1/statuses/mentions_timeline.json");
    struct Case {
        const char* name;
        qint64 resetAfter; // seconds
        // How long the client is expected to hold back: 600 seconds as told in the first row, but
        // 900 instead of 18000 in the second, the hold being capped at 15 minutes.
        qint64 waited;     // seconds
    } cases[] = {
        {"reset in ten minutes", 600, 600},
        {"reset in five hours: one window", 5 * 3600, 15 * 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto client =
            std::make_shared<TwitterClient>(ServiceProcess::account(0).token, ServiceProcess::account(0).tokenSecret);
        ASSERT_TRUE(service->clearRequests());
        // The reset is given in seconds since the epoch, counted from the test's clock rather than
        // the real one, so that it matches what advance() moves.
        ASSERT_TRUE(
            service->setFault(QJsonObject{{"route", limited},
                                          {"status", 429},
                                          {"rateLimitReset", double(clock.now().toSecsSinceEpoch() + c.resetAfter)},
                                          {"count", 1}}));
        const auto ask = [&](const char* path) {
            // On the heap because an Outcome can't be moved and its closures keep its address; it
            // is handed back after the wait for its request.
            auto outcome = std::make_unique<Outcome>();
            client->sendJSONRequest(QString::fromLatin1(path), TwitterURL::api, HTTPMethodType::GET, {}, std::nullopt,
                                    outcome->success(), outcome->failure());
            // EXPECT, because ASSERT contains a plain return and can't be used in a lambda that
            // returns a value.
            EXPECT_TRUE(outcome->wait());
            return outcome;
        };
        const auto first = ask("statuses/mentions_timeline.json");
        ASSERT_TRUE(first->error && first->error->twitterError());
        EXPECT_EQ(first->error->twitterError()->kind.status(), 429);

        // At 599 or 899 seconds, one short of the end, the endpoint must still be held back.
        clock.advance(std::chrono::seconds(c.waited - 1));
        const auto waiting = ask("statuses/mentions_timeline.json");
        ASSERT_TRUE(waiting->error && waiting->error->twitterError());
        EXPECT_EQ(waiting->error->twitterError()->kind.status(), 429);
        // The failure given without asking repeats the service's code 88, so callers can treat it
        // like the first answer.
        EXPECT_EQ(waiting->error->twitterError()->kind.errorCode(), 88);
        EXPECT_EQ(loggedRequests(*service, limited).size(), 1) << "asked again before the reset";
        EXPECT_TRUE(ask("statuses/home_timeline.json")->json) << "another endpoint goes on";

        // Now at 601 or 901 seconds, just past the end.
        clock.advance(std::chrono::seconds(2));
        EXPECT_TRUE(ask("statuses/mentions_timeline.json")->json) << "the reset has passed";
        EXPECT_EQ(loggedRequests(*service, limited).size(), 2);
    }
}

// ---- Media upload and posting ---------------------------------------------------------------------

namespace {

QUrl writeFile(const QTemporaryDir& dir, const QString& name, qsizetype size) {
    QByteArray data(size, '\0');
    // Byte i is (31i + 7) mod 256: 7, 38, 69 and so on, repeating after 256. From 256 bytes up
    // each byte value occurs, quotes, line ends and zeros included, so an upload that treated the
    // data as text would be put to the test.
    for (qsizetype i = 0; i < size; ++i)
        data[i] = char((i * 31 + 7) & 0xFF);
    QFile file(dir.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(data);
    // file is destroyed on return, which closes it, so the data has been written out by the time
    // the caller uses the address.
    return QUrl::fromLocalFile(file.fileName());
}

} // namespace

TEST_F(ServiceTest, PostsATweetWithTwoImagesInAttachmentOrder) {
    // Removes the files when it is destroyed, so it has to outlive the uploads.
    QTemporaryDir dir;
    // The second picture takes two APPENDs.
    const QList<QUrl> files{writeFile(dir, QStringLiteral("first.jpg"), 1024),
                            writeFile(dir, QStringLiteral("se\"co\r\nnd é.jpg"), TwitterClient::kMediaChunkSize + 1)};
    auto client = accountClient();
    const auto queue = nuvra::platform::DispatchQueue::global(nuvra::platform::QualityOfService::UserInitiated);

    QStringList mediaIds;
    // One upload after another, so mediaIds follows the order of files.
    for (const QUrl& file : files) {
        Outcome upload;
        client->uploadMediaFile(file, QStringLiteral("image/*"), std::nullopt, queue, upload.jsonSuccess(),
                                upload.failure());
        ASSERT_TRUE(upload.wait());
        ASSERT_TRUE(upload.json) << upload.error->description().toStdString();
        EXPECT_FALSE(upload.onMainThread);
        mediaIds.append((*upload.json)["media_id_string"].asString().value_or(QString()));
    }
    // A missing id was stored as empty text above and is caught here, before the post is made with
    // it.
    ASSERT_FALSE(mediaIds.contains(QString()));

    QList<int> segments;
    for (const QJsonValue& entry : loggedRequests(*service, QStringLiteral("/1.1/media/upload.json"))) {
        const QJsonObject params = entry[QLatin1String("params")].toObject();
        // INIT, FINALIZE and the first picture are passed over. The second file is one byte over
        // the chunk size, so it goes out as a full segment 0 and a segment 1 with a single byte.
        if (params[QLatin1String("command")].toString() == QLatin1String("APPEND") &&
            params[QLatin1String("media_id")].toString() == mediaIds[1])
            segments.append(params[QLatin1String("segment_index")].toString().toInt());
    }
    EXPECT_EQ(segments, (QList<int>{0, 1}));

    Outcome post;
    PostStatusOptions update{QStringLiteral("Two pictures")};
    update.mediaIds = mediaIds;
    // An explicit false has to reach the form as the text "false", checked at the end, and not be
    // dropped as if it were unset.
    update.autoPopulateReplyMetadata = false;
    client->postStatus(update, post.jsonSuccess(), post.failure());
    ASSERT_TRUE(post.wait());
    ASSERT_TRUE(post.json) << post.error->description().toStdString();
    EXPECT_TRUE(post.onMainThread);
    QStringList attached;
    // value_or keeps the loop well-defined if the reply lacks media; the comparison of the two
    // lists then fails and shows the difference.
    for (const JSON& media : (*post.json)["extended_entities"]["media"].asArray().value_or(JSON::Array{}))
        attached.append(media["id_str"].asString().value_or(QString()));
    EXPECT_EQ(attached, mediaIds);

    const QJsonObject form = loggedRequests(*service, QStringLiteral("/1.1/statuses/update.json"))
                                 .last()[QLatin1String("params")]
                                 .toObject();
    EXPECT_EQ(form[QLatin1String("media_ids")].toString(), mediaIds.join(QLatin1Char(',')));
    EXPECT_EQ(form[QLatin1String("auto_populate_reply_metadata")].toString(), QStringLiteral("false"));
}

TEST_F(ServiceTest, VideoUploadPollsStatusUntilProcessed) {
    QTemporaryDir dir;
    const QUrl video = writeFile(dir, QStringLiteral("clip.mp4"), 4096);
    auto client = accountClient();
    const auto queue = nuvra::platform::DispatchQueue::global(nuvra::platform::QualityOfService::UserInitiated);

    struct Case {
        const char* name;
        QJsonObject config;
        double totalWait;
        bool succeeds;
    } cases[] = {
        {"processed", {{"checkAfterSecs", 5}, {"processingPolls", 3}, {"failProcessing", false}}, 600, true},
        {"processing failed", {{"checkAfterSecs", 1}, {"processingPolls", 1}, {"failProcessing", true}}, 600, false},
        {"never done", {{"checkAfterSecs", 100}, {"processingPolls", 100000}, {"failProcessing", false}}, 600, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(service->setConfig(c.config));
        // Status requests of earlier rows would otherwise be counted as polls of this one.
        ASSERT_TRUE(service->clearRequests());
        Outcome upload;
        client->uploadMediaFile(video, QStringLiteral("video/mp4"), TwitterClient::MediaCategory::tweetVideo, queue,
                                upload.jsonSuccess(), upload.failure());
        ASSERT_TRUE(upload.wait());
        int statusPolls = 0;
        for (const QJsonValue& entry : loggedRequests(*service, QStringLiteral("/1.1/media/upload.json")))
            if (entry[QLatin1String("params")][QLatin1String("command")].toString() == QLatin1String("STATUS"))
                ++statusPolls;
        if (c.succeeds) {
            ASSERT_TRUE(upload.json) << upload.error->description().toStdString();
            EXPECT_EQ((*upload.json)["processing_info"]["state"].asString(), QStringLiteral("succeeded"));
            // The service is set to need three polls, so fewer would mean that success was
            // reported before processing had ended.
            EXPECT_GE(statusPolls, 3);
        } else {
            ASSERT_TRUE(upload.error && upload.error->twitterError());
            // Processing that fails and processing that doesn't end are reported by the same
            // error.
            EXPECT_EQ(upload.error->twitterError()->description(),
                      QStringLiteral("[mediaUploadFailed] - Cannot upload media"));
            // The last row would take 100000 polls, so a handful shows that the client gives up on
            // its own.
            EXPECT_LE(statusPolls, 8);
        }
    }
}

TEST_F(ServiceTest, UnreadableFileFailsAtOnce) {
    auto client = accountClient();
    std::optional<RequestError> error;
    const QUrl missing = QUrl::fromLocalFile(QStringLiteral("/nonexistent/file.jpg"));
    client->uploadMediaFile(missing, QStringLiteral("image/*"), std::nullopt, nuvra::platform::DispatchQueue::main(),
                            nullptr, [&](const RequestError& e) { error = e; });
    // There is no wait before this check: the failure has to run before uploadMediaFile() returns.
    ASSERT_TRUE(error && error->twitterError());
    EXPECT_EQ(error->twitterError()->message,
              QStringLiteral("Cannot read content of file file:///nonexistent/file.jpg"));
}

TEST_F(ServiceTest, UploadOfAnEmptyFileAndAFailingInit) {
    QTemporaryDir dir;
    const QUrl empty = writeFile(dir, QStringLiteral("empty.jpg"), 0);
    auto client = accountClient();
    const auto queue = nuvra::platform::DispatchQueue::global(nuvra::platform::QualityOfService::UserInitiated);

    Outcome upload;
    client->uploadMediaFile(empty, QStringLiteral("image/*"), std::nullopt, queue, upload.jsonSuccess(),
                            upload.failure());
    ASSERT_TRUE(upload.wait());
    ASSERT_TRUE(upload.json) << upload.error->description().toStdString();
    QStringList commands;
    for (const QJsonValue& entry : loggedRequests(*service, QStringLiteral("/1.1/media/upload.json")))
        commands.append(entry[QLatin1String("params")][QLatin1String("command")].toString());
    // With no bytes to send there is no APPEND: the upload goes from INIT straight to FINALIZE and
    // still succeeds.
    EXPECT_EQ(commands, (QStringList{QStringLiteral("INIT"), QStringLiteral("FINALIZE")}));

    // A failing INIT ends the upload with that one error.
    ASSERT_TRUE(service->setFault(QStringLiteral("/1.1/media/upload.json"), 500, QString(), 1));
    std::atomic<int> failures{0};
    Outcome failed;
    client->uploadMediaFile(empty, QStringLiteral("image/*"), std::nullopt, queue, failed.jsonSuccess(),
                            [&](const RequestError& error) {
                                // Counted before the Outcome is marked done, so the count is
                                // complete for this failure once wait() returns.
                                ++failures;
                                failed.failure()(error);
                            });
    ASSERT_TRUE(failed.wait());
    ASSERT_TRUE(failed.error && failed.error->twitterError());
    EXPECT_EQ(failed.error->twitterError()->kind.status(), 500);
    // Leaves time for a second failure to turn up, were there one.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    EXPECT_EQ(failures.load(), 1);
    EXPECT_FALSE(failed.json);
}

// The upload in two halves, as a sender that reads the file itself runs it: INIT alone, then the
// rest from INIT's reply. A reply without a text media id ends it with the upload's own error.
TEST_F(ServiceTest, InitAloneThenTheRestFromItsReply) {
    auto client = accountClient();
    const auto queue = nuvra::platform::DispatchQueue::global(nuvra::platform::QualityOfService::UserInitiated);
    const QByteArray data(3000, 'x');

    Outcome init;
    client->initMediaUpload(data, QStringLiteral("image/*"), std::nullopt, queue, init.jsonSuccess(), init.failure());
    ASSERT_TRUE(init.wait());
    ASSERT_TRUE(init.json) << init.error->description().toStdString();
    const std::optional<QString> mediaId = (*init.json)["media_id_string"].asString();
    ASSERT_TRUE(mediaId);
    QStringList commands;
    for (const QJsonValue& entry : loggedRequests(*service, QStringLiteral("/1.1/media/upload.json")))
        commands.append(entry[QLatin1String("params")][QLatin1String("command")].toString());
    // The upload stops after INIT and nothing further is sent until the reply is handed back to
    // the client below.
    EXPECT_EQ(commands, QStringList{QStringLiteral("INIT")});

    Outcome rest;
    // Takes the whole INIT reply and picks the media id out itself; the final answer must carry
    // that same id, which shows that the two halves made one upload.
    client->handleMediaInitResponse(*init.json, data, QStringLiteral("x.jpg"), std::nullopt, queue, rest.jsonSuccess(),
                                    rest.failure());
    ASSERT_TRUE(rest.wait());
    ASSERT_TRUE(rest.json) << rest.error->description().toStdString();
    EXPECT_EQ((*rest.json)["media_id_string"].asString(), mediaId);

    Outcome numeric;
    // This reply has a numeric media_id and no media_id_string. The number isn't used as a
    // substitute, so the upload ends here.
    client->handleMediaInitResponse(JSON::fromData(R"({"media_id": 5})"), data, QStringLiteral("x.jpg"), std::nullopt,
                                    queue, numeric.jsonSuccess(), numeric.failure());
    ASSERT_TRUE(numeric.wait());
    ASSERT_TRUE(numeric.error && numeric.error->twitterError());
    EXPECT_EQ(numeric.error->twitterError()->message, QStringLiteral("Cannot retrieve media id after INIT command"));
}

// ---- Closures tied to an object ------------------------------------------------------------------

// A closure tied to an object runs on the main thread while the object lives, wherever the client
// delivers, and not at all once the object is gone: the screen that asked needs no guard of its own.
TEST_F(ServiceTest, AClosureTiedToAnObjectRunsOnTheMainThreadOnlyWhileItLives) {
    auto client = accountClient();
    const auto pool = nuvra::platform::DispatchQueue::global(nuvra::platform::QualityOfService::UserInitiated);
    struct Case {
        const char* name;
        TwitterClient::Queue queue;
        bool contextGone;
    };
    const Case cases[] = {{"delivered on the main thread", std::nullopt, false},
                          {"delivered on a pool thread", pool, false},
                          {"the object gone before the reply", std::nullopt, true},
                          {"the object gone, delivered on a pool thread", pool, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto context = std::make_unique<QObject>();
        bool ran = false;
        bool ranOnMain = false;
        // Captures this round's locals by reference, so each round has to wait below until the
        // closure has run or can no longer run.
        auto tied = inContext(context.get(), [&](const JSON&, const HTTPResponse&) {
            ran = true;
            ranOnMain = nuvra::platform::isMainThread();
        });
        // The reply has been handed over once this is set; a tied closure it reached is queued or done.
        std::atomic<bool> answered{false};
        // The object goes before the request is even made, so no reply can find it alive.
        if (c.contextGone)
            context.reset();
        client->fetchHomeTimeline(
            {}, c.queue,
            [&, tied](const JSON& json, const HTTPResponse& response) {
                tied(json, response);
                answered = true;
            },
            [&](const RequestError&) { answered = true; });
        ASSERT_TRUE(waitFor([&] { return answered.load(); }));
        if (c.contextGone) {
            // What the hop to the main thread queued has run by the time a later hop runs.
            std::atomic<bool> later{false};
            nuvra::platform::runOnMain([&] { later = true; });
            ASSERT_TRUE(waitFor([&] { return later.load(); }));
            EXPECT_FALSE(ran);
        } else {
            // With delivery on a pool thread, answered can be set while the closure is still
            // waiting for its turn on the main thread, so ran needs a wait of its own.
            ASSERT_TRUE(waitFor([&] { return ran; }));
            EXPECT_TRUE(ranOnMain);
        }
    }
}
