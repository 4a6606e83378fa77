/*
 * Shows a user search as a table fed by a paging controller. The first show event starts the load,
 * reload() makes the table ask again for its rows, and building the last row's cell requests the
 * next page. A chosen row leaves through the routes, if any are set.
 */
#include "layout/PeopleSearchView.h"

#include "platform/MainThread.h"
#include "status/UserTableViewCell.h"
#include "timelines/TimelineAccount.h"

#include <QVBoxLayout>

namespace nuvra::layout {

PeopleSearchView::PeopleSearchView(const model::Account& account, const QString& query, QWidget* parent)
    : QWidget(parent), tableView_(new kit::TableView(this)) {
    platform::assertMainThread("PeopleSearchView");
    setObjectName(QStringLiteral("PeopleSearchView"));
    // Created before the table gets its data source, because the row methods use the controller
    // without a null check.
    controller_ = timelines::UserSearchController::create(timelines::TimelineAccount::of(account), query, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tableView_);
    tableView_->setAccessibleName(tr("People"));
    tableView_->registerCell(QString(status::UserTableViewCell::reuseIdentifierName),
                             [] { return new status::UserTableViewCell(); });
    tableView_->setDataSource(this);
    tableView_->setDelegate(this);
    registerForThemeChanges();
}

void PeopleSearchView::onThemeChange(const app::Theme& theme, const QColor& tint, const QColor&) {
    theme.applyListPalette(tableView_, theme.mainBackground(), tint);
}

PeopleSearchView::~PeopleSearchView() {
    // Deleted while the controller and the data source methods still exist; left to QWidget's
    // destructor, the table would outlive both.
    delete tableView_;
    tableView_ = nullptr;
}

void PeopleSearchView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (loaded_)
        return;
    // Set before the load, so showing the view again does not start a second one.
    loaded_ = true;
    controller_->load();
}

void PeopleSearchView::reload() {
    tableView_->reloadData();
}

int PeopleSearchView::numberOfRows(const kit::TableView&, int) const {
    return controller_->count();
}

QString PeopleSearchView::identifierForRow(const kit::TableView&, kit::IndexPath path) const {
    // The row number keeps identifiers distinct if a user appears twice, as in "7#0" and "7#3".
    return controller_->userAt(path.row).id() + QLatin1Char('#') + QString::number(path.row);
}

kit::TableViewCell* PeopleSearchView::cellForRow(kit::TableView& table, kit::IndexPath path) {
    auto* cell = static_cast<status::UserTableViewCell*>(
        table.dequeueReusableCell(QString(status::UserTableViewCell::reuseIdentifierName)));
    cell->configure(controller_->userAt(path.row));
    // With 20 users loaded, row 19 triggers the next page.
    if (path.row == controller_->count() - 1 && controller_->hasMore())
        controller_->loadMore();
    return cell;
}

void PeopleSearchView::didSelectRow(kit::TableView& table, kit::IndexPath path) {
    table.selectRow(std::nullopt);
    if (path.row < controller_->count() && routes())
        routes()->didSelectUser(controller_->userAt(path.row));
}

} // namespace nuvra::layout
