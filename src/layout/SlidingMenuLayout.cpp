/*
 * Turns drags, taps and keys into two offsets, one for the content and one for the menu behind it.
 * Drags reach drag() and release() from the content's pan while the menu is closed and from the
 * shield while it is open. release() picks openMenu() or closeMenu(), which switch the input over
 * and start a slide through setMenuOffset(). A new drag or target first stops a running slide, and
 * the geometry follows the offsets only in placeViews().
 */
#include "layout/SlidingMenuLayout.h"

#include "app/SceneOpeners.h"
#include "app/Theme.h"
#include "kit/Motion.h"
#include "kit/TableView.h"
#include "layout/AccountChooser.h"
#include "layout/MenuSlideGesture.h"
#include "platform/DispatchQueue.h"
#include "platform/Guarded.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QTouchEvent>
#include <algorithm>
#include <cmath>

namespace nuvra::layout {

// Covers the content while the menu is open: the content's screens get nothing until it closes.
class SlidingMenuShield : public QWidget {
public:
    explicit SlidingMenuShield(SlidingMenuLayout* layout) : QWidget(layout), layout_(layout) {
        setAttribute(Qt::WA_AcceptTouchEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setObjectName(QStringLiteral("menuShield"));
        setAccessibleName(tr("Close Menu"));
        hide();
    }

protected:
    // Touches are consumed here, and the mouse handlers below skip synthesized events, so one
    // finger movement is not counted twice. Only the first touch point counts.
    bool event(QEvent* event) override {
        switch (event->type()) {
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd: {
            auto* touch = static_cast<QTouchEvent*>(event);
            if (touch->points().isEmpty())
                return true;
            const QPointF global = touch->points().first().globalPosition();
            const qint64 time = qint64(touch->timestamp());
            if (event->type() == QEvent::TouchBegin)
                layout_->shieldPress(global, time);
            else if (event->type() == QEvent::TouchUpdate)
                layout_->shieldMove(global, time);
            else
                layout_->shieldRelease(global, time);
            event->accept();
            return true;
        }
        // With shieldDown_ false, later moves and a release return early, so a cancelled touch
        // neither opens nor closes the menu.
        case QEvent::TouchCancel: layout_->shieldDown_ = false; return true;
        default: return QWidget::event(event);
        }
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && event->source() == Qt::MouseEventNotSynthesized)
            layout_->shieldPress(event->globalPosition(), qint64(event->timestamp()));
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (event->source() == Qt::MouseEventNotSynthesized)
            layout_->shieldMove(event->globalPosition(), qint64(event->timestamp()));
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && event->source() == Qt::MouseEventNotSynthesized)
            layout_->shieldRelease(event->globalPosition(), qint64(event->timestamp()));
    }

private:
    SlidingMenuLayout* layout_;
};

SlidingMenuLayout::SlidingMenuLayout(const model::Account& account, int menuWidth, QWidget* parent)
    : QWidget(parent),
      account_(account),
      menuWidth_(menuWidth),
      menuViewController_(new MenuViewController(account, this)),
      shield_(new SlidingMenuShield(this)),
      menuOffset_(-menuWidth / 2.0) {
    menuViewController_->setDelegate(this);
    setAutoFillBackground(true);
    registerForThemeChanges();
}

void SlidingMenuLayout::setContent(QWidget* content) {
    content_ = content;
    content->setParent(this);
    content->show();
    pan_ = new MenuSlideGesture(content, [this](MenuSlideGesture::State state, double dx, double vx) {
        switch (state) {
        case MenuSlideGesture::State::began:
            // A drag that starts leftwards moves nothing.
            draggingMainView_ = vx > 0;
            return draggingMainView_;
        case MenuSlideGesture::State::changed:
            if (draggingMainView_)
                drag(dx);
            return true;
        case MenuSlideGesture::State::ended:
            draggingMainView_ = false;
            release(vx);
            return true;
        case MenuSlideGesture::State::cancelled:
            // The offsets stay where the drag left them.
            draggingMainView_ = false;
            return true;
        }
        return true;
    });
    // setParent() puts the content on top of its siblings, so the shield is raised again; from the
    // bottom up the order is menu, content, shield.
    shield_->raise();
    placeViews();
}

void SlidingMenuLayout::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeViews();
}

// The offsets stay fractional and are rounded only here, so the menu's half steps add up: three
// drag steps of 1 point move it by 1.5.
void SlidingMenuLayout::placeViews() {
    menuViewController_->setGeometry(int(std::lround(menuOffset_)), 0, menuWidth_, height());
    if (content_)
        content_->setGeometry(int(std::lround(contentOffset_)), 0, width(), height());
    shield_->setGeometry(int(std::lround(contentOffset_)), 0, width(), height());
}

// Any offset other than 0 means open to the menu, whose target is then 0. With a width of 280,
// openMenu() aims for content 280 and menu 0, closeMenu() for content 0 and menu -140. With
// reduced motion or a hidden layout the targets apply at once.
void SlidingMenuLayout::setMenuOffset(double offset) {
    const double contentTarget = offset;
    const double menuTarget = offset != 0 ? 0 : -menuWidth_ / 2.0;
    stopSlide();
    if (kit::reducedMotion() || !isVisible()) {
        contentOffset_ = contentTarget;
        menuOffset_ = menuTarget;
        placeViews();
        return;
    }
    const double contentFrom = contentOffset_;
    const double menuFrom = menuOffset_;
    auto* slide = new QVariantAnimation(this);
    slide->setDuration(300);
    slide->setEasingCurve(QEasingCurve::OutCubic);
    slide->setStartValue(0.0);
    slide->setEndValue(1.0);
    // One eased t drives both offsets, so they arrive together: from closed with a width of 280, t
    // = 0.5 gives content 140 and menu -70.
    connect(slide, &QVariantAnimation::valueChanged, this, [=, this](const QVariant& value) {
        const double t = value.toDouble();
        contentOffset_ = contentFrom + (contentTarget - contentFrom) * t;
        menuOffset_ = menuFrom + (menuTarget - menuFrom) * t;
        placeViews();
    });
    // The slide ends exactly where the state says.
    connect(slide, &QVariantAnimation::finished, this, [this, contentTarget, menuTarget] {
        contentOffset_ = contentTarget;
        menuOffset_ = menuTarget;
        placeViews();
    });
    slide_ = slide;
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void SlidingMenuLayout::stopSlide() {
    // A drag takes the views from wherever the slide has them.
    if (slide_) {
        // Disconnected before it stops, so the old slide cannot write the offsets again after a
        // drag or a new target has taken over.
        slide_->disconnect(this);
        slide_->stop();
    }
}

// open_ turns true as the slide starts, so isMenuOpen() tells the state aimed for while
// contentOffset() may still be on its way.
void SlidingMenuLayout::openMenu() {
    open_ = true;
    setMenuOffset(menuWidth_);
    if (content_)
        content_->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    shield_->show();
    shield_->raise();
    // The keyboard goes to the menu's rows (Return picks one, Escape closes).
    menuViewController_->tableView()->setFocus(Qt::OtherFocusReason);
}

// Also ends a drag that fell short, when the menu was never open. Clearing shieldDown_ drops a
// press still held on the shield, so its later moves no longer drag the content.
void SlidingMenuLayout::closeMenu() {
    open_ = false;
    shieldDown_ = false;
    setMenuOffset(0);
    if (content_)
        content_->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    shield_->hide();
}

void SlidingMenuLayout::keyPressEvent(QKeyEvent* event) {
    if (open_ && event->key() == Qt::Key_Escape) {
        closeMenu();
        if (content_)
            content_->setFocus(Qt::OtherFocusReason);
        return;
    }
    QWidget::keyPressEvent(event);
}

// dx is the step since the last event, because it is added to the current offsets. Each offset is
// clamped by itself: with a width of 280, content 270 and menu -5, a step of 20 gives 280 and 0.
void SlidingMenuLayout::drag(double dx) {
    stopSlide();
    contentOffset_ = std::clamp(contentOffset_ + dx, 0.0, double(menuWidth_));
    menuOffset_ = std::clamp(menuOffset_ + dx * 0.5, -menuWidth_ / 2.0, 0.0);
    placeViews();
}

// Both comparisons are strict: an offset of 60 closes, 61 moving right opens, and 200 at rest
// closes.
void SlidingMenuLayout::release(double vx) {
    if (vx > 0 && contentOffset_ > kOpenThreshold)
        openMenu();
    else
        closeMenu();
}

void SlidingMenuLayout::shieldPress(QPointF global, qint64 time) {
    shieldDown_ = true;
    shieldDragging_ = false;
    shieldStart_ = global;
    shieldLastX_ = global.x();
    shieldLastTime_ = time;
    shieldVelocity_ = 0;
}

// Until the pointer leaves the slop radius, shieldLastX_ keeps the press position, so the first
// step covers the whole distance from the press and the content catches up with the pointer.
void SlidingMenuLayout::shieldMove(QPointF global, qint64 time) {
    if (!shieldDown_)
        return;
    if (!shieldDragging_) {
        if (QLineF(shieldStart_, global).length() <= MenuSlideGesture::kSlop)
            return;
        shieldDragging_ = true;
    }
    const double dx = global.x() - shieldLastX_;
    // Event times are in milliseconds, so -6 points in 12 ms is -500 points per second. An equal
    // time keeps the previous velocity and avoids a division by zero.
    if (time > shieldLastTime_)
        shieldVelocity_ = dx * 1000.0 / double(time - shieldLastTime_);
    shieldLastX_ = global.x();
    shieldLastTime_ = time;
    drag(dx);
}

void SlidingMenuLayout::shieldRelease(QPointF global, qint64 time) {
    if (!shieldDown_)
        return;
    // The release position counts as a last move, so a quick drag whose only movement arrives with
    // the release is still a drag and not a tap.
    shieldMove(global, time);
    shieldDown_ = false;
    if (shieldDragging_) {
        release(shieldVelocity_);
        return;
    }
    // A tap on the content's visible strip.
    if (contentOffset_ > 0 && QRectF(shield_->geometry()).contains(mapFromGlobal(global)))
        closeMenu();
}

void SlidingMenuLayout::showAccountSelector(QWidget* sourceView) {
    // The delegate is looked up when this callback runs, not when the selector opens, so a
    // delegate set in between is the one used.
    layout::showAccountSelector(sourceView ? sourceView : this, account_,
                                platform::guarded(this, [this]() -> app::AccountDelegate* {
                                    // A choice closes the menu before the delegate acts on it.
                                    closeMenu();
                                    return accountDelegate();
                                }));
}

void SlidingMenuLayout::menuDidRequestAccountChooser(MenuViewController*, QWidget* sourceView) {
    showAccountSelector(sourceView);
}

void SlidingMenuLayout::menuDidRequestSettings(MenuViewController*) {
    // The same settings the application menu's "Preferences..." opens.
    if (!account_.isNull())
        app::SceneOpeners::openSettingsWindow(account_);
    closeMenu();
}

void SlidingMenuLayout::onThemeChange(const app::Theme& theme, const QColor&, const QColor&) {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, theme.toolbarBackground());
    setPalette(palette);
}

} // namespace nuvra::layout
