#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>
#include <vector>

// The symbol and asset names the screens use ("heart", "heart.fill", "arrow.2.squarepath",
// "Verified Badge", ...) drawn as our own SVG icons from a Qt resource.
namespace nuvra::kit::Icons {

struct IconEntry {
    QString name;
    QString resource;
    bool isTemplate; // drawn in one colour that callers replace by their tint
};
const std::vector<IconEntry>& entries();

bool has(const QString& name);
QStringList names();

// The icon rendered at a size (device-independent pixels) and pixel ratio. Template icons are
// drawn in `color` when it is valid; coloured assets keep their colours. An unknown name gives a
// null pixmap. Results are cached, and kept between runs (KeptIcons).
QPixmap pixmap(const QString& name, const QSize& size, const QColor& color = QColor(), qreal devicePixelRatio = 1.0);
// The icon, drawn as pixmap() draws it at each size a widget asks for, when it first asks for it;
// it offers 16, 24, 32 and 48 pixels. An unknown name gives a null icon.
QIcon icon(const QString& name, const QColor& color = QColor());

} // namespace nuvra::kit::Icons
