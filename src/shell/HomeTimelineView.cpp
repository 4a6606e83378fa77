/*
 * Shows one account's stored timeline as a titled table. The controller reports changes through
 * the list-view methods, which pass them on to the table; the table in turn asks this view for row
 * counts, identifiers and cells, and those answers come straight from the controller. No copy of
 * the rows is kept here, so the controller's count is the single source for both the table and the
 * empty label.
 */
#include "shell/HomeTimelineView.h"

#include "kit/PaletteColors.h"
#include "status/StatusTableViewCell.h"
#include "timelines/PersistedTimelineController.h"

#include <QLabel>
#include <QVBoxLayout>

namespace nuvra::shell {

using kit::IndexPath;

HomeTimelineView::HomeTimelineView(const model::Account& account, QWidget* parent)
    : QWidget(parent),
      accountId_(account.id()),
      title_(new QLabel(account.name(), this)),
      empty_(new QLabel(QStringLiteral("No tweets"), this)),
      table_(new kit::TableView(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QFont font = title_->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() + 2);
    title_->setFont(font);
    title_->setContentsMargins(16, 10, 16, 10);
    title_->setAccessibleName(QStringLiteral("Timeline of @") + account.screenName());
    layout->addWidget(title_);
    layout->addWidget(table_, 1);
    // The label is in no layout: it floats over the table and gets its geometry in
    // updateEmptyState.
    empty_->setAlignment(Qt::AlignCenter);
    empty_->hide();
    table_->setAccessibleName(QStringLiteral("Timeline"));
    table_->registerCell(QString(status::StatusTableViewCell::identifier),
                         [] { return new status::StatusTableViewCell(); });
    table_->setEstimatedRowHeight(120);
    controller_ = timelines::HomeTimelineController::create(account, this);
    table_->setDataSource(this);
    registerForThemeChanges();
}

HomeTimelineView::~HomeTimelineView() {
    // The table is a child widget and outlives this part of the object, so it must let go of its
    // data source first. The controller is shared and may live on, so it is told to stop observing
    // as well.
    table_->setDataSource(nullptr);
    if (controller_)
        controller_->stopObserving();
}

void HomeTimelineView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Loading waits for the first show, and later shows do not repeat it.
    if (!loaded_ && controller_) {
        loaded_ = true;
        controller_->load();
    }
}

void HomeTimelineView::reload(bool) {
    table_->reloadData();
    updateEmptyState();
}

void HomeTimelineView::update(const QList<int>& deletions, const QList<int>& insertions,
                              const QList<int>& modifications) {
    // The table has one section, so row 4 becomes the path {0, 4}.
    kit::TableViewUpdates updates;
    for (int row : deletions)
        updates.deletions.append({0, row});
    for (int row : insertions)
        updates.insertions.append({0, row});
    for (int row : modifications)
        updates.reloads.append({0, row});
    table_->performBatchUpdates(updates);
    updateEmptyState();
}

void HomeTimelineView::reloadAnimated() {
    updateEmptyState();
}

void HomeTimelineView::scrollToRow(int row) {
    // Rows outside the current count are ignored, so an outdated row or an empty list does
    // nothing.
    if (row >= 0 && row < numberOfRows(*table_, 0))
        table_->scrollToRow({0, row});
}

int HomeTimelineView::numberOfRows(const kit::TableView&, int) const {
    // Without a controller the table is told of no rows, which is why the cell and identifier
    // methods can use the controller unchecked.
    return controller_ ? controller_->count() : 0;
}

kit::TableViewCell* HomeTimelineView::cellForRow(kit::TableView& table, IndexPath path) {
    // The cast relies on the constructor having registered this identifier with a factory for
    // exactly this cell type.
    auto* cell = static_cast<status::StatusTableViewCell*>(
        table.dequeueReusableCell(QString(status::StatusTableViewCell::identifier)));
    cell->configure(controller_->statusAt(path.row));
    return cell;
}

QString HomeTimelineView::identifierForRow(const kit::TableView&, IndexPath path) const {
    return controller_->statusAt(path.row).id();
}

void HomeTimelineView::updateEmptyState() {
    // An empty list alone is not enough: while the controller reports its first refresh, the label
    // stays hidden.
    const bool empty = numberOfRows(*table_, 0) == 0 && !(controller_ && controller_->firstRefresh());
    empty_->setVisible(empty);
    if (empty)
        empty_->setGeometry(table_->geometry());
    empty_->raise();
}

void HomeTimelineView::onThemeChange(const app::Theme& theme, const QColor& tint, const QColor&) {
    theme.applyListPalette(this, theme.mainBackground(), tint);
    kit::setPaletteColors(
        title_, {{QPalette::Window, theme.toolbarBackground()}, {QPalette::WindowText, theme.toolbarForeground()}});
    title_->setAutoFillBackground(true);
    theme.applyListPalette(table_->viewport(), theme.mainBackground(), tint);
    kit::setPaletteColors(empty_, {{QPalette::WindowText, theme.secondaryTextColor()}});
}

} // namespace nuvra::shell
