#include "api/HTTPRequest.h"

#include "api/JSON.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

namespace nuvra::api {

namespace {

const QByteArray kCRLF = QByteArrayLiteral("\r\n");

QString multipartBoundary() {
    return QStringLiteral("--") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

const char* reasonPhrase(int code) {
    switch (code) {
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 402: return "Payment Required";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 406: return "Not Acceptable";
    case 407: return "Proxy Authentication Required";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 411: return "Length Required";
    case 412: return "Precondition Failed";
    case 413: return "Payload Too Large";
    case 414: return "URI Too Long";
    case 415: return "Unsupported Media Type";
    case 416: return "Requested Range Not Satisfiable";
    case 417: return "Expectation Failed";
    case 420: return "Enhance Your Calm";
    case 422: return "Unprocessable Entity";
    case 423: return "Locked";
    case 424: return "Failed Dependency";
    case 425:
    case 427:
    case 430:
    case 432:
    case 509: return "Unassigned";
    case 426: return "Upgrade Required";
    case 428: return "Precondition Required";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    case 505: return "HTTP Version Not Supported";
    case 506: return "Variant Also Negotiates";
    case 507: return "Insufficient Storage";
    case 508: return "Loop Detected";
    case 510: return "Not Extended";
    case 511: return "Network Authentication Required";
    default: return nullptr;
    }
}

// Only ASCII text names reach a body; a name is never a place for quotes or line breaks.
QByteArray safeHeaderText(const QString& text) {
    return HTTPRequest::sanitizedFileName(text).toLatin1();
}

} // namespace

HTTPRequest::HTTPRequest(QUrl url, HTTPMethodType method, Parameters parameters)
    : parameters(std::move(parameters)), url_(std::move(url)), method_(method) {}

void HTTPRequest::addUpload(QByteArray data, QString parameterName, std::optional<QString> mimeType,
                            std::optional<QString> fileName) {
    uploadData.append(DataUpload{std::move(data), std::move(parameterName), std::move(mimeType), std::move(fileName)});
}

void HTTPRequest::setJSONBody(const QVariantMap& object) {
    const QJsonObject json = QJsonObject::fromVariantMap(object);
    jsonBody = QJsonDocument(json).toJson(QJsonDocument::Indented);
}

HTTPRequest::URLRequest HTTPRequest::makeURLRequest() const {
    URLRequest out;
    out.verb = methodName(method_).toLatin1();
    QNetworkRequest& request = out.request;
    request.setUrl(url_);
    request.setTransferTimeout(timeoutInterval * 1000);
    if (!httpShouldHandleCookies) {
        request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    }
    for (auto it = headers.constBegin(); it != headers.constEnd(); ++it)
        request.setRawHeader(it.key(), it.value());

    const Parameters sending = Query::withoutOAuthParameters(parameters);
    const QByteArray formType = QByteArrayLiteral("application/x-www-form-urlencoded; charset=utf-8");

    if (jsonBody) {
        request.setRawHeader("Content-Type", "application/json");
        request.setRawHeader("Content-Length", QByteArray::number(jsonBody->size()));
        out.body = *jsonBody;
    } else if (!uploadData.isEmpty()) {
        const QString boundary = multipartBoundary();
        request.setRawHeader("Content-Type", "multipart/form-data; boundary=" + boundary.toLatin1());
        QByteArray body;
        bool first = true;
        for (const DataUpload& upload : uploadData) {
            if (!first)
                body += kCRLF;
            first = false;
            body += multipartFilePart(boundary, upload);
        }
        for (auto it = sending.constBegin(); it != sending.constEnd(); ++it) {
            body += kCRLF + "--" + boundary.toLatin1() + kCRLF;
            body += "Content-Disposition: form-data; name=\"" + safeHeaderText(it.key()) + "\"" + kCRLF + kCRLF;
            body += Query::parameterText(it.value()).toUtf8();
        }
        body += kCRLF + "--" + boundary.toLatin1() + "--" + kCRLF;
        request.setRawHeader("Content-Length", QByteArray::number(body.size()));
        out.body = body;
    } else if (!sending.isEmpty()) {
        if (method_ == HTTPMethodType::GET || method_ == HTTPMethodType::HEAD || method_ == HTTPMethodType::DELETE) {
            request.setUrl(Query::appendingQuery(url_, Query::percentEncodedQueryString(sending)));
            request.setRawHeader("Content-Type", formType);
        } else {
            QString text;
            if (encodeParameters) {
                text = Query::percentEncodedQueryString(sending);
                request.setRawHeader("Content-Type", formType);
            } else {
                text = Query::plainQueryString(sending);
            }
            out.body = text.toUtf8();
            request.setRawHeader("Content-Length", QByteArray::number(out.body.size()));
        }
    }
    return out;
}

QByteArray HTTPRequest::multipartFilePart(const QString& boundary, const DataUpload& upload) {
    QByteArray part = "--" + boundary.toLatin1() + kCRLF;
    part += "Content-Disposition: form-data; name=\"" + safeHeaderText(upload.parameterName) + "\"; ";
    if (upload.fileName)
        part += "filename=\"" + safeHeaderText(*upload.fileName) + "\"";
    part += kCRLF;
    part += "Content-Type: " + safeHeaderText(upload.mimeType.value_or(QStringLiteral("application/octet-stream")));
    part += kCRLF + kCRLF;
    part += upload.data;
    return part;
}

std::optional<std::pair<qint64, std::optional<QString>>> HTTPRequest::parseServiceError(const QByteArray& data) {
    const JSON first = JSON::fromData(data)["errors"][0];
    if (first.kind() != JSON::Kind::Object)
        return std::nullopt;
    const auto code = first["code"].asInteger();
    if (!code)
        return std::nullopt;
    return std::make_pair(*code, first["message"].asString());
}

QString HTTPRequest::statusDescription(int code, const QString& responseText) {
    QString text = QStringLiteral("HTTP Status ") + QString::number(code);
    const char* reason = reasonPhrase(code);
    if (!reason)
        return text;
    return text + QStringLiteral(": ") + QLatin1String(reason) + QStringLiteral(", Response: ") + responseText;
}

QString HTTPRequest::sanitizedFileName(const QString& fileName) {
    QString out;
    out.reserve(fileName.size());
    for (QChar c : fileName) {
        const char16_t u = c.unicode();
        const bool printableAscii = u >= 0x20 && u < 0x7F;
        out.append(printableAscii && u != u'"' && u != u'\\' ? c : QLatin1Char('_'));
    }
    return out;
}

} // namespace nuvra::api
