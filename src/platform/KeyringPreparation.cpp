/*
 * Gets the default keyring ready over D-Bus as a chain of asynchronous calls: look up the default
 * collection, create it if there is none or unlock it if it is locked, and follow the prompt if
 * the service answers with one. Callers gather in waiting_ and finish gives them all the same
 * result. A D-Bus error still ends as Ok, leaving the real operation to report it; a dismissed
 * prompt, or the service quitting during one, gives Unavailable.
 */
#include "platform/KeyringPreparation.h"

#include "platform/LogCategories.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

namespace nuvra::platform {

namespace {
const QString kServicePath = QStringLiteral("/org/freedesktop/secrets");
const QString kServiceInterface = QStringLiteral("org.freedesktop.Secret.Service");
const QString kCollectionInterface = QStringLiteral("org.freedesktop.Secret.Collection");
const QString kPromptInterface = QStringLiteral("org.freedesktop.Secret.Prompt");
const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kNoObject = QStringLiteral("/");

KeychainResult ok() {
    return KeychainResult{KeychainResult::Status::Ok, {}, {}};
}

// A missing argument or one of another type comes back as an empty path, which isObject then
// rejects.
QDBusObjectPath pathArgument(const QDBusMessage& reply, int index) {
    const QVariantList arguments = reply.arguments();
    return index < arguments.size() ? arguments.at(index).value<QDBusObjectPath>() : QDBusObjectPath();
}

// The Secret Service answers "/" where there is no object: no collection behind the alias, or no
// prompt needed.
bool isObject(const QDBusObjectPath& path) {
    return !path.path().isEmpty() && path.path() != kNoObject;
}
} // namespace

KeyringPreparation::KeyringPreparation(QDBusConnection bus, QString service, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), service_(std::move(service)) {
    serviceWatcher_ = new QDBusServiceWatcher(service_, bus_, QDBusServiceWatcher::WatchForUnregistration, this);
    // Acts only while a prompt is being followed. Without one, a call still under way gets an
    // error reply and ends in call().
    connect(serviceWatcher_, &QDBusServiceWatcher::serviceUnregistered, this, [this] {
        // The service went away with its prompt: nobody will answer any more.
        if (!promptPath_.isEmpty()) {
            endPrompt();
            finish(KeychainResult{
                KeychainResult::Status::Unavailable, {}, QStringLiteral("the keyring service quit while asking")});
        }
    });
}

// Nothing else would lower the flag once this object is gone, and its readers would see a prompt
// open for good.
KeyringPreparation::~KeyringPreparation() {
    promptOpen_->store(false);
}

// Only the first caller starts the chain; those that come before it ends just join the list. Three
// calls in a row make one alias lookup and get three completions.
void KeyringPreparation::run(Done done) {
    waiting_.push_back(std::move(done));
    if (waiting_.size() == 1)
        readDefaultAlias();
}

// The watcher is a child of this object, which is also the connection's context, so `then` cannot
// run after the object is destroyed. On an error reply `then` is skipped and the whole run ends.
void KeyringPreparation::call(const QString& path, const QString& interface, const QString& method,
                              const QVariantList& arguments, std::function<void(const QDBusMessage&)> then) {
    QDBusMessage message = QDBusMessage::createMethodCall(service_, path, interface, method);
    message.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, then = std::move(then)] {
        watcher->deleteLater();
        const QDBusMessage reply = watcher->reply();
        if (reply.type() == QDBusMessage::ErrorMessage) {
            // No service, or it refused: the operation itself will say what is wrong.
            qCDebug(lcPlatform).noquote() << "keyring preparation stopped:" << reply.errorName();
            // Matters when the failed call is Prompt itself: the flag is already up and the signal
            // connected by then.
            endPrompt();
            finish(ok());
            return;
        }
        then(reply);
    });
}

void KeyringPreparation::readDefaultAlias() {
    call(kServicePath, kServiceInterface, QStringLiteral("ReadAlias"), {QStringLiteral("default")},
         [this](const QDBusMessage& reply) {
             const QDBusObjectPath collection = pathArgument(reply, 0);
             if (isObject(collection))
                 unlockIfLocked(collection);
             else
                 createDefaultCollection();
         });
}

// The new collection is given the "default" alias, so the next lookup finds it. The reply holds
// the collection first and the prompt second, hence index 1.
void KeyringPreparation::createDefaultCollection() {
    const QVariantMap properties{{kCollectionInterface + QStringLiteral(".Label"), kNewCollectionLabel}};
    call(kServicePath, kServiceInterface, QStringLiteral("CreateCollection"),
         {QVariant::fromValue(properties), QStringLiteral("default")}, [this](const QDBusMessage& reply) {
             const QDBusObjectPath prompt = pathArgument(reply, 1);
             if (isObject(prompt))
                 followPrompt(prompt);
             else
                 finish(ok());
         });
}

void KeyringPreparation::unlockIfLocked(const QDBusObjectPath& collection) {
    call(collection.path(), kPropertiesInterface, QStringLiteral("Get"),
         {kCollectionInterface, QStringLiteral("Locked")}, [this, collection](const QDBusMessage& reply) {
             const QVariantList arguments = reply.arguments();
             // The property arrives wrapped in a D-Bus variant, so it is unwrapped before it is
             // read; an empty reply counts as not locked.
             const bool locked =
                 !arguments.isEmpty() && qvariant_cast<QDBusVariant>(arguments.first()).variant().toBool();
             if (!locked) {
                 finish(ok());
                 return;
             }
             call(kServicePath, kServiceInterface, QStringLiteral("Unlock"),
                  {QVariant::fromValue(QList<QDBusObjectPath>{collection})}, [this](const QDBusMessage& unlockReply) {
                      // The first value of the reply lists what was unlocked without asking; the
                      // prompt is the second.
                      const QDBusObjectPath prompt = pathArgument(unlockReply, 1);
                      if (isObject(prompt))
                          followPrompt(prompt);
                      else
                          finish(ok());
                  });
         });
}

void KeyringPreparation::followPrompt(const QDBusObjectPath& prompt) {
    promptPath_ = prompt.path();
    promptOpen_->store(true);
    // Connected before Prompt is called, so a quick answer cannot slip by. If connecting fails,
    // the answer could never be heard, so the run ends without showing the prompt.
    if (!bus_.connect(service_, promptPath_, kPromptInterface, QStringLiteral("Completed"), this,
                      SLOT(promptCompleted(bool, QDBusVariant)))) {
        endPrompt();
        finish(ok());
        return;
    }
    // The prompt shows its own window; an empty window id means no parent window.
    call(promptPath_, kPromptInterface, QStringLiteral("Prompt"), {QString()}, [](const QDBusMessage&) {});
}

// The prompt is closed off before finish, so the callbacks already see the flag down.
void KeyringPreparation::promptCompleted(bool dismissed, const QDBusVariant&) {
    endPrompt();
    if (dismissed)
        finish(KeychainResult{
            KeychainResult::Status::Unavailable, {}, QStringLiteral("the keyring prompt was dismissed")});
    else
        finish(ok());
}

// May be called with no prompt open, as call() does on errors. The path is needed to disconnect
// and so is cleared after it.
void KeyringPreparation::endPrompt() {
    if (!promptPath_.isEmpty())
        bus_.disconnect(service_, promptPath_, kPromptInterface, QStringLiteral("Completed"), this,
                        SLOT(promptCompleted(bool, QDBusVariant)));
    promptPath_.clear();
    promptOpen_->store(false);
}

// The list is emptied before the callbacks run: one that calls run() again starts a new chain
// instead of joining this one, and a second finish with nobody waiting does nothing.
void KeyringPreparation::finish(KeychainResult result) {
    std::vector<Done> waiting;
    waiting.swap(waiting_);
    for (Done& done : waiting)
        done(result);
}

} // namespace nuvra::platform
