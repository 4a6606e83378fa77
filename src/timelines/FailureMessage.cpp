#include "timelines/FailureMessage.h"

#include "api/RateLimits.h"
#include "api/TwitterError.h"
#include "platform/Scheduler.h"

#include <QCoreApplication>

namespace nuvra::timelines {

namespace {

QString withAdvice(const QString& message, const QString& advice) {
    if (advice.isEmpty())
        return message;
    const bool ended = message.endsWith(QLatin1Char('.')) || message.endsWith(QLatin1Char('!'));
    return message + (ended ? QStringLiteral(" ") : QStringLiteral(". ")) + advice;
}

} // namespace

QString failureMessage(const api::RequestError& error) {
    const QString advice = retryAdvice(error);
    if (const api::TwitterError* twitter = error.twitterError())
        if (const std::optional<QString>& message = twitter->kind.errorMessage(); message && !message->isEmpty())
            return withAdvice(*message, advice);
    if (error.networkError())
        return QCoreApplication::translate("FailureMessage", "The service could not be reached.");
    return withAdvice(QCoreApplication::translate("FailureMessage", "The service did not answer as expected."), advice);
}

QString retryAdvice(const api::RequestError& error) {
    const api::TwitterError* twitter = error.twitterError();
    if (!twitter)
        return {};
    const QDateTime now = platform::Scheduler::shared().now();
    const std::optional<QDateTime> retry = api::rateLimitRetryTime(*twitter, now);
    if (!retry)
        return {};
    const qint64 minutes = std::max<qint64>(1, (now.secsTo(*retry) + 59) / 60);
    if (minutes == 1)
        return QCoreApplication::translate("FailureMessage", "Try again in 1 minute.");
    return QCoreApplication::translate("FailureMessage", "Try again in %1 minutes.").arg(minutes);
}

QString actionFailureReason(const api::RequestError& error) {
    const QString advice = retryAdvice(error);
    if (advice.isEmpty())
        return error.description();
    return failureMessage(error);
}

} // namespace nuvra::timelines
