#include "platform/SecretServiceKeychainBackend.h"

#include "platform/KeyringPreparation.h"

#include <QThread>

#include <qt6keychain/keychain.h>

namespace platform {

namespace {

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

template <typename JobType>
JobType* prepareJob(JobType* job, const KeychainKey& key, KeychainBackend::Done done) {
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key.account);
    QObject::connect(job, &QKeychain::Job::finished, job, [done = std::move(done)](QKeychain::Job* finished) {
        KeychainResult result = resultOf(*finished);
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
    KeychainWorker() : m_context(new QObject) {
        m_thread.setObjectName(QStringLiteral("keychain"));
        m_preparation = new KeyringPreparation(QDBusConnection::sessionBus(), KeyringPreparation::defaultService, m_context);
        m_promptOpen = m_preparation->promptFlag();
        m_context->moveToThread(&m_thread);
        QObject::connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
        m_thread.start();
    }
    ~KeychainWorker() {
        m_thread.quit();
        if (!m_thread.wait(3000)) {
            // A D-Bus call that never returns must not hang the exit.
            m_thread.terminate();
            m_thread.wait(1000);
        }
    }
    void run(std::function<void()> work) { QMetaObject::invokeMethod(m_context, std::move(work), Qt::QueuedConnection); }
    // Gets the keyring ready, then runs `then` with the outcome, on the worker thread.
    void prepareThen(KeyringPreparation::Done then) {
        run([this, then = std::move(then)] { m_preparation->run(then); });
    }
    bool promptOpen() const { return m_promptOpen->load(); }

private:
    QThread m_thread;
    QObject* m_context; // lives on m_thread; deleted when it finishes
    KeyringPreparation* m_preparation; // a child of m_context
    std::shared_ptr<const std::atomic<bool>> m_promptOpen;
};

KeychainWorker& worker() {
    static KeychainWorker instance;
    return instance;
}

} // namespace

SecretServiceKeychainBackend::SecretServiceKeychainBackend() { worker(); }

SecretServiceKeychainBackend::~SecretServiceKeychainBackend() = default;

void SecretServiceKeychainBackend::onReadyKeyring(Done done, std::function<void(Done)> job) {
    worker().prepareThen([done = std::move(done), job = std::move(job)](KeychainResult ready) {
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

void SecretServiceKeychainBackend::prepare(Done done) { worker().prepareThen(std::move(done)); }

bool SecretServiceKeychainBackend::promptOpen() const { return worker().promptOpen(); }

} // namespace platform
