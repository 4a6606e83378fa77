#pragma once

#include "app/AccountDelegate.h"
#include "layout/SidebarProvider.h"
#include "model/Account.h"

#include <QPointer>
#include <QWidget>

namespace nuvra::layout {

// Hosts the compact sidebar below 170 points of width and the extended one from 170 on, replacing
// the hosted sidebar by a new one of the other kind whenever its width crosses the threshold. The
// first is made when the host first gets its size (at the latest as it is first shown), so a
// window restored wide never builds a compact sidebar only to replace it. The delegates set here
// reach every sidebar it installs, also those installed later.
class SidebarViewController : public QWidget {
    Q_OBJECT
public:
    SidebarViewController(const model::Account& account, bool canAddColumns, QWidget* parent = nullptr);

    void setAccountDelegate(app::AccountDelegate* delegate);
    void setDelegate(SidebarViewControllerDelegate* delegate);

    bool isCompact() const { return isCompact_; }
    bool canAddColumns() const { return canAddColumns_; }
    // The hosted sidebar (a CompactSidebarViewController or an ExtendedSidebarViewController);
    // none before the host first gets its size.
    QWidget* currentSidebar() const { return currentSidebar_; }
    SidebarProvider* currentProvider() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void installSidebar(QWidget* sidebar);
    void updateSidebarForWidth();

    status::WeakDelegate<app::AccountDelegate> accountDelegate_;
    status::WeakDelegate<SidebarViewControllerDelegate> delegate_;
    model::Account account_;
    bool canAddColumns_;
    bool isCompact_ = true;
    QPointer<QWidget> currentSidebar_;
};

} // namespace nuvra::layout
