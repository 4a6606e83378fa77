/*
 * Runs one set of checks against several keychain backends, then tests what lies around them:
 * bounded waits, prompts, the choice of backend by environment, and storage in a file. Keychain is
 * the front in each case; its blocking calls hand a callback to the backend and wait for it. Small
 * fake backends hold back or delay that callback to reach the cases a real one seldom shows. Some
 * tests change the process's environment and its shared keychain.
 */
#include "support/EventLoopWaits.h"

#include "platform/Keychain.h"
#include "platform/LogSink.h"
#include "platform/MainThread.h"
#include "platform/MemoryKeychainBackend.h"
#include "support/keychain/FileKeychainBackend.h"
#include "support/keychain/TestKeychain.h"
#include "platform/SecretServiceKeychainBackend.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace nuvra::platform;
using namespace std::chrono_literals;
using Status = KeychainResult::Status;

namespace {

// Each value becomes one run of every KeychainContract test; a new one needs a branch in SetUp()
// and a name in the instantiation below.
enum class Backend { Memory, MemoryWithFile, SecretService };

// The tests take their keys from key(), which notes them so that TearDown() can remove what a test
// left behind, even one that stopped at a failed assertion. That matters for a Secret Service,
// whose contents outlive the process.
class KeychainContract : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        if (GetParam() == Backend::SecretService) {
            // Skipping returns from SetUp() before a keychain is made, and TearDown() still runs,
            // hence its null check.
            if (qEnvironmentVariableIsEmpty("NUVRA_SECRET_SERVICE"))
                GTEST_SKIP() << "no Secret Service session (scripts/test starts one)";
            keychain_ = std::make_unique<Keychain>(std::make_shared<SecretServiceKeychainBackend>());
        } else if (GetParam() == Backend::MemoryWithFile) {
            keychain_ = std::make_unique<Keychain>(std::make_shared<nuvra::testkeychain::FileKeychainBackend>(
                folder_.filePath(QStringLiteral("keychain.json"))));
        } else {
            keychain_ = std::make_unique<Keychain>(std::make_shared<MemoryKeychainBackend>());
        }
    }
    void TearDown() override {
        if (keychain_)
            for (const auto& key : used_)
                keychain_->removeNow(key);
    }
    // The process id in the service name keeps runs at the same time, on one Secret Service, from
    // seeing each other's entries. The same arguments give an equal key within a run.
    KeychainKey key(const QString& account, const QString& service = QStringLiteral("nuvra-test")) {
        KeychainKey k{service + QLatin1Char('-') + QString::number(QCoreApplication::applicationPid()), account};
        used_.push_back(k);
        return k;
    }

    // Declared before the keychain, so it is destroyed after it and the file's folder outlasts the
    // backend that writes there.
    QTemporaryDir folder_;
    std::unique_ptr<Keychain> keychain_;
    std::vector<KeychainKey> used_;
};

} // namespace

TEST_P(KeychainContract, StoresReadsReplacesAndDeletesBySecretKey) {
    LogCapture log;
    // The quotes and the control byte check that a secret comes back byte for byte, whatever a
    // backend uses to store it.
    const QByteArray secret("{\"token\":\"42-AbCdEf\",\"secret\":\"s3cr3t\x01\"}");
    const auto alice = key(QStringLiteral("42"));
    const auto bob = key(QStringLiteral("43"));
    // Same account as alice under another service: it must stay NotFound after alice is written,
    // which shows that the service is part of the key.
    const auto aliceElsewhere = key(QStringLiteral("42"), QStringLiteral("nuvra-test-other"));

    EXPECT_EQ(keychain_->readNow(alice).status, Status::NotFound);
    ASSERT_TRUE(keychain_->writeNow(alice, secret).ok());
    ASSERT_TRUE(keychain_->writeNow(bob, "bob's").ok());
    auto read = keychain_->readNow(alice);
    ASSERT_TRUE(read.ok()) << read.errorText.toStdString();
    EXPECT_EQ(read.secret, secret);
    EXPECT_EQ(keychain_->readNow(aliceElsewhere).status, Status::NotFound);

    ASSERT_TRUE(keychain_->writeNow(alice, "replaced").ok());
    // A second write replaces the value under its key and must leave bob's entry alone.
    EXPECT_EQ(keychain_->readNow(alice).secret, QByteArray("replaced"));
    EXPECT_EQ(keychain_->readNow(bob).secret, QByteArray("bob's"));

    EXPECT_TRUE(keychain_->removeNow(alice).ok());
    EXPECT_EQ(keychain_->readNow(alice).status, Status::NotFound);
    const auto again = keychain_->removeNow(alice).status; // deleting twice is harmless
    EXPECT_TRUE(again == Status::Ok || again == Status::NotFound);
    EXPECT_EQ(keychain_->readNow(bob).secret, QByteArray("bob's"));

    // The capture has been open since the test began, so it covers the writes, reads and removals
    // above.
    EXPECT_FALSE(log.contains(QByteArray("s3cr3t")));
    EXPECT_FALSE(log.contains(QByteArray("bob's")));
}

TEST_P(KeychainContract, AsynchronousResultsArriveOnTheGivenQueue) {
    const auto k = key(QStringLiteral("async"));
    std::optional<KeychainResult> written, read;
    bool onMain = true;
    // The read starts inside the write's callback, so it cannot overtake the write. Both callbacks
    // fold their thread into onMain, and one call off the main thread leaves it false for good.
    keychain_->write(k, "value", DispatchQueue::main(), [&](const KeychainResult& r) {
        onMain = onMain && isMainThread();
        written = r;
        keychain_->read(k, DispatchQueue::main(), [&](const KeychainResult& r2) {
            onMain = onMain && isMainThread();
            read = r2;
        });
    });
    // The callbacks are delivered through the main queue, so this thread has to keep its event
    // loop running. A value in read implies that written was set earlier.
    ASSERT_TRUE(waitFor([&] { return read.has_value(); }));
    EXPECT_TRUE(written->ok());
    EXPECT_EQ(read->secret, QByteArray("value"));
    EXPECT_TRUE(onMain);
}

INSTANTIATE_TEST_SUITE_P(Backends, KeychainContract,
                         testing::Values(Backend::Memory, Backend::MemoryWithFile, Backend::SecretService),
                         [](const auto& info) {
                             // The returned name becomes the end of the test's name, so a failure
                             // or a filter names the backend instead of an index.
                             switch (info.param) {
                             case Backend::Memory: return "Memory";
                             case Backend::MemoryWithFile: return "MemoryWithFile";
                             case Backend::SecretService: return "SecretService";
                             }
                             return "";
                         });

namespace {
// A backend that never answers, like a D-Bus service that hangs.
class SilentBackend final : public KeychainBackend {
public:
    // Keeping the callback, rather than dropping it, lets the test call it long after the caller
    // has returned.
    void read(const KeychainKey&, Done done) override { kept_.push_back(std::move(done)); }
    void write(const KeychainKey&, const QByteArray&, Done done) override { kept_.push_back(std::move(done)); }
    void remove(const KeychainKey&, Done done) override { kept_.push_back(std::move(done)); }
    std::vector<Done> kept_;
};
} // namespace

TEST(Keychain, WaitsAreBoundedAndALateAnswerIsHarmless) {
    auto backend = std::make_shared<SilentBackend>();
    Keychain keychain(backend);
    // No answer within the 20 ms must give Unavailable instead of blocking on.
    const auto result = keychain.readNow({QStringLiteral("s"), QStringLiteral("a")}, 20ms);
    EXPECT_EQ(result.status, Status::Unavailable);
    EXPECT_EQ(keychain.writeNow({QStringLiteral("s"), QStringLiteral("a")}, "x", 20ms).status, Status::Unavailable);
    // Both blocking calls have returned by now, so whatever their callbacks touch must not live on
    // those calls' stacks.
    for (auto& done : backend->kept_) // the answers come after the caller gave up
        done(KeychainResult{Status::Ok, "late", {}});
}

namespace {
// A backend whose answer waits on a question to the user: the prompt stays open for `promptFor`,
// and the answer (when there is one) comes right after it closes.
class PromptingBackend final : public KeychainBackend {
public:
    PromptingBackend(std::chrono::milliseconds promptFor, bool answers) : promptFor_(promptFor), answers_(answers) {}
    // The thread uses this object's members, so it has to finish before they go; destroying a
    // std::thread that is still joinable would also end the process.
    ~PromptingBackend() override {
        if (user_.joinable())
            user_.join();
    }
    void read(const KeychainKey&, Done done) override { ask(std::move(done)); }
    void write(const KeychainKey&, const QByteArray&, Done done) override { ask(std::move(done)); }
    void remove(const KeychainKey&, Done done) override { ask(std::move(done)); }
    bool promptOpen() const override { return open_.load(); }

private:
    // Good for one operation per backend: assigning a new thread over one not yet joined ends the
    // process.
    void ask(Done done) {
        // Set before the thread starts, so the prompt already counts as open when ask() returns to
        // the waiting caller.
        open_ = true;
        user_ = std::thread([this, done = std::move(done)] {
            std::this_thread::sleep_for(promptFor_); // the user typing: the case under test, not a wait for it
            open_ = false;
            if (answers_)
                done(KeychainResult{Status::Ok, "typed", {}});
            else
                kept_ = done;
        });
    }
    std::chrono::milliseconds promptFor_;
    bool answers_;
    // Written by the user's thread while the waiting side asks promptOpen(), hence atomic.
    std::atomic<bool> open_{false};
    std::thread user_;
    Done kept_;
};
} // namespace

// The user may take far longer than the limit to type a new keyring's password: the wait lasts
// while the prompt is open, and the limit counts again only once it has closed.
TEST(Keychain, AWaitOutlastsAnOpenPromptButNotASilenceAfterIt) {
    struct Case {
        const char* name;
        bool answers;
        Status expected;
    };
    for (const Case& c : {Case{"answered after the prompt", true, Status::Ok},
                          Case{"silent after the prompt", false, Status::Unavailable}}) {
        // The limit leaves room for a loaded machine between the prompt's close and the answer; the
        // prompt stays open three times as long.
        Keychain keychain(std::make_shared<PromptingBackend>(600ms, c.answers));
        // With a limit of 200 ms and a prompt of 600 ms, a limit counted from the start would fail
        // both cases. The answered one returns soon after 600 ms, the silent one at about 800 ms,
        // when the limit has run out after the close.
        const KeychainResult result = keychain.writeNow({QStringLiteral("s"), QStringLiteral("a")}, "x", 200ms);
        EXPECT_EQ(result.status, c.expected) << c.name;
    }
}

// The tests' environment chooses their keychain through the test support; the application has no
// such choice (tests/platform/CMakeLists.txt checks its binary).
TEST(Keychain, TestsChooseTheirKeychainByEnvironment) {
    // The variables are kept to be put back below, since they belong to the whole process.
    const QByteArray savedBackend = qgetenv("NUVRA_KEYCHAIN_BACKEND");
    const QByteArray savedFile = qgetenv("NUVRA_KEYCHAIN_FILE");
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("chosen.json"));
    qputenv("NUVRA_KEYCHAIN_BACKEND", "memory");
    qputenv("NUVRA_KEYCHAIN_FILE", path.toLocal8Bit());
    ASSERT_TRUE(nuvra::testkeychain::useKeychainFromEnvironment());
    ASSERT_TRUE(Keychain::shared().writeNow({QStringLiteral("s"), QStringLiteral("a")}, "v").ok());
    EXPECT_TRUE(QFile::exists(path)) << "with a file named, the secrets are kept in it";
    qunsetenv("NUVRA_KEYCHAIN_FILE");
    ASSERT_TRUE(nuvra::testkeychain::useKeychainFromEnvironment());
    // The same key was written a moment ago, so NotFound proves that a new backend took the place
    // of the one with the file.
    EXPECT_EQ(Keychain::shared().readNow({QStringLiteral("s"), QStringLiteral("a")}).status, Status::NotFound)
        << "a memory keychain of its own";
    qputenv("NUVRA_KEYCHAIN_BACKEND", "secret-service");
    // This value is not one the test support accepts, and the call must say so.
    EXPECT_FALSE(nuvra::testkeychain::useKeychainFromEnvironment());
    qunsetenv("NUVRA_KEYCHAIN_BACKEND");
    // qgetenv() gives a null array for an unset variable, so null, not empty, decides whether
    // there is anything to restore.
    if (!savedBackend.isNull())
        qputenv("NUVRA_KEYCHAIN_BACKEND", savedBackend);
    if (!savedFile.isNull())
        qputenv("NUVRA_KEYCHAIN_FILE", savedFile);

    // The shared keychain can be pointed at memory for tests of code that uses it.
    Keychain::shared().setBackend(std::make_shared<MemoryKeychainBackend>());
    ASSERT_TRUE(Keychain::shared().writeNow({QStringLiteral("s"), QStringLiteral("a")}, "v").ok());
    EXPECT_EQ(Keychain::shared().readNow({QStringLiteral("s"), QStringLiteral("a")}).secret, QByteArray("v"));
}

TEST(Keychain, AFileKeychainSharesItsSecretsWithTheNextProcess) {
    using nuvra::testkeychain::FileKeychainBackend;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("keychain.json"));
    const KeychainKey kept{QStringLiteral("s"), QStringLiteral("kept")};
    const KeychainKey dropped{QStringLiteral("s"), QStringLiteral("dropped")};
    {
        // The inner scope destroys the first keychain before the next one opens the file, as if a
        // process had ended.
        Keychain first(std::make_shared<FileKeychainBackend>(path));
        EXPECT_EQ(first.readNow(kept).status, Status::NotFound) << "no file yet: an empty keychain";
        // The length is given because the secret holds a zero byte; without it the array would end
        // after "k".
        ASSERT_TRUE(first.writeNow(kept, QByteArray("k\0\xff", 3)).ok());
        ASSERT_TRUE(first.writeNow(dropped, "d").ok());
        ASSERT_TRUE(first.removeNow(dropped).ok());
    }
    Keychain next(std::make_shared<FileKeychainBackend>(path));
    EXPECT_EQ(next.readNow(kept).secret, QByteArray("k\0\xff", 3));
    EXPECT_EQ(next.readNow(dropped).status, Status::NotFound);
    const QFileDevice::Permissions othersMay =
        QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    // One of these four bits being set is enough to fail.
    EXPECT_FALSE(QFile::permissions(path) & othersMay) << "the secrets are their owner's alone";

    // A change the file does not take is not kept either.
    Keychain unwritable(
        std::make_shared<FileKeychainBackend>(folder.filePath(QStringLiteral("missing/keychain.json"))));
    // The folder "missing" is never created, so the file cannot be written. The read after it must
    // find nothing, not an "x" left in memory.
    EXPECT_EQ(unwritable.writeNow(kept, "x").status, Status::Failed);
    EXPECT_EQ(unwritable.readNow(kept).status, Status::NotFound);
}
