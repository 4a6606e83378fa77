/*
 * Builds the errors a request can fail with and tells them apart. Cancellation and time-out are
 * network errors known by their code, and a signed-out error is a refusal with its flag set, so no
 * extra kinds are stored for them. The queries first ask for the kind they need and answer false
 * when the error holds another.
 */
#include "api/RequestError.h"

namespace nuvra::api {

RequestError RequestError::network(QNetworkReply::NetworkError code, QString message) {
    return RequestError(Network{code, std::move(message)});
}

RequestError RequestError::cancelled() {
    return network(QNetworkReply::OperationCanceledError, QStringLiteral("Operation canceled"));
}

RequestError RequestError::timedOut() {
    return network(QNetworkReply::TimeoutError, QStringLiteral("The request timed out."));
}

RequestError RequestError::refused(QString message) {
    return RequestError(Refused{std::move(message)});
}

RequestError RequestError::signedOut(QString message) {
    return RequestError(Refused{std::move(message), true});
}

bool RequestError::isCancellation() const {
    const Network* n = networkError();
    return n && n->code == QNetworkReply::OperationCanceledError;
}

bool RequestError::isTimeout() const {
    const Network* n = networkError();
    return n && n->code == QNetworkReply::TimeoutError;
}

bool RequestError::isSignedOut() const {
    const Refused* r = refusal();
    return r && r->signedOut;
}

QString RequestError::description() const {
    if (const TwitterError* e = twitterError())
        return e->description();
    if (const Network* n = networkError())
        return n->message;
    // With the other two kinds ruled out above, a refusal is what remains.
    return std::get<Refused>(value_).message;
}

} // namespace nuvra::api
