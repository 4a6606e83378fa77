#include "layout/DesktopColumnLayoutViewController.h"

#include "app/FirstFrame.h"
#include "kit/NavigationStack.h"
#include "kit/PaletteColors.h"
#include "layout/LayoutNotifications.h"
#include "layout/DesktopColumns.h"
#include "platform/DispatchQueue.h"
#include "status/StatusTableViewCell.h"
#include "settings/Default.h"
#include "timeline_screens/TimelineView.h"
#include "platform/Guarded.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QSequentialAnimationGroup>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace nuvra::layout {

namespace {

// The latest the held-back columns wait after the window's first frame, when the first column's
// delivery never comes (its timeline gone, its store read failed).
constexpr int kHeldBackLongestWaitMs = 5000;

int columnHolds = 0; // the holds not yet released

// Every strip that still holds columns back.
std::vector<QPointer<DesktopColumnLayoutViewController>>& holdingStrips() {
    static std::vector<QPointer<DesktopColumnLayoutViewController>> strips;
    return strips;
}

// What waits for the held-back columns (runAfterHeldBackColumns).
std::vector<std::function<void()>>& workAfterHeldBackColumns() {
    static std::vector<std::function<void()>> work;
    return work;
}

void runWorkAfterHeldBackColumns() {
    for (const std::function<void()>& work : std::exchange(workAfterHeldBackColumns(), {}))
        work();
}

QEvent::Type buildHeldBackEventType() {
    static const auto kType = QEvent::Type(QEvent::registerEventType());
    return kType;
}

// The column's widgets that take focus, in the order of the window's focus chain.
std::vector<QWidget*> focusStops(QWidget* column) {
    std::vector<QWidget*> stops;
    QWidget* widget = column;
    do {
        if ((widget == column || column->isAncestorOf(widget)) && widget->focusPolicy() != Qt::NoFocus)
            stops.push_back(widget);
        widget = widget->nextInFocusChain();
    } while (widget != column);
    return stops;
}

// Moves the column's widgets that take focus after `anchor` in the focus chain, in their order. Qt
// moves one focusable widget at a time: each goes after the one before.
void moveFocusStopsAfter(QWidget* anchor, QWidget* column) {
    QWidget* previous = anchor;
    for (QWidget* widget : focusStops(column)) {
        QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}

int readColumnSize() {
    return int(std::lround(settings::Default::kColumnSize.get()));
}

} // namespace

ColumnSeparator::ColumnSeparator(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    registerForThemeChanges();
}

void ColumnSeparator::onThemeChange(const app::Theme& theme, const QColor&, const QColor&) {
    kit::setPaletteColors(this, {{QPalette::Window, theme.quotedBorder()}});
}

HeldBackColumn::HeldBackColumn(QWidget* parent) : kit::LoadingCover(parent) {
    // Shown for a frame or two: the cover without its spinner, which would repaint it meanwhile.
    indicator()->stopAnimating();
    registerForThemeChanges();
}

void HeldBackColumn::onThemeChange(const app::Theme& theme, const QColor&, const QColor&) {
    kit::setPaletteColors(this, {{QPalette::Window, theme.mainBackground()}});
}

DesktopColumnLayoutViewController::DesktopColumnLayoutViewController(const model::Account& account, QWidget* parent)
    : QWidget(parent), account_(account), scrollView_(new QScrollArea(this)), content_(new QWidget) {
    columnSize_ = readColumnSize();
    // Only a holder: the Tab key goes to what it holds, and it scrolls to show that.
    scrollView_->setFocusPolicy(Qt::NoFocus);
    scrollView_->setFrameShape(QFrame::NoFrame);
    scrollView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scrollView_->horizontalScrollBar()->setAccessibleName(tr("Columns"));
    scrollView_->setWidgetResizable(false);
    scrollView_->setWidget(content_);
    scrollView_->viewport()->setAutoFillBackground(false);
    content_->setAutoFillBackground(false);
    buildColumns(true, columnHolds > 0);
    // A click moves the focus too; the strip follows only the keyboard's, so rows never move
    // under the pointer between a press and its release.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && QGuiApplication::mouseButtons() == Qt::NoButton)
            showColumnOfFocus(now);
    });

    auto& center = platform::NotificationCenter::defaultCenter();
    // Rebuilds run on a later turn of the main loop, never inside the poster's call.
    observations_.push_back(center.addObserver(
        QString(status::StatusTableViewCell::kLayoutChangeNotification), nullptr, platform::DispatchQueue::main(),
        platform::guarded(this, [this](const platform::Notification&) { rebuildColumns(false); })));
    observations_.push_back(
        center.addObserver(QString(kColumnsUpdatedNotification), nullptr, platform::DispatchQueue::main(),
                           platform::guarded(this, [this](const platform::Notification& notification) {
                               rebuildColumns(true);
                               const QVariant added = notification.userInfo.value(QString(app::kAddedColumnAccountKey));
                               if (added.isValid() && added.toString() == account_.id())
                                   revealLastColumnWhenLaidOut();
                           })));
    observations_.push_back(center.addObserver(QString(kColumnSizeChangeNotification),
                                               platform::guarded(this, [this](const platform::Notification&) {
                                                   columnSize_ = readColumnSize();
                                                   layoutColumns();
                                               })));
}

DesktopColumnLayoutViewController::~DesktopColumnLayoutViewController() {
    // Qt ends a connection only in ~QObject, after ~QWidget has deleted the columns; deleting them
    // moves the focus, whose handler would then read the members gone by now.
    disconnect(qApp, nullptr, this, nullptr);
    if (!heldBack_.empty())
        runWorkAfterHeldBackColumns();
}

platform::Hold DesktopColumnLayoutViewController::holdBackColumns() {
    ++columnHolds;
    return platform::Hold([] { --columnHolds; });
}

void DesktopColumnLayoutViewController::runAfterHeldBackColumns(std::function<void()> work) {
    auto& strips = holdingStrips();
    std::erase_if(strips, [](const QPointer<DesktopColumnLayoutViewController>& strip) {
        return !strip || strip->heldBack_.empty();
    });
    if (strips.empty()) {
        work();
        return;
    }
    workAfterHeldBackColumns().push_back(std::move(work));
}

void DesktopColumnLayoutViewController::buildEveryHeldBackColumn() {
    const std::vector<QPointer<DesktopColumnLayoutViewController>> strips = std::exchange(holdingStrips(), {});
    for (const QPointer<DesktopColumnLayoutViewController>& strip : strips)
        if (strip)
            strip->buildHeldBackColumns();
}

std::vector<QWidget*> DesktopColumnLayoutViewController::shownColumns() const {
    std::vector<QWidget*> out;
    for (const QPointer<QWidget>& column : columns_)
        out.push_back(column.data());
    return out;
}

std::vector<QWidget*> DesktopColumnLayoutViewController::columns() const {
    // Whoever asks for the columns gets them all: a column held back is built now (the strip shows
    // the same columns either way, so asking stays a const call).
    const_cast<DesktopColumnLayoutViewController*>(this)->buildHeldBackColumns();
    std::vector<QWidget*> out;
    for (const QPointer<QWidget>& column : columns_)
        out.push_back(column.data());
    return out;
}

int DesktopColumnLayoutViewController::separatorWidth() const {
    return std::max(1, int(std::lround(2.0 / devicePixelRatioF())));
}

void DesktopColumnLayoutViewController::rebuildColumns(bool reuse) {
    buildColumns(reuse, false);
}

void DesktopColumnLayoutViewController::buildColumns(bool reuse, bool holdBack) {
    // A rebuild builds every column: the covers of any still held back go with the old columns.
    if (!std::exchange(heldBack_, {}).empty())
        runWorkAfterHeldBackColumns();
    struct Old {
        QPointer<QWidget> widget;
        model::ColumnType type;
    };
    std::vector<Old> old;
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (qobject_cast<HeldBackColumn*>(columns_[i].data())) {
            delete columns_[i].data();
            continue;
        }
        if (columns_[i]) {
            columns_[i]->hide();
            old.push_back({columns_[i], columnTypes_[i]});
        }
    }
    columns_.clear();
    columnTypes_.clear();
    for (const QPointer<ColumnSeparator>& separator : separators_)
        delete separator.data();
    separators_.clear();

    if (!account_.isNull() && account_.object().isValid()) {
        // Held back, every column but the first home timeline column, or without one the first.
        std::optional<size_t> first;
        if (holdBack) {
            size_t index = 0;
            for (const model::Column& column : account_.columns()) {
                const std::optional<model::ColumnType> type = column.columnType();
                if (!type)
                    continue;
                if (!first)
                    first = index;
                if (type->kind() == model::ColumnType::Kind::hometimeline) {
                    first = index;
                    break;
                }
                ++index;
            }
        }
        for (const model::Column& column : account_.columns()) {
            // A column whose list or saved search is gone has no kind: it is left out.
            const std::optional<model::ColumnType> type = column.columnType();
            if (!type)
                continue;
            if (first && *first != columns_.size()) {
                auto* cover = new HeldBackColumn(content_);
                cover->show();
                heldBack_.push_back({columns_.size(), column});
                columns_.push_back(cover);
                columnTypes_.push_back(*type);
                continue;
            }
            QWidget* container = nullptr;
            if (reuse) {
                // Each old container serves one column at most: a second column of an equal kind
                // gets its own.
                const auto match = std::find_if(old.begin(), old.end(),
                                                [&](const Old& entry) { return entry.widget && entry.type == *type; });
                if (match != old.end()) {
                    container = match->widget;
                    old.erase(match);
                }
            }
            if (!container)
                container = makeDesktopColumn(account_, true, *type, column);
            container->setParent(content_);
            container->show();
            columns_.push_back(container);
            columnTypes_.push_back(*type);
        }
    }
    for (const Old& entry : old)
        delete entry.widget.data();
    for (size_t i = 0; i < columns_.size(); ++i) {
        auto* separator = new ColumnSeparator(content_);
        separator->show();
        separators_.push_back(separator);
    }
    layoutColumns();
    if (heldBack_.empty())
        return;
    auto& strips = holdingStrips();
    std::erase_if(strips, [](const QPointer<DesktopColumnLayoutViewController>& strip) {
        return !strip || strip->heldBack_.empty();
    });
    strips.emplace_back(this);
    // The held-back columns follow the first column's first delivery, a frame behind it.
    QWidget* firstColumn = nullptr;
    for (size_t i = 0; i < columns_.size() && !firstColumn; ++i)
        if (std::none_of(heldBack_.begin(), heldBack_.end(), [&](const HeldBack& held) { return held.index == i; }))
            firstColumn = columns_[i];
    waitForFirstColumn(firstColumn);
}

void DesktopColumnLayoutViewController::waitForFirstColumn(QWidget* container) {
    auto* stack = qobject_cast<kit::NavigationStack*>(container);
    auto* timeline = stack ? qobject_cast<timeline_screens::TimelineView*>(stack->topScreen()) : nullptr;
    if (!timeline || timeline->showsFirstDelivery()) {
        buildNextHeldBackColumnLater();
        return;
    }
    QPointer<timeline_screens::TimelineView> view(timeline);
    connect(
        timeline, &timeline_screens::TimelineView::firstDeliveryShown, this,
        [this, view] {
            // The rows show through the fading cover: the build waits for the frame that paints them.
            kit::LoadingCover* cover = view ? view->loadingView() : nullptr;
            if (cover && cover->isVisible() && cover->opacity() < 1.0) {
                firstColumnCover_ = cover;
                cover->installEventFilter(this);
            } else {
                buildNextHeldBackColumnLater();
            }
        },
        Qt::SingleShotConnection);
}

bool DesktopColumnLayoutViewController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == firstColumnCover_ && (event->type() == QEvent::Paint || event->type() == QEvent::Hide)) {
        watched->removeEventFilter(this);
        firstColumnCover_ = nullptr;
        buildNextHeldBackColumnLater();
    }
    return QWidget::eventFilter(watched, event);
}

void DesktopColumnLayoutViewController::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (heldBack_.empty() || boundStarted_)
        return;
    boundStarted_ = true;
    app::runAfterFirstFrame(window(), platform::guarded(this, [this] {
                                QTimer::singleShot(kHeldBackLongestWaitMs, this,
                                                   [this] { buildNextHeldBackColumnLater(); });
                            }));
}

void DesktopColumnLayoutViewController::buildNextHeldBackColumnLater() {
    if (heldBack_.empty() || std::exchange(heldBackBuildPosted_, true))
        return;
    // Behind what the loop holds at normal priority, the frame that paints the first column's rows
    // among it.
    QCoreApplication::postEvent(this, new QEvent(buildHeldBackEventType()), Qt::LowEventPriority);
}

bool DesktopColumnLayoutViewController::event(QEvent* event) {
    if (event->type() != buildHeldBackEventType())
        return QWidget::event(event);
    heldBackBuildPosted_ = false;
    if (!heldBack_.empty()) {
        runWorkAfterHeldBackColumns();
        const HeldBack held = heldBack_.front();
        heldBack_.erase(heldBack_.begin());
        buildHeldBackColumn(held);
        // One column a turn: input and the first column's frames go in between.
        buildNextHeldBackColumnLater();
    }
    return true;
}

void DesktopColumnLayoutViewController::buildHeldBackColumns() {
    const std::vector<HeldBack> held = std::exchange(heldBack_, {});
    if (!held.empty())
        runWorkAfterHeldBackColumns();
    for (const HeldBack& column : held)
        buildHeldBackColumn(column);
}

void DesktopColumnLayoutViewController::buildHeldBackColumn(const HeldBack& held) {
    if (held.index >= columns_.size() || !held.column.object().isValid() || account_.isNull() ||
        !account_.object().isValid())
        return;
    QPointer<QWidget> cover = columns_[held.index];
    QWidget* container = makeDesktopColumn(account_, true, columnTypes_[held.index], held.column);
    container->setParent(content_);
    if (cover)
        container->setGeometry(cover->geometry());
    container->show();
    columns_[held.index] = container;
    delete cover.data();
    // The Tab key goes through the columns in their order, as when they are built together: the new
    // column's widgets, which its parenting put at the end of the window's focus chain, go after the
    // last of the column before it (or before the first of the column after it).
    QWidget* anchor = nullptr;
    for (size_t i = held.index; i-- > 0 && !anchor;) {
        if (columns_[i] && !qobject_cast<HeldBackColumn*>(columns_[i].data())) {
            const std::vector<QWidget*> stops = focusStops(columns_[i]);
            anchor = stops.empty() ? nullptr : stops.back();
        }
    }
    for (size_t i = held.index + 1; i < columns_.size() && !anchor; ++i) {
        if (columns_[i] && !qobject_cast<HeldBackColumn*>(columns_[i].data())) {
            const std::vector<QWidget*> stops = focusStops(columns_[i]);
            for (QWidget* before = stops.empty() ? nullptr : stops.front()->previousInFocusChain();
                 before && before != stops.front() && !anchor; before = before->previousInFocusChain())
                if (before->focusPolicy() != Qt::NoFocus)
                    anchor = before;
        }
    }
    if (anchor)
        moveFocusStopsAfter(anchor, container);
    layoutColumns();
}

void DesktopColumnLayoutViewController::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    scrollView_->setGeometry(rect());
    layoutColumns();
}

void DesktopColumnLayoutViewController::layoutColumns() {
    // A strip narrower than one column makes its columns as wide as itself: each shows whole, one
    // at a time, and the strip scrolls from one to the next.
    const int w = scrollView_->width() > 0 ? std::min(columnSize_, scrollView_->width()) : columnSize_;
    const int s = separatorWidth();
    const int n = int(columns_.size());
    const QScrollBar* bar = scrollView_->horizontalScrollBar();
    const int contentWidth = std::max(0, n * (w + s) - s);
    // The horizontal bar takes its height from the viewport when it shows.
    const int h =
        std::max(0, scrollView_->height() - (contentWidth > scrollView_->width() ? bar->sizeHint().height() : 0));
    // When the columns do not fill the strip, the last hairline shows where they end.
    const bool fits = n > 0 && n * (w + s) <= scrollView_->width();
    content_->resize(contentWidth + (fits ? s : 0), h);
    for (int i = 0; i < n; ++i) {
        const QRect frame(i * (w + s), 0, w, h);
        if (columns_[size_t(i)])
            columns_[size_t(i)]->setGeometry(frame);
        if (size_t(i) < separators_.size() && separators_[size_t(i)])
            separators_[size_t(i)]->setGeometry(frame.x() + w, 0, s, h);
    }
}

bool DesktopColumnLayoutViewController::scrollToColumn(const model::ColumnType& type) {
    for (size_t i = 0; i < columnTypes_.size(); ++i) {
        if (columnTypes_[i] == type) {
            revealColumn(int(i));
            return true;
        }
    }
    return false;
}

void DesktopColumnLayoutViewController::scrollTo(int x) {
    QScrollBar* bar = scrollView_->horizontalScrollBar();
    auto* animation = new QPropertyAnimation(bar, "value", bar);
    animation->setDuration(250);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    animation->setStartValue(bar->value());
    animation->setEndValue(std::clamp(x, bar->minimum(), bar->maximum()));
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void DesktopColumnLayoutViewController::showColumnOfFocus(QWidget* focus) {
    if (!content_->isAncestorOf(focus))
        return;
    const auto column = std::find_if(columns_.begin(), columns_.end(), [focus](const QPointer<QWidget>& candidate) {
        return candidate && candidate->isAncestorOf(focus);
    });
    if (column == columns_.end())
        return;
    QScrollBar* bar = scrollView_->horizontalScrollBar();
    const int left = (*column)->geometry().left();
    const int right = (*column)->geometry().right() + 1;
    const int visibleWidth = scrollView_->viewport()->width();
    if (left < bar->value() || (*column)->width() > visibleWidth)
        bar->setValue(left);
    else if (right > bar->value() + visibleWidth)
        bar->setValue(right - visibleWidth);
}

void DesktopColumnLayoutViewController::revealColumn(int index) {
    buildHeldBackColumns();
    if (index < 0 || size_t(index) >= columns_.size() || !columns_[size_t(index)])
        return;
    QWidget* column = columns_[size_t(index)];
    const int offset = scrollView_->horizontalScrollBar()->value();
    const int minX = column->geometry().left();
    const int maxX = minX + column->width();
    const int visibleWidth = scrollView_->viewport()->width();
    if (offset > minX) {
        scrollTo(minX);
    } else if (maxX > offset + visibleWidth) {
        scrollTo(maxX - visibleWidth);
    } else {
        if (popDesktopColumnToRoot(column))
            return;
        if (!scrollDesktopColumnToLastUnread(column))
            bounceColumn(column);
    }
}

void DesktopColumnLayoutViewController::revealLastColumnWhenLaidOut() {
    QTimer::singleShot(0, this, [this] {
        if (!columns_.empty())
            revealColumn(int(columns_.size()) - 1);
    });
}

void DesktopColumnLayoutViewController::bounceColumn(QWidget* column) {
    // A short pulse: the column grows by 1 % around its centre and back.
    const QRect frame = column->geometry();
    const int dx = std::max(1, frame.width() / 200);
    const int dy = std::max(1, frame.height() / 200);
    auto* pulse = new QSequentialAnimationGroup(column);
    for (const auto& [from, to] :
         {std::pair{frame, frame.adjusted(-dx, -dy, dx, dy)}, std::pair{frame.adjusted(-dx, -dy, dx, dy), frame}}) {
        auto* step = new QPropertyAnimation(column, "geometry", pulse);
        step->setDuration(100);
        step->setEasingCurve(QEasingCurve::InOutQuad);
        step->setStartValue(from);
        step->setEndValue(to);
        pulse->addAnimation(step);
    }
    connect(pulse, &QAbstractAnimation::finished, this, &DesktopColumnLayoutViewController::layoutColumns);
    pulse->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace nuvra::layout
