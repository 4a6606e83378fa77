#include "api/FailureMessage.h"

#include "api/RateLimits.h"
#include "api/SessionEnd.h"
#include "platform/Scheduler.h"

#include <QCoreApplication>

namespace nuvra::api {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("FailureMessage", text);
}

// The service's error for requests beyond an endpoint's quota.
constexpr qint64 kRateLimitCode = 88;

bool isRateLimit(const TwitterError::ErrorKind& kind) {
    return kind.status() == 429 || kind.errorCode() == kRateLimitCode;
}

// A sentence of the service's own: whole, with its full stop.
QString asSentence(QString text) {
    text = text.simplified();
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('.')) && !text.endsWith(QLatin1Char('!')) &&
        !text.endsWith(QLatin1Char('?')))
        text += QLatin1Char('.');
    return text;
}

// For a rate-limit error that names its reset, the wait until then on the scheduler's clock, in
// whole minutes (at least one); empty when it names none.
QString retryAdvice(const RequestError& error) {
    const TwitterError* twitter = error.twitterError();
    if (!twitter)
        return {};
    const QDateTime now = platform::Scheduler::shared().now();
    const std::optional<QDateTime> retry = rateLimitRetryTime(*twitter, now);
    if (!retry)
        return {};
    const qint64 minutes = std::max<qint64>(1, (now.secsTo(*retry) + 59) / 60);
    if (minutes == 1)
        return tr("Try again in 1 minute.");
    return tr("Try again in %1 minutes.").arg(minutes);
}

QString networkMessage(const RequestError::Network& network) {
    switch (network.code) {
    case QNetworkReply::TimeoutError: return tr("The service did not answer in time.");
    case QNetworkReply::OperationCanceledError: return tr("The request was cancelled.");
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::InsecureRedirectError: return tr("No secure connection to the service could be made.");
    default: return tr("The service could not be reached.");
    }
}

QString serviceMessage(const TwitterError& error, const RequestError& request) {
    const TwitterError::ErrorKind& kind = error.kind;
    switch (kind.type()) {
    case TwitterError::ErrorKind::Type::urlResponseError: break;
    case TwitterError::ErrorKind::Type::invalidAppOnlyBearerToken:
    case TwitterError::ErrorKind::Type::badOAuthResponse: return tr("The service did not accept the sign-in.");
    case TwitterError::ErrorKind::Type::invalidMediaUrl:
    case TwitterError::ErrorKind::Type::mediaUploadFailed: return tr("The service did not take the media.");
    default: return tr("The service did not answer as expected.");
    }
    if (isRateLimit(kind)) {
        const QString advice = retryAdvice(request);
        return tr("Rate limit exceeded.") + QLatin1Char(' ') + (advice.isEmpty() ? tr("Try again later.") : advice);
    }
    if (endsSession(request))
        return tr("The account is signed out: sign in again.");
    if (kind.status() >= 500)
        return tr("The service failed.");
    if (const std::optional<QString>& message = kind.errorMessage(); message && !message->trimmed().isEmpty())
        return asSentence(*message);
    return tr("The service refused it.");
}

} // namespace

QString failureMessage(const RequestError& error) {
    if (const TwitterError* twitter = error.twitterError())
        return serviceMessage(*twitter, error);
    if (const RequestError::Network* network = error.networkError())
        return networkMessage(*network);
    if (error.isSignedOut())
        return tr("The account is signed out: sign in again.");
    return tr("Nuvra did not send the request.");
}

} // namespace nuvra::api
