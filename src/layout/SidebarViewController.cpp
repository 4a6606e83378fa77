/*
 * Keeps one sidebar, compact or extended, filling the host and swaps it when a resize crosses the
 * threshold. Both the first installation and later swaps start from resizeEvent. The delegates are
 * kept here as well as passed on, so that installSidebar can hand them to each new sidebar.
 */
#include "layout/SidebarViewController.h"

#include "layout/CompactSidebarViewController.h"
#include "layout/ExtendedSidebarViewController.h"
#include "layout/SidebarResizer.h"

#include <QResizeEvent>

namespace nuvra::layout {

SidebarViewController::SidebarViewController(const model::Account& account, bool canAddColumns, QWidget* parent)
    : QWidget(parent), account_(account), canAddColumns_(canAddColumns) {}

SidebarProvider* SidebarViewController::currentProvider() const {
    return dynamic_cast<SidebarProvider*>(currentSidebar_.data());
}

void SidebarViewController::setAccountDelegate(app::AccountDelegate* delegate) {
    accountDelegate_.set(delegate);
    if (SidebarProvider* provider = currentProvider())
        provider->setAccountDelegate(delegate);
}

void SidebarViewController::setDelegate(SidebarViewControllerDelegate* delegate) {
    delegate_.set(delegate);
    if (SidebarProvider* provider = currentProvider())
        provider->setDelegate(delegate);
}

void SidebarViewController::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateSidebarForWidth();
    if (currentSidebar_)
        currentSidebar_->setGeometry(rect());
}

void SidebarViewController::updateSidebarForWidth() {
    const bool wantsCompact = width() < SidebarWidth::kExtendedThreshold;
    // isCompact_ is true before anything is installed, so without the currentSidebar_ test a host
    // that starts narrow would stay empty.
    if (currentSidebar_ && wantsCompact == isCompact_)
        return;
    if (wantsCompact)
        installSidebar(new CompactSidebarViewController(account_));
    else
        installSidebar(new ExtendedSidebarViewController(account_, canAddColumns_));
}

void SidebarViewController::installSidebar(QWidget* sidebar) {
    if (currentSidebar_) {
        QWidget* old = currentSidebar_;
        old->hide();
        old->setParent(nullptr);
        // Deletion waits for the event loop, so the old sidebar outlives any of its own code still
        // on the call stack.
        old->deleteLater();
    }
    currentSidebar_ = sidebar;
    auto* provider = dynamic_cast<SidebarProvider*>(sidebar);
    // The sidebar passed in must implement SidebarProvider, as the cast's result is used
    // unchecked. Its delegates are in place before it is shown.
    provider->setAccountDelegate(accountDelegate_.get());
    provider->setDelegate(delegate_.get());
    isCompact_ = dynamic_cast<CompactSidebarViewController*>(sidebar) != nullptr;
    sidebar->setParent(this);
    sidebar->setGeometry(rect());
    sidebar->show();
}

} // namespace nuvra::layout
