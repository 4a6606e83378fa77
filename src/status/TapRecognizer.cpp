/*
 * Recognises taps and long presses on a single widget through event filters, each recogniser being
 * a child of its target. A tap is a left press and release inside the target with little movement
 * between them, or a key accepted by kit::pressOnKey. A long press is a timer started by the press
 * and stopped by movement, release, hiding or a context menu event, which can itself stand in for
 * the long press.
 */
#include "status/TapRecognizer.h"

#include "kit/KitAccessibility.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace nuvra::status {

namespace {
// Used by both recognisers, so they agree on the limit: a movement of 5 across and 2 down makes 7
// and is still a tap, while 8 is none and stops the long press timer.
constexpr qreal kTapSlop = 8;
}

TapRecognizer::TapRecognizer(QWidget* target, std::function<void()> onTap, bool consumePress)
    : QObject(target), target_(target), onTap_(std::move(onTap)), consumePress_(consumePress) {
    target->installEventFilter(this);
}

bool TapRecognizer::eventFilter(QObject* watched, QEvent* event) {
    if (watched != target_)
        return false;
    if (event->type() == QEvent::KeyPress)
        return kit::pressOnKey(static_cast<QKeyEvent*>(event), onTap_);
    if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        pressed_ = true;
        pressGlobal_ = mouse->globalPosition();
        // With consumePress_ set, the target sees neither this press nor its release; otherwise it
        // sees both.
        return consumePress_;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A release whose press was not seen here is passed on untouched.
        if (mouse->button() != Qt::LeftButton || !pressed_)
            return false;
        pressed_ = false;
        const QPoint local = target_->mapFromGlobal(mouse->globalPosition()).toPoint();
        const bool inside = target_->rect().contains(local);
        if (inside && (mouse->globalPosition() - pressGlobal_).manhattanLength() < kTapSlop && onTap_) {
            // The callback may delete the target and this recogniser with it. In that case no
            // member is read and the event is reported as handled, so it goes no further.
            QPointer<QWidget> alive(target_);
            onTap_();
            return alive ? consumePress_ : true;
        }
        return consumePress_;
    }
    return false;
}

LongPressRecognizer::LongPressRecognizer(QWidget* target, std::function<void(const QPoint&)> onBegan,
                                         bool handleContextMenu)
    : QObject(target), target_(target), onBegan_(std::move(onBegan)), handleContextMenu_(handleContextMenu) {
    timer_.setSingleShot(true);
    timer_.setInterval(kInterval);
    connect(&timer_, &QTimer::timeout, this, [this] {
        // Set before the callback, so the release that follows is swallowed even if it arrives
        // while the callback is still running.
        fired_ = true;
        // A held button lets go without clicking.
        if (auto* button = qobject_cast<QAbstractButton*>(target_.data()))
            button->setDown(false);
        // Reports where the press began, not where the pointer has drifted to within the slop.
        if (onBegan_)
            onBegan_(pressLocal_);
    });
    target->installEventFilter(this);
}

bool LongPressRecognizer::eventFilter(QObject* watched, QEvent* event) {
    if (watched != target_)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            // Clears a mark left over from a long press whose release never arrived here.
            fired_ = false;
            pressGlobal_ = mouse->globalPosition();
            pressLocal_ = mouse->position().toPoint();
            timer_.start();
        }
        return false;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (timer_.isActive() && (mouse->globalPosition() - pressGlobal_).manhattanLength() >= kTapSlop)
            timer_.stop();
        return false;
    }
    case QEvent::MouseButtonRelease: {
        timer_.stop();
        // The release of a recognised press does nothing else (no click of a button).
        const bool swallow = fired_;
        fired_ = false;
        return swallow;
    }
    case QEvent::ContextMenu: {
        // Stopped even when the menu is left to others, so one press cannot open a menu and then
        // fire as a long press too.
        timer_.stop();
        if (!handleContextMenu_)
            return false;
        if (onBegan_)
            onBegan_(static_cast<QContextMenuEvent*>(event)->pos());
        return true;
    }
    // A target hidden while held does not fire later.
    case QEvent::Hide: timer_.stop(); return false;
    default: return false;
    }
}

} // namespace nuvra::status
