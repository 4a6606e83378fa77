#include "status/UrlText.h"

namespace nuvra::status {

std::optional<QUrl> urlFromText(const QString& text) {
    if (text.isEmpty())
        return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return std::nullopt;
    return url;
}

} // namespace nuvra::status
