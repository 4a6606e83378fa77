#include "shell/TwitterLogin.h"

#include "api/FailureMessage.h"
#include "api/InContext.h"
#include "platform/Guarded.h"

#include "model/Column.h"
#include "model/ColumnType.h"
#include "model/StoreAccess.h"
#include "platform/DispatchQueue.h"
#include "platform/Keychain.h"
#include "platform/LogCategories.h"
#include "platform/MainThread.h"
#include "timelines/TimelineUpdaters.h"

namespace nuvra::shell {

using model::Account;

TwitterLogin::TwitterLogin(TwitterLoginDelegate* delegate, QObject* delegateObject,
                           std::shared_ptr<api::TwitterClient> client, QObject* parent)
    : QObject(parent), delegate_(delegate), delegateObject_(delegateObject), client_(std::move(client)) {}

TwitterLogin::~TwitterLogin() {
    if (running_)
        api::TwitterClient::cancelSignIn();
}

void TwitterLogin::start() {
    platform::assertMainThread("TwitterLogin::start");
    running_ = true;
    callbackArrived_ = false;
    // Which leg failed is told by whether the callback had come.
    callbackObservation_ = platform::NotificationCenter::defaultCenter().addObserver(
        api::TwitterClient::kAuthCallbackNotification,
        [arrived = platform::guarded(this, [this] { callbackArrived_ = true; })](const platform::Notification&) {
            platform::runOnMainNowOrLater(arrived);
        });
    client_->beginSignIn(QUrl(kCallbackURL),
                         api::inContext(this, [this](const api::OAuthAccessToken& token,
                                                     const api::HTTPResponse&) { exchangeDidSucceed(token); }),
                         api::inContext(this, [this](const api::RequestError& error) { exchangeDidFail(error); }));
}

void TwitterLogin::cancel() {
    if (waitingForKeychain_) {
        // The exchange is over; what is left is the keyring's question, whose answer is ignored now.
        waitingForKeychain_ = false;
        fail(QString());
        return;
    }
    if (running_)
        api::TwitterClient::cancelSignIn();
}

void TwitterLogin::exchangeDidFail(const api::RequestError& error) {
    if (error.isCancellation()) {
        fail(QString());
        return;
    }
    qCInfo(lcApp) << "the sign-in exchange failed:" << error.description();
    QString reason;
    if (const api::RequestError::Refused* refusal = error.refusal(); refusal && !callbackArrived_)
        reason = QStringLiteral("Sign-in failed: %1.").arg(refusal->message);
    else if (!callbackArrived_)
        reason =
            QStringLiteral("Sign-in failed: the service did not start the sign-in. %1").arg(api::failureMessage(error));
    else
        reason = QStringLiteral("Sign-in failed: the service did not confirm the sign-in. %1")
                     .arg(api::failureMessage(error));
    fail(reason);
}

void TwitterLogin::exchangeDidSucceed(const api::OAuthAccessToken& token) {
    callbackObservation_.reset();
    client_->fetchVerifiedAccount(
        {.includeEntities = true, .skipStatus = true},
        platform::guarded(this,
                          [this, token](const api::JSON& user, const api::HTTPResponse&) {
                              // On a fresh desktop the keyring first asks the user for a new keyring's password: that
                              // question is answered before the tokens are stored, with the window still responsive.
                              waitingForKeychain_ = true;
                              platform::Keychain::shared().prepare(
                                  platform::DispatchQueue::main(),
                                  platform::guarded(this, [this, token, user](const platform::KeychainResult& ready) {
                                      if (!waitingForKeychain_)
                                          return;
                                      waitingForKeychain_ = false;
                                      if (!ready.ok()) {
                                          fail(QStringLiteral("Sign-in failed: the account could not be stored (%1).")
                                                   .arg(ready.errorText));
                                          return;
                                      }
                                      finishSignIn(user, token);
                                  }));
                          }),
        // The client may report this failure on another thread.
        api::inContext(this, [this](const api::RequestError& error) {
            qCInfo(lcApp) << "verifying the signed-in account failed:" << error.description();
            fail(QStringLiteral("Sign-in failed: the account could not be verified. %1")
                     .arg(api::failureMessage(error)));
        }));
}

void TwitterLogin::finishSignIn(const api::JSON& user, const api::OAuthAccessToken& token) {
    bool isNew = false;
    QString reason;
    const Account account = storeAccount(user, token, &isNew, &reason);
    if (account.isNull()) {
        fail(reason);
        return;
    }
    running_ = false;
    if (isNew) {
        if (delegateObject_)
            delegate_->loginDidAddAccount(account);
        return;
    }
    const QString accountId = account.id();
    if (delegateObject_)
        delegate_->loginDidFindExistingAccount(account);
    // Signed in again: what the ended session left unfetched comes now, not at the next timer, for
    // the updaters the window made again as it showed the account.
    timelines::refreshSignedInAgain(accountId);
}

void TwitterLogin::fail(const QString& reason) {
    running_ = false;
    callbackObservation_.reset();
    if (!reason.isEmpty())
        qCWarning(lcApp).noquote() << reason;
    if (delegateObject_)
        delegate_->loginDidFail(reason);
}

Account TwitterLogin::storeAccount(const api::JSON& user, const api::OAuthAccessToken& token, bool* isNew,
                                   QString* reason) {
    std::optional<Account> made = Account::fromJson(user, token.key, token.secret);
    if (!made) {
        *reason = QStringLiteral("Sign-in failed: the service's answer does not describe an account.");
        return {};
    }
    store::StoreError storeError;
    const store::RealmRef realm = model::openStore(&storeError);
    if (!realm) {
        *reason = QStringLiteral("Sign-in failed: the account could not be stored (%1).").arg(storeError.message);
        return {};
    }
    Account stored = Account::find(*realm, made->id());
    if (!stored.isNull()) {
        *isNew = false;
        // Signing in again repairs an account whose tokens were revoked or replaced.
        if (!Account::storeCredentials(made->id(), token.key, token.secret)) {
            *reason = QStringLiteral("Sign-in failed: the account's tokens could not be stored in the keychain.");
            return {};
        }
        if (!model::writeOrLog(*realm, "the signed-in account's profile", [&] {
                stored.copyProfile(*made);
                stored.setScreenName(made->screenName());
            })) {
            *reason = QStringLiteral("Sign-in failed: the account's profile could not be stored.");
            return {};
        }
        api::TwitterClient::removeClient(made->id());
        timelines::removeUpdaters(made->id());
        return stored;
    }
    *isNew = true;
    store::List columns = made->object().list(Account::Prop::columns);
    columns.removeAll();
    for (const model::ColumnType::Kind kind : {model::ColumnType::Kind::hometimeline, model::ColumnType::Kind::mentions,
                                               model::ColumnType::Kind::messages, model::ColumnType::Kind::likes})
        columns.append(model::Column::make(model::ColumnType::plain(kind)).object());
    QString error;
    Account added = Account::addToStore(*realm, *made, &error);
    if (added.isNull())
        *reason = QStringLiteral("Sign-in failed: the account could not be stored (%1).").arg(error);
    return added;
}

} // namespace nuvra::shell
