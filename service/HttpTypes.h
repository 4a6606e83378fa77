#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace nuvra::service {

// One parsed HTTP/1.1 request as the service sees it.
struct HttpRequest {
    QByteArray method;
    QByteArray target;                            // the raw request target: path plus query, as sent
    QByteArray path;                              // raw path, without the query
    QByteArray rawQuery;                          // raw query text, without "?"
    QList<QPair<QByteArray, QByteArray>> headers; // names in lower case
    QByteArray body;

    QByteArray header(const QByteArray& lowerName) const {
        for (const auto& h : headers)
            if (h.first == lowerName)
                return h.second;
        return {};
    }
};

// One answer. The transport knobs (delay, truncation) serve the fault injection.
struct HttpResponse {
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int delayMs = 0;
    bool truncateBody = false;  // announce the full length, send half, close the connection
    int dripBytesPerSecond = 0; // above 0: the body goes out at this rate, a few bytes at a time
    bool announceLength = true; // false: no Content-Length; the connection closes after the body

    void setHeader(const QByteArray& name, const QByteArray& value) {
        for (auto& h : headers)
            if (h.first.compare(name, Qt::CaseInsensitive) == 0) {
                h.second = value;
                return;
            }
        headers.append(qMakePair(name, value));
    }
};

} // namespace nuvra::service
