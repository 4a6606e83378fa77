#include "kit/Icons.h"

#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmapCache>
#include <QStringBuilder>
#include <QSvgRenderer>

#include <utility>

static void initIconResource() {
    Q_INIT_RESOURCE(icons);
}

namespace nuvra::kit::Icons {

namespace {

const IconEntry* find(const QString& name) {
    static const QHash<QString, const IconEntry*> byName = [] {
        initIconResource();
        QHash<QString, const IconEntry*> map;
        for (const IconEntry& entry : entries())
            map.insert(entry.name, &entry);
        return map;
    }();
    return byName.value(name, nullptr);
}

// The icon at the sizes a widget picks from, drawn when it is first drawn or measured: a widget
// given an icon it never shows (a button shown on hover, a menu not yet opened) draws none.
class DeferredIcon final : public QIconEngine {
public:
    DeferredIcon(QString name, QColor color) : name_(std::move(name)), color_(color) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        return icon().pixmap(size, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return icon().availableSizes(mode, state);
    }
    bool isNull() override { return resolved_ ? icon_.isNull() : !has(name_); }
    QString key() const override { return QStringLiteral("NuvraDeferredIcon"); }
    QIconEngine* clone() const override {
        auto* copy = new DeferredIcon(name_, color_);
        copy->icon_ = icon_;
        copy->resolved_ = resolved_;
        return copy;
    }

private:
    const QIcon& icon() {
        if (!std::exchange(resolved_, true)) {
            for (int side : {16, 24, 32, 48})
                icon_.addPixmap(Icons::pixmap(name_, QSize(side, side), color_));
        }
        return icon_;
    }

    QString name_;
    QColor color_;
    QIcon icon_;
    bool resolved_ = false;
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

QString resourcePath(const QString& name) {
    const IconEntry* entry = find(name);
    return entry ? entry->resource : QString();
}

QPixmap pixmap(const QString& name, const QSize& size, const QColor& color, qreal devicePixelRatio) {
    const IconEntry* entry = find(name);
    if (!entry || size.isEmpty())
        return {};
    const bool tinted = entry->isTemplate && color.isValid();
    // Built in one go: a theme change asks for every row's icons again, each found in the cache.
    const QString key = QStringLiteral("nuvra-icon|") % name % QLatin1Char('|') % QString::number(size.width()) %
                        QLatin1Char('x') % QString::number(size.height()) % QLatin1Char('|') %
                        (tinted ? color.name(QColor::HexArgb) : QString()) % QLatin1Char('|') %
                        QString::number(devicePixelRatio);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;
    const QSize pixels = (QSizeF(size) * devicePixelRatio).toSize();
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QSvgRenderer renderer(entry->resource);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
        if (tinted) {
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(image.rect(), color);
        }
    }
    QPixmap result = QPixmap::fromImage(std::move(image));
    result.setDevicePixelRatio(devicePixelRatio);
    QPixmapCache::insert(key, result);
    return result;
}

QIcon icon(const QString& name, const QColor& color) {
    return QIcon(new DeferredIcon(name, color));
}

} // namespace nuvra::kit::Icons
