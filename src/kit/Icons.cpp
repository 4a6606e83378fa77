#include "kit/Icons.h"

#include "kit/DeferredIconEngine.h"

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

// The icon at the sizes a widget picks from, drawn when it is first drawn or measured.
class DeferredIcon final : public DeferredIconEngine {
public:
    DeferredIcon(QString name, QColor color) : name_(std::move(name)), color_(color) {}

    QString key() const override { return QStringLiteral("NuvraDeferredIcon"); }
    QIconEngine* clone() const override { return copyMadeInto(new DeferredIcon(name_, color_)); }

protected:
    QIcon make() override {
        QIcon icon;
        for (int side : {16, 24, 32, 48})
            icon.addPixmap(Icons::pixmap(name_, QSize(side, side), color_));
        return icon;
    }
    bool willBeNull() const override { return !has(name_); }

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
