#pragma once

#include "app/AccountDelegate.h"
#include "layout/SidebarViewControllerDelegate.h"
#include "status/WeakDelegate.h"

namespace nuvra::layout {

// What the sidebar container and the window layouts need of whichever sidebar is hosted. Both
// references are weak (a QObject delegate reads as null once gone); a request made while a
// reference is absent is dropped.
class SidebarProvider {
public:
    virtual ~SidebarProvider() = default;

    // The vertical centre of the compose button in the sidebar's own coordinates: where the event
    // banner lines up.
    virtual int composeButtonMidY() const = 0;

    void setAccountDelegate(app::AccountDelegate* delegate) { accountDelegate_.set(delegate); }
    app::AccountDelegate* accountDelegate() const { return accountDelegate_.get(); }
    void setDelegate(SidebarViewControllerDelegate* delegate) { delegate_.set(delegate); }
    SidebarViewControllerDelegate* delegate() const { return delegate_.get(); }

private:
    status::WeakDelegate<app::AccountDelegate> accountDelegate_;
    status::WeakDelegate<SidebarViewControllerDelegate> delegate_;
};

} // namespace nuvra::layout
