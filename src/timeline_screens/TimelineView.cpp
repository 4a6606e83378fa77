#include "timeline_screens/TimelineView.h"

#include "app/FirstFrame.h"
#include "kit/PaletteColors.h"

#include "platform/MainThread.h"
#include "kit/NavigationItem.h"
#include "kit/Motion.h"
#include "kit/NavigationStack.h"
#include "kit/TableViewChangeSet.h"
#include "kit/TextMetricsCache.h"
#include "status/RowContentKey.h"
#include "status/StatusTableViewCell.h"
#include "status/StatusText.h"
#include "store/Realm.h"
#include "timelines/PersistedTimelineController.h"
#include "timelines/SearchResultController.h"
#include "timelines/TwitterSavedSearchController.h"
#include "platform/Guarded.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QCoreApplication>
#include <QTimer>
#include <QElapsedTimer>

#include <algorithm>
#include <utility>
#include <vector>
#include <cmath>

namespace nuvra::timeline_screens {

namespace {
constexpr int kBadgeWidth = 44;
constexpr int kBadgeMinimumHeight = 20;
constexpr int kCrossDissolveMs = 300;
constexpr std::chrono::milliseconds kMarkAnimation{200};
constexpr int kFadeFrameMs = 16;
constexpr int kLoadMoreSpinnerMs = 300;
constexpr int kEndRefreshingDelayMs = 1000;
} // namespace

TimelineView::TimelineView(const model::Account& account, const TimelineKind& kind, std::optional<model::Column> column,
                           bool docked, const QString& emptyText, QWidget* parent)
    : QWidget(parent),
      account_(account),
      docked_(docked),
      tableView_(new kit::TableView(this)),
      rowRouter_(nullptr),
      searchBar_(new QWidget),
      searchField_(new QLineEdit(searchBar_)),
      unreadHolder_(new QWidget(this)),
      unreadCounter_(new app::UnreadBadge(unreadHolder_)),
      refreshNotice_(new RefreshNotice(this)),
      unreadCount_([this](int row) {
          return row < controller_->count() && controller_->statusAt(row).user().id() == account_.id();
      }),
      loadingView_(new kit::LoadingCover(this)),
      emptyView_(new kit::EmptyStateView(this)),
      loadingMoreIndicator_(nullptr),
      footer_(new kit::LoadMoreFooter),
      column_(std::move(column)) {
    platform::assertMainThread("TimelineView");
    setObjectName(QStringLiteral("TimelineView"));
    controller_ = makeController(kind, account_, this);
    rowRouter_ = new status::StatusRowRouter(
        tableView_, account_,
        [this](kit::IndexPath path) -> std::optional<model::Status> {
            if (path.row >= controller_->count())
                return std::nullopt;
            return controller_->statusAt(path.row);
        },
        this);
    rowRouter_->setMenuTheme([this](QMenu* menu) { applyMenuTheme(menu); });
    controller_->setShowRetweets(column_ ? column_->showRetweets() : true);
    title_ = controller_->title();
    emptyText_ = emptyText;
    emptyView_->showMessage(emptyText_);

    auto* searchLayout = new QHBoxLayout(searchBar_);
    searchLayout->setContentsMargins(10, 8, 10, 8);
    searchLayout->addWidget(searchField_);
    searchField_->setPlaceholderText(tr("Search"));
    searchField_->setClearButtonEnabled(true);
    searchField_->setAccessibleName(tr("Search in column"));
    searchField_->installEventFilter(this);
    connect(searchField_, &QLineEdit::textEdited, this, &TimelineView::searchTextChanged);

    tableView_->setAccessibleName(title_);
    tableView_->setHeaderView(searchBar_);
    tableView_->registerCell(QString(status::StatusTableViewCell::kIdentifier),
                             [] { return new status::StatusTableViewCell(); });
    tableView_->setEstimatedRowHeight(kEstimatedRowHeight);
    loadingMoreIndicator_ = footer_->indicator();
    tableView_->setFooterView(footer_);

    // The count sits in the bar above the rows (showEvent), where it covers none of them; it holds
    // its place there while it is hidden.
    unreadHolder_->setObjectName(QStringLiteral("unreadCounterHolder"));
    unreadHolder_->hide();
    auto* holderLayout = new QHBoxLayout(unreadHolder_);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    holderLayout->addWidget(unreadCounter_, 0, Qt::AlignVCenter);
    unreadCounter_->setMinimumWidth(kBadgeWidth);
    unreadCounter_->setMinimumHeight(kBadgeMinimumHeight);
    unreadCounter_->setStyleSheet(QStringLiteral("color: white"));
    unreadCounter_->setMaskShape(app::UnreadBadge::MaskShape::Detached);
    unreadCounter_->setCount(0);

    prototype_ = std::make_unique<status::StatusTableViewCell>();
    prototype_->setMeasuresOnly(true);
    if (kind.is<TimelineKind::Search>())
        arrivingTexts_ = new kit::TextLayoutAhead(this);
    viewDidLoad();
}

TimelineView::~TimelineView() {
    // The application's signals reach this view no more while its parts go.
    disconnect(qApp, nullptr, this, nullptr);
    // A column that closes disappears for good: its place is kept.
    if (isVisible())
        saveLastReadOnNextTurn();
    // The table's cells report to this view; the table goes first.
    delete tableView_;
    tableView_ = nullptr;
    // The count may still be in a bar that outlives the view.
    if (unreadHolder_->parentWidget() != this)
        delete unreadHolder_;
}

std::shared_ptr<timelines::TimelineController> TimelineView::makeController(const TimelineKind& kind,
                                                                            const model::Account& account,
                                                                            timelines::TimelineListView* view) {
    if (const auto* search = std::get_if<TimelineKind::Search>(&kind.value))
        return timelines::SearchResultController::create(account, search->query, search->type, view);
    if (const auto* list = std::get_if<TimelineKind::List>(&kind.value))
        return timelines::TwitterListController::create(account, list->list, view);
    if (const auto* saved = std::get_if<TimelineKind::SavedSearch>(&kind.value))
        return timelines::TwitterSavedSearchController::create(account, saved->search, view);
    if (kind.is<TimelineKind::Mentions>())
        return timelines::MentionController::create(account, view);
    if (kind.is<TimelineKind::Likes>())
        return timelines::LikesController::create(account, view);
    return timelines::HomeTimelineController::create(account, view);
}

void TimelineView::viewDidLoad() {
    tableView_->setDataSource(this);
    tableView_->setDelegate(rowRouter_);
    connect(tableView_, &kit::TableView::scrolled, this, &TimelineView::didScroll);
    tableView_->setPrefetchDataSource(this);
    setupNavigationItems();
    emptyView_->hide();
    connect(emptyView_, &kit::EmptyStateView::tryAgain, this, [this] { controller_->retry(); });
    loadingView_->show();
    loadingView_->raise();
    registerForThemeChanges();
    registerForTextSizeChanges();
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &TimelineView::applicationStateChanged);
    // A window the quit leaves open is written now, while the store is still open.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        if (isVisible())
            saveLastRead();
    });
}

void TimelineView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!loaded_) {
        loaded_ = true;
        controller_->load();
    }
    prepareCellsForFirstRows();
    if (kit::NavigationItem* item = itemOfShownScreen()) {
        item->setAccessoryShown(!unreadCounter_->isHidden());
        item->setAccessory(unreadHolder_);
    }
    // A double tap on the bar of the stack the view sits in jumps to the last-read status.
    if (!doubleTapBar_) {
        for (QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
            if (auto* stack = qobject_cast<kit::NavigationStack*>(ancestor)) {
                doubleTapBar_ = stack->bar();
                doubleTapBar_->installEventFilter(this);
                break;
            }
        }
    }
}

void TimelineView::hideEvent(QHideEvent* event) {
    if (kit::NavigationItem* item = itemOfShownScreen(); item && item->accessory() == unreadHolder_)
        item->setAccessory(nullptr);
    if (!event->spontaneous())
        saveLastReadOnNextTurn();
    QWidget::hideEvent(event);
}

bool TimelineView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == doubleTapBar_ && event->type() == QEvent::MouseButtonDblClick && isVisible()) {
        scrollToLastUnread();
        return true;
    }
    if (watched == searchField_) {
        if (event->type() == QEvent::FocusIn)
            saveLastRead();
        else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
                 !searchField_->text().isEmpty()) {
            dismissSearch();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TimelineView::applicationStateChanged(Qt::ApplicationState state) {
    const Qt::ApplicationState previous = applicationState_;
    applicationState_ = state;
    if (previous == Qt::ApplicationActive && state != Qt::ApplicationActive)
        saveLastRead();
    if (state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended) {
        wentToBackground_ = true;
        controller_->stopObserving();
    } else if (state == Qt::ApplicationActive && wentToBackground_) {
        wentToBackground_ = false;
        loadingView_->show();
        controller_->load();
    }
}

void TimelineView::prepareCellsForFirstRows() {
    // While the first rows are on their way, the cells for a screen of them are made in idle turns,
    // so the frame they arrive in configures cells instead of building them. Short rows are about
    // half the estimate. Before the first delivery the rows are not asked for: counting them would
    // read the stored timeline here, on the main thread, ahead of the delivery's own read.
    if ((!firstDelivery_.rowsAreGiven() || controller_->count() == 0) && isVisible())
        tableView_->prepareReusableCells(QString(status::StatusTableViewCell::kIdentifier),
                                         height() / kEstimatedRowHeight * 2 + 2);
}

void TimelineView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    prepareCellsForFirstRows();
    layoutRows();
    emptyView_->setGeometry(rect());
    loadingView_->setGeometry(rect());
}

void TimelineView::layoutRows() {
    // The refresh notice takes a band of its own above the rows: it covers none of them.
    const int noticeHeight = refreshNotice_->isHidden() ? 0 : refreshNotice_->heightForWidth(width());
    refreshNotice_->setGeometry(0, 0, width(), noticeHeight);
    tableView_->setGeometry(0, noticeHeight, width(), height() - noticeHeight);
}

void TimelineView::refreshTroubleDidChange() {
    refreshNotice_->showTrouble(controller_->refreshTrouble());
    layoutRows();
}

// The item of the screen this view is, or is part of, in the navigation stack that shows it.
kit::NavigationItem* TimelineView::itemOfShownScreen() {
    for (QWidget* widget = this; widget && widget->parentWidget(); widget = widget->parentWidget())
        if (auto* stack = qobject_cast<kit::NavigationStack*>(widget->parentWidget()->parentWidget());
            stack && stack->contentArea() == widget->parentWidget())
            return kit::NavigationItem::of(widget);
    return nullptr;
}

// ---- table ----------------------------------------------------------------------------------------

int TimelineView::numberOfRows(const kit::TableView&, int) const {
    // Until the first delivery the rows would lie under the loading cover: reading them as the
    // table is made would evaluate the stored timeline once more than its delivery does.
    return firstDelivery_.rowsAreGiven() ? controller_->count() : 0;
}

QString TimelineView::identifierForRow(const kit::TableView&, kit::IndexPath path) const {
    return controller_->rowIdentifier(path.row);
}

kit::TableViewCell* TimelineView::cellForRow(kit::TableView& table, kit::IndexPath path) {
    auto* cell = static_cast<status::StatusTableViewCell*>(
        table.dequeueReusableCell(QString(status::StatusTableViewCell::kIdentifier)));
    cell->setStatusDelegate(rowRouter_);
    cell->configure(controller_->statusAt(path.row));
    if (path.row == controller_->count() - 1 && controller_->hasMore() && !controller_->searchQuery() &&
        !loadingMore_) {
        loadingMore_ = true;
        loadingMoreIndicator_->startAnimating();
        // Asked from inside the table's layout: the request starts once the layout has ended.
        QTimer::singleShot(0, this, [this] {
            controller_->loadMore(platform::guarded(this, [this] {
                loadingMore_ = false;
                QTimer::singleShot(kLoadMoreSpinnerMs, this, [this] { loadingMoreIndicator_->stopAnimating(); });
            }));
        });
    }
    return cell;
}

void TimelineView::prefetchRows(kit::TableView& table, const QList<kit::IndexPath>& paths) {
    // Only the rows' ids are taken now: reading a row and building its text costs main-thread time,
    // and a refresh names all its rows at once. The rows go to the workers a few at a time, over
    // the following turns, the last named first (those near the viewport come after an insertion).
    for (const kit::IndexPath& path : paths)
        prefetchQueue_.append(table.identifierForRow(path));
    if (prefetchQueue_.isEmpty() || prefetchScheduled_)
        return;
    prefetchScheduled_ = true;
    QTimer::singleShot(0, this, &TimelineView::prefetchQueuedRows);
}

kit::AttributedText TimelineView::rowText(int row) const {
    const model::Status status = controller_->statusAt(row).shownStatus();
    return status::attributedStatusText(status.displayText(), status.hashtagEntities(), status.userMentionEntities(),
                                        status.urlEntities(), prototype_->textAttributes());
}

kit::TextLayoutStyle TimelineView::rowTextStyle() const {
    return {prototype_->text()->linkColor(), 0};
}

int TimelineView::rowTextWidth(const status::StatusCellFrames& frames) {
    return frames.text.width() > 0 ? frames.text.width() : frames.body.width();
}

void TimelineView::prefetchQueuedRows() {
    prefetchScheduled_ = false;
    const int textWidth = rowTextWidth(prototype_->framesForWidth(tableView_->viewport()->width()));
    if (textWidth <= 0) {
        prefetchQueue_.clear();
        return;
    }
    constexpr qint64 budgetNs = 1'000'000;
    QElapsedTimer budget;
    budget.start();
    const int count = controller_->count();
    QList<kit::AttributedText> texts;
    while (!prefetchQueue_.isEmpty() && budget.nsecsElapsed() < budgetNs) {
        const std::optional<kit::IndexPath> path = tableView_->indexPathForIdentifier(prefetchQueue_.takeLast());
        if (!path || path->row >= count)
            continue;
        texts.append(rowText(path->row));
    }
    kit::TextMetricsCache::shared().prepare(texts, rowTextStyle(), textWidth);
    if (!prefetchQueue_.isEmpty()) {
        prefetchScheduled_ = true;
        QTimer::singleShot(0, this, &TimelineView::prefetchQueuedRows);
    }
}

void TimelineView::didScroll() {
    const QList<kit::IndexPath> visible = tableView_->indexPathsForVisibleRows();
    if (!visible.isEmpty() && visible.first().row < lastUnreadRow_)
        updateUnreadCounter(visible.first().row);
    if (column_) {
        // One timer waits out a whole scroll: a step while it runs only moves the rest's start.
        lastScrolledAt_ = platform::Scheduler::shared().now();
        if (!placeSettle_.isActive())
            settlePlaceAfter(kPlaceSettleDelay);
    }
}

void TimelineView::settlePlaceAfter(std::chrono::milliseconds delay) {
    placeSettle_ = platform::Scheduler::shared().start(
        delay, false, platform::guarded(this, [this] {
            const std::chrono::milliseconds rested(lastScrolledAt_.msecsTo(platform::Scheduler::shared().now()));
            if (rested >= std::chrono::milliseconds::zero() && rested < kPlaceSettleDelay) {
                settlePlaceAfter(kPlaceSettleDelay - rested);
                return;
            }
            if (isVisible())
                saveLastRead();
        }));
}

// ---- position ------------------------------------------------------------------------------------

std::optional<timelines::TableScrollState> TimelineView::scrollState() const {
    const QList<kit::IndexPath> visible = tableView_->indexPathsForVisibleRows();
    if (visible.isEmpty())
        return std::nullopt;
    const kit::IndexPath first = visible.first();
    auto* cell = dynamic_cast<status::StatusTableViewCell*>(tableView_->cellForRow(first));
    if (!cell || !cell->id())
        return std::nullopt;
    return timelines::TableScrollState{*cell->id(), double(tableView_->rectForRow(first).top()), lastUnreadId_};
}

std::optional<timelines::TableScrollState> TimelineView::placeToSave() const {
    if (!column_ || !column_->object().isValid())
        return std::nullopt;
    return scrollState();
}

void TimelineView::saveLastRead() {
    const std::optional<timelines::TableScrollState> state = placeToSave();
    if (!state)
        return;
    if (const store::RealmRef realm = store::Realm::openDefault()) {
        realm->safeWrite(controller_->notificationTokens().value_or(store::TokenList{}),
                         [&] { timelines::writeScrollState(*column_, *state); });
    }
    controller_->markPosition(state->cellId);
}

void TimelineView::saveLastReadOnNextTurn() {
    const std::optional<timelines::TableScrollState> state = placeToSave();
    if (!state)
        return;
    controller_->markPosition(state->cellId);
    timelines::writeScrollStateOnNextTurn(*column_, *state);
}

std::optional<timelines::TableScrollState> TimelineView::storedPosition() const {
    if (!column_ || !column_->object().isValid())
        return std::nullopt;
    return timelines::storedScrollState(*column_);
}

void TimelineView::reloadRowsAt(const std::optional<timelines::TableScrollState>& state) {
    unreadCount_.rowsChanged();
    const timelines::ScrollRestore plan = timelines::planScrollRestore(*controller_, state);
    // The saved row is the one the reload lays out: laid out from the top first, the rows there
    // would be configured and measured for a place the table then leaves.
    if (plan.scrollRow && *plan.scrollRow > 0 && *plan.scrollRow < controller_->count())
        tableView_->reloadData(
            {controller_->rowIdentifier(*plan.scrollRow), -int(std::lround(plan.offsetBelowRowTop.value_or(0)))});
    else
        tableView_->reloadData();
    restorePosition(plan);
}

void TimelineView::restorePosition(const timelines::ScrollRestore& plan) {
    if (plan.scrollRow) {
        // The saved row goes back to where it was on screen in the same pass, so nothing jumps; a
        // saved row 0 is shown from the top.
        if (*plan.scrollRow == 0)
            tableView_->scrollToTop();
        else
            tableView_->scrollToRow({0, *plan.scrollRow}, int(std::lround(plan.offsetBelowRowTop.value_or(0))));
    }
    updateUnreadCounter(plan.unreadRow);
}

void TimelineView::updateUnreadCounter(int row) {
    lastUnreadRow_ = row;
    unreadCounter_->setCount(unreadCount_.above(row));
    if (kit::NavigationItem* item = itemOfShownScreen(); item && item->accessory() == unreadHolder_)
        item->setAccessoryShown(!unreadCounter_->isHidden());
    if (row < controller_->count())
        lastUnreadId_ = controller_->statusAt(row).id();
}

void TimelineView::reload(bool initial) {
    unreadCount_.rowsChanged();
    timelines::FirstDeliveryPlan::Reload delivered;
    delivered.firstRowsOnly = controller_->firstRowsOnly();
    delivered.initial = initial;
    delivered.savedPlaceIsAmongFirstRows = [this] { return savedPlaceIsAmongFirstRows(); };
    delivered.firstFrameToCome = [this] {
        const QWidget* shownIn = window();
        return shownIn->isVisible() && !app::hasRunFirstFrameWork(shownIn);
    };
    switch (firstDelivery_.reload(delivered)) {
    case timelines::FirstDeliveryPlan::Step::waitForWhole: return;
    case timelines::FirstDeliveryPlan::Step::holdWholeForFirstFrame: holdWholeForFirstFrame(window()); return;
    case timelines::FirstDeliveryPlan::Step::showWholeInPlace: reloadWholeAfterFirstRows(); return;
    case timelines::FirstDeliveryPlan::Step::showRows:
        if (!layOutArrivingTextsFirst(initial))
            reloadRows(initial);
        return;
    }
}

bool TimelineView::savedPlaceIsAmongFirstRows() const {
    const std::optional<timelines::TableScrollState> saved = storedPosition();
    if (!saved)
        return true;
    if (controller_->row(saved->cellId) != 0)
        return false;
    return !saved->lastReadId || controller_->row(*saved->lastReadId).has_value();
}

void TimelineView::holdWholeForFirstFrame(QWidget* shownIn) {
    // The window's first frame shows the first rows, which the whole does not change: its reload
    // (every row's id and estimate) comes after that frame, not before it.
    app::runAfterFirstFrame(shownIn, platform::guarded(this, [this] {
                                if (firstDelivery_.takeHeldWhole())
                                    reloadWholeAfterFirstRows();
                            }));
}

void TimelineView::reloadWholeAfterFirstRows() {
    unreadCount_.rowsChanged();
    // The reader is where the first rows put them, or has moved since: the place as it is now. The
    // cover's fade over the first rows goes on.
    const std::optional<timelines::TableScrollState> shown = scrollState();
    reloadRowsAt(shown ? shown : storedPosition());
}

bool TimelineView::layOutArrivingTextsFirst(bool initial) {
    // A search's results come from the network at once, into a screen on show (its loading cover
    // up): the texts of a screen of them are laid out over the next turns, and the table takes the
    // rows after, so no frame lays out a screen of texts and also configures and shows its rows.
    if (arrivingTexts_ && arrivingTexts_->isRunning()) {
        firstDelivery_.foldIntoAwaitedReload(initial);
        return true;
    }
    const int count = controller_->count();
    const int viewportWidth = tableView_->viewport()->width();
    if (!arrivingTexts_ || count == 0 || !isVisible() || !loadingView_->isVisible() || viewportWidth <= 0)
        return false;
    const status::StatusCellFrames& frames = prototype_->framesForWidth(viewportWidth);
    const int textWidth = rowTextWidth(frames);
    if (textWidth <= 0)
        return false;
    QList<kit::AttributedText> texts;
    const int rows = std::min(count, tableView_->viewport()->height() / kEstimatedRowHeight * 2 + 2);
    for (int row = 0; row < rows; ++row)
        texts.append(rowText(row));
    firstDelivery_.awaitTexts(initial);
    arrivingTexts_->layOut(std::move(texts), rowTextStyle(), textWidth,
                           // Two screens: the estimate of a row is rough, and the rows below the
                           // first screen are the next the table prepares.
                           2 * tableView_->viewport()->height(), std::max(0, frames.height - frames.text.height()),
                           [this] { reloadRows(firstDelivery_.takeAwaitedReload()); });
    return true;
}

void TimelineView::reloadRows(bool initial) {
    firstDelivery_.rowsGiven();
    // The cells made ahead were for the frame the rows arrive in; the rows have come, and what
    // the table still lacks it makes as it scrolls. Made now, they would come before that frame.
    if (controller_->count() > 0)
        tableView_->prepareReusableCells(QString(status::StatusTableViewCell::kIdentifier), 0);
    if (loadingView_->isHidden() && !initial) {
        reloadRowsAt(scrollState());
        crossDissolveEmptyState();
        return;
    }
    reloadRowsAt(storedPosition());
    // The cover starts fading in the rows' own turn, so the next frame paints them through it. A
    // turn later, a frame asked for before the rows came (a spinner's step, a fade elsewhere in the
    // window) could come first and paint them under the cover still opaque: a frame for nothing.
    crossDissolveEmptyState();
    if (firstDelivery_.showFirstDelivery())
        emit firstDeliveryShown();
}

void TimelineView::update(const QList<int>& deletions, const QList<int>& insertions, const QList<int>& modifications) {
    if (!deletions.isEmpty() || !insertions.isEmpty())
        unreadCount_.rowsChanged();
    if (firstDelivery_.takeHeldWhole()) {
        // The changes are of the whole, which the table does not hold yet: it takes the whole as
        // it is now.
        reloadWholeAfterFirstRows();
        crossDissolveEmptyState();
        return;
    }
    // A change of rows in place: a row on screen whose status changed only in its liked or
    // retweeted state animates its marks; the others are drawn again.
    const QList<int> redrawn =
        deletions.isEmpty() && insertions.isEmpty() ? animateMarks(modifications) : modifications;
    // Only the rows named change: the table keeps every other row with its measured height, and
    // lays the modified rows out again (a renamed author or a changed text can change a row's
    // height). The reader's row and the last-read row are followed through the change set without
    // reading the rows between.
    const int newCount = controller_->count();
    const int oldCount = newCount - int(insertions.size()) + int(deletions.size());
    // The last-read row after the changes, -1 when there is none.
    const int lastRead =
        lastUnreadId_ && lastUnreadRow_ < oldCount ? rowAfterChanges(lastUnreadRow_, deletions, insertions) : -1;
    const QList<kit::IndexPath> visible = tableView_->indexPathsForVisibleRows();
    QString readerRowId;
    int readerTop = 0;
    if (!visible.isEmpty()) {
        readerRowId = tableView_->identifierForRow(visible.first());
        readerTop = tableView_->rectForRow(visible.first()).top();
    }
    if (!deletions.isEmpty() || !insertions.isEmpty() || !redrawn.isEmpty())
        tableView_->performBatchUpdates(kit::tableUpdatesFromChangeSet(deletions, insertions, redrawn));
    // The status at the top stays where the reader saw it, rows inserted above it included; a row 0
    // shown whole is shown from the top. When it went away the table holds on to the next older row.
    if (const std::optional<kit::IndexPath> reader = tableView_->indexPathForIdentifier(readerRowId)) {
        if (reader->row == 0 && readerTop >= 0)
            tableView_->scrollToTop();
        else
            tableView_->scrollToRow(*reader, readerTop);
    }
    updateUnreadCounter(lastRead >= 0 && lastRead < newCount ? lastRead : 0);
    crossDissolveEmptyState();
}

QList<int> TimelineView::animateMarks(const QList<int>& modifications) {
    QList<int> redrawn;
    for (const int row : modifications) {
        auto* cell = row < controller_->count()
                         ? dynamic_cast<status::StatusTableViewCell*>(tableView_->cellForRow({0, row}))
                         : nullptr;
        const model::Status status = cell ? controller_->statusAt(row) : model::Status();
        if (!cell || !cell->showsAllButTheMarksOf(status)) {
            redrawn.append(row);
            continue;
        }
        const model::Status shown = status::statusShownInRow(status);
        cell->animateLikedState(shown.likedByMe(), kMarkAnimation);
        cell->animateRetweetedState(shown.retweetedByMe(), kMarkAnimation);
    }
    return redrawn;
}

int TimelineView::rowAfterChanges(int row, const QList<int>& deletions, const QList<int>& insertions) {
    // Deletions name old rows: a deleted row's place goes to the next row that stays.
    int shifted = row;
    for (const int deleted : deletions)
        if (deleted < row)
            --shifted;
    // Insertions name new rows, in any order: each at or above the row pushes it down.
    QList<int> sorted = insertions;
    std::sort(sorted.begin(), sorted.end());
    for (const int inserted : sorted)
        if (inserted <= shifted)
            ++shifted;
    return shifted;
}

void TimelineView::reloadAnimated() {
    crossDissolveEmptyState();
}

void TimelineView::crossDissolveEmptyState() {
    const bool loadingWasShown = loadingView_->isVisible();
    updateEmptyState();
    if (!loadingWasShown || loadingView_->isVisible() || kit::reducedMotion() || !isVisible())
        return;
    // The loading cover fades out over the rows.
    loadingView_->show();
    auto* fade = new QPropertyAnimation(loadingView_, "opacity", loadingView_);
    fade->setDuration(kCrossDissolveMs);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    connect(fade, &QPropertyAnimation::finished, this, [this] {
        updateEmptyState();
        loadingView_->setOpacity(1.0); // for the next time it is shown
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    // The first frame painted already shows one step of the fade: one at full cover would only
    // repeat what is on screen, and the rows would wait a frame longer to show through.
    fade->setCurrentTime(kFadeFrameMs);
}

void TimelineView::updateEmptyState() {
    if (controller_->firstRefresh()) {
        emptyView_->hide();
        loadingView_->show();
        loadingView_->indicator()->startAnimating();
        return;
    }
    const bool empty = controller_->count() == 0;
    // "No tweets" only when the service said so; a load that failed says why and offers another.
    if (const std::optional<QString> failure = controller_->loadFailure(); empty && failure)
        emptyView_->showError(tr("Cannot load tweets.\n%1").arg(*failure));
    else
        emptyView_->showMessage(emptyText_);
    emptyView_->setVisible(empty);
    loadingView_->hide();
    loadingView_->indicator()->stopAnimating();
}

void TimelineView::setRefreshControl(kit::RefreshControl* control) {
    if (refreshControl_ && refreshControl_ != control)
        refreshControl_->deleteLater();
    refreshControl_ = control;
    if (!control)
        return;
    control->attach(tableView_);
    if (tint_.isValid())
        control->setTintColor(tint_);
    // Let go while refreshing: the column fetches.
    connect(control, &kit::RefreshControl::draggingEnded, this, [this] {
        if (refreshControl_ && refreshControl_->isRefreshing() && !refreshControl_->isDragging())
            controller_->refresh();
    });
}

void TimelineView::endRefreshing() {
    if (!refreshControl_)
        return;
    QPointer<kit::RefreshControl> control = refreshControl_;
    QTimer::singleShot(kEndRefreshingDelayMs, this, [control] {
        if (control)
            control->endRefreshing();
    });
}

void TimelineView::refresh() {
    const bool dragged =
        tableView_->verticalScrollBar()->isSliderDown() || (refreshControl_ && refreshControl_->isDragging());
    if (!dragged)
        controller_->refresh();
}

void TimelineView::scrollToRow(int row) {
    QTimer::singleShot(0, this, [this, row] {
        const QList<kit::IndexPath> visible = tableView_->indexPathsForVisibleRows();
        if ((!visible.isEmpty() && visible.first().row == row) || row >= controller_->count())
            return;
        tableView_->scrollToRow({0, row});
    });
}

bool TimelineView::scrollToLastUnread() {
    if (controller_->count() < 1 || lastUnreadRow_ >= controller_->count())
        return false;
    const QList<kit::IndexPath> visible = tableView_->indexPathsForVisibleRows();
    if (!visible.isEmpty() && visible.first().row == lastUnreadRow_) {
        const bool wasScrolled = tableView_->contentOffset() != 0;
        tableView_->scrollToTop();
        return wasScrolled;
    }
    tableView_->scrollToRow({0, lastUnreadRow_});
    return true;
}

void TimelineView::onThemeChange(const app::Theme& theme, const QColor& tint, const QColor&) {
    // The rows' viewport holds every colour the window's list palette sets, on its own background:
    // the window's palette change then stops at the viewport instead of going on to each of its
    // rows (the hidden ones kept for reuse too) and parts, which the viewport's own change reaches.
    QWidget* viewport = tableView_->viewport();
    viewport->setPalette(theme.listPalette(theme.secondaryBackground(), tint, viewport->palette()));
    tableView_->viewport()->setAutoFillBackground(true);
    searchBar_->setAutoFillBackground(true);
    kit::setPaletteColors(searchBar_, {{QPalette::Window, theme.mainBackground()}});
    theme.applyTextFieldPalette(searchField_, tint);
    kit::setPaletteColors(emptyView_, {{QPalette::WindowText, theme.secondaryTextColor()},
                                       {QPalette::Window, theme.secondaryBackground()},
                                       {QPalette::Highlight, tint}});
    kit::setPaletteColors(loadingView_, {{QPalette::Window, theme.mainBackground()}});
    refreshNotice_->setColors(theme.secondaryTextColor(), theme.mainBackground());
    kit::setPaletteColors(footer_, {{QPalette::Highlight, tint}});
    tint_ = tint;
    if (refreshControl_) {
        refreshControl_->setTintColor(tint);
        refreshControl_->setPalette(tableView_->viewport()->palette());
    }
    menuPalette_ = theme.menuPalette(tint);
}

void TimelineView::onTextSizeChange(double) {
    // The rows and their parts hear the announcement after this view (they were made after it): the
    // rows are measured again once every part has its new size, before the window paints them.
    if (std::exchange(textSizeRemeasureQueued_, true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            textSizeRemeasureQueued_ = false;
            if (loadingView_->isHidden() && controller_->count() >= 1)
                tableView_->invalidateRowHeights();
        },
        Qt::QueuedConnection);
}

} // namespace nuvra::timeline_screens
