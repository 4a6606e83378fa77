/*
 * Shows one timeline controller's statuses in a table and swaps that table for a message or an
 * error when there are no rows to show. The private constructor builds the table and its row
 * router, then the public ones hand over a controller through setSource, which must run before
 * anything else reads controller_. Rows stay hidden behind delivered_ until the controller first
 * calls reload or update. From then on the count, the cells and the router's lookups read straight
 * from the controller, with no copy of the statuses kept here.
 */
#include "users/UserTimelineView.h"

#include "kit/NavigationItem.h"
#include "model/Announcements.h"
#include "platform/MainThread.h"
#include "status/StatusTableViewCell.h"
#include "timelines/TimelineAccount.h"
#include "timelines/UserTimelineControllers.h"

namespace nuvra::users {

namespace {
constexpr int kTimelineEstimatedRowHeight = 140;
// With 40 rows loaded, building any of rows 30 to 39 asks for the next page.
constexpr int kPagingDistance = 10;
} // namespace

UserTimelineView::UserTimelineView(const model::Account& account, const QString& emptyText, QWidget* parent)
    : kit::LoadingContainer(parent),
      account_(account),
      table_(new kit::TableView(this)),
      router_(nullptr),
      emptyText_(emptyText) {
    platform::assertMainThread("UserTimelineView");
    setObjectName(QStringLiteral("UserTimelineView"));
    router_ = new status::StatusRowRouter(
        table_, account_,
        [this](kit::IndexPath path) -> std::optional<model::Status> {
            // The test of delivered_ comes first because controller_ is still null while this
            // constructor runs; the row test covers a path that outlived a shrink of the list.
            if (!delivered_ || path.row >= controller_->count())
                return std::nullopt;
            return controller_->statusAt(path.row);
        },
        this);
    table_->registerCell(QString(status::StatusTableViewCell::kIdentifier),
                         [] { return new status::StatusTableViewCell(); });
    table_->setEstimatedRowHeight(kTimelineEstimatedRowHeight);
    table_->setDelegate(router_);
    table_->hide(); // until the first rows
    kit::NavigationItem::of(this)->setBackTitle(QString());
    registerForThemeChanges();
}

UserTimelineView::UserTimelineView(const model::Account& account, const model::User& user, Kind kind,
                                   const QString& emptyText, QWidget* parent)
    : UserTimelineView(account, emptyText, parent) {
    const timelines::TimelineAccount timelineAccount = timelines::TimelineAccount::of(account);
    switch (kind) {
    case Kind::home: setSource(timelines::UserHomeTimelineController::create(timelineAccount, user, this)); break;
    case Kind::mentions:
        setSource(timelines::UserMentionsTimelineController::create(timelineAccount, user, this));
        break;
    case Kind::likes: setSource(timelines::UserLikesTimelineController::create(timelineAccount, user, this)); break;
    }
}

UserTimelineView::UserTimelineView(const model::Account& account, const SourceFactory& makeSource,
                                   const QString& emptyText, QWidget* parent)
    : UserTimelineView(account, emptyText, parent) {
    setSource(makeSource(this));
}

// Left to the QWidget destructor, the table would outlive controller_ and the other members that
// its callbacks read.
UserTimelineView::~UserTimelineView() {
    // The cells report to the router; the table goes first.
    delete table_;
    table_ = nullptr;
}

void UserTimelineView::setSource(std::shared_ptr<timelines::TimelineController> controller) {
    controller_ = std::move(controller);
    title_ = controller_->title();
    kit::NavigationItem::of(this)->setTitle(title_);
    setAccessibleName(title_);
    table_->setAccessibleName(title_);
    // Connected last, so that the table's questions find controller_ in place; until the first
    // delivery the answer is zero rows.
    table_->setDataSource(this);
}

void UserTimelineView::load() {
    controller_->load();
}

void UserTimelineView::reload(bool) {
    // Set before the table reloads, since numberOfRows answers 0 while it is false.
    delivered_ = true;
    // The table keeps the row at the top through a reload: rows added above do not move it.
    table_->reloadData();
    updateEmptyState();
}

// The index lists are ignored: a change of any size reloads the whole table.
void UserTimelineView::update(const QList<int>&, const QList<int>&, const QList<int>&) {
    reload(false);
}

void UserTimelineView::scrollToRow(int row) {
    // A row out of range is dropped, and so is every request before the first delivery, when the
    // row count is 0.
    if (row >= 0 && row < numberOfRows(*table_, 0))
        table_->scrollToRow({0, row});
}

void UserTimelineView::loadFailed(const QString& message) {
    // Rows already on screen stay there and the failure is only announced. A list delivered empty
    // has nothing to keep, so it gets the full error like a failed first load.
    if (delivered_ && controller_->count() > 0) {
        embed(table_);
        model::Announcements::postError(tr("Cannot load more tweets"));
        return;
    }
    showError(message);
}

void UserTimelineView::updateEmptyState() {
    if (controller_->count() == 0)
        showMessage(emptyText_);
    else
        embed(table_);
}

int UserTimelineView::numberOfRows(const kit::TableView&, int) const {
    return delivered_ ? controller_->count() : 0;
}

QString UserTimelineView::identifierForRow(const kit::TableView&, kit::IndexPath path) const {
    return controller_->rowIdentifier(path.row);
}

kit::TableViewCell* UserTimelineView::cellForRow(kit::TableView& table, kit::IndexPath path) {
    auto* cell = static_cast<status::StatusTableViewCell*>(
        table.dequeueReusableCell(QString(status::StatusTableViewCell::kIdentifier)));
    // Set on each pass because a dequeued cell may be new or reused.
    cell->setStatusDelegate(router_);
    cell->configure(controller_->statusAt(path.row));
    if (path.row >= controller_->count() - kPagingDistance && controller_->hasMore())
        controller_->loadMore({});
    return cell;
}

void UserTimelineView::onThemeChange(const app::Theme& theme, const QColor& tint, const QColor&) {
    theme.applyListPalette(this, theme.secondaryBackground(), tint);
    theme.applyListPalette(table_, theme.secondaryBackground(), tint);
    theme.applyListPalette(stateView(), theme.secondaryBackground(), tint);
}

} // namespace nuvra::users
