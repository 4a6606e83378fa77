/*
 * Shows one tweet in a table of two sections: section 0 holds the tweets it answers, oldest first,
 * with the focused tweet as last row, and section 1 holds its replies. The first show event starts
 * two independent loads, the walk up the reply chain and the ReplyDiscovery, which insert rows as
 * results arrive. Each insertion follows the same order: capture the reading position, change the
 * row data, tell the table, restore the position. Row numbers therefore shift while loading, and
 * the focused row must be found through focusedPath() each time. Menus and selection of the other
 * rows go through the router.
 */
#include "detail/StatusDetailView.h"

#include "api/FailureMessage.h"
#include "api/TwitterClient.h"
#include "detail/LoadStatusDetailView.h"
#include "detail/ReplyDiscovery.h"
#include "kit/NavigationItem.h"
#include "kit/NavigationStack.h"
#include "model/Announcements.h"
#include "platform/Guarded.h"
#include "platform/LogCategories.h"
#include "platform/MainThread.h"
#include "status/IdentifiableCell.h"

#include <QMenu>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace nuvra::detail {

namespace {
// Stands in for the height of rows that have not been measured yet.
constexpr int kEstimatedRowHeight = 160;
// The prefixes keep row identifiers apart by role: tweet 7 is "a:7" as an ancestor and "r:7" as a
// reply, so one tweet in two roles does not give two rows the same identifier.
const QString kAncestorPrefix = QStringLiteral("a:");
const QString kFocusedPrefix = QStringLiteral("f:");
const QString kReplyPrefix = QStringLiteral("r:");
} // namespace

// Builds the screen without asking the network for anything; loading waits for the first show
// event. The table is a child widget, so Qt deletes it together with the screen.
StatusDetailView::StatusDetailView(const model::Status& status, const model::Account& account, QWidget* parent)
    : QWidget(parent),
      account_(account),
      timelineAccount_(timelines::TimelineAccount::of(account)),
      status_(status),
      table_(new kit::TableView(this)) {
    platform::assertMainThread("StatusDetailView");
    setObjectName(QStringLiteral("StatusDetailView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(table_);
    table_->setObjectName(QStringLiteral("statusDetailTable"));
    table_->setAccessibleName(tr("Tweet"));
    table_->setEstimatedRowHeight(kEstimatedRowHeight);
    table_->registerCell(QString(status::StatusDetailTableViewCell::kIdentifier),
                         [] { return new status::StatusDetailTableViewCell; });
    table_->registerCell(QString(status::StatusReplyTableViewCell::kIdentifier),
                         [] { return new status::StatusReplyTableViewCell; });
    // The router gets a function instead of a list, so it sees the current row data even after
    // ancestors or replies have been inserted.
    router_ = new status::StatusRowRouter(
        table_, account, [this](kit::IndexPath path) { return statusAt(path); }, this);
    router_->setMenuTheme([this](QMenu* menu) { themeMenu(menu); });
    // With no other row selected, the row keys act on the focused status, as its buttons do.
    router_->setUnselectedActions(platform::guarded(this, [this](settings::StatusAction action) {
        switch (action) {
        case settings::StatusAction::reply: didTapReply(); return;
        case settings::StatusAction::quote: didTapQuote(); return;
        case settings::StatusAction::retweet: didTapRetweet(focusedCell()); return;
        case settings::StatusAction::like: didTapLike(focusedCell()); return;
        default: return;
        }
    }));
    // Comes after the cells are registered and the router exists, because cellForRow() relies on
    // both.
    table_->setDataSource(this);
    table_->setDelegate(this);
    kit::NavigationItem::of(this)->setTitle(tr("Tweet"));
    registerForThemeChanges();
    registerForTextSizeChanges();
}

StatusDetailView::~StatusDetailView() {
    // The cells are deleted with the table; none may call back into a half-destroyed screen.
    table_->setDelegate(nullptr);
    table_->setDataSource(nullptr);
}

status::StatusDetailTableViewCell* StatusDetailView::focusedCell() const {
    // The result is null when the table has no cell for the row, so callers must check it. It
    // should not be kept, as a reload can give the row another cell.
    return dynamic_cast<status::StatusDetailTableViewCell*>(table_->cellForRow(focusedPath()));
}

void StatusDetailView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Qt sends a show event each time the screen reappears, for example after a screen above it
    // was popped. The flag keeps the loads and the observer from being started again.
    if (!loaded_) {
        loaded_ = true;
        viewDidLoad();
    }
}

void StatusDetailView::viewDidLoad() {
    notifyLoadingState();
    // The handlers use this without a guard, because the discovery is a child of the screen and
    // ends with it. Thread and search results both pass through addReplies(), the first as one
    // linked thread, the second as lone replies.
    discovery_ = new ReplyDiscovery(
        timelineAccount_, status_,
        {.foundThread =
             [this](const std::vector<model::Status>& thread) {
                 addReplies({.status = status_, .loneReplies = std::nullopt, .threadedReplies = {thread}});
             },
         .foundReplies =
             [this](const std::vector<model::Status>& replies) {
                 addReplies({.status = status_, .loneReplies = replies, .threadedReplies = {}});
             },
         // A reply search that fails leaves the replies found so far, quietly.
         .finished = [this] { didFinishReplies(); }},
        this);
    discovery_->start();

    // A retweet's chain is that of the status it carries.
    const std::optional<QString> parent = status_.shownStatus().inReplyToStatusId();
    // A tweet that answers nothing still goes through didLoadInReplyTo(), with an empty chain, so
    // that this half of the loading state is ended as well.
    if (parent)
        loadInReplyTo(*parent, {});
    else
        didLoadInReplyTo({});

    // Only a stored status can change under the screen. Reloading the whole table on a change
    // shows new counts and marks; the validity check keeps a deleted object from being read.
    if (status_.isManaged()) {
        statusNotificationToken_ =
            status_.object().observe(platform::guarded(this, [this](const store::ObjectChange& change) {
                if (change.kind == store::ObjectChange::Kind::Change && status_.object().isValid())
                    table_->reloadData();
            }));
    }
}

void StatusDetailView::notifyLoadingState() {
    // The listener is called from the event loop and not from within the caller, so it may be set
    // after the load has begun. It is told the state at that later moment, so two quick changes
    // may both report the final one.
    QTimer::singleShot(0, this, [this] {
        if (loadingReplies_)
            loadingReplies_(isLoading());
    });
}

// ---- the ancestors --------------------------------------------------------------------------------

void StatusDetailView::loadInReplyTo(const QString& parentId, std::vector<model::Status> collected) {
    // Walks up the chain one request at a time, each answer naming the next parent. The list
    // travels along nearest first: for D answering C, C answering B and B answering A, it grows to
    // C, B, A. The walk ends at a tweet with no parent, an unreadable answer or a failed request,
    // and each of these hands over what was collected.
    timelineAccount_.clientOrUnavailable()->fetchStatus(
        parentId, {}, std::nullopt,
        platform::guarded(this,
                          [this, collected](const api::JSON& json, const api::HTTPResponse&) mutable {
                              const std::optional<model::Status> parent = model::Status::fromJson(json, account_.id());
                              if (!parent) {
                                  didLoadInReplyTo(collected);
                                  return;
                              }
                              collected.push_back(*parent);
                              // The parent's id is read from the shown status, as it was for the
                              // first step, while the list keeps the status as it came.
                              const std::optional<QString> next = parent->shownStatus().inReplyToStatusId();
                              if (next)
                                  loadInReplyTo(*next, std::move(collected));
                              else
                                  didLoadInReplyTo(collected);
                          }),
        platform::guarded(this, [this, collected](const api::RequestError& error) {
            qCInfo(lcDetail) << "the chain above the tweet ends here:" << error.description();
            // A deleted or hidden tweet ends a chain as it is; any other failure is shown.
            if (!LoadStatusDetailView::meansNotAvailable(error))
                model::Announcements::postError(
                    tr("Could not load the tweets this one replies to: %1").arg(api::failureMessage(error)));
            // The ancestors found before the failure are still shown. This call also ends the
            // loading state, so it must happen for either kind of failure.
            didLoadInReplyTo(collected);
        }));
}

void StatusDetailView::didLoadInReplyTo(const std::vector<model::Status>& nearestFirst) {
    // The flag is cleared before the empty check, so a tweet without ancestors stops counting as
    // loading too.
    isLoadingInReplyTo_ = false;
    notifyLoadingState();
    if (nearestFirst.empty())
        return;
    // Must be read before inReplyTo_ changes, while the table's rows and the row data still agree.
    const std::optional<timelines::TableScrollState> state = captureScrollState();
    // Turns the order round for display: C, B, A becomes A, B, C in rows 0 to 2, and the focused
    // tweet D moves from row 0 to row 3.
    inReplyTo_.assign(nearestFirst.rbegin(), nearestFirst.rend());
    QList<kit::IndexPath> paths;
    for (int row = 0; row < int(inReplyTo_.size()); ++row)
        paths.append({0, row});
    table_->insertRows(paths);
    // Before the rows have been laid out there is no position yet: the focused row keeps the top.
    restoreScrollState(state ? state : timelines::TableScrollState{status_.id(), 0, std::nullopt});
}

// ---- the replies ----------------------------------------------------------------------------------

void StatusDetailView::addReplies(const StatusReplies& found) {
    std::vector<QString> shown;
    shown.reserve(replies_.size());
    for (const status::StatusReply& reply : replies_)
        shown.push_back(reply.status.id());
    // The ids already on screen go along so that the new rows can be worked out against them. A
    // reply may turn up both in the author's thread and in the search, or on two search pages.
    const std::vector<status::StatusReply> rows = replyRows(found, shown);
    // With nothing new the table is left alone, which also spares the reader a needless scroll
    // adjustment.
    if (rows.empty())
        return;
    const std::optional<timelines::TableScrollState> state = captureScrollState();
    QList<kit::IndexPath> paths;
    // New rows go to the end of section 1. With 4 replies shown and 2 new ones, the paths are rows
    // 4 and 5, computed before replies_ grows.
    for (size_t i = 0; i < rows.size(); ++i)
        paths.append({1, int(replies_.size() + i)});
    replies_.insert(replies_.end(), rows.begin(), rows.end());
    table_->insertRows(paths);
    restoreScrollState(state);
}

void StatusDetailView::didFinishReplies() {
    isLoadingReplies_ = false;
    notifyLoadingState();
}

// ---- the reading position -------------------------------------------------------------------------

std::optional<timelines::TableScrollState> StatusDetailView::captureScrollState() const {
    // The position is the id of the topmost visible row plus the place of its top edge. An id
    // survives insertions above it, where a row number would not. Without a laid-out or
    // identifiable row there is no position to keep.
    const QList<kit::IndexPath> visible = table_->indexPathsForVisibleRows();
    if (visible.isEmpty())
        return std::nullopt;
    const auto* cell = dynamic_cast<const status::IdentifiableCell*>(table_->cellForRow(visible.first()));
    if (!cell || !cell->id())
        return std::nullopt;
    return timelines::TableScrollState{*cell->id(), double(table_->rectForRow(visible.first()).top()), std::nullopt};
}

void StatusDetailView::restoreScrollState(const std::optional<timelines::TableScrollState>& state) {
    // The planner numbers the rows from the top: the ancestors, the focused status, the replies.
    const int aboveReplies = int(inReplyTo_.size()) + 1;
    timelines::ScrollRows rows;
    rows.count = aboveReplies + int(replies_.size());
    rows.firstRowFromTop = false;
    // Looks an id up in the row data as it is now, after the insertion. The focused tweet is tried
    // first, so it wins if its id also occurs elsewhere.
    rows.rowOf = [this](const QString& id) -> std::optional<int> {
        if (id == status_.id())
            return int(inReplyTo_.size());
        for (size_t row = 0; row < inReplyTo_.size(); ++row)
            if (inReplyTo_[row].id() == id)
                return int(row);
        for (size_t row = 0; row < replies_.size(); ++row)
            if (replies_[row].status.id() == id)
                return int(inReplyTo_.size()) + 1 + int(row);
        return std::nullopt;
    };
    const timelines::ScrollRestore plan = timelines::planScrollRestore(rows, state);
    // No row to scroll to means the table stays where it is.
    if (!plan.scrollRow)
        return;
    // Turns the running number back into a section and row. In the example above, 3 gives row 3 of
    // section 0, the focused tweet, and 5 gives row 1 of section 1.
    const kit::IndexPath path = *plan.scrollRow < aboveReplies ? kit::IndexPath{0, *plan.scrollRow}
                                                               : kit::IndexPath{1, *plan.scrollRow - aboveReplies};
    table_->scrollToRow(path, int(std::lround(plan.offsetBelowRowTop.value_or(0))));
}

// ---- the table ------------------------------------------------------------------------------------

std::optional<model::Status> StatusDetailView::statusAt(kit::IndexPath path) const {
    // The ancestors are tested before the focused row, which comes directly after them. A path
    // beyond the data gives no status instead of an access out of range.
    if (path.section == 0 && path.row < int(inReplyTo_.size()))
        return inReplyTo_[size_t(path.row)];
    if (path == focusedPath())
        return status_;
    if (path.section == 1 && path.row < int(replies_.size()))
        return replies_[size_t(path.row)].status;
    return std::nullopt;
}

int StatusDetailView::numberOfRows(const kit::TableView&, int section) const {
    // The extra row is the focused tweet, so section 0 is never empty.
    if (section == 0)
        return int(inReplyTo_.size()) + 1;
    if (section == 1)
        return int(replies_.size());
    return 0;
}

QString StatusDetailView::identifierForRow(const kit::TableView&, kit::IndexPath path) const {
    if (path.section == 0 && path.row < int(inReplyTo_.size()))
        return kAncestorPrefix + inReplyTo_[size_t(path.row)].id();
    if (path.section == 0)
        return kFocusedPrefix + status_.id();
    // Unlike statusAt(), this does not check the reply's index: the table must ask only for rows
    // that numberOfRows() has announced.
    return kReplyPrefix + replies_[size_t(path.row)].status.id();
}

kit::TableViewCell* StatusDetailView::cellForRow(kit::TableView& table, kit::IndexPath path) {
    if (path == focusedPath()) {
        // The static cast holds because this identifier is registered in the constructor with a
        // factory for exactly this class. Identifier and class must be changed together.
        auto* cell = static_cast<status::StatusDetailTableViewCell*>(
            table.dequeueReusableCell(QString(status::StatusDetailTableViewCell::kIdentifier)));
        cell->setDelegate(this);
        cell->configure(status_);
        // The line above the avatar joins the focused status to the chain it answers.
        cell->inReplyToIndicator()->setVisible(!inReplyTo_.empty());
        // The Tab key goes from the rows to the status's actions, in their order.
        QWidget* previous = &table;
        for (status::CounterButton* action : {cell->replyButton(), cell->quoteButton(), cell->retweetButton(),
                                              cell->likeButton(), cell->moreButton()}) {
            // Qt can chain the tab order only between widgets of the same window. A cell not yet
            // placed in the table's window has its chain cut short here.
            if (action->window() != table.window())
                break;
            QWidget::setTabOrder(previous, action->button());
            previous = action->button();
        }
        return cell;
    }
    auto* cell = static_cast<status::StatusReplyTableViewCell*>(
        table.dequeueReusableCell(QString(status::StatusReplyTableViewCell::kIdentifier)));
    // Ancestor and reply cells report to the router, while the focused cell reports to this
    // screen.
    cell->setDelegate(router_);
    if (path.section == 0) {
        cell->configure(inReplyTo_[size_t(path.row)]);
        // The oldest ancestor has nothing above it and gets no upper line. Each ancestor has a
        // lower line, because the next ancestor or the focused tweet follows it.
        cell->showThreadLines(path.row > 0, true);
    } else {
        const status::StatusReply& reply = replies_[size_t(path.row)];
        cell->configure(reply.status);
        cell->showThreadLines(reply.isReply, reply.hasReply);
    }
    return cell;
}

bool StatusDetailView::shouldSelectRow(const kit::TableView&, kit::IndexPath path) const {
    // The focused tweet is already open, so selecting it would lead to the same screen again.
    // didSelectRow() applies the same rule.
    return path != focusedPath();
}

void StatusDetailView::didSelectRow(kit::TableView&, kit::IndexPath path) {
    if (path != focusedPath())
        router_->selectRow(path);
}

void StatusDetailView::contextMenuRequested(kit::TableView& table, kit::IndexPath, const QPoint& globalPosition) {
    // The router expects the point in viewport coordinates as well as on the screen, hence the
    // conversion.
    router_->showContextMenu(table.viewport()->mapFromGlobal(globalPosition), globalPosition);
}

void StatusDetailView::keyboardMenuRequested(kit::TableView& table, std::optional<kit::IndexPath> path,
                                             const QPoint& globalPosition) {
    // With no row selected the menu is the focused status's, shown on it.
    if (path) {
        router_->showKeyboardMenu(*path, globalPosition);
        return;
    }
    const QRect row = table.rectForRow(focusedPath());
    // Places the menu a little inside the row's top left corner. If the row has no rectangle, the
    // position supplied by the table is used.
    router_->showKeyboardMenu(
        focusedPath(), row.isNull() ? globalPosition : table.viewport()->mapToGlobal(row.topLeft() + QPoint(24, 24)));
}

int StatusDetailView::heightForHeaderInSection(const kit::TableView&, int section) const {
    return section == 1 ? kRepliesHeaderHeight : 0;
}

// Under a chain, the replies' footer makes up what the focused row, the replies' header and the
// replies leave of a screen, so the focused row can sit at the top however few replies there are,
// and no more: below the last reply there is never a screen of nothing. The table asks again as it
// measures the rows.
int StatusDetailView::heightForFooterInSection(const kit::TableView& table, int section) const {
    if (section != 1 || inReplyTo_.empty())
        return 0;
    // For example, in a viewport 800 high, a focused row of 300 and a header of 40 make 340;
    // replies of 120 and 100 bring it to 560, and the footer gets 240. The loop stops once the
    // viewport is filled, so long reply lists are not measured to the end, and the footer is then
    // 0.
    int below = table.rectForRow(focusedPath()).height() + kRepliesHeaderHeight;
    for (int row = 0; row < int(replies_.size()) && below < table.viewport()->height(); ++row)
        below += table.rectForRow({1, row}).height();
    return std::max(0, table.viewport()->height() - below);
}

// ---- theme ----------------------------------------------------------------------------------------

void StatusDetailView::onThemeChange(const app::Theme& theme, const QColor& tint, const QColor&) {
    QPalette palette = table_->palette();
    palette.setColor(QPalette::Window, theme.secondaryBackground());
    palette.setColor(QPalette::Base, theme.secondaryBackground());
    table_->setPalette(palette);
    // The viewport is a widget of its own that covers the table's area, so it needs the palette
    // and the background fill too.
    table_->viewport()->setAutoFillBackground(true);
    table_->viewport()->setPalette(palette);
    // Kept for later, since the menus are created on demand and themeMenu() colours each one as it
    // opens.
    menuPalette_ = theme.menuPalette(tint);
}

void StatusDetailView::onTextSizeChange(double) {
    table_->reloadDataRemeasuredSoon();
}

void StatusDetailView::themeMenu(QMenu* menu) const {
    // A palette equal to the default one means that no theme has been applied yet, and the menu
    // then keeps its own colours.
    if (menuPalette_ != QPalette())
        menu->setPalette(menuPalette_);
}

void StatusDetailView::closeScreen() {
    // The screen sits in the stack itself or inside the loader the stack holds.
    for (QWidget* widget = parentWidget(); widget; widget = widget->parentWidget()) {
        auto* stack = qobject_cast<kit::NavigationStack*>(widget);
        if (!stack)
            continue;
        QWidget* top = stack->topScreen();
        // Pops only while this screen is on top and another lies beneath it. An answer that
        // arrives after the user has moved on to a further screen must not close that one, and the
        // last screen of a stack stays.
        if (top && (top == this || top->isAncestorOf(this)) && stack->count() > 1)
            stack->pop();
        // The search ends at the nearest stack even if nothing was popped, so an outer stack is
        // left untouched.
        return;
    }
}

} // namespace nuvra::detail
