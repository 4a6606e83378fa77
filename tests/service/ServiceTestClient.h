/*
 * Lets a test send OAuth-signed requests and get the whole answer back as a plain value. send,
 * sendMultipart and sendJson each build the Authorization header with authorizationHeader, start
 * the request and block in detail::wait, which copies the result into a Reply. send passes its
 * parameters into the signature, while the multipart and JSON senders sign only the method, the
 * URL and the oauth values. fetch goes without signing. Callers need a QCoreApplication, since
 * waiting spins a local event loop.
 */
#pragma once

#include "support/ServiceProcess.h"

#include <QByteArray>
#include <QDateTime>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QList>
#include <QNetworkAccessManager>
#include <QPair>
#include <QString>
#include <QUrl>
#include <optional>
#include <QCryptographicHash>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QNetworkReply>
#include <QTimer>
#include <QUuid>
#include <algorithm>

// A deliberately small, independent OAuth 1.0a signer and synchronous HTTP client for testing the
// stand-in service itself (RFC 5849, HMAC-SHA1, RFC 3986 encoding).
namespace servicetest {

using Params = QList<QPair<QString, QString>>;

struct Signing {
    QString consumerKey;
    QString consumerSecret;
    QString token; // empty: no oauth_token
    QString tokenSecret;
    std::optional<qint64> timestamp; // default: now
    Params extraOAuth;               // e.g. oauth_callback, oauth_verifier
};

struct Reply {
    int status = 0;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    // 0 covers HTTP errors such as 404 too; -1 marks a timeout, and other values are Qt's own
    // codes for failed transfers.
    int networkError = 0;
    QJsonDocument json() const { return QJsonDocument::fromJson(body); }
    QByteArray header(const QByteArray& name) const;
    int errorCode() const; // code of the first entry of "errors", 0 when none
};

inline QByteArray Reply::header(const QByteArray& name) const {
    for (const auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

inline int Reply::errorCode() const {
    // Every step of the chain yields an empty value when its part is missing, even first() on an
    // empty array, so a body that is no JSON ends as 0.
    return json()
        .object()
        .value(QLatin1String("errors"))
        .toArray()
        .first()
        .toObject()
        .value(QLatin1String("code"))
        .toInt();
}

inline QByteArray encode(const QString& text) {
    // Works on the UTF-8 bytes: a space becomes %20 and never +, and é becomes %C3%A9.
    return text.toUtf8().toPercentEncoding("-._~").replace("%7E", "~");
}

inline QString authorizationHeader(const QByteArray& method, const QUrl& url, const Params& signedParams,
                                   const Signing& s) {
    Params oauth{
        {QStringLiteral("oauth_consumer_key"), s.consumerKey},
        {QStringLiteral("oauth_nonce"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
        {QStringLiteral("oauth_signature_method"), QStringLiteral("HMAC-SHA1")},
        {QStringLiteral("oauth_timestamp"), QString::number(s.timestamp.value_or(QDateTime::currentSecsSinceEpoch()))},
        {QStringLiteral("oauth_version"), QStringLiteral("1.0")}};
    if (!s.token.isEmpty())
        oauth.append({QStringLiteral("oauth_token"), s.token});
    // Added before the signature is computed, because extra values must be signed as well.
    oauth += s.extraOAuth;

    QList<QByteArray> pairs;
    for (const auto& p : signedParams + oauth)
        pairs.append(encode(p.first) + '=' + encode(p.second));
    std::sort(pairs.begin(), pairs.end());
    QUrl baseUrl = url;
    baseUrl.setQuery(QString());
    // The joined pairs are encoded a second time here, as the signature base requires: a space in
    // a value is %20 in its pair and %2520 in base. The query is cut from the URL, so its items
    // count only if passed in signedParams.
    const QByteArray base =
        method + '&' + encode(baseUrl.toString(QUrl::RemoveQuery)) + '&' + encode(QString::fromLatin1(pairs.join('&')));
    // The & stays even when the token secret is empty.
    const QByteArray key = encode(s.consumerSecret) + '&' + encode(s.tokenSecret);
    const QByteArray signature = QMessageAuthenticationCode::hash(base, key, QCryptographicHash::Sha1).toBase64();
    // Appended last, since the signature cannot cover itself.
    oauth.append({QStringLiteral("oauth_signature"), QString::fromLatin1(signature)});

    QStringList parts;
    for (const auto& p : oauth)
        parts.append(QString::fromLatin1(encode(p.first) + "=\"" + encode(p.second) + '"'));
    return QStringLiteral("OAuth ") + parts.join(QStringLiteral(", "));
}

inline Signing signingFor(const ServiceProcess::Credentials& c) {
    return Signing{c.consumerKey, c.consumerSecret, c.token, c.tokenSecret, std::nullopt, {}};
}

namespace detail {

inline QByteArray formText(const Params& params) {
    QList<QByteArray> pairs;
    for (const auto& p : params)
        pairs.append(encode(p.first) + '=' + encode(p.second));
    return pairs.join('&');
}

inline Reply wait(QNetworkReply* reply) {
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    // A reply that has already finished would not emit the signal again, and the loop would sit
    // until the 30 second timer.
    if (!reply->isFinished())
        loop.exec();
    Reply out;
    if (!reply->isFinished()) {
        reply->abort();
        out.networkError = -1;
    } else {
        out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        out.body = reply->readAll();
        // Qt reports a 404 as an error too. Here it counts as an answer with networkError 0, while
        // a refused connection has status 0 and keeps its code.
        out.networkError = reply->error() == QNetworkReply::NoError || out.status >= 400 ? 0 : int(reply->error());
        for (const auto& h : reply->rawHeaderPairs())
            out.headers.append(h);
    }
    reply->deleteLater();
    return out;
}

} // namespace detail

inline Reply send(QNetworkAccessManager& manager, const QByteArray& method, const QUrl& url, const Params& params,
                  const Signing& signing) {
    QNetworkRequest request;
    const QByteArray form = detail::formText(params);
    request.setRawHeader("Authorization", authorizationHeader(method, url, params, signing).toLatin1());
    if (method == "GET") {
        QUrl withQuery = url;
        // The form text is already encoded and must stay as it was signed, so the URL is built
        // with fromEncoded. url must not carry a query of its own, because the ? is added here.
        if (!form.isEmpty())
            withQuery = QUrl::fromEncoded(url.toEncoded() + '?' + form, QUrl::StrictMode);
        request.setUrl(withQuery);
        return detail::wait(manager.get(request));
    }
    request.setUrl(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded; charset=utf-8"));
    return detail::wait(manager.sendCustomRequest(request, method, form));
}

inline Reply sendMultipart(QNetworkAccessManager& manager, const QUrl& url, const Params& fields,
                           const QByteArray& file, const Signing& signing) {
    auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const auto& f : fields) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"%1\"").arg(f.first));
        part.setBody(f.second.toUtf8());
        multipart->append(part);
    }
    QHttpPart media;
    media.setHeader(QNetworkRequest::ContentDispositionHeader,
                    QStringLiteral("form-data; name=\"media\"; filename=\"media.jpg\""));
    media.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
    media.setBody(file);
    multipart->append(media);
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", authorizationHeader("POST", url, {}, signing).toLatin1());
    QNetworkReply* reply = manager.post(request, multipart);
    // The parts must live until the upload ends; as a child of the reply they are freed by the
    // deleteLater in wait.
    multipart->setParent(reply);
    return detail::wait(reply);
}

inline Reply sendJson(QNetworkAccessManager& manager, const QUrl& url, const QJsonDocument& body,
                      const Signing& signing) {
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("Authorization", authorizationHeader("POST", url, {}, signing).toLatin1());
    return detail::wait(manager.post(request, body.toJson(QJsonDocument::Compact)));
}

inline Reply fetch(QNetworkAccessManager& manager, const QUrl& url) {
    QNetworkRequest request(url);
    // A redirect comes back as it is, so a test can read its status and Location header.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return detail::wait(manager.get(request));
}

} // namespace servicetest
