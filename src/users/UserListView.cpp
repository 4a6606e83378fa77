/*
 * Presents a list of users whose rows come from a paging source, picked once at construction from
 * the kind of list asked for. The source reports back through reload() and loadFailed(), which
 * switch the container between table, message and error. The table in turn asks this view for
 * rows, and building the last one asks the source for more, so scrolling drives the paging. A
 * failure sets failed_, which stops that request until a reload clears it.
 */
#include "users/UserListView.h"

#include "kit/NavigationItem.h"
#include "platform/MainThread.h"
#include "timelines/RetweetersController.h"
#include "timelines/TimelineAccount.h"
#include "timelines/UserPageController.h"
#include "timelines/UserSearchController.h"

#include <QMenu>
#include <QPushButton>

namespace nuvra::users {

namespace {
constexpr int kEstimatedRowHeight = 140;
}

UserListView::UserListView(const model::Account& account, const UserListType& type, QWidget* parent)
    : kit::LoadingContainer(parent), account_(account), tableView_(new kit::TableView(this)) {
    platform::assertMainThread("UserListView");
    setObjectName(QStringLiteral("UserListView"));
    // The source comes before the title, which it supplies, and before the data source is set,
    // because the row methods read controller_ unchecked.
    controller_ = makeController(account_, type, this);
    title_ = controller_->title();
    kit::NavigationItem* item = kit::NavigationItem::of(this);
    item->setTitle(title_);
    item->setBackTitle(QString());
    setAccessibleName(title_);

    tableView_->setAccessibleName(title_);
    tableView_->registerCell(QString(status::UserTableViewCell::kReuseIdentifierName),
                             [] { return new status::UserTableViewCell(); });
    tableView_->setEstimatedRowHeight(kEstimatedRowHeight);
    tableView_->setDataSource(this);
    tableView_->setDelegate(this);
    tableView_->hide(); // until the first answer
    registerForThemeChanges();
    registerForTextSizeChanges();
}

UserListView::~UserListView() {
    // The cells report to this view; the table goes first.
    delete tableView_;
    // A deleted child leaves its Qt parent's list, so the base destructor does not delete the
    // table a second time.
    tableView_ = nullptr;
}

// Picks the source by the type held in the variant. The last branch takes whatever the others
// leave, so a kind added to UserListType lands there and compiles only if it has a status; give it
// its own branch.
std::shared_ptr<timelines::UserListController> UserListView::makeController(const model::Account& account,
                                                                            const UserListType& type,
                                                                            timelines::UserListDisplay* view) {
    const timelines::TimelineAccount timelineAccount = timelines::TimelineAccount::of(account);
    using Kind = timelines::UserFollowersController::Kind;
    return std::visit(
        [&](const auto& value) -> std::shared_ptr<timelines::UserListController> {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, UserListType::Search>)
                return timelines::UserSearchController::create(timelineAccount, value.query, view);
            else if constexpr (std::is_same_v<T, UserListType::Followers>)
                return timelines::UserFollowersController::create(timelineAccount, value.user, Kind::followers, view);
            else if constexpr (std::is_same_v<T, UserListType::Following>)
                return timelines::UserFollowersController::create(timelineAccount, value.user, Kind::following, view);
            else if constexpr (std::is_same_v<T, UserListType::Members>)
                return timelines::ListMembersController::create(timelineAccount, value.list, view);
            else
                return timelines::RetweetersController::create(timelineAccount, value.status, view);
        },
        type.value);
}

// Leaves failed_ as it is: a retry that fails again must not let the last row start asking by
// itself. Only reload() clears the flag.
void UserListView::load() {
    if (controller_->count() > 0)
        controller_->loadMore();
    else
        controller_->load();
}

// The flag is cleared before the table reloads, because a last row built by that reload checks it
// to decide whether to ask for the next page.
void UserListView::reload() {
    failed_ = false;
    tableView_->reloadData();
    updateEmptyState();
}

void UserListView::loadFailed(const QString& message) {
    failed_ = true;
    if (controller_->count() > 0)
        embed(tableView_); // the rows already listed stay; the next page may be asked for again
    else
        showError(message);
}

void UserListView::updateEmptyState() {
    if (controller_->count() == 0)
        showMessage(tr("No users"));
    else
        embed(tableView_);
}

int UserListView::numberOfRows(const kit::TableView&, int) const {
    return controller_->count();
}

QString UserListView::identifierForRow(const kit::TableView&, kit::IndexPath path) const {
    // The row number keeps identifiers distinct when a user is listed twice: id 42 in rows 0 and 5
    // gives "42#0" and "42#5". A user who moves to another row therefore gets a new identifier.
    return controller_->userAt(path.row).id() + QLatin1Char('#') + QString::number(path.row);
}

kit::TableViewCell* UserListView::cellForRow(kit::TableView& table, kit::IndexPath path) {
    // The cast relies on the factory registered in the constructor under the same identifier.
    auto* cell = static_cast<status::UserTableViewCell*>(
        table.dequeueReusableCell(QString(status::UserTableViewCell::kReuseIdentifierName)));
    cell->configure(controller_->userAt(path.row));
    cell->setDelegate(this);
    // With 20 users listed, row 19 asks for more. Without the failed_ test, rebuilding that row
    // after an error would send the failing request again, over and over.
    if (path.row + 1 == controller_->count() && controller_->hasMore() && !failed_)
        controller_->loadMore();
    return cell;
}

void UserListView::didSelectRow(kit::TableView& table, kit::IndexPath path) {
    table.selectRow(std::nullopt);
    // The source may have shrunk since the row was built, so the index is checked against its
    // present count.
    if (path.row >= controller_->count())
        return;
    if (status::RowRoutes* routes = routes_.get())
        routes->didSelectUser(controller_->userAt(path.row));
}

void UserListView::didSelectLink(const status::StatusLink& link) {
    if (status::RowRoutes* routes = routes_.get())
        routes->didSelectLink(link);
}

void UserListView::didLongPressLink(const status::StatusLink& link, QWidget* view, const QPoint& point) {
    // The routes may be gone, or may offer no menu. A menu that does come back is freed when it
    // closes.
    if (status::RowRoutes* routes = routes_.get())
        if (QMenu* menu = routes->didLongPressLink(link, view, point))
            menu->setAttribute(Qt::WA_DeleteOnClose);
}

void UserListView::onThemeChange(const app::Theme& theme, const QColor& tint, const QColor&) {
    theme.applyListPalette(this, theme.secondaryBackground(), tint);
    theme.applyListPalette(tableView_, theme.secondaryBackground(), tint);
    theme.applyListPalette(stateView(), theme.secondaryBackground(), tint);
    theme.applyListPalette(cover(), theme.secondaryBackground(), tint);
}

void UserListView::onTextSizeChange(double) {
    if (controller_->count() > 0)
        tableView_->reloadData();
}

} // namespace nuvra::users
