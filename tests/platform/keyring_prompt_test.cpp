// Getting the keyring ready against a Secret Service of our own on a private bus: a fresh desktop
// (no default keyring) is asked to create one, and the service's prompt is followed for as long as
// the user takes, to its completion or dismissal; a locked keyring is unlocked the same way.
#include "platform/KeyringPreparation.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QProcess>

#include <gtest/gtest.h>

using namespace nuvra::platform;

namespace {

// Both ends of the private bus live in this thread, so replies arrive only while events are
// processed here. The last call of done() counts a condition met in the final round, even past the
// deadline.
bool spinUntil(const std::function<bool()>& done, int ms = 10000) {
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

const QString kPromptPath = QStringLiteral("/org/freedesktop/secrets/prompt/p1");
const QString kCollectionPath = QStringLiteral("/org/freedesktop/secrets/collection/login");

// The calls a desktop keyring answers, with a prompt wherever it would ask the user.
class FakeSecretService : public QDBusVirtualObject {
public:
    // These two choose the path the client takes: without a default it must create a collection,
    // and with a locked one it must unlock it. Tests set them before run().
    bool hasDefault = false;
    bool locked = false;
    QStringList calls;

    QString introspect(const QString&) const override { return {}; }
    // Notes each call before looking at it, so calls holds the order in which they came, unknown
    // ones included. Returning false leaves a call unhandled.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        calls << message.member();
        QVariantList reply;
        if (message.member() == QLatin1String("ReadAlias")) {
            // The path "/" is how the Secret Service says that there is no such object.
            reply << QVariant::fromValue(QDBusObjectPath(hasDefault ? kCollectionPath : QStringLiteral("/")));
        } else if (message.member() == QLatin1String("CreateCollection")) {
            label = qdbus_cast<QVariantMap>(message.arguments().value(0))
                        .value(QStringLiteral("org.freedesktop.Secret.Collection.Label"))
                        .toString();
            alias = message.arguments().value(1).toString();
            // No collection yet, but a prompt: the client has to call Prompt on that path and wait
            // for its Completed signal.
            reply << QVariant::fromValue(QDBusObjectPath(QStringLiteral("/")))
                  << QVariant::fromValue(QDBusObjectPath(kPromptPath));
        } else if (message.member() == QLatin1String("Get")) {
            // Answers with the locked state whichever property is asked for.
            reply << QVariant::fromValue(QDBusVariant(locked));
        } else if (message.member() == QLatin1String("Unlock")) {
            // The empty list says that nothing was unlocked without asking, so the client must
            // follow the prompt.
            reply << QVariant::fromValue(QList<QDBusObjectPath>{}) << QVariant::fromValue(QDBusObjectPath(kPromptPath));
        } else if (message.member() == QLatin1String("Prompt")) {
            // The call is answered at once, while the outcome comes later, when a test calls
            // complete().
            prompted = true;
        } else {
            return false;
        }
        connection.send(message.createReply(reply));
        return true;
    }
    // The user answers the open prompt.
    void complete(const QDBusConnection& connection, bool dismissed) {
        QDBusMessage signal = QDBusMessage::createSignal(kPromptPath, QStringLiteral("org.freedesktop.Secret.Prompt"),
                                                         QStringLiteral("Completed"));
        signal << dismissed << QVariant::fromValue(QDBusVariant(QString()));
        connection.send(signal);
    }
    QString label, alias;
    bool prompted = false;
};

class KeyringPromptTest : public ::testing::Test {
protected:
    // Starts a bus for each test, so the fake can own the service's well-known name without
    // touching the desktop's real keyring. The service is registered before the client connects,
    // so it is there for the first call.
    void SetUp() override {
        bus_.setProgram(QStringLiteral("dbus-daemon"));
        bus_.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        bus_.start();
        if (!bus_.waitForStarted(5000))
            GTEST_SKIP() << "no dbus-daemon";
        // The daemon prints its address as one line once it is ready; connecting needs that line.
        ASSERT_TRUE(spinUntil([&] { return bus_.canReadLine(); }));
        const QString address = QString::fromUtf8(bus_.readLine()).trimmed();
        // Qt keeps connections by name for the whole process, so a running number gives each test
        // a fresh pair.
        serviceName_ = QStringLiteral("fake-secrets-%1").arg(++count_);
        clientName_ = QStringLiteral("keyring-client-%1").arg(count_);
        QDBusConnection service = QDBusConnection::connectToBus(address, serviceName_);
        ASSERT_TRUE(service.isConnected());
        ASSERT_TRUE(service.registerService(KeyringPreparation::kDefaultService));
        // SubPath lets the one object answer for the paths below this one too, the prompt and the
        // collection among them.
        ASSERT_TRUE(service.registerVirtualObject(QStringLiteral("/org/freedesktop/secrets"), &fake_,
                                                  QDBusConnection::SubPath));
        client_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, clientName_));
        ASSERT_TRUE(client_->isConnected());
    }
    void TearDown() override {
        // Dropping the handle does not close the connection, which Qt holds by name; the two calls
        // below do, before the daemon is killed.
        client_.reset();
        QDBusConnection::disconnectFromBus(clientName_);
        QDBusConnection::disconnectFromBus(serviceName_);
        bus_.kill();
        bus_.waitForFinished(3000);
    }
    // Looks up the connection opened in SetUp() by its name, so signals leave from the service's
    // side of the bus.
    QDBusConnection service() const { return QDBusConnection(serviceName_); }

    QProcess bus_;
    FakeSecretService fake_;
    QString serviceName_, clientName_;
    std::unique_ptr<QDBusConnection> client_;
    static inline int count_ = 0;
};

TEST_F(KeyringPromptTest, AFreshDesktopIsAskedForANewKeyringAndTheWaitLastsUntilTheAnswer) {
    struct Case {
        const char* name;
        bool dismissed;
        KeychainResult::Status expected;
    };
    for (const Case& c : {Case{"answered", false, KeychainResult::Status::Ok},
                          Case{"dismissed", true, KeychainResult::Status::Unavailable}}) {
        // The fake serves both cases, so the flag is cleared here and the calls at the end of the
        // loop; otherwise the second case would pass its wait too early and count two
        // CreateCollection calls.
        fake_.prompted = false;
        KeyringPreparation preparation(*client_);
        std::vector<KeychainResult> results;
        preparation.run([&](KeychainResult result) { results.push_back(std::move(result)); });
        // Joining means that no second prompt is raised, yet both callbacks get the outcome: hence
        // two results below and a single CreateCollection.
        preparation.run([&](KeychainResult result) { results.push_back(std::move(result)); }); // joins
        ASSERT_TRUE(spinUntil([&] { return fake_.prompted; })) << c.name;
        EXPECT_TRUE(preparation.promptOpen()) << c.name;
        EXPECT_EQ(fake_.alias, QStringLiteral("default")) << c.name;
        EXPECT_EQ(fake_.label, KeyringPreparation::kNewCollectionLabel) << c.name;
        EXPECT_EQ(fake_.calls.count(QStringLiteral("CreateCollection")), 1) << c.name << ": the user is asked once";

        // However long the user takes, nothing gives up meanwhile: nothing must arrive, so a while to
        // see nothing comes.
        QDeadlineTimer typing(600);
        while (!typing.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_TRUE(results.empty()) << c.name;
        EXPECT_TRUE(preparation.promptOpen()) << c.name;

        // A dismissal must reach both waiting callers as Unavailable, and the prompt must count as
        // closed in either case.
        fake_.complete(service(), c.dismissed);
        ASSERT_TRUE(spinUntil([&] { return results.size() == 2; })) << c.name;
        EXPECT_EQ(results[0].status, c.expected) << c.name;
        EXPECT_EQ(results[1].status, c.expected) << c.name;
        EXPECT_FALSE(preparation.promptOpen()) << c.name;
        fake_.calls.clear();
    }
}

TEST_F(KeyringPromptTest, ALockedKeyringIsUnlockedAndAnUnlockedOneAsksNothing) {
    fake_.hasDefault = true;
    fake_.locked = false;
    KeyringPreparation preparation(*client_);
    std::optional<KeychainResult> ready;
    preparation.run([&](KeychainResult result) { ready = std::move(result); });
    ASSERT_TRUE(spinUntil([&] { return ready.has_value(); }));
    EXPECT_TRUE(ready->ok());
    // The whole sequence is compared: an unlocked default takes two questions and no Unlock or
    // Prompt.
    EXPECT_EQ(fake_.calls, (QStringList{"ReadAlias", "Get"}));

    fake_.locked = true;
    fake_.calls.clear();
    ready.reset();
    // The same preparation runs again after it has finished, and must ask the service afresh
    // instead of repeating its earlier Ok.
    preparation.run([&](KeychainResult result) { ready = std::move(result); });
    ASSERT_TRUE(spinUntil([&] { return fake_.prompted; }));
    EXPECT_EQ(fake_.calls, (QStringList{"ReadAlias", "Get", "Unlock", "Prompt"}));
    // The prompt is open and unanswered, so no result may have come yet.
    EXPECT_FALSE(ready.has_value());
    fake_.complete(service(), false);
    ASSERT_TRUE(spinUntil([&] { return ready.has_value(); }));
    EXPECT_TRUE(ready->ok());
}

// Without a Secret Service the operation that follows reports the failure itself.
TEST_F(KeyringPromptTest, NoServiceLeavesTheDecisionToTheOperation) {
    // Nobody owns this name on the private bus. Ok here means only that the operation may go
    // ahead, not that a keyring is there.
    KeyringPreparation preparation(*client_, QStringLiteral("org.example.nobody"));
    std::optional<KeychainResult> ready;
    preparation.run([&](KeychainResult result) { ready = std::move(result); });
    ASSERT_TRUE(spinUntil([&] { return ready.has_value(); }));
    EXPECT_TRUE(ready->ok());
    EXPECT_FALSE(preparation.promptOpen());
}

} // namespace
