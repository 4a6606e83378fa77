/*
 * Fills the window's content area with the strip of columns and answers the sidebar. A selection
 * first tries the strip and falls back to a separate column window; an addition goes through
 * addColumn, which stores the column, announces it and later reveals it. The sidebar and its
 * geometry come from MacWindowLayout, which calls layoutContent here.
 */
#include "layout/MacViewController.h"

#include "app/SceneOpeners.h"
#include "layout/LayoutNotifications.h"
#include "layout/MacColumnLayoutViewController.h"
#include "model/StoreAccess.h"
#include "platform/NotificationCenter.h"

#include <QTimer>

namespace nuvra::layout {

MacViewController::MacViewController(const model::Account& account, QWidget* parent)
    : MacWindowLayout(account, true, parent), columnsViewController_(new MacColumnLayoutViewController(account, this)) {
    // The first layout has to wait until the strip exists, because layoutContent uses it. The base
    // constructor does not lay anything out.
    layoutChildren();
}

void MacViewController::layoutContent(const QRect& area) {
    columnsViewController_->setGeometry(area);
}

void MacViewController::didSelectColumnType(QWidget*, const model::ColumnType& type) {
    // scrollToColumn both looks for the column and reveals it; false leads to the window.
    if (!columnsViewController_->scrollToColumn(type))
        app::SceneOpeners::openColumnWindow(account_, type);
}

void MacViewController::didSelectList(QWidget*, const model::TwitterList& list) {
    if (!columnsViewController_->scrollToColumn(model::ColumnType::ofList(list)))
        app::SceneOpeners::openColumnWindow(account_, list);
}

void MacViewController::didSelectSavedSearch(QWidget*, const model::TwitterSavedSearch& search) {
    if (!columnsViewController_->scrollToColumn(model::ColumnType::ofSavedSearch(search)))
        app::SceneOpeners::openColumnWindow(account_, search);
}

void MacViewController::didAddColumnType(QWidget*, const model::ColumnType& type) {
    addColumn(model::Column::make(type));
}

void MacViewController::didAddList(QWidget*, const model::TwitterList& list) {
    addColumn(model::Column::make(model::ColumnType::ofList(list)));
}

void MacViewController::didAddSavedSearch(QWidget*, const model::TwitterSavedSearch& search) {
    addColumn(model::Column::make(model::ColumnType::ofSavedSearch(search)));
}

// Without an open store or a valid account the request is dropped, with no notification.
void MacViewController::addColumn(const model::Column& column) {
    const store::RealmRef realm = model::openStore();
    if (!realm || account_.isNull() || !account_.object().isValid())
        return;
    // The append runs inside the write; if that fails, nothing is announced and nothing is
    // revealed.
    const bool written = model::writeOrLog(*realm, "adding a column", [&] { account_.columns().append(column); });
    if (!written)
        return;
    platform::NotificationCenter::defaultCenter().post(QString(columnsUpdatedNotification), this);
    QPointer<MacViewController> weak(this);
    // The strip is asked for its columns when the 300 ms have passed, not now, so the index fits
    // the strip as it is then. With five columns the last one, index 4, is revealed; an empty
    // strip is left alone, as the index would be -1.
    QTimer::singleShot(300, this, [weak] {
        if (!weak)
            return;
        MacColumnLayoutViewController* strip = weak->columnsViewController_;
        if (!strip->columns().empty())
            strip->revealColumn(int(strip->columns().size()) - 1);
    });
}

} // namespace nuvra::layout
