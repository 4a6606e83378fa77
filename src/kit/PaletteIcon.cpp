/*
 * Keeps a button's icon in the button text colour of its palette. A watcher object, parented to
 * the button and so destroyed with it, filters the button's events and draws the icon again on a
 * palette change or a new name.
 */
#include "kit/PaletteIcon.h"

#include "kit/Icons.h"

#include <QAbstractButton>
#include <QEvent>

namespace nuvra::kit {

namespace {

class PaletteIconWatch : public QObject {
public:
    PaletteIconWatch(QAbstractButton* button, const QString& name) : QObject(button), button_(button), name_(name) {
        button->installEventFilter(this);
        draw();
    }
    void setName(const QString& name) {
        name_ = name;
        draw();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == button_ && event->type() == QEvent::PaletteChange)
            draw();
        // The event is only observed; the button still gets it.
        return QObject::eventFilter(watched, event);
    }

private:
    void draw() {
        const QColor color = button_->palette().color(QPalette::ButtonText);
        // A palette change that leaves both colour and name alone costs no new icon. drawnIn_
        // starts as an invalid colour, so the first draw goes through.
        if (color == drawnIn_ && name_ == drawnName_)
            return;
        drawnIn_ = color;
        drawnName_ = name_;
        button_->setIcon(Icons::icon(name_, color));
    }

    QAbstractButton* button_;
    QString name_;
    QString drawnName_;
    QColor drawnIn_;
};

} // namespace

void setPaletteIcon(QAbstractButton* button, const QString& name) {
    if (auto* watch = button->findChild<PaletteIconWatch*>(QString(), Qt::FindDirectChildrenOnly))
        watch->setName(name);
    else
        new PaletteIconWatch(button, name);
}

} // namespace nuvra::kit
