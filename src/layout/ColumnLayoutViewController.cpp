/*
 * Lays an account's columns side by side on a strip that slides sideways behind a fixed sidebar.
 * rebuildColumns turns the stored columns into containers and layoutColumns sizes them; from then
 * on offset_ is the one scroll position, and placeStrip turns it into the strip's place. Wheel and
 * touch events are caught by a filter on the whole application, since the widgets inside the
 * columns would otherwise get them first. They move offset_ directly, and snapToColumn brings it
 * to a column edge once the movement ends. Sidebar presses and notifications reach columns by
 * index, which counts only stored columns that have a kind.
 */
#include "layout/ColumnLayoutViewController.h"

#include "app/SceneOpeners.h"
#include "app/Theme.h"
#include "kit/Motion.h"
#include "layout/ColumnViewControllerFactory.h"
#include "layout/FloatingNavigationViewController.h"
#include "layout/LayoutNotifications.h"
#include "model/AccountSync.h"
#include "platform/DispatchQueue.h"
#include "settings/Default.h"
#include "status/StatusTableViewCell.h"
#include "timelines/TimelineListView.h"
#include "platform/Guarded.h"

#include <QApplication>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QTouchEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <utility>

namespace nuvra::layout {

namespace {

bool useSmallColumns() {
    return settings::Default::kUseSmallColumns.get();
}

} // namespace

// The type is kept because rebuildColumns uses it to recognise a container it can carry over.
ColumnNavigationController::ColumnNavigationController(const model::Account& account, const model::ColumnType& type,
                                                       QWidget* parent)
    : NavigationHostViewController(account, true, EventBanner::none, parent), columnType_(type) {}

void ColumnNavigationController::showMenu() {
    if (didTapMenu)
        didTapMenu();
}

ColumnLayoutViewController::ColumnLayoutViewController(const model::Account& account, QWidget* parent)
    : QWidget(parent),
      account_(account),
      sidebar_(new Sidebar(account, this)),
      scrollContainer_(new QWidget(this)),
      strip_(new QWidget(scrollContainer_)),
      eventAlertView_(new app::EventAlertView(this)) {
    setObjectName(QStringLiteral("columnLayout"));
    setAutoFillBackground(true);
    scrollContainer_->setObjectName(QStringLiteral("pagingContainer"));
    scrollContainer_->setAutoFillBackground(true);
    // An opaque strip is moved by copying its pixels: a step sideways paints only the band it
    // uncovers, not every row of the columns in view.
    strip_->setObjectName(QStringLiteral("pagingStrip"));
    strip_->setAutoFillBackground(true);
    // Touches anywhere in the strip reach the strip at least, for the two-finger pan.
    scrollContainer_->setAttribute(Qt::WA_AcceptTouchEvents);
    sidebar_->setDelegate(this);
    // The sidebar is created before the scroll container and would lie beneath it; raising it
    // keeps it on top.
    sidebar_->raise();
    eventAlertView_->hide();
    eventAlertView_->setDelegate(this);
    wheelIdle_.setSingleShot(true);
    wheelIdle_.setInterval(150);
    // Wheel events have no reliable end, so 150 ms without a new one counts as the end of the
    // scroll.
    connect(&wheelIdle_, &QTimer::timeout, this, &ColumnLayoutViewController::snapToColumn);
    if (!account_.isNull())
        model::AccountSync::sync(account_.id());
    rebuildColumns(true);

    auto& center = platform::NotificationCenter::defaultCenter();
    // Rebuilds run on a later turn of the main loop, never inside the poster's call.
    observations_.push_back(center.addObserver(QString(kColumnsUpdatedNotification), nullptr,
                                               platform::DispatchQueue::main(),
                                               platform::guarded(this, [this](const platform::Notification&) {
                                                   rebuildColumns(true);
                                                   sidebar_->onColumnsUpdate();
                                               })));
    observations_.push_back(center.addObserver(
        QString(status::StatusTableViewCell::kLayoutChangeNotification), nullptr, platform::DispatchQueue::main(),
        platform::guarded(this, [this](const platform::Notification&) { rebuildColumns(false); })));
    observations_.push_back(center.addObserver(
        QString(kShowTweetNotification),
        platform::guarded(this, [this](const platform::Notification& notification) { showTweet(notification); })));
    qApp->installEventFilter(this);
    registerForThemeChanges();
}

ColumnLayoutViewController::~ColumnLayoutViewController() {
    // Detached before the members go, so that events sent while the children are torn down no
    // longer run through this filter.
    qApp->removeEventFilter(this);
}

int ColumnLayoutViewController::leadingInset() const {
    // Regular width: 12; compact: 4.
    return width() >= 600 ? 12 : 4;
}

// Rebuilds columns_ in stored order. With `reuse`, a container of the same kind is carried over
// with its navigation stack and scroll position; without it, each column is made anew. Containers
// left in `old` belong to no column any more and are deleted before the layout. A null or invalid
// account leaves no columns at all.
void ColumnLayoutViewController::rebuildColumns(bool reuse) {
    std::vector<ColumnNavigationController*> old = columns_;
    columns_.clear();
    if (!account_.isNull() && account_.object().isValid()) {
        for (const model::Column& column : account_.columns()) {
            const std::optional<model::ColumnType> type = column.columnType();
            if (!type)
                continue;
            ColumnNavigationController* container = nullptr;
            if (reuse) {
                // Each old container serves one column at most.
                const auto match = std::find_if(
                    old.begin(), old.end(), [&](ColumnNavigationController* c) { return c->columnType() == *type; });
                if (match != old.end()) {
                    container = *match;
                    old.erase(match);
                }
            }
            if (!container) {
                container = new ColumnNavigationController(account_, *type, strip_);
                container->NavigationStack::push(makeColumnViewController(*container, *type, column, account_, {}),
                                                 false);
                // Reads this layout's didTapMenu at the time of the tap, so a handler set after
                // the columns were built still works.
                container->didTapMenu = platform::guarded(this, [this] {
                    if (didTapMenu)
                        didTapMenu();
                });
            }
            // A child added to a parent that is already on screen stays hidden until it is shown.
            container->show();
            columns_.push_back(container);
        }
    }
    for (ColumnNavigationController* gone : old)
        delete gone;
    layoutColumns();
}

void ColumnLayoutViewController::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutColumns();
}

// Fits two columns to the width, or three with small columns, and places them on the strip. With a
// container 812 wide, an inset of 12 and two columns, a page is (812 - 12) / 2 = 400: the columns
// sit at 0 and 400, each 388 wide, so the inset becomes the gap between them. Every column takes
// the same page width, including those out of view.
void ColumnLayoutViewController::layoutColumns() {
    sidebar_->setGeometry(0, 0, kSidebarWidth, height());
    scrollContainer_->setGeometry(kSidebarWidth, 0, std::max(0, width() - kSidebarWidth), height());
    const int count = int(columns_.size());
    const int x = leadingInset();
    const double containerWidth = scrollContainer_->width();
    int n = std::min(count, useSmallColumns() ? 3 : 2);
    // At least one page, even with no columns, as the next line divides by n.
    n = std::max(n, 1);
    double page = (containerWidth - x) / n;
    // Fewer columns rather than narrower ones.
    while (page < kSmallestPageWidth && n > 1) {
        --n;
        page = (containerWidth - x) / n;
    }
    visible_ = n;
    pageWidth_ = std::max(0.0, page);
    strip_->resize(int(std::ceil(pageWidth_ * count)) + x, scrollContainer_->height());
    // Each left edge is rounded from the exact product, so fractions of a pixel do not add up
    // along the strip.
    for (int i = 0; i < count; ++i)
        columns_[size_t(i)]->setGeometry(int(std::lround(i * pageWidth_)), 0,
                                         std::max(0, int(std::lround(pageWidth_)) - x), scrollContainer_->height());
    // A wider window or fewer columns can leave the old offset past the end. The inner max keeps
    // the upper bound from falling below zero, which std::clamp does not allow.
    offset_ = std::clamp(offset_, 0.0, std::max(0.0, maximumOffset()));
    placeStrip();
    placeEventAlertView();
}

void ColumnLayoutViewController::placeEventAlertView() {
    eventAlertView_->setGeometry(QRect(QPoint(kSidebarWidth + 8, eventAlertViewTop_), kEventAlertViewSize));
    eventAlertView_->raise();
}

void ColumnLayoutViewController::showEventAlertView(app::EventAlertView*) {
    // No banner is slid in while a floating column shown directly on this layout is visible.
    const auto floating = findChildren<FloatingNavigationViewController*>(QString(), Qt::FindDirectChildrenOnly);
    if (std::any_of(floating.begin(), floating.end(), [](QWidget* shown) { return shown->isVisible(); }))
        return;
    eventAlertView_->setVisible(true); // (its show() is the announcement's)
    slideEventAlertView(kEventAlertViewShownTop, false);
}

void ColumnLayoutViewController::hideEventAlertView(app::EventAlertView*) {
    if (eventAlertView_->isHidden())
        return;
    slideEventAlertView(kEventAlertViewHiddenTop, true);
}

void ColumnLayoutViewController::slideEventAlertView(int top, bool hideAtEnd) {
    // One slide at a time: a hide overtaken by a show must not hide the banner at its end.
    if (eventAlertViewSlide_)
        eventAlertViewSlide_->stop();
    auto* slide = new QVariantAnimation(this);
    slide->setDuration(300);
    // Starts from where the banner is now, so a slide that overtakes another turns round in place
    // and does not jump.
    slide->setStartValue(eventAlertViewTop_);
    slide->setEndValue(top);
    connect(slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        eventAlertViewTop_ = value.toInt();
        placeEventAlertView();
    });
    connect(slide, &QVariantAnimation::finished, this, [this, top, hideAtEnd] {
        eventAlertViewTop_ = top;
        placeEventAlertView();
        if (hideAtEnd)
            eventAlertView_->hide();
    });
    eventAlertViewSlide_ = slide;
    kit::startAnimation(slide);
}

double ColumnLayoutViewController::maximumOffset() const {
    return contentWidth() - scrollContainer_->width() + leadingInset();
}

void ColumnLayoutViewController::placeStrip() {
    // At offset 0 the strip starts one inset to the right of the container's edge; a growing
    // offset moves it left.
    strip_->move(int(std::lround(leadingInset() - offset_)), 0);
}

// Every scroll of the strip by wheel, pan or snap comes through here. A running snap is dropped
// first, or it would go on writing offset_ against the new position. The value is taken as given:
// callers that need it in range must clamp it, and a pan may go past the ends on purpose of
// following the fingers.
void ColumnLayoutViewController::setContentOffset(double x, bool animated) {
    if (snap_) {
        snap_->disconnect(this);
        snap_->stop();
    }
    // With reduced motion, or while the layout is not on screen, the strip goes to its end
    // position at once.
    if (!animated || kit::reducedMotion() || !isVisible()) {
        offset_ = x;
        placeStrip();
        return;
    }
    auto* snap = new QVariantAnimation(this);
    snap->setDuration(250);
    snap->setEasingCurve(QEasingCurve::OutCubic);
    snap->setStartValue(offset_);
    snap->setEndValue(x);
    connect(snap, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        offset_ = value.toDouble();
        placeStrip();
    });
    connect(snap, &QVariantAnimation::finished, this, [this, x] {
        offset_ = x;
        placeStrip();
    });
    snap_ = snap;
    snap->start(QAbstractAnimation::DeleteWhenStopped);
}

// Moves to the nearer edge of the page that holds the offset. With pages of 400, an offset of 150
// lies before the middle at 200 and goes back to 0, while 250 goes on to 400. An offset below zero
// returns to 0, and one of exactly 0 matches no page and stays.
void ColumnLayoutViewController::snapToColumn() {
    const double x = offset_;
    if (x < 0) {
        setContentOffset(0, true);
        return;
    }
    const double limit = contentWidth() - scrollContainer_->width();
    // At this offset placeStrip puts the strip at -limit, which brings the end of the content to
    // the container's right edge.
    const double lastTarget = limit + leadingInset();
    std::optional<double> target;
    for (size_t i = 0; i < columns_.size(); ++i) {
        const double minX = double(i) * pageWidth_;
        const double maxX = minX + pageWidth_;
        const double midX = (minX + maxX) / 2;
        if (minX < x && x <= midX) {
            target = minX;
            break;
        }
        if (midX < x && x <= maxX) {
            target = i + 1 < columns_.size() ? double(i + 1) * pageWidth_ : lastTarget;
            break;
        }
    }
    if (!target)
        return;
    // A target this close to the end would leave the last column slightly off its resting place,
    // so it goes all the way.
    if (*target >= limit)
        target = lastTarget;
    setContentOffset(std::max(0.0, *target), true);
}

// Brings a column into view, or acts on it when it is there already. A column to the left is
// scrolled to its own edge; one starting beyond the right side is scrolled to its edge less one
// inset, bounded by the end of the strip. With pages of 400, a container of 812, an inset of 12
// and offset 0, column 2 starts at 800, which is not below 812 - 12, so it counts as out of view.
void ColumnLayoutViewController::revealColumn(int index) {
    if (index < 0 || index >= int(columns_.size()))
        return;
    ColumnNavigationController* column = columns_[size_t(index)];
    const double minX = double(index) * pageWidth_;
    const double d = minX - offset_;
    if (d < 0) {
        setContentOffset(minX, true);
        return;
    }
    if (d >= scrollContainer_->width() - leadingInset()) {
        double target = minX - leadingInset();
        const double limit = contentWidth() - scrollContainer_->width();
        if (target > limit)
            target = limit + leadingInset();
        setContentOffset(std::max(0.0, target), true);
        return;
    }
    // In view: back to its root, or its timeline to the last unread status, or a bounce.
    if (column->count() > 1) {
        column->popToRoot(true);
        return;
    }
    if (auto* timeline = dynamic_cast<timelines::TimelineListView*>(column->topScreen()))
        if (timeline->scrollToLastUnread())
            return;
    bounce(column);
}

void ColumnLayoutViewController::bounce(QWidget* column) {
    if (kit::reducedMotion())
        return;
    const QRect rest = column->geometry();
    // Owned by the column, so the animation goes with it if a rebuild deletes the column halfway.
    auto* animation = new QPropertyAnimation(column, "geometry", column);
    // Half a percent on each side, but at least one pixel: a column of 388 by 800 grows by 1 and
    // 4.
    const int dx = std::max(1, rest.width() / 200);
    const int dy = std::max(1, rest.height() / 200);
    animation->setDuration(200);
    animation->setKeyValueAt(0, rest);
    animation->setKeyValueAt(0.5, rest.adjusted(-dx, -dy, dx, dy));
    animation->setKeyValueAt(1, rest);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Scrolls to the first stored column of this kind, or presents it as a floating column when the
// account has none.
void ColumnLayoutViewController::showColumn(const model::ColumnType& type) {
    if (!account_.isNull() && account_.object().isValid()) {
        int index = 0;
        for (const model::Column& column : account_.columns()) {
            if (column.columnType() == type) {
                revealColumn(index);
                return;
            }
            // Columns without a kind have no container, so counting them would shift the index
            // against columns_.
            if (column.columnType())
                ++index;
        }
    }
    FloatingNavigationViewController::present(this, account_, type);
}

void ColumnLayoutViewController::showTweet(const platform::Notification& notification) {
    const QVariant id = notification.userInfo.value(QStringLiteral("id"));
    const QVariant column = notification.userInfo.value(QStringLiteral("column"));
    if (id.typeId() != QMetaType::QString || !column.isValid() || columns_.empty())
        return;
    // Stays 0 when no stored column matches, so the status then opens in the first column.
    int index = 0;
    if (!account_.isNull() && account_.object().isValid()) {
        int built = 0;
        for (const model::Column& stored : account_.columns()) {
            if (!stored.columnType())
                continue;
            if (showTweetColumnNames(column, stored)) {
                index = built;
                break;
            }
            ++built;
        }
    }
    // Rebuilds run later than the change in the store, so there may be more stored columns than
    // built ones at this point.
    index = std::min(index, int(columns_.size()) - 1);
    revealColumn(index);
    columns_[size_t(index)]->showStatus(id.toString());
}

// The application-wide filter sees events for objects of all sorts; those that are not widgets, or
// lie outside the scroll container, are turned away here.
bool ColumnLayoutViewController::inStrip(QObject* watched) const {
    auto* widget = qobject_cast<QWidget*>(watched);
    return widget && (widget == scrollContainer_ || scrollContainer_->isAncestorOf(widget));
}

bool ColumnLayoutViewController::eventFilter(QObject* watched, QEvent* event) {
    // The cancel this layout sends to the widgets it takes the fingers from.
    if (cancellingOneFingerTouches_)
        return false;
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        // The filter runs before the widgets get the event, so it has to respect a disabled or
        // input-transparent layout by itself.
        if (!inStrip(watched) || !isEnabled() || testAttribute(Qt::WA_TransparentForMouseEvents) ||
            (parentWidget() && parentWidget()->testAttribute(Qt::WA_TransparentForMouseEvents)))
            return false;
        return touchEvent(watched, static_cast<QTouchEvent*>(event));
    case QEvent::TouchCancel:
        // A touch cancelled by the system gives no further releases, so the finger records are
        // dropped and a pan in progress settles on a column. The event still goes on to its
        // widget.
        if (inStrip(watched)) {
            fingers_.clear();
            oneFingerReceivers_.clear();
            if (panning_) {
                panning_ = false;
                snapToColumn();
            }
        }
        return false;
    case QEvent::Wheel: {
        if (!inStrip(watched))
            return false;
        auto* wheel = static_cast<QWheelEvent*>(event);
        const QPoint pixels = wheel->pixelDelta();
        const QPoint angle = wheel->angleDelta();
        // Devices that report pixels are followed exactly; for the others a usual notch of 120
        // becomes 60 pixels.
        const double dx = !pixels.isNull() ? pixels.x() : angle.x() / 2.0;
        const double dy = !pixels.isNull() ? pixels.y() : angle.y() / 2.0;
        // A mostly vertical scroll belongs to the column under the pointer and is passed on.
        if (dx == 0 || std::abs(dx) < std::abs(dy))
            return false;
        setContentOffset(std::clamp(offset_ - dx, 0.0, std::max(0.0, maximumOffset())), false);
        wheelIdle_.start();
        return true;
    }
    default: return false;
    }
}

// Follows the fingers over all widgets of the strip and returns true for events the pan keeps from
// them. A touch event carries only the points of its own widget, so fingers_ gathers them by id;
// two fingers on two different columns still make one pan. Global positions are used because the
// strip moves beneath the fingers.
bool ColumnLayoutViewController::touchEvent(QObject* watched, QTouchEvent* event) {
    for (const QEventPoint& point : event->points()) {
        if (point.state() == QEventPoint::State::Released)
            fingers_.remove(point.id());
        else
            fingers_[point.id()] = point.globalPosition();
    }
    if (event->type() == QEvent::TouchEnd) {
        // Every finger of this widget has lifted.
        for (const QEventPoint& point : event->points())
            fingers_.remove(point.id());
    }
    if (fingers_.isEmpty())
        oneFingerReceivers_.clear();
    auto averageX = [this] {
        double sum = 0;
        for (const QPointF& finger : fingers_)
            sum += finger.x();
        return fingers_.isEmpty() ? 0.0 : sum / fingers_.size();
    };
    if (!panning_) {
        // A pan needs more than one finger; one finger is the columns' own.
        if (fingers_.size() < 2) {
            // Seen at each widget that takes touches on its way up from the one under the finger.
            auto* receiver = qobject_cast<QWidget*>(watched);
            if (event->type() == QEvent::TouchBegin && receiver && !oneFingerReceivers_.contains(receiver))
                oneFingerReceivers_.append(receiver);
            return false;
        }
        panning_ = true;
        // The pan is measured from its start, not from event to event: with offset 400 and the
        // average finger at 500, moving to 450 gives 400 - (450 - 500) = 450. A running snap is
        // stopped so that the strip stays where the fingers caught it.
        initialGlobalPanOffset_ = offset_;
        panStartX_ = averageX();
        if (snap_) {
            snap_->disconnect(this);
            snap_->stop();
        }
        cancelOneFingerTouches();
        return true;
    }
    // Lifting down to one finger ends the pan; later events of the finger that is left go to its
    // column again.
    if (fingers_.size() < 2) {
        panning_ = false;
        snapToColumn();
        return true;
    }
    setContentOffset(initialGlobalPanOffset_ - (averageX() - panStartX_), false);
    return true;
}

void ColumnLayoutViewController::cancelOneFingerTouches() {
    // From here every finger is the pan's: the widgets that had one (a table's scroller waiting to
    // press its row, a drag of the menu) let go of it, as they would for a touch the system
    // cancelled. Their later events for it reach this layout first.
    const QList<QPointer<QWidget>> receivers = std::exchange(oneFingerReceivers_, {});
    // sendEvent passes through this layout's own filter. Without the flag, the cancel would be
    // taken for one from the system, clear fingers_ and end the pan that is just starting.
    cancellingOneFingerTouches_ = true;
    for (const QPointer<QWidget>& receiver : receivers) {
        // Handling one cancel may delete another receiver, so each pointer is tested just before
        // its turn.
        if (!receiver)
            continue;
        QTouchEvent cancelled(QEvent::TouchCancel);
        QCoreApplication::sendEvent(receiver, &cancelled);
    }
    cancellingOneFingerTouches_ = false;
}

void ColumnLayoutViewController::sidebarDidSelectAvatar(Sidebar*) {
    if (didTapMenu)
        didTapMenu();
}

void ColumnLayoutViewController::sidebarDidSelectCompose(Sidebar*) {
    // The first column composes when there is one; without columns a compose window is opened,
    // provided there is an account.
    if (!columns_.empty())
        columns_.front()->compose(account_);
    else if (!account_.isNull())
        app::SceneOpeners::openComposeWindow(account_);
}

void ColumnLayoutViewController::sidebarDidSelectColumn(Sidebar*, int index) {
    revealColumn(index);
}

void ColumnLayoutViewController::sidebarDidSelectAccount(Sidebar*, const model::Account& account) {
    if (didSelectAccount)
        didSelectAccount(account);
}

void ColumnLayoutViewController::onThemeChange(const app::Theme& theme, const QColor&, const QColor&) {
    QPalette own = palette();
    own.setColor(QPalette::Window, theme.secondaryBackground());
    setPalette(own);
    const bool dark = theme.style() == app::ThemeStyle::Dark;
    QColor shade = theme.secondaryBackground().toHsv();
    // The strip gets a shade of the background, 10 percent brighter in a dark theme and 5 percent
    // darker otherwise: a value of 0.20 becomes 0.22 in the dark. Greys have no hue and report -1,
    // which fromHsvF does not accept, so 0 is used for them.
    shade = QColor::fromHsvF(shade.hsvHueF() < 0 ? 0 : shade.hsvHueF(), shade.hsvSaturationF(),
                             std::clamp(shade.valueF() * (dark ? 1.1 : 0.95), 0.0, 1.0), shade.alphaF());
    QPalette strip = scrollContainer_->palette();
    strip.setColor(QPalette::Window, shade);
    scrollContainer_->setPalette(strip);
}

} // namespace nuvra::layout
