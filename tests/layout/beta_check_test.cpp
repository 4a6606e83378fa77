// The beta-version check: when it is due, what a version file says, and the whole road against a
// small local server standing in for the maker's version file.
#include "LayoutFixture.h"

#include "layout/BetaVersionCheck.h"
#include "layout/MainViewController.h"

#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>

using namespace layouttest;
using namespace nuvra::layout;

namespace {

// The limit is 48 hours, 172800 seconds, and the limit itself is not yet due: a stamp exactly that
// far from now, before or after, waits, and one second more makes the check due. A stored 0 or -5
// lies far past the limit, so it counts as due just as a missing stamp does.
TEST(BetaCheckRule, DueAfterFortyEightHoursInEitherDirection) {
    const double now = 1'800'000'000;
    struct Case {
        std::optional<double> last;
        bool due;
    } cases[] = {
        {std::nullopt, true},
        {0, true},
        {-5, true},
        {now - 172800, false},
        {now - 172801, true},
        {now - 10, false},
        {now + 172800, false},
        {now + 172801, true}, // a clock set back
    };
    // The failure message gives the stamp's offset from now in seconds, or -1 for the missing
    // stamp.
    for (const Case& c : cases)
        EXPECT_EQ(BetaVersion::isCheckDue(c.last, now), c.due) << (c.last ? *c.last - now : -1);
}

TEST(BetaCheckRule, VersionFileIsOneBareInteger) {
    // Parsing takes the whole text or nothing: a trailing newline, a leading space or a decimal
    // part gives no version, and so does 99999999999999, which does not fit an int.
    struct Case {
        QByteArray text;
        std::optional<int> version;
    } cases[] = {
        {"3", 3},
        {"4", 4},
        {"12", 12},
        {"4\n", std::nullopt},
        {" 4", std::nullopt},
        {"", std::nullopt},
        {"4.0", std::nullopt},
        {"four", std::nullopt},
        {"\xff\xfe", std::nullopt},
        {"99999999999999", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BetaVersion::parseVersion(c.text), c.version) << c.text.toStdString();
}

// Answers every request with one body.
class VersionServer {
public:
    explicit VersionServer(QByteArray body) : body_(std::move(body)) {
        // Without a port argument the system picks a free one, so url() holds the right address
        // only after this call.
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            QTcpSocket* socket = server_.nextPendingConnection();
            // This counts connections. The answer says "Connection: close", so each further
            // request needs a new connection and is counted as well.
            ++requests;
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                socket->readAll();
                // The length comes from the body itself, so "4\n" is announced as 2 bytes and its
                // newline reaches the parser.
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: " +
                              QByteArray::number(body_.size()) + "\r\n\r\n" + body_);
                socket->disconnectFromHost();
            });
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/beta/version").arg(server_.serverPort()); }
    int requests = 0;

private:
    QTcpServer server_;
    QByteArray body_;
};

class BetaCheckTest : public LayoutTest {};

TEST_F(BetaCheckTest, NewerBuildOffersTheDownloadOnceInTwoDays) {
    struct Case {
        QByteArray body;
        bool alert;
    } cases[] = {{"3", false}, {"4", true}, {"4\n", false}};
    // Each case has its own server and controller. A body of 3 is not newer and 4 is, while "4\n"
    // is no version at all and must stay silent like an old one.
    for (const Case& c : cases) {
        VersionServer server(c.body);
        auto& defaults = nuvra::platform::UserDefaults::standard();
        // Both settings must be in place before the window is shown, because that is when the
        // check reads them. A stamp left by the case before would make the check not due, and no
        // request would come.
        defaults.setValue(QString(BetaVersion::kVersionUrlKey), server.url());
        defaults.remove(QString(nuvra::platform::SettingsKeys::kBetaCheck));
        MainViewController main(account_);
        main.resize(1200, 800);
        main.show(); // the first appearance checks at once
        ASSERT_TRUE(waitFor([&] { return server.requests == 1; })) << c.body.toStdString();
        // The stamp is expected whatever the answer says, even for the body that cannot be parsed.
        EXPECT_TRUE(defaults.contains(QString(nuvra::platform::SettingsKeys::kBetaCheck)));
        if (c.alert) {
            waitFor([&] { return main.betaAlert() != nullptr; }, 5000);
        } else {
            // No alert must come: the answer is read as its reply finishes, so by then none has.
            ASSERT_TRUE(waitFor(
                [&] {
                    const QList<QNetworkReply*> replies = main.findChildren<QNetworkReply*>();
                    // all_of is true for an empty list, so a reply that is already deleted ends
                    // the wait too.
                    return std::all_of(replies.begin(), replies.end(),
                                       [](const QNetworkReply* reply) { return reply->isFinished(); });
                },
                5000));
        }
        ASSERT_EQ(main.betaAlert() != nullptr, c.alert) << c.body.toStdString();
        if (main.betaAlert()) {
            EXPECT_EQ(main.betaAlert()->windowTitle(), QStringLiteral("New Beta Available"));
            EXPECT_EQ(main.betaAlert()->text(), QStringLiteral("A new update is now available to download."));
            main.betaAlert()->reject();
        }
        // Within 48 hours nothing is asked again.
        main.checkForBetaVersion();
        waitForQueuedWork(); // nothing must be sent: a request would have started by now
        EXPECT_EQ(server.requests, 1);
    }
    // The address names a server that is gone by now, so it must not stay in the settings.
    nuvra::platform::UserDefaults::standard().remove(QString(BetaVersion::kVersionUrlKey));
}

} // namespace
