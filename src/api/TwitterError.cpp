/*
 * Builds the error kinds that carry data and renders errors as text. The factories fill only the
 * fields that belong to their kind, and description reads back just those, so a new field has to
 * be added in both places. The text for an error puts the kind in brackets before the message.
 */
#include "api/TwitterError.h"

namespace nuvra::api {

namespace {

// The switch has no default, so a compiler can warn when a new type lacks a name. The empty string
// after it is for values outside the enum.
QString typeName(TwitterError::ErrorKind::Type type) {
    using Type = TwitterError::ErrorKind::Type;
    switch (type) {
    case Type::responseError: return QStringLiteral("responseError");
    case Type::urlResponseError: return QStringLiteral("urlResponseError");
    case Type::invalidAppOnlyBearerToken: return QStringLiteral("invalidAppOnlyBearerToken");
    case Type::invalidJSONResponse: return QStringLiteral("invalidJSONResponse");
    case Type::badOAuthResponse: return QStringLiteral("badOAuthResponse");
    case Type::jsonParseError: return QStringLiteral("jsonParseError");
    case Type::malformedResponse: return QStringLiteral("malformedResponse");
    case Type::invalidMediaUrl: return QStringLiteral("invalidMediaUrl");
    case Type::mediaUploadFailed: return QStringLiteral("mediaUploadFailed");
    }
    return {};
}

// Written like a dictionary literal: ["Content-Type": "text/html", "Date": "..."], or [:] when empty.
QString headersText(const TwitterError::Headers& headers) {
    if (headers.isEmpty())
        return QStringLiteral("[:]");
    QStringList pairs;
    pairs.reserve(headers.size());
    // Both texts go into one arg call, which fills the markers in a single pass; a "%2" inside a
    // header value is then left as it is. Quotes within a value are not escaped.
    for (const auto& [name, value] : headers)
        pairs << QStringLiteral("\"%1\": \"%2\"").arg(QString::fromUtf8(name), QString::fromUtf8(value));
    return QLatin1Char('[') + pairs.join(QStringLiteral(", ")) + QLatin1Char(']');
}

} // namespace

TwitterError::ErrorKind TwitterError::ErrorKind::responseError(qint64 code) {
    ErrorKind kind(Type::responseError);
    kind.code_ = code;
    return kind;
}

// The headers and the message are taken by value and moved, so a caller can hand over temporaries
// without a further copy.
TwitterError::ErrorKind TwitterError::ErrorKind::urlResponseError(int status, Headers headers, qint64 errorCode,
                                                                  std::optional<QString> errorMessage) {
    ErrorKind kind(Type::urlResponseError);
    kind.status_ = status;
    kind.headers_ = std::move(headers);
    kind.errorCode_ = errorCode;
    kind.errorMessage_ = std::move(errorMessage);
    return kind;
}

// Only two kinds print their data, for example "responseError(code: 404)"; the rest print the bare
// name. A missing error message prints as nothing after "errorMessage: ".
QString TwitterError::ErrorKind::description() const {
    switch (type_) {
    case Type::responseError: return QStringLiteral("responseError(code: %1)").arg(code_);
    case Type::urlResponseError:
        return QStringLiteral("urlResponseError(status: %1, headers: %2, errorCode: %3, errorMessage: %4)")
            .arg(QString::number(status_), headersText(headers_), QString::number(errorCode_),
                 errorMessage_.value_or(QString()));
    default: return typeName(type_);
    }
}

// For example "[badOAuthResponse] - Bad OAuth response received from server".
QString TwitterError::description() const {
    return QLatin1Char('[') + kind.description() + QStringLiteral("] - ") + message;
}

} // namespace nuvra::api
