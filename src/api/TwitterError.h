#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace nuvra::api {

// The service's error codes the client tells apart.
namespace TwitterErrorCode {
// The page asked for does not exist (a status id it never had).
inline constexpr qint64 kPageDoesNotExist = 34;
// No user has the name asked for.
inline constexpr qint64 kUserNotFound = 50;
// The user is suspended.
inline constexpr qint64 kUserSuspended = 63;
// No status has the id asked for.
inline constexpr qint64 kStatusNotFound = 144;
// The account may not see the status.
inline constexpr qint64 kStatusNotAuthorized = 179;
// The account posted the same text just now.
inline constexpr qint64 kDuplicateStatus = 187;
} // namespace TwitterErrorCode

// The one error the API client raises itself. A failure closure may also receive a
// network-level error (no connection, time-out, cancellation) that is not a TwitterError.
class TwitterError {
public:
    // All header fields of an HTTP response, in the order the response gave them.
    using Headers = QList<std::pair<QByteArray, QByteArray>>;

    class ErrorKind {
    public:
        // In declaration order; the names are also the kinds' descriptions.
        enum class Type {
            responseError,
            urlResponseError,
            invalidAppOnlyBearerToken,
            invalidJSONResponse,
            badOAuthResponse,
            jsonParseError,
            malformedResponse,
            invalidMediaUrl,
            mediaUploadFailed,
        };

        static ErrorKind responseError(qint64 code);
        // status: the HTTP status; errorCode: the service's error code, 0 when the reply has none.
        static ErrorKind urlResponseError(int status, Headers headers, qint64 errorCode,
                                          std::optional<QString> errorMessage);
        static ErrorKind invalidAppOnlyBearerToken() { return ErrorKind(Type::invalidAppOnlyBearerToken); }
        static ErrorKind invalidJSONResponse() { return ErrorKind(Type::invalidJSONResponse); }
        static ErrorKind badOAuthResponse() { return ErrorKind(Type::badOAuthResponse); }
        static ErrorKind jsonParseError() { return ErrorKind(Type::jsonParseError); }
        static ErrorKind malformedResponse() { return ErrorKind(Type::malformedResponse); }
        static ErrorKind invalidMediaUrl() { return ErrorKind(Type::invalidMediaUrl); }
        static ErrorKind mediaUploadFailed() { return ErrorKind(Type::mediaUploadFailed); }

        Type type() const { return type_; }
        // Payload of responseError.
        qint64 code() const { return code_; }
        // Payload of urlResponseError.
        int status() const { return status_; }
        const Headers& headers() const { return headers_; }
        qint64 errorCode() const { return errorCode_; }
        const std::optional<QString>& errorMessage() const { return errorMessage_; }

        // "badOAuthResponse", "responseError(code: 34)",
        // "urlResponseError(status: 404, headers: [...], errorCode: 0, errorMessage: )".
        QString description() const;

        friend bool operator==(const ErrorKind&, const ErrorKind&) = default;

    private:
        explicit ErrorKind(Type type) : type_(type) {}

        Type type_;
        qint64 code_ = 0;
        int status_ = 0;
        Headers headers_;
        qint64 errorCode_ = 0;
        std::optional<QString> errorMessage_;
    };

    TwitterError(QString message, ErrorKind kind) : message(std::move(message)), kind(std::move(kind)) {}

    // "[<kind description>] - <message>"
    QString description() const;

    friend bool operator==(const TwitterError&, const TwitterError&) = default;

    QString message;
    ErrorKind kind;
};

} // namespace nuvra::api
