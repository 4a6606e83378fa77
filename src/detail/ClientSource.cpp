#include "detail/ClientSource.h"

#include <QTextBlock>
#include <QTextDocument>

namespace nuvra::detail {

ClientSource ClientSource::parse(const QString& source) {
    ClientSource client;
    if (source.trimmed().isEmpty())
        return client;
    QTextDocument document;
    document.setHtml(source);
    client.name = document.toPlainText().trimmed();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isAnchor() && !format.anchorHref().isEmpty())
                client.url = QUrl(format.anchorHref(), QUrl::StrictMode);
        }
    return client;
}

bool isWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

} // namespace nuvra::detail
