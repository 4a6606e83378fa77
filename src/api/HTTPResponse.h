#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>

namespace nuvra::api {

// The HTTP side of a reply: status, final address and every header field.
struct HTTPResponse {
    int statusCode = 0;
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;

    // First value of a header field, compared without regard to case.
    QByteArray header(const QByteArray& name) const;
};

} // namespace nuvra::api
