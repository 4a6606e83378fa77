/*
 * Keeps a list of screens in a content area under a bar and slides between them on a push or a
 * pop. Either one first ends the slide in progress, then edits screens_, rebuilds the bar with
 * updateBar, moves or shows the screens, settles the keyboard focus and emits its signals last, so
 * receivers see the finished list. transition_, covered_ and leaving_ describe the slide in
 * progress and are shared with the back swipe, which drags the same screens through placeSliding.
 * The banner has an animation of its own, independent of the screens.
 */
#include "kit/NavigationStack.h"

#include "kit/ClosedScreens.h"
#include "kit/PaletteColors.h"
#include "kit/PlainTextLabel.h"
#include "platform/MainThread.h"
#include "kit/Motion.h"

#include <QApplication>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QShortcut>
#include <QToolButton>
#include <QVariantAnimation>

namespace nuvra::kit {

namespace {
constexpr int kTransitionMs = 250;
constexpr int kBannerMs = 200;
} // namespace

NavigationStack::NavigationStack(QWidget* parent) : QWidget(parent) {
    content_ = new QWidget(this);
    content_->setObjectName(QStringLiteral("navigationContent"));
    bar_ = new QWidget(this);
    bar_->setObjectName(QStringLiteral("navigationBar"));
    // Filled, because the banner at rest lies behind the bar and would show through it.
    bar_->setAutoFillBackground(true);
    auto* barLayout = new QHBoxLayout(bar_);
    barLayout->setContentsMargins(8, 0, 8, 0);
    barLayout->setSpacing(6);
    backButton_ = new QToolButton(bar_);
    backButton_->setObjectName(QStringLiteral("navigationBack"));
    backButton_->setAutoRaise(true);
    backButton_->setAccessibleName(tr("Back"));
    backButton_->setCursor(Qt::PointingHandCursor);
    // The lambda drops the signal's checked argument: connected directly, its false would arrive
    // as pop's `animated` and the screen would go without a slide.
    connect(backButton_, &QToolButton::clicked, this, [this] { pop(); });
    left_ = new QWidget(bar_);
    leftLayout_ = new QHBoxLayout(left_);
    leftLayout_->setContentsMargins(0, 0, 0, 0);
    right_ = new QWidget(bar_);
    rightLayout_ = new QHBoxLayout(right_);
    rightLayout_->setContentsMargins(0, 0, 0, 0);
    title_ = new PlainTextLabel(bar_); // a user's or a list's name
    title_->setObjectName(QStringLiteral("navigationTitle"));
    title_->setAlignment(Qt::AlignCenter);
    QFont titleFont = title_->font();
    titleFont.setBold(true);
    title_->setFont(titleFont);
    barLayout->addWidget(backButton_);
    barLayout->addWidget(left_);
    barLayout->addStretch(1);
    barLayout->addWidget(title_);
    barLayout->addStretch(1);
    barLayout->addWidget(right_);
    separator_ = new QWidget(this);
    separator_->setAutoFillBackground(true);
    // Without this attribute Qt sends the widget no touch events, and event() would see no finger
    // swipes.
    setAttribute(Qt::WA_AcceptTouchEvents);

    // The back keys, on only while there is a screen to go back to: at the root Escape belongs to
    // what holds the stack (a window it closes, a menu it hides).
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] { pop(); });
    auto* altLeft =
        new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Left), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(altLeft, &QShortcut::activated, this, [this] { pop(); });
    for (QShortcut* back : {escape, altLeft}) {
        back->setObjectName(QStringLiteral("backShortcut"));
        back->setEnabled(false);
    }
    updateBar();
}

NavigationStack::~NavigationStack() {
    if (transition_)
        transition_->stop();
    // The screens go with the widget after these members: they must not call back into the stack.
    // Popped screens waiting for deletion are still children of the content area.
    for (QObject* screen : content_->children())
        disconnect(screen, nullptr, this, nullptr);
    for (const QPointer<QWidget>& screen : std::as_const(screens_)) {
        if (screen)
            disconnect(screen, nullptr, this, nullptr);
    }
    if (observedItem_)
        disconnect(observedItem_, nullptr, this, nullptr);
}

void NavigationStack::setBarColors(const QColor& background, const QColor& text, const QColor& separator) {
    setPaletteColors(bar_,
                     {{QPalette::Window, background}, {QPalette::WindowText, text}, {QPalette::ButtonText, text}});
    setPaletteColors(separator_, {{QPalette::Window, separator}});
}

QList<QWidget*> NavigationStack::screens() const {
    QList<QWidget*> out;
    for (const QPointer<QWidget>& screen : screens_)
        if (screen)
            out.append(screen);
    return out;
}

QWidget* NavigationStack::topScreen() const {
    return screens_.isEmpty() ? nullptr : screens_.last().data();
}
QWidget* NavigationStack::rootScreen() const {
    return screens_.isEmpty() ? nullptr : screens_.first().data();
}

// Also true while a short back swipe slides back, which runs in transition_ too. The drag itself
// starts no animation; isBackSwiping tells of that.
bool NavigationStack::isTransitioning() const {
    return transition_ != nullptr;
}

// Null and a screen already on the list are ignored, so a screen is there at most once. The focus
// is read before anything moves, because reparenting and hiding widgets makes Qt move it.
void NavigationStack::push(QWidget* screen, bool animated) {
    platform::assertMainThread("NavigationStack::push");
    if (!screen || screens_.contains(screen))
        return;
    finishTransition();
    QWidget* previous = topScreen();
    const bool hadFocus = hasFocusInside();
    if (QWidget* focus = QApplication::focusWidget(); previous && focus && previous->isAncestorOf(focus))
        coveredFocus_.insert(previous, focus);
    screen->setParent(content_);
    screen->setGeometry(content_->rect());
    screens_.append(screen);
    // When destroyed is emitted the QPointers to the screen are already null, so removing nulls
    // removes its entry.
    connect(screen, &QObject::destroyed, this, [this] {
        screens_.removeAll(nullptr);
        updateBar();
    });
    updateBar();
    if (previous && animated && isVisible() && !reducedMotion()) {
        slide(screen, previous, true);
    } else {
        screen->show();
        if (previous)
            previous->hide();
    }
    keepFocus(hadFocus);
    emit screenPushed(screen);
    emit topScreenChanged(screen);
}

QWidget* NavigationStack::pop(bool animated) {
    platform::assertMainThread("NavigationStack::pop");
    // Cancelling a swipe may start the animation that slides the top screen back; finishTransition
    // then ends that at once, and the pop starts from rest at progress 0.
    if (swipe_.active)
        endBackSwipe(true);
    finishTransition();
    return popFrom(animated, 0.0);
}

// Shared by pop and by a back swipe let go far enough, whose `progress` tells how far the top
// screen is already off. The root is not popped: the result is then null. No transition may be
// running, as slide overwrites transition_: pop ends one beforehand, and a swipe did so when it
// began.
QWidget* NavigationStack::popFrom(bool animated, double progress) {
    if (screens_.size() < 2)
        return nullptr;
    const bool hadFocus = hasFocusInside();
    QWidget* leaving = screens_.takeLast();
    coveredFocus_.remove(leaving);
    QWidget* revealed = topScreen();
    updateBar();
    if (animated && isVisible() && !reducedMotion()) {
        // The popped screen is off the list but has to live while it slides out; finishTransition
        // then passes it to discardClosedScreen.
        leaving_ = leaving;
        slide(revealed, leaving, false, progress);
    } else {
        revealed->setGeometry(content_->rect());
        revealed->show();
        discardClosedScreen(leaving);
    }
    keepFocus(hadFocus);
    emit topScreenChanged(revealed);
    return leaving;
}

void NavigationStack::popToRoot(bool animated) {
    finishTransition();
    // Takes out the screens between root and top, so that one slide leads straight to the root:
    // with A, B, C, D it removes C, then B, and pop slides D off A.
    while (screens_.size() > 2) {
        QWidget* middle = screens_.takeAt(screens_.size() - 2);
        coveredFocus_.remove(middle);
        discardClosedScreen(middle);
    }
    pop(animated);
}

void NavigationStack::setRoot(QWidget* screen) {
    finishTransition();
    for (const QPointer<QWidget>& old : std::as_const(screens_)) {
        if (old && old != screen) {
            discardClosedScreen(old);
        }
    }
    // Cleared before the push, which ignores a screen still on the list: `screen` may be one of
    // the old ones and is then kept.
    screens_.clear();
    coveredFocus_.clear();
    push(screen, false);
}

// Places both screens for a progress from 0 to 1: the upper one travels the full width, the lower
// one a third of it. In a 900 wide area at progress 0.5, a push has the incoming screen at 450 and
// the outgoing one at -150; a pop has them the other way round. Either may be null, since a screen
// can be destroyed during a slide.
void NavigationStack::placeSliding(QWidget* incoming, QWidget* outgoing, bool forward, double progress) {
    const int width = content_->width();
    if (forward) {
        if (incoming)
            incoming->move(int((1.0 - progress) * width), 0);
        if (outgoing)
            outgoing->move(int(-progress * width / 3), 0);
    } else {
        if (outgoing)
            outgoing->move(int(progress * width), 0);
        if (incoming)
            incoming->move(int(-(1.0 - progress) * width / 3), 0);
    }
}

// Starts the animation and returns; finishTransition cleans up when it ends or when another change
// cuts it short. The duration shrinks with the way already covered: from 0.4 it is 250 * 0.6 = 150
// ms, and from 1.0 it is held at 1 ms.
void NavigationStack::slide(QWidget* incoming, QWidget* outgoing, bool forward, double from) {
    incoming->resize(content_->size());
    placeSliding(incoming, outgoing, forward, from);
    incoming->show();
    incoming->raise();
    if (!forward)
        outgoing->raise();
    // A pop leaves this null: its outgoing screen is in leaving_, to be discarded and not just
    // hidden.
    covered_ = forward ? outgoing : nullptr;
    transition_ = new QVariantAnimation(this);
    transition_->setDuration(qMax(1, int(kTransitionMs * (1.0 - from))));
    transition_->setEasingCurve(QEasingCurve::OutCubic);
    transition_->setStartValue(from);
    transition_->setEndValue(1.0);
    QPointer<QWidget> in = incoming;
    QPointer<QWidget> out = outgoing;
    connect(transition_, &QVariantAnimation::valueChanged, this,
            [this, in, out, forward](const QVariant& value) { placeSliding(in, out, forward, value.toDouble()); });
    connect(transition_, &QVariantAnimation::finished, this, [this] { finishTransition(); });
    transition_->start();
}

// Brings a running slide to its end state at once. transition_ is cleared before stop() because
// stopping can emit finished, which calls this method again, and because layoutScreens does
// nothing while it is set. The animation is deleted later, as this may run inside its own signal.
void NavigationStack::finishTransition() {
    if (!transition_)
        return;
    QVariantAnimation* transition = transition_;
    transition_ = nullptr;
    transition->stop();
    transition->deleteLater();
    if (covered_)
        covered_->hide();
    covered_ = nullptr;
    if (leaving_) {
        discardClosedScreen(leaving_);
    }
    leaving_ = nullptr;
    layoutScreens();
}

// Focus in another part of the window counts as no, so the stack does not steal it. When no widget
// of the application has it, an active window counts as yes.
bool NavigationStack::hasFocusInside() const {
    const QWidget* focus = QApplication::focusWidget();
    return focus ? isAncestorOf(focus) || focus == this : isActiveWindow();
}

void NavigationStack::keepFocus(bool hadFocus) {
    QWidget* top = topScreen();
    if (!hadFocus || !top)
        return;
    const auto takesFocus = [top](const QWidget* widget) {
        return widget && top->isAncestorOf(widget) && widget->isVisibleTo(top) && widget->isEnabled() &&
               (widget->focusPolicy() & Qt::TabFocus);
    };
    // Before what hiding the screen that had the focus moved it to.
    if (QWidget* covered = coveredFocus_.take(top); takesFocus(covered)) {
        covered->setFocus(Qt::OtherFocusReason);
        return;
    }
    const QWidget* focus = QApplication::focusWidget();
    if (focus && isAncestorOf(focus) && focus->isVisible() && top->isAncestorOf(focus))
        return;
    QWidget* first = nullptr;
    // The focus chain is a ring through the whole window: the walk ends on coming back to `top`,
    // and takesFocus rejects widgets outside the screen.
    for (QWidget* widget = top->nextInFocusChain(); widget != top && !first; widget = widget->nextInFocusChain())
        if (takesFocus(widget))
            first = widget;
    (first ? first : top)->setFocus(Qt::OtherFocusReason);
}

void NavigationStack::keyPressEvent(QKeyEvent* event) {
    // Return on a focused bar button presses it, as Space does (a tool button takes only Space).
    const bool enter = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
                       (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
        enter && button && bar_->isAncestorOf(button) && button->isEnabled()) {
        button->click();
        event->accept();
        return;
    }
    // Keys that no screen took: the shortcuts miss them when nothing inside has the focus.
    const bool back = (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) ||
                      (event->key() == Qt::Key_Left && event->modifiers() == Qt::AltModifier);
    if (back && count() > 1) {
        pop();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void NavigationStack::fillItems(QHBoxLayout* layout, const QList<QPointer<QWidget>>& items, QWidget* screen) {
    for (const QPointer<QWidget>& item : items) {
        if (!item)
            continue;
        // Read before addWidget, which makes the item a child of the bar's side widget and so
        // loses where it came from.
        QWidget* home = item->parentWidget() ? item->parentWidget() : screen;
        layout->addWidget(item);
        item->show();
        shownItems_.append({item, home});
    }
}

// Runs when the list changes and when the top screen's item emits changed. The old items go home
// before the new ones are taken: a widget can be among both, and its recorded home would otherwise
// be the bar.
void NavigationStack::updateBar() {
    for (QShortcut* back : findChildren<QShortcut*>(QStringLiteral("backShortcut"), Qt::FindDirectChildrenOnly))
        back->setEnabled(screens_.size() > 1);
    // Items of the screen that was on top go back where they came from (that screen, or the part
    // of it an accessory belongs to), hidden: a screen that took an item out of its list still owns
    // it. An item whose home is gone goes to a screen that lists it, else with its home.
    for (const ShownItem& shown : std::as_const(shownItems_)) {
        QWidget* item = shown.item;
        if (!item)
            continue;
        QWidget* owner = shown.home;
        for (const QPointer<QWidget>& screen : std::as_const(screens_)) {
            if (!screen || owner)
                continue;
            NavigationItem* candidate = NavigationItem::of(screen);
            if (candidate->leftItems().contains(item) || candidate->rightItems().contains(item))
                owner = screen;
        }
        item->hide();
        item->setParent(owner);
        if (!owner)
            item->deleteLater();
    }
    shownItems_.clear();
    // Dropped even when the same item stays on top, or each run would add another connection and
    // one change would rebuild the bar several times.
    if (observedItem_)
        disconnect(observedItem_, nullptr, this, nullptr);
    QWidget* top = topScreen();
    NavigationItem* item = top ? NavigationItem::of(top) : nullptr;
    observedItem_ = item;
    if (item)
        connect(item, &NavigationItem::changed, this, &NavigationStack::updateBar);
    title_->setText(item ? item->title() : QString());
    if (screens_.size() > 1) {
        const NavigationItem* below = NavigationItem::of(screens_.at(screens_.size() - 2));
        const QString backTitle = below->backTitle().value_or(tr("Back"));
        backButton_->setText(backTitle.isEmpty() ? QStringLiteral("‹") : QStringLiteral("‹ ") + backTitle);
        backButton_->show();
    } else {
        backButton_->hide();
    }
    if (item) {
        fillItems(leftLayout_, item->leftItems(), top);
        if (item->isAccessoryShown())
            fillItems(rightLayout_, {item->accessory()}, top);
        fillItems(rightLayout_, item->rightItems(), top);
    }
}

void NavigationStack::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    bar_->setGeometry(0, 0, width(), kBarHeight);
    separator_->setGeometry(0, kBarHeight, width(), 1);
    // The separator takes one row: at a height of 600 the content starts at 45 and is 555 high.
    // This comes before layoutScreens, which copies the size to the screens.
    content_->setGeometry(0, kBarHeight + 1, width(), qMax(0, height() - kBarHeight - 1));
    layoutScreens();
    placeBanner();
}

// During a slide or a drag placeSliding sets the positions. finishTransition calls this once the
// slide is over, so a resize in between reaches the screens then.
void NavigationStack::layoutScreens() {
    if (transition_ || swipe_.active)
        return;
    for (const QPointer<QWidget>& screen : std::as_const(screens_))
        if (screen)
            screen->setGeometry(content_->rect());
}

void NavigationStack::setBannerView(QWidget* banner) {
    if (banner_ && banner_ != banner)
        banner_->deleteLater();
    banner_ = banner;
    if (!banner_)
        return;
    banner_->setParent(this);
    banner_->hide();
    bannerShown_ = false;
    bannerTop_ = -kBannerHeight;
    placeBanner();
}

// bannerTop_ counts from the bar's bottom edge: at rest the banner's top is at 44 - 42 = 2, wholly
// behind the bar, and shown it is at 44 + 6 = 50.
void NavigationStack::placeBanner() {
    if (!banner_)
        return;
    banner_->setGeometry(kBannerInset, kBarHeight + bannerTop_, qMax(0, width() - 2 * kBannerInset), kBannerHeight);
    // The resting banner lies behind the bar.
    banner_->raise();
    bar_->raise();
}

void NavigationStack::showBanner() {
    if (!banner_)
        return;
    bannerShown_ = true;
    banner_->show();
    animateBanner(kBannerShownGap, false);
}

void NavigationStack::hideBanner() {
    if (!banner_)
        return;
    bannerShown_ = false;
    animateBanner(-kBannerHeight, true);
}

void NavigationStack::animateBanner(int to, bool hideAtEnd) {
    if (bannerAnimation_) {
        bannerAnimation_->stop();
        bannerAnimation_->deleteLater();
        bannerAnimation_ = nullptr;
    }
    const auto done = [this, hideAtEnd] {
        // The flag is checked again at the end, so a show requested meanwhile keeps the banner
        // visible.
        if (hideAtEnd && banner_ && !bannerShown_)
            banner_->hide();
    };
    if (!isVisible() || reducedMotion()) {
        bannerTop_ = to;
        placeBanner();
        done();
        return;
    }
    bannerAnimation_ = new QVariantAnimation(this);
    bannerAnimation_->setDuration(kBannerMs);
    // Starting at the current offset lets a hide that interrupts a show turn back from where the
    // banner is, without a jump.
    bannerAnimation_->setStartValue(bannerTop_);
    bannerAnimation_->setEndValue(to);
    connect(bannerAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        bannerTop_ = value.toInt();
        placeBanner();
    });
    connect(bannerAnimation_, &QVariantAnimation::finished, this, done);
    bannerAnimation_->start();
}

} // namespace nuvra::kit
