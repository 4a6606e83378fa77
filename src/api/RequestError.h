#pragma once

#include "api/TwitterError.h"

#include <QNetworkReply>
#include <QString>

#include <optional>
#include <variant>

namespace nuvra::api {

// What a failure closure receives: a TwitterError, a network-level error passed on as the network
// layer reported it (no connection, time-out, TLS failure, cancellation), or a request the client
// refused to send (an address that is not HTTPS outside loopback, an identifier that is not a
// number). Receivers look for the TwitterError first.
class RequestError {
public:
    struct Network {
        QNetworkReply::NetworkError code = QNetworkReply::UnknownNetworkError;
        QString message;
    };
    struct Refused {
        QString message;
        // The client sends nothing for the account until it signs in again.
        bool signedOut = false;
    };

    RequestError(TwitterError error) : value_(std::move(error)) {}
    static RequestError network(QNetworkReply::NetworkError code, QString message);
    static RequestError cancelled();
    static RequestError timedOut();
    static RequestError refused(QString message);
    static RequestError signedOut(QString message);

    const TwitterError* twitterError() const { return std::get_if<TwitterError>(&value_); }
    const Network* networkError() const { return std::get_if<Network>(&value_); }
    const Refused* refusal() const { return std::get_if<Refused>(&value_); }
    bool isCancellation() const;
    bool isTimeout() const;
    bool isSignedOut() const;

    // The TwitterError's text form, or the network layer's own description.
    QString description() const;

private:
    explicit RequestError(std::variant<TwitterError, Network, Refused> value) : value_(std::move(value)) {}
    std::variant<TwitterError, Network, Refused> value_;
};

} // namespace nuvra::api
