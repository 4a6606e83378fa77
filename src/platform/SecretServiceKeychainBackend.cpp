/*
 * Reads, writes and deletes secrets through qtkeychain jobs on one worker thread. Each operation
 * queues a closure there, which gets the keyring ready first and creates the job only if that
 * succeeded. The outcome reaches the caller's `done` on the worker thread, not on the thread that
 * asked, whether it comes from the preparation or from the job. The open-prompt flag is a shared
 * atomic, read without going through the worker.
 */
#include "platform/SecretServiceKeychainBackend.h"

#include "platform/KeyringPreparation.h"

#include <QThread>

#include <qt6keychain/keychain.h>

namespace nuvra::platform {

namespace {

// A missing backend and a refused access both become Unavailable, apart from Failed, which takes
// the errors not listed here. The error text is filled only when ok() is false.
KeychainResult resultOf(const QKeychain::Job& job) {
    KeychainResult result;
    switch (job.error()) {
    case QKeychain::NoError: result.status = KeychainResult::Status::Ok; break;
    case QKeychain::EntryNotFound: result.status = KeychainResult::Status::NotFound; break;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser: result.status = KeychainResult::Status::Unavailable; break;
    default: result.status = KeychainResult::Status::Failed; break;
    }
    if (!result.ok())
        result.errorText = job.errorString();
    return result;
}

// Sets up what the three kinds of job share; the caller still has to start it. The job deletes
// itself after finishing, so the pointer must not be kept.
template <typename JobType>
JobType* prepareJob(JobType* job, const KeychainKey& key, KeychainBackend::Done done) {
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key.account);
    QObject::connect(job, &QKeychain::Job::finished, job, [done = std::move(done)](QKeychain::Job* finished) {
        KeychainResult result = resultOf(*finished);
        // Only a read job carries a secret back; for writes and deletions the cast gives null and
        // the secret is left alone.
        if (result.ok())
            if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(finished))
                result.secret = read->binaryData();
        done(std::move(result));
    });
    return job;
}

// qtkeychain keeps one job queue per process, bound to the thread that first used it, so all
// backends share one worker thread that lives until the program ends.
class KeychainWorker {
public:
    KeychainWorker() : context_(new QObject) {
        thread_.setObjectName(QStringLiteral("keychain"));
        preparation_ =
            new KeyringPreparation(QDBusConnection::sessionBus(), KeyringPreparation::kDefaultService, context_);
        promptOpen_ = preparation_->promptFlag();
        // Takes the preparation along as a child of the context, so that has to be created before
        // this line.
        context_->moveToThread(&thread_);
        QObject::connect(&thread_, &QThread::finished, context_, &QObject::deleteLater);
        thread_.start();
    }
    ~KeychainWorker() {
        thread_.quit();
        if (!thread_.wait(3000)) {
            // A D-Bus call that never returns must not hang the exit.
            thread_.terminate();
            thread_.wait(1000);
        }
    }
    // Queued even when called on the worker itself, so the work does not run inside the call.
    void run(std::function<void()> work) { QMetaObject::invokeMethod(context_, std::move(work), Qt::QueuedConnection); }
    // Gets the keyring ready, then runs `then` with the outcome, on the worker thread.
    void prepareThen(KeyringPreparation::Done then) {
        run([this, then = std::move(then)] { preparation_->run(then); });
    }
    bool promptOpen() const { return promptOpen_->load(); }

private:
    QThread thread_;
    QObject* context_;                // lives on m_thread; deleted when it finishes
    KeyringPreparation* preparation_; // a child of m_context
    std::shared_ptr<const std::atomic<bool>> promptOpen_;
};

KeychainWorker& worker() {
    static KeychainWorker instance;
    return instance;
}

} // namespace

SecretServiceKeychainBackend::SecretServiceKeychainBackend() {
    worker();
}

SecretServiceKeychainBackend::~SecretServiceKeychainBackend() = default;

void SecretServiceKeychainBackend::onReadyKeyring(Done done, std::function<void(Done)> job) {
    worker().prepareThen([done = std::move(done), job = std::move(job)](KeychainResult ready) {
        // A keyring that is not ready ends here: no job is made and its result goes to `done`
        // unchanged.
        if (ready.ok())
            job(done);
        else
            done(std::move(ready));
    });
}

void SecretServiceKeychainBackend::read(const KeychainKey& key, Done done) {
    onReadyKeyring(std::move(done), [key](Done finished) {
        prepareJob(new QKeychain::ReadPasswordJob(key.service), key, std::move(finished))->start();
    });
}

void SecretServiceKeychainBackend::write(const KeychainKey& key, const QByteArray& secret, Done done) {
    // Holds copies of the key and the secret, since the caller's references may be gone when the
    // worker gets here.
    onReadyKeyring(std::move(done), [key, secret](Done finished) {
        auto* job = prepareJob(new QKeychain::WritePasswordJob(key.service), key, std::move(finished));
        job->setBinaryData(secret);
        job->start();
    });
}

void SecretServiceKeychainBackend::remove(const KeychainKey& key, Done done) {
    onReadyKeyring(std::move(done), [key](Done finished) {
        prepareJob(new QKeychain::DeletePasswordJob(key.service), key, std::move(finished))->start();
    });
}

void SecretServiceKeychainBackend::prepare(Done done) {
    worker().prepareThen(std::move(done));
}

bool SecretServiceKeychainBackend::promptOpen() const {
    return worker().promptOpen();
}

} // namespace nuvra::platform
