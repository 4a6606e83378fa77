/*
 * Picks out the failures that end a session; network errors, refusals and a 401 with another code
 * do not.
 */
#include "api/SessionEnd.h"

namespace nuvra::api {

bool endsSession(const RequestError& error) {
    const TwitterError* twitter = error.twitterError();
    if (!twitter || twitter->kind.type() != TwitterError::ErrorKind::Type::urlResponseError ||
        twitter->kind.status() != 401)
        return false;
    const qint64 code = twitter->kind.errorCode();
    return code == 89 || code == 32;
}

} // namespace nuvra::api
