#include "platform/SecretServiceKeychainBackend.h"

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
JobType* prepare(JobType* job, const KeychainKey& key, KeychainBackend::Done done) {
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

private:
    QThread m_thread;
    QObject* m_context; // lives on m_thread; deleted when it finishes
};

KeychainWorker& worker() {
    static KeychainWorker instance;
    return instance;
}

} // namespace

SecretServiceKeychainBackend::SecretServiceKeychainBackend() { worker(); }

SecretServiceKeychainBackend::~SecretServiceKeychainBackend() = default;

void SecretServiceKeychainBackend::onWorker(std::function<void()> work) { worker().run(std::move(work)); }

void SecretServiceKeychainBackend::read(const KeychainKey& key, Done done) {
    onWorker([key, done = std::move(done)] {
        prepare(new QKeychain::ReadPasswordJob(key.service), key, done)->start();
    });
}

void SecretServiceKeychainBackend::write(const KeychainKey& key, const QByteArray& secret, Done done) {
    onWorker([key, secret, done = std::move(done)] {
        auto* job = prepare(new QKeychain::WritePasswordJob(key.service), key, done);
        job->setBinaryData(secret);
        job->start();
    });
}

void SecretServiceKeychainBackend::remove(const KeychainKey& key, Done done) {
    onWorker([key, done = std::move(done)] {
        prepare(new QKeychain::DeletePasswordJob(key.service), key, done)->start();
    });
}

} // namespace platform
