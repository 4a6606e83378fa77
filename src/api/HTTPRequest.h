#pragma once

#include "api/HTTPMethodType.h"
#include "api/QueryEncoding.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

#include <optional>
#include <utility>

namespace nuvra::api {

// One HTTP request to the service, described by its method, URL, parameters and body kind
// (query, form, JSON or multipart), and turned into what the network manager sends.
class HTTPRequest {
public:
    // One file part of a multipart body.
    struct DataUpload {
        QByteArray data;
        QString parameterName;
        std::optional<QString> mimeType; // absent: "application/octet-stream"
        std::optional<QString> fileName; // absent: the part has no file name
    };

    // What the network manager is given: the request with its headers, the verb and the body.
    struct URLRequest {
        QNetworkRequest request;
        QByteArray verb;
        QByteArray body;
    };

    HTTPRequest(QUrl url, HTTPMethodType method, Parameters parameters);

    const QUrl& url() const { return url_; }
    HTTPMethodType method() const { return method_; }

    QMap<QByteArray, QByteArray> headers;
    Parameters parameters;
    bool encodeParameters = false;
    QList<DataUpload> uploadData;
    std::optional<QByteArray> jsonBody;
    int timeoutInterval = 60; // seconds
    bool httpShouldHandleCookies = false;

    // Builds the request from the fields; a new multipart boundary on every call.
    URLRequest makeURLRequest() const;

    void addUpload(QByteArray data, QString parameterName, std::optional<QString> mimeType,
                   std::optional<QString> fileName);
    // Serialises the object as indented JSON into jsonBody.
    void setJSONBody(const QVariantMap& object);

    static QByteArray multipartFilePart(const QString& boundary, const DataUpload& upload);
    // The service's error body: code and optional message of the first entry of "errors".
    static std::optional<std::pair<qint64, std::optional<QString>>> parseServiceError(const QByteArray& data);
    // "HTTP Status 404: Not Found, Response: abc"; codes without a reason give "HTTP Status 418".
    static QString statusDescription(int code, const QString& responseText);
    // A file name that cannot change the structure of a multipart body: double quotes, control
    // characters and anything outside printable ASCII become "_".
    static QString sanitizedFileName(const QString& fileName);

private:
    QUrl url_;
    HTTPMethodType method_;
};

} // namespace nuvra::api
