#pragma once

#include <QString>
#include <QUrl>

namespace nuvra::detail {

// The client a status was posted with, read from the status's "source" (an HTML anchor such as
// <a href="https://nuvra.example/" rel="nofollow">Nuvra</a>): the anchor's text and the last link
// of the text. Empty name and URL when the text does not read as HTML.
struct ClientSource {
    QString name;
    QUrl url;

    static ClientSource parse(const QString& source);
};

// An absolute http or https address: the only kind opened outside the application.
bool isWebAddress(const QUrl& url);

} // namespace nuvra::detail
