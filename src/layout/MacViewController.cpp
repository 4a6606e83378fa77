#include "layout/MacViewController.h"

#include "app/SceneOpeners.h"
#include "layout/LayoutNotifications.h"
#include "layout/MacColumnLayoutViewController.h"
#include "layout/SidebarResizer.h"
#include "layout/SidebarViewController.h"
#include "model/StoreAccess.h"
#include "platform/NotificationCenter.h"

#include <QResizeEvent>
#include <QTimer>

namespace nuvra::layout {

MacViewController::MacViewController(const model::Account& account, QWidget* parent)
    : QWidget(parent),
      account_(account),
      sidebarViewController_(new SidebarViewController(account, true, this)),
      columnsViewController_(new MacColumnLayoutViewController(account, this)),
      sidebarResizer_(new SidebarResizer(this)),
      sidebarWidth_(storedSidebarWidth()) {
    QPointer<MacViewController> weak(this);
    sidebarResizer_->onResize = [weak](int width) {
        if (weak)
            weak->setSidebarWidth(width);
    };
    sidebarResizer_->raise();
    sidebarViewController_->setDelegate(this);
    layoutChildren();
}

void MacViewController::setAccountDelegate(AccountDelegate* delegate) {
    sidebarViewController_->setAccountDelegate(delegate);
}

void MacViewController::setSidebarWidth(int width) {
    sidebarWidth_ = width;
    layoutChildren();
}

void MacViewController::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutChildren();
}

void MacViewController::layoutChildren() {
    sidebarViewController_->setGeometry(0, 0, sidebarWidth_, height());
    columnsViewController_->setGeometry(sidebarWidth_, 0, std::max(0, width() - sidebarWidth_), height());
    sidebarResizer_->setGeometry(sidebarWidth_ - SidebarResizer::handleWidth / 2, 0, SidebarResizer::handleWidth, height());
    sidebarResizer_->raise();
}

void MacViewController::showEventAlertView(QWidget* banner) {
    const SidebarProvider* provider = sidebarViewController_->currentProvider();
    const int composeMidY = provider ? sidebarViewController_->currentSidebar()->mapTo(this, QPoint(0, provider->composeButtonMidY())).y() : 0;
    slideBannerIn(this, banner, composeMidY);
}

void MacViewController::hideEventAlertView(QWidget* banner) {
    slideBannerOut(this, banner);
}

void MacViewController::didTapCompose(QWidget*) {
    SceneOpeners::openComposeWindow(account_);
}

void MacViewController::didSelectColumnType(QWidget*, const model::ColumnType& type) {
    if (!columnsViewController_->scrollToColumn(type))
        SceneOpeners::openColumnWindow(account_, type);
}

void MacViewController::didSelectList(QWidget*, const model::TwitterList& list) {
    if (!columnsViewController_->scrollToColumn(model::ColumnType::ofList(list)))
        SceneOpeners::openColumnWindow(account_, list);
}

void MacViewController::didSelectSavedSearch(QWidget*, const model::TwitterSavedSearch& search) {
    if (!columnsViewController_->scrollToColumn(model::ColumnType::ofSavedSearch(search)))
        SceneOpeners::openColumnWindow(account_, search);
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

void MacViewController::addColumn(const model::Column& column) {
    const store::RealmRef realm = model::openStore();
    if (!realm || account_.isNull() || !account_.object().isValid())
        return;
    const bool written = model::writeOrLog(*realm, "adding a column", [&] { account_.columns().append(column); });
    if (!written)
        return;
    platform::NotificationCenter::defaultCenter().post(QString(columnsUpdatedNotification), this);
    QPointer<MacViewController> weak(this);
    QTimer::singleShot(300, this, [weak] {
        if (!weak)
            return;
        MacColumnLayoutViewController* strip = weak->columnsViewController_;
        if (!strip->columns().empty())
            strip->revealColumn(int(strip->columns().size()) - 1);
    });
}

}  // namespace nuvra::layout
