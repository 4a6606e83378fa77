#include "layout/CompactMacViewController.h"

#include "app/SceneOpeners.h"
#include "layout/MacColumns.h"
#include "layout/MacViewController.h"
#include "layout/SidebarResizer.h"
#include "layout/SidebarViewController.h"

#include <QResizeEvent>

namespace nuvra::layout {

using model::ColumnType;

CompactMacViewController::CompactMacViewController(const model::Account& account, QWidget* parent)
    : QWidget(parent),
      account_(account),
      sidebarViewController_(new SidebarViewController(account, false, this)),
      sidebarResizer_(new SidebarResizer(this)),
      sidebarWidth_(storedSidebarWidth()) {
    QPointer<CompactMacViewController> weak(this);
    sidebarResizer_->onResize = [weak](int width) {
        if (!weak)
            return;
        weak->sidebarWidth_ = width;
        weak->layoutChildren();
    };
    showColumn(ColumnType::plain(ColumnType::Kind::hometimeline));
    sidebarViewController_->setDelegate(this);
    layoutChildren();
}

void CompactMacViewController::setAccountDelegate(AccountDelegate* delegate) {
    sidebarViewController_->setAccountDelegate(delegate);
}

void CompactMacViewController::showColumn(const ColumnType& type) {
    if (contentViewController_ && contentType_ && *contentType_ == type) {
        if (!popMacColumnToRoot(contentViewController_))
            scrollMacColumnToLastUnread(contentViewController_);
        return;
    }
    if (const auto cached = contentCache_.constFind(type); cached != contentCache_.constEnd() && *cached) {
        showContent(*cached, type);
        return;
    }
    QWidget* container = makeMacColumn(account_, true, type, std::nullopt);
    contentCache_.insert(type, container);
    showContent(container, type);
}

void CompactMacViewController::showContent(QWidget* controller, const ColumnType& type) {
    QPointer<QWidget> previous = contentViewController_;
    contentViewController_ = controller;
    contentType_ = type;
    if (previous && previous != controller)
        previous->hide();  // it stays in the cache, parented here
    controller->setParent(this);
    controller->show();
    layoutChildren();
}

void CompactMacViewController::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutChildren();
}

void CompactMacViewController::layoutChildren() {
    sidebarViewController_->setGeometry(0, 0, sidebarWidth_, height());
    if (contentViewController_)
        contentViewController_->setGeometry(sidebarWidth_, 0, std::max(0, width() - sidebarWidth_), height());
    sidebarResizer_->setGeometry(sidebarWidth_ - SidebarResizer::handleWidth / 2, 0, SidebarResizer::handleWidth, height());
    // The handle stays above the column's edge.
    sidebarResizer_->raise();
}

void CompactMacViewController::showEventAlertView(QWidget* banner) {
    const SidebarProvider* provider = sidebarViewController_->currentProvider();
    const int composeMidY =
        provider ? sidebarViewController_->currentSidebar()->mapTo(this, QPoint(0, provider->composeButtonMidY())).y() : 0;
    slideBannerIn(this, banner, composeMidY);
}

void CompactMacViewController::hideEventAlertView(QWidget* banner) {
    slideBannerOut(this, banner);
}

void CompactMacViewController::didTapCompose(QWidget*) {
    SceneOpeners::openComposeWindow(account_);
}

void CompactMacViewController::didSelectColumnType(QWidget*, const ColumnType& type) {
    showColumn(type);
}

void CompactMacViewController::didSelectList(QWidget*, const model::TwitterList& list) {
    showColumn(ColumnType::ofList(list));
}

void CompactMacViewController::didSelectSavedSearch(QWidget*, const model::TwitterSavedSearch& search) {
    showColumn(ColumnType::ofSavedSearch(search));
}

}  // namespace nuvra::layout
