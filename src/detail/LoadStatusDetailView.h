#pragma once

#include "app/ResponderTheme.h"
#include "api/RequestError.h"
#include "detail/StatusDetailView.h"
#include "kit/ActivityIndicator.h"
#include "kit/LoadingContainer.h"
#include "model/Account.h"
#include "model/Status.h"
#include "status/RowRoutes.h"
#include "status/ScreenRoutes.h"
#include "status/WeakDelegate.h"
#include "timelines/TimelineAccount.h"

#include <QPointer>
#include <QWidget>

namespace nuvra::detail {

// Opens a status by its id: finds it in the store (the account's copy, unless its quoted status
// was never stored) or asks the service for it, then shows it in a StatusDetailView that fills the
// screen. A spinner turns in the middle while the status is being found, and one in the bar while
// the detail screen still loads its chain and replies. A status the service no longer has, or may
// not show, gives the "not available" state; any other failure its message and "Try Again".
// Main thread only.
class LoadStatusDetailView : public kit::LoadingContainer, public app::ResponderTheme {
    Q_OBJECT
public:
    LoadStatusDetailView(const QString& statusId, const model::Account& account, QWidget* parent = nullptr);

    const QString& statusId() const { return statusId_; }
    const model::Account& account() const { return account_; }
    status::ScreenRoutes* screenRoutes() const { return screenRoutes_.get(); }
    // Set before the screen is shown; passed on to the detail screen.
    void setScreenRoutes(status::ScreenRoutes* routes) { screenRoutes_.set(routes); }
    status::RowRoutes* routes() const { return routes_.get(); }
    void setRoutes(status::RowRoutes* routes) { routes_.set(routes); }

    kit::ActivityIndicator* repliesIndicator() const { return repliesIndicator_; }
    // The embedded screen once the status is found.
    StatusDetailView* detailView() const { return detailView_; }
    bool isNotAvailable() const { return notAvailable_; }

    // Whether the failure means the status is gone or hidden from this account (not found, no
    // permission, the author suspended).
    static bool meansNotAvailable(const api::RequestError& error);

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;

protected:
    void load() override;

private:
    void fetchStatus();
    void embedStatus(const model::Status& status);
    void showFailure(const api::RequestError& error);

    QString statusId_;
    model::Account account_;
    timelines::TimelineAccount timelineAccount_;
    status::WeakDelegate<status::ScreenRoutes> screenRoutes_;
    status::WeakDelegate<status::RowRoutes> routes_;
    kit::ActivityIndicator* repliesIndicator_;
    QPointer<StatusDetailView> detailView_;
    bool notAvailable_ = false;
};

} // namespace nuvra::detail
