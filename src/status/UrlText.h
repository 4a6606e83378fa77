#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace nuvra::status {

// An address from stored text: none unless it parses strictly as an absolute address.
std::optional<QUrl> urlFromText(const QString& text);

} // namespace nuvra::status
