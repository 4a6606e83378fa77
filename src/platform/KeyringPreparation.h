#pragma once

#include "platform/KeychainBackend.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QDBusPendingCallWatcher;
class QDBusServiceWatcher;

namespace nuvra::platform {

// Gets the Secret Service's default collection ready before a secret is stored or read: creates
// it when the desktop has none yet (a fresh home) and unlocks it when it is locked. Either may make
// the service ask the user (the password of a new keyring, the keyring's password): the service
// answers with a prompt, which this opens and follows until the user answers or dismisses it, for
// as long as that takes. The store or read that follows then never waits on the user.
//
// Lives on one thread with an event loop (the keychain's worker); run() and its completions happen
// there. promptOpen() may be read from any thread. Runs that start while one is going on join it,
// so the user is asked once. A service that is missing or fails leaves the decision to the
// operation that follows (it reports the failure itself); only a dismissed prompt fails.
class KeyringPreparation : public QObject {
    Q_OBJECT
public:
    static inline const QString kDefaultService = QStringLiteral("org.freedesktop.secrets");
    // The label a keyring created here gets.
    static inline const QString kNewCollectionLabel = QStringLiteral("Default keyring");

    explicit KeyringPreparation(QDBusConnection bus, QString service = kDefaultService, QObject* parent = nullptr);
    ~KeyringPreparation() override;

    using Done = std::function<void(KeychainResult)>;
    void run(Done done);

    bool promptOpen() const { return promptOpen_->load(); }
    // The flag behind promptOpen(), for readers that may outlive this object.
    std::shared_ptr<const std::atomic<bool>> promptFlag() const { return promptOpen_; }

private slots:
    void promptCompleted(bool dismissed, const QDBusVariant& result);

private:
    void call(const QString& path, const QString& interface, const QString& method, const QVariantList& arguments,
              std::function<void(const QDBusMessage& reply)> then);
    void readDefaultAlias();
    void createDefaultCollection();
    void unlockIfLocked(const QDBusObjectPath& collection);
    void followPrompt(const QDBusObjectPath& prompt);
    void finish(KeychainResult result);
    void endPrompt();

    QDBusConnection bus_;
    QString service_;
    QDBusServiceWatcher* serviceWatcher_ = nullptr;
    std::vector<Done> waiting_;
    QString promptPath_;
    std::shared_ptr<std::atomic<bool>> promptOpen_ = std::make_shared<std::atomic<bool>>(false);
};

} // namespace nuvra::platform
