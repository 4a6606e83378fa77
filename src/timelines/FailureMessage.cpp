#include "timelines/FailureMessage.h"

#include "api/TwitterError.h"

#include <QCoreApplication>

namespace nuvra::timelines {

QString failureMessage(const api::RequestError& error) {
    if (const api::TwitterError* twitter = error.twitterError())
        if (const std::optional<QString>& message = twitter->kind.errorMessage(); message && !message->isEmpty())
            return *message;
    if (error.networkError())
        return QCoreApplication::translate("FailureMessage", "The service could not be reached.");
    return QCoreApplication::translate("FailureMessage", "The service did not answer as expected.");
}

} // namespace nuvra::timelines
