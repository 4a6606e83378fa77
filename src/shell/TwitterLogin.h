#pragma once

#include "api/RequestError.h"
#include "api/TwitterClient.h"
#include "model/Account.h"
#include "platform/NotificationCenter.h"

#include <QObject>
#include <QPointer>
#include <memory>

namespace nuvra::shell {

// How a sign-in ended. Called on the main thread.
class TwitterLoginDelegate {
public:
    virtual ~TwitterLoginDelegate() = default;
    // A step failed; reason says which and why ("Sign-in failed: ..."). A sign-in the user gave up
    // ends here too, with an empty reason.
    virtual void loginDidFail(const QString& reason) = 0;
    // The signed-in user was stored already: its tokens and profile are now the fresh ones.
    virtual void loginDidFindExistingAccount(const model::Account& account) = 0;
    virtual void loginDidAddAccount(const model::Account& account) = 0;
};

// One sign-in: the OAuth exchange on the client (request token, authorize page, the
// "nuvra-auth://" callback, access token), then the verified user, then the stored account.
// A new account gets the columns home, mentions, messages and likes and its three timelines; an
// account stored before gets the new tokens in the keychain and the fresh profile, and its cached
// client and updaters are dropped so the next request uses the new tokens. Every failure reaches
// the delegate. Main thread; the delegate is held weakly through the QObject that implements it.
class TwitterLogin : public QObject {
    Q_OBJECT
public:
    static inline const QString kCallbackURL = QStringLiteral("nuvra-auth://");

    TwitterLogin(TwitterLoginDelegate* delegate, QObject* delegateObject,
                 std::shared_ptr<api::TwitterClient> client = api::TwitterClient::sharedSignInClient(),
                 QObject* parent = nullptr);
    ~TwitterLogin() override;

    void start();
    // The user gave up: ends the exchange; the delegate hears loginDidFail with an empty reason.
    void cancel();
    bool isRunning() const { return running_; }

    // The account from the verified user object and the access token, stored or updated. Returns
    // the stored account and whether it is new; a null account and the reason on failure.
    static model::Account storeAccount(const api::JSON& user, const api::OAuthAccessToken& token, bool* isNew,
                                       QString* reason);

private:
    void exchangeDidSucceed(const api::OAuthAccessToken& token);
    void exchangeDidFail(const api::RequestError& error);
    void fail(const QString& reason);
    void finishSignIn(const api::JSON& user, const api::OAuthAccessToken& token);

    TwitterLoginDelegate* delegate_;
    QPointer<QObject> delegateObject_;
    std::shared_ptr<api::TwitterClient> client_;
    platform::NotificationToken callbackObservation_;
    bool callbackArrived_ = false;
    bool running_ = false;
    bool waitingForKeychain_ = false;
};

} // namespace nuvra::shell
