#pragma once

#include <QIcon>
#include <QIconEngine>

#include <utility>

namespace nuvra::kit {

// An icon made when it is first drawn or measured, not when it is given to a widget: a widget
// given an icon it never shows (a button shown on hover, a menu not yet opened) makes none.
// A subclass says how the icon is made (`make`), whether it will be null before it is made, and
// copies itself with what it has made (`copyMadeInto`).
class DeferredIconEngine : public QIconEngine {
public:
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
    bool isNull() override { return made_ ? icon_.isNull() : willBeNull(); }

protected:
    virtual QIcon make() = 0;
    virtual bool willBeNull() const = 0;
    // The copy keeps what this one made, so a copied icon is not made twice.
    template <class Engine>
    Engine* copyMadeInto(Engine* copy) const {
        copy->icon_ = icon_;
        copy->made_ = made_;
        return copy;
    }

private:
    const QIcon& icon() {
        if (!std::exchange(made_, true))
            icon_ = make();
        return icon_;
    }

    QIcon icon_;
    bool made_ = false;
};

} // namespace nuvra::kit
