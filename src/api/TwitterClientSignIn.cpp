/*
 * Runs the browser sign-in of OAuth 1.0a: fetch a request token, open the authorize page, then
 * trade the verifier from the callback for an access token. beginSignIn stores the flow in a
 * single slot used on the main thread, and the steps that follow a reply check that their flow is
 * still in it, so late replies to a cancelled or replaced sign-in are dropped. The callback URL
 * arrives through postAuthCallback and the notification center. Endings go through endFlow, which
 * empties the slot. The request-token and bearer-token methods at the end are single requests that
 * never touch the slot.
 */
#include "api/ApiSettings.h"
#include "api/Endpoints.h"
#include "api/StringHelpers.h"
#include "api/TwitterClient.h"
#include "platform/LogCategories.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"

#include <QStringDecoder>

namespace nuvra::api {

const QString TwitterClient::kAuthCallbackNotification = QStringLiteral("TwitterAuthCallbackNotification");
const QString TwitterClient::kAuthCallbackURLKey = QStringLiteral("TwitterAuthCallbackNotificationOptionsURLKey");

namespace {

// One running sign-in. Lives on the main thread.
struct SignInFlow {
    // Weak, so that a sign-in waiting for the user does not keep the client alive. Each leg checks
    // it again and ends the flow quietly when the client is gone.
    std::weak_ptr<TwitterClient> client;
    TwitterClient::SignInSuccess success;
    TwitterClient::Failure failure;
    std::optional<OAuthAccessToken> requestToken; // once the first leg answered
    // Set when a callback with the right token is accepted, so a repeated callback cannot start a
    // second token exchange.
    bool callbackTaken = false;
    // Holds the request started last: the second token request overwrites the first, and
    // cancelSignIn cancels whichever is here.
    RequestTask task;
    // Present from just before the authorize page opens until a matching callback is taken or the
    // flow ends.
    platform::NotificationToken observation;
};

// Returned by reference so that callers fill and empty the slot in place. There is no lock, so it
// must be used on the main thread only.
std::shared_ptr<SignInFlow>& pendingFlow() {
    static std::shared_ptr<SignInFlow> flow;
    return flow;
}

// None until the application installs the desktop's browser: the client links no Gui.
TwitterClient::AuthorizePageOpener& authorizePageOpener() {
    static TwitterClient::AuthorizePageOpener opener = [](const QUrl&) { return false; };
    return opener;
}

TwitterError badOAuthResponse() {
    return TwitterError(QStringLiteral("Bad OAuth response received from server"),
                        TwitterError::ErrorKind::badOAuthResponse());
}

// Compares identity, not content: a flow that was replaced by a newer one is no longer pending,
// and a null flow never is.
bool isPending(const std::shared_ptr<SignInFlow>& flow) {
    return flow && pendingFlow() == flow;
}

// Ends the flow if it is still the pending one; the failure closure gets the error.
void endFlow(const std::shared_ptr<SignInFlow>& flow, const std::optional<RequestError>& error) {
    if (!isPending(flow))
        return;
    // The slot is emptied before the failure closure runs, so that closure may start a new sign-in
    // without this call wiping it. Callers pass their own shared_ptr; a reference to the slot
    // itself would turn null here, before the uses below.
    pendingFlow().reset();
    flow->observation.reset();
    if (error && flow->failure)
        flow->failure(*error);
}

// A token reply: UTF-8 text holding oauth_token and oauth_token_secret.
std::optional<OAuthAccessToken> parseTokenReply(const QByteArray& data) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(data);
    // The error state is known only after decoding. A reply with invalid UTF-8 is rejected whole
    // instead of being parsed with replacement characters.
    if (decoder.hasError())
        return std::nullopt;
    return OAuthAccessToken::fromQueryString(text);
}

// Accepts the unreserved URL characters only, because presentAuthorizePage appends the key to a
// query without encoding it. For example "ab-1" passes, while "a&b" would add a second parameter
// and is refused, as is an empty key.
bool isUrlSafeToken(const QString& key) {
    if (key.isEmpty())
        return false;
    for (QChar c : key) {
        const bool safe = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                          (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                          (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-') ||
                          c == QLatin1Char('_') || c == QLatin1Char('.') || c == QLatin1Char('~');
        if (!safe)
            return false;
    }
    return true;
}

// Declared ahead because the observer in presentAuthorizePage calls it, while its own path leads
// on to requestAccessToken.
void handleAuthCallback(const QUrl& url);

// Last leg. flow->requestToken must be set, as it is dereferenced without a check;
// handleAuthCallback makes sure of that before calling.
void requestAccessToken(const std::shared_ptr<SignInFlow>& flow, const QString& verifier) {
    auto client = flow->client.lock();
    if (!client) {
        endFlow(flow, std::nullopt);
        return;
    }
    const OAuthAccessToken requestToken = *flow->requestToken;
    const Parameters parameters{{QStringLiteral("oauth_token"), requestToken.key},
                                {QStringLiteral("oauth_verifier"), verifier}};
    // Signed with the request token and its secret (RFC 5849 section 2.3).
    flow->task = client->oauthClient()->signedPost(
        QString::fromLatin1(Endpoints::kAccessToken.pathTemplate), Endpoints::kAccessToken.base, parameters,
        [flow](const QByteArray& data, const HTTPResponse& response) {
            if (!isPending(flow))
                return;
            const auto accessToken = parseTokenReply(data);
            if (!accessToken) {
                endFlow(flow, RequestError(badOAuthResponse()));
                return;
            }
            // The order matters: the flow ends first, so the success closure sees no pending
            // sign-in and may begin another, and the credential is set before that closure runs,
            // so it can use the client straight away. If the client is gone, the token is dropped
            // and no closure is called.
            auto client = flow->client.lock();
            endFlow(flow, std::nullopt);
            if (!client)
                return;
            client->oauthClient()->setCredential(Credential{*accessToken});
            if (flow->success)
                flow->success(*accessToken, response);
        },
        [flow](const RequestError& error) { endFlow(flow, error); }, requestToken);
}

void presentAuthorizePage(const std::shared_ptr<SignInFlow>& flow) {
    const QString key = flow->requestToken->key;
    if (!isUrlSafeToken(key)) {
        endFlow(flow, RequestError(badOAuthResponse()));
        return;
    }
    // Registered before the browser opens, so a quick callback finds its observer. The closure
    // captures no flow: it passes on just the URL, and handleAuthCallback looks up whichever flow
    // is pending once it runs on the main thread.
    flow->observation = platform::NotificationCenter::defaultCenter().addObserver(
        TwitterClient::kAuthCallbackNotification, [](const platform::Notification& notification) {
            const QUrl url = notification.userInfo.value(TwitterClient::kAuthCallbackURLKey).toUrl();
            platform::runOnMainNowOrLater([url] { handleAuthCallback(url); });
        });
    QUrl page = ApiSettings::current().oauthBase.resolved(QUrl(QStringLiteral("oauth/authorize")));
    page.setQuery(QStringLiteral("oauth_token=") + key);
    // An opener that returns false ends the sign-in at once, which also drops the observer
    // registered above; otherwise the flow would wait for a callback that no page can cause.
    if (!authorizePageOpener()(page))
        endFlow(flow, RequestError::refused(QStringLiteral("Could not open the sign-in page in the browser")));
}

// Takes the callback only when it answers the pending request token.
void handleAuthCallback(const QUrl& url) {
    // A copy, not a reference to the slot, so the flow stays alive and non-null while endFlow
    // empties the slot.
    const std::shared_ptr<SignInFlow> flow = pendingFlow();
    if (!flow || !flow->requestToken || flow->callbackTaken)
        return;
    // A callback without a query (or without a URL) carries no verifier: the sign-in fails.
    const QString query = url.query(QUrl::FullyEncoded);
    if (query.isEmpty()) {
        endFlow(flow, RequestError(badOAuthResponse()));
        return;
    }
    // With a pending key "abc", "denied=abc" ends the sign-in, "oauth_token=xyz" is ignored and
    // the wait goes on, and "oauth_token=abc&oauth_verifier=42" moves on to the access token with
    // verifier "42".
    const auto values = queryParameters(query);
    const QString key = flow->requestToken->key;
    if (values.value(QStringLiteral("denied")) == key) {
        endFlow(flow, RequestError(badOAuthResponse()));
        return;
    }
    // A callback for another request token belongs to another sign-in and is passed over; one
    // with no token at all answers none, so it fails this one.
    const QString token = values.value(QStringLiteral("oauth_token"));
    if (token.isEmpty()) {
        endFlow(flow, RequestError(badOAuthResponse()));
        return;
    }
    if (token != key) {
        qCDebug(lcApi) << "Ignored a sign-in callback that does not belong to the running sign-in";
        return;
    }
    // The flag covers callbacks that were already queued for the main thread when the observer is
    // dropped on the next line.
    flow->callbackTaken = true;
    flow->observation.reset();
    const QString verifier = values.value(QStringLiteral("oauth_verifier"));
    if (verifier.isEmpty()) {
        endFlow(flow, RequestError(badOAuthResponse()));
        return;
    }
    flow->requestToken->verifier = verifier;
    requestAccessToken(flow, verifier);
}

} // namespace

// Holds the client weakly until the main thread runs the closure; if it is gone by then, nothing
// starts and neither closure is called. The client must be owned by a shared_ptr, as
// shared_from_this requires.
void TwitterClient::beginSignIn(const QUrl& callbackURL, SignInSuccess success, Failure failure) {
    std::weak_ptr<TwitterClient> weakSelf = shared_from_this();
    platform::runOnMainNowOrLater([weakSelf, callbackURL, success = std::move(success), failure = std::move(failure)] {
        auto self = weakSelf.lock();
        if (!self)
            return;
        // Gives an earlier sign-in its cancelled error. It has to finish before the new flow
        // enters the slot, or it would cancel that one instead.
        cancelSignIn();
        // Every sign-in starts without a user credential.
        self->oauthClient()->setCredential(std::nullopt);
        auto flow = std::make_shared<SignInFlow>();
        flow->client = self;
        flow->success = success;
        flow->failure = failure;
        // Stored before the request is sent, since both reply closures ignore a flow that is not
        // in the slot.
        pendingFlow() = flow;
        const Parameters parameters{{QStringLiteral("oauth_callback"), callbackURL.toString(QUrl::FullyEncoded)}};
        flow->task = self->oauthClient()->signedPost(
            QString::fromLatin1(Endpoints::kRequestToken.pathTemplate), Endpoints::kRequestToken.base, parameters,
            [flow](const QByteArray& data, const HTTPResponse&) {
                if (!isPending(flow))
                    return;
                // A vanished client is not reported as a failure: the flow ends with no error and
                // neither closure runs.
                if (flow->client.expired()) {
                    endFlow(flow, std::nullopt);
                    return;
                }
                flow->requestToken = parseTokenReply(data);
                if (!flow->requestToken) {
                    endFlow(flow, RequestError(badOAuthResponse()));
                    return;
                }
                presentAuthorizePage(flow);
            },
            [flow](const RequestError& error) { endFlow(flow, error); });
    });
}

// A sign-in listens only between opening its authorize page and taking a matching callback, so a
// URL posted outside that span does not affect it.
void TwitterClient::postAuthCallback(const QUrl& url) {
    platform::NotificationCenter::defaultCenter().post(kAuthCallbackNotification, nullptr,
                                                       QVariantMap{{kAuthCallbackURLKey, url}});
}

// endFlow acts once per flow, so the failure closure gets a single error even if cancelling the
// task reports one of its own. With no sign-in pending this does nothing.
void TwitterClient::cancelSignIn() {
    platform::runOnMainNowOrLater([] {
        if (auto flow = pendingFlow()) {
            flow->task.cancel();
            endFlow(flow, RequestError::cancelled());
        }
    });
}

bool TwitterClient::isSignInPending() {
    platform::assertMainThread("TwitterClient::isSignInPending");
    return pendingFlow() != nullptr;
}

// An empty opener is replaced by one that returns false, so presentAuthorizePage can call the
// stored function without testing it.
void TwitterClient::setAuthorizePageOpener(AuthorizePageOpener opener) {
    platform::runOnMainNowOrLater([opener = std::move(opener)]() mutable {
        authorizePageOpener() = opener ? std::move(opener) : AuthorizePageOpener([](const QUrl&) { return false; });
    });
}

// Performs the first leg alone and hands the token to the caller. It opens no page, observes no
// callback and leaves the client's credential as it is.
void TwitterClient::requestToken(const QUrl& callbackURL, SignInSuccess success, Failure failure) {
    const Parameters parameters{{QStringLiteral("oauth_callback"), callbackURL.toString(QUrl::FullyEncoded)}};
    oauthClient()->signedPost(
        QString::fromLatin1(Endpoints::kRequestToken.pathTemplate), Endpoints::kRequestToken.base, parameters,
        [success, failure](const QByteArray& data, const HTTPResponse& response) {
            const auto token = parseTokenReply(data);
            if (!token) {
                if (failure)
                    failure(badOAuthResponse());
                return;
            }
            if (success)
                success(*token, response);
        },
        failure);
}

namespace {

// The decoded reply of a bearer-token request, or the failure it ends in.
std::optional<JSON> decodeBearerReply(const QByteArray& data, const TwitterClient::Failure& failure) {
    std::variant<JSON, TwitterError> decoded = JSON::parse(data);
    // The failure is reported here, so a caller that gets nullopt only has to stop; calling
    // failure again would report the error twice.
    if (auto* error = std::get_if<TwitterError>(&decoded)) {
        if (failure)
            failure(RequestError(*error));
        return std::nullopt;
    }
    return std::get<JSON>(std::move(decoded));
}

} // namespace

// The decoded reply goes to the caller as it came; the token in it is not installed as the
// client's credential here.
void TwitterClient::requestAppOnlyBearerToken(BearerTokenSuccess success, Failure failure) {
    const Parameters parameters{{QStringLiteral("grant_type"), QStringLiteral("client_credentials")}};
    oauthClient()->signedPost(
        QString::fromLatin1(Endpoints::kAppOnlyBearerToken.pathTemplate), Endpoints::kAppOnlyBearerToken.base,
        parameters,
        [success, failure](const QByteArray& data, const HTTPResponse& response) {
            const std::optional<JSON> reply = decodeBearerReply(data, failure);
            if (reply && success)
                success(*reply, response);
        },
        failure);
}

// Success runs for any reply that parses as JSON, but the credential is cleared only when the
// reply names a token. {"access_token":"abc"} clears it and passes on a token with key "abc" and
// no secret; an empty array leaves it alone and passes nullopt.
void TwitterClient::invalidateBearerToken(InvalidatedBearerSuccess success, Failure failure) {
    // Weak, so the stored reply closure does not keep the OAuth client alive.
    const std::weak_ptr<OAuthClient> signer = oauthClient();
    oauthClient()->signedPost(
        QString::fromLatin1(Endpoints::kInvalidateBearerToken.pathTemplate), Endpoints::kInvalidateBearerToken.base, {},
        [signer, success, failure](const QByteArray& data, const HTTPResponse& response) {
            const std::optional<JSON> reply = decodeBearerReply(data, failure);
            if (!reply)
                return;
            std::optional<OAuthAccessToken> token;
            // The kind is checked first so that the key is looked up only in a JSON object; arrays
            // and plain values count as a reply without a token.
            const std::optional<QString> key =
                reply->kind() == JSON::Kind::Object ? (*reply)["access_token"].asString() : std::nullopt;
            if (key) {
                token = OAuthAccessToken{*key, QString(), {}, {}, {}};
                if (const std::shared_ptr<OAuthClient> client = signer.lock())
                    client->setCredential(std::nullopt);
            }
            if (success)
                success(token, response);
        },
        failure);
}

} // namespace nuvra::api
