/*
 * Turns an icon name, size, colour and pixel ratio into a pixmap, drawing the SVG only when no
 * earlier result can be used. pixmap() looks in QPixmapCache, then in KeptIcons, and renders last;
 * a result from either later stage goes into QPixmapCache for the next call. icon() draws nothing
 * itself: it wraps the name and colour in an engine that calls pixmap() when Qt asks for a size.
 * All lookups go through find(), which registers the resource before any drawing is opened.
 */
#include "kit/Icons.h"

#include "kit/CacheKeys.h"
#include "kit/KeptIcons.h"

#include <QApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmapCache>
#include <QStringBuilder>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>

#include <utility>

// Stands outside the namespaces because Q_INIT_RESOURCE declares the resource's global init
// function; inside one, the declaration would name a different function.
static void initIconResource() {
    Q_INIT_RESOURCE(icons);
}

namespace nuvra::kit::Icons {

namespace {

const IconEntry* find(const QString& name) {
    // Filled once, on the first lookup. The values point into the static table of entries(), so
    // they stay valid and nothing is copied but the names.
    static const QHash<QString, const IconEntry*> kByName = [] {
        initIconResource();
        QHash<QString, const IconEntry*> map;
        for (const IconEntry& entry : entries())
            map.insert(entry.name, &entry);
        return map;
    }();
    return kByName.value(name, nullptr);
}

// The icon drawn at each size a widget asks for when it first asks (pixmap() keeps what it drew),
// so a widget given an icon it never shows draws none, and one shown draws only its own size.
// Modes other than normal are the style's variants of the normal pixmap, as for Qt's own icons.
class DrawnIcon final : public QIconEngine {
public:
    DrawnIcon(QString name, QColor color) : name_(std::move(name)), color_(color) {}

    QString key() const override { return QStringLiteral("NuvraDrawnIcon"); }
    QIconEngine* clone() const override { return new DrawnIcon(name_, color_); }
    // An unknown name makes the whole QIcon null, since QIcon asks its engine.
    bool isNull() override { return !has(name_); }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        if (isNull())
            return {};
        return {{16, 16}, {24, 24}, {32, 32}, {48, 48}};
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return isNull() ? QSize() : size; }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }
    // `pixels` is the size in device pixels, as QIcon asks for it.
    QPixmap scaledPixmap(const QSize& pixels, QIcon::Mode mode, QIcon::State, qreal scale) override {
        // pixmap() takes a device-independent size and multiplies by the ratio again, so divide
        // first: 32x32 pixels at scale 2 asks for 16x16 and gets 32x32 pixels back.
        const QPixmap normal = Icons::pixmap(name_, (QSizeF(pixels) / scale).toSize(), color_, scale);
        if (mode == QIcon::Normal || normal.isNull())
            return normal;
        // The normal pixmap's cacheKey stands for name, size, colour and ratio at once. A normal
        // pixmap drawn anew has a new key, so it gets its own variants.
        const QString key = QStringLiteral("nuvra-icon-mode|") % QString::number(normal.cacheKey()) % QLatin1Char('|') %
                            QString::number(int(mode));
        QPixmap variant;
        if (QPixmapCache::find(key, &variant))
            return variant;
        QStyleOption option;
        option.palette = QGuiApplication::palette();
        variant = QApplication::style()->generatedIconPixmap(mode, normal, &option);
        // A style that makes no variant leaves the normal look, rather than an empty space.
        if (variant.isNull())
            variant = normal;
        QPixmapCache::insert(key, variant);
        return variant;
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        // Drawn at the device's own resolution, so the pixmap fills the rectangle without being
        // scaled up on a dense screen.
        const qreal scale = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        painter->drawPixmap(rect, scaledPixmap((QSizeF(rect.size()) * scale).toSize(), mode, state, scale));
    }

private:
    QString name_;
    QColor color_;
};

} // namespace

bool has(const QString& name) {
    return find(name) != nullptr;
}

QStringList names() {
    QStringList list;
    for (const IconEntry& entry : entries())
        list.append(entry.name);
    return list;
}

QPixmap pixmap(const QString& name, const QSize& size, const QColor& color, qreal devicePixelRatio) {
    const IconEntry* entry = find(name);
    if (!entry || size.isEmpty())
        return {};
    // An untinted icon leaves the colour field of the key empty, so calls that differ only in an
    // ignored colour share one cached pixmap.
    const bool tinted = entry->isTemplate && color.isValid();
    // Built in one go: a theme change asks for every row's icons again, each found in the cache.
    const QString key = QStringLiteral("nuvra-icon|") % name % QLatin1Char('|') % QString::number(size.width()) %
                        QLatin1Char('x') % QString::number(size.height()) % QLatin1Char('|') %
                        (tinted ? color.name(QColor::HexArgb) : QString()) % QLatin1Char('|') %
                        devicePixelRatioKey(devicePixelRatio);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;
    // The kept image holds plain pixels; the ratio is set here, as for a fresh drawing, or the
    // icon would show too large at ratio 2.
    if (const std::optional<QImage> kept = KeptIcons::find(key)) {
        QPixmap result = QPixmap::fromImage(*kept);
        result.setDevicePixelRatio(devicePixelRatio);
        QPixmapCache::insert(key, result);
        return result;
    }
    // Rounded to whole pixels: 15x15 at ratio 1.25 is 18.75, so 19x19.
    const QSize pixels = (QSizeF(size) * devicePixelRatio).toSize();
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QSvgRenderer renderer(entry->resource);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
        if (tinted) {
            // SourceIn keeps the drawing's coverage and replaces its colour: an edge pixel at half
            // opacity becomes the tint at half opacity. The SVG must be rendered first, as filling
            // a transparent image this way leaves it transparent.
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(image.rect(), color);
        }
    }
    KeptIcons::learn(key, image);
    QPixmap result = QPixmap::fromImage(std::move(image));
    result.setDevicePixelRatio(devicePixelRatio);
    QPixmapCache::insert(key, result);
    return result;
}

QIcon icon(const QString& name, const QColor& color) {
    return QIcon(new DrawnIcon(name, color));
}

} // namespace nuvra::kit::Icons
