/*
 * Connects the sidebar to the strip of columns. A selection first tries to reveal a matching
 * column in the strip and opens a column window when there is none. An add request goes through
 * addColumn, which stores the column and then posts a notification; the strip is not touched
 * directly.
 */
#include "layout/DesktopViewController.h"

#include "app/SceneOpeners.h"
#include "layout/LayoutNotifications.h"
#include "layout/DesktopColumnLayoutViewController.h"
#include "model/StoreAccess.h"
#include "platform/NotificationCenter.h"

namespace nuvra::layout {

DesktopViewController::DesktopViewController(const model::Account& account, QWidget* parent)
    : DesktopWindowLayout(account, true, parent),
      columnsViewController_(new DesktopColumnLayoutViewController(account, this)) {
    // Called here and not in the base constructor, since layoutContent uses
    // columnsViewController_, which exists only once the initialisers have run.
    layoutChildren();
}

void DesktopViewController::layoutContent(const QRect& area) {
    columnsViewController_->setGeometry(area);
}

std::vector<QWidget*> DesktopViewController::contentFocusParts() const {
    // Takes shownColumns() because columns() would build every held-back column at the first press
    // of Tab.
    return columnsViewController_->shownColumns();
}

void DesktopViewController::didSelectColumnType(QWidget*, const model::ColumnType& type) {
    if (!columnsViewController_->scrollToColumn(type))
        app::SceneOpeners::openColumnWindow(account_, type);
}

void DesktopViewController::didSelectList(QWidget*, const model::TwitterList& list) {
    if (!columnsViewController_->scrollToColumn(model::ColumnType::ofList(list)))
        app::SceneOpeners::openColumnWindow(account_, list);
}

void DesktopViewController::didSelectSavedSearch(QWidget*, const model::TwitterSavedSearch& search) {
    if (!columnsViewController_->scrollToColumn(model::ColumnType::ofSavedSearch(search)))
        app::SceneOpeners::openColumnWindow(account_, search);
}

void DesktopViewController::didAddColumnType(QWidget*, const model::ColumnType& type) {
    addColumn(model::Column::make(type));
}

void DesktopViewController::didAddList(QWidget*, const model::TwitterList& list) {
    addColumn(model::Column::make(model::ColumnType::ofList(list)));
}

void DesktopViewController::didAddSavedSearch(QWidget*, const model::TwitterSavedSearch& search) {
    addColumn(model::Column::make(model::ColumnType::ofSavedSearch(search)));
}

void DesktopViewController::addColumn(const model::Column& column) {
    const store::RealmRef realm = model::openStore();
    // The account may have been deleted from the store while the window is open, so its object is
    // checked before its columns are touched.
    if (!realm || account_.isNull() || !account_.object().isValid())
        return;
    const bool written = model::writeOrLog(*realm, "adding a column", [&] { account_.columns().append(column); });
    // A failed write is not announced, so nobody looks for a column that was not stored.
    if (!written)
        return;
    // The strip brings the new column into view once it is rebuilt.
    platform::NotificationCenter::defaultCenter().post(QString(kColumnsUpdatedNotification), this,
                                                       {{QString(app::kAddedColumnAccountKey), account_.id()}});
}

} // namespace nuvra::layout
