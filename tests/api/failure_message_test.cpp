// What a failed request says to its reader: one short sentence by the failure's kind, never the
// request's description (status lines, headers, bodies).
#include "api/ApiSettings.h"
#include "api/FailureMessage.h"
#include "api/OAuthClient.h"
#include "api/TwitterClient.h"
#include "platform/ManualScheduler.h"
#include "EndpointsServiceFixture.h"

#include <QJsonObject>
#include <QTcpServer>

#include <gtest/gtest.h>

using namespace nuvra::api;

namespace {

// Checks the sentence failureMessage() gives for a failed status request. The table test has the
// service fixture play one fault per case, while the second test brings about failures in which no
// answer is received: a deadline, a closed port and a client told to refuse. Both go through
// failedFetch(), which makes one request and hands back its error. Faults and ApiSettings are
// shared state, so they have to be in place before failedFetch() is called, and the settings are
// put back before the next block.
class FailureMessageTest : public endpoints::ServiceFixture {
protected:
    // The failure of one status request, with the client of a fresh demo account.
    static RequestError failedFetch(const std::function<void(TwitterClient&)>& prepare = {}) {
        // Removal comes before accountClient(), so that a client changed by an earlier call, such
        // as one told to refuse requests, is not picked up again.
        TwitterClient::removeClient(ServiceProcess::account(0).userId);
        const std::shared_ptr<TwitterClient> client = accountClient();
        if (prepare)
            prepare(*client);
        endpoints::Delivery delivery;
        client->fetchStatus(QStringLiteral("1720000000000000000"), {}, std::nullopt, delivery.success(),
                            delivery.failure());
        EXPECT_TRUE(delivery.wait());
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value; the fallback below keeps the empty optional from being read.
        EXPECT_TRUE(delivery.error);
        return delivery.error.value_or(RequestError::refused(QString()));
    }
};

// A text a reader gets must not carry the request's own description.
void expectNoWireText(const QString& message) {
    // Matching is case-sensitive and by substring: a brace or bracket betrays pasted JSON, and
    // "1.1/" a piece of the request path.
    for (const char* wire : {"urlResponseError", "HTTP", "headers", "errorCode", "{", "[", "1.1/"})
        EXPECT_FALSE(message.contains(QLatin1String(wire))) << message.toStdString();
}

TEST_F(FailureMessageTest, EachKindOfFailureReadsAsOneSentenceOfItsOwn) {
    nuvra::platform::ManualScheduler clock(QDateTime::currentDateTimeUtc());
    const nuvra::platform::ScopedScheduler installed(clock);
    // Taken from the manual clock, not the system's, so the wait comes to exactly 600 seconds and
    // the text can be compared word for word.
    const qint64 inTenMinutes = clock.now().toSecsSinceEpoch() + 10 * 60;
    struct Case {
        const char* what;
        QJsonObject fault;
        QString says;
    };
    // A reset of 1 is one second after the epoch, long past, so no minutes are named. The 503 case
    // shows that a server error's own words are dropped, whereas the 403 case keeps them and gains
    // a full stop.
    const Case cases[] = {
        {"rate limited",
         {{"status", 429}, {"rateLimitReset", inTenMinutes}},
         QStringLiteral("Rate limit exceeded. Try again in 10 minutes.")},
        {"rate limited, no reset ahead",
         {{"status", 429}, {"rateLimitReset", 1}},
         QStringLiteral("Rate limit exceeded. Try again later.")},
        {"a server error", {{"status", 500}}, QStringLiteral("The service failed.")},
        {"a server error with words",
         {{"status", 503}, {"errorMessage", "Over capacity"}},
         QStringLiteral("The service failed.")},
        {"refused in its own words",
         {{"status", 403}, {"errorCode", 179}, {"errorMessage", "You cannot see it"}},
         QStringLiteral("You cannot see it.")},
        {"refused without words", {{"status", 400}, {"body", "empty"}}, QStringLiteral("The service refused it.")},
        {"a session that ended",
         {{"status", 401}, {"errorCode", 89}, {"errorMessage", "Invalid or expired token"}},
         QStringLiteral("The account is signed out: sign in again.")},
        {"an answer that is no JSON",
         {{"status", 200}, {"body", "malformed"}},
         QStringLiteral("The service did not answer as expected.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(service->clearFaults());
        QJsonObject fault = c.fault;
        fault.insert(QStringLiteral("route"), QStringLiteral("/1.1/statuses/show.json"));
        // One use per fault matches the single request failedFetch() makes.
        fault.insert(QStringLiteral("count"), 1);
        ASSERT_TRUE(service->setFault(fault));
        const QString message = failureMessage(failedFetch());
        EXPECT_EQ(message, c.says);
        expectNoWireText(message);
    }
    ASSERT_TRUE(service->clearFaults());
}

TEST_F(FailureMessageTest, FailuresBeforeTheServiceAnswersSayWhatHappened) {
    {
        SCOPED_TRACE("timed out");
        const ApiSettings before = ApiSettings::current();
        ApiSettings shortDeadline = before;
        shortDeadline.requestTimeout = 0.3;
        ApiSettings::setCurrent(shortDeadline);
        // The answer is held for 3 seconds against a deadline of 0.3, so the deadline passes first
        // by a wide margin.
        ASSERT_TRUE(
            service->setFault(QJsonObject{{"route", "/1.1/statuses/show.json"}, {"delayMs", 3000}, {"count", 1}}));
        const QString message = failureMessage(failedFetch());
        ApiSettings::setCurrent(before);
        EXPECT_EQ(message, QStringLiteral("The service did not answer in time."));
    }
    {
        SCOPED_TRACE("no connection");
        QTcpServer closed; // a port that was free a moment ago and is free again
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
        // Read while still listening, because a closed QTcpServer reports port 0.
        const quint16 port = closed.serverPort();
        closed.close();
        const ApiSettings before = ApiSettings::current();
        QUrl root = service->baseUrl();
        root.setPort(port);
        ApiSettings::setCurrent(ApiSettings::forServiceRoot(root, before));
        const QString message = failureMessage(failedFetch());
        ApiSettings::setCurrent(before);
        EXPECT_EQ(message, QStringLiteral("The service could not be reached."));
    }
    {
        SCOPED_TRACE("signed out");
        const QString message = failureMessage(failedFetch([](TwitterClient& client) {
            client.oauthClient()->refuseRequests(QStringLiteral("The account's session has ended"));
        }));
        EXPECT_EQ(message, QStringLiteral("The account is signed out: sign in again."));
    }
}

} // namespace
