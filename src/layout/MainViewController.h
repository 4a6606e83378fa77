#pragma once

#include "app/AccountDelegate.h"
#include "app/ResponderTheme.h"
#include "layout/DesktopWindowLayout.h"
#include "model/Account.h"
#include "platform/NotificationCenter.h"
#include "status/WeakDelegate.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

namespace nuvra::layout {

// The root of an account's main window: by the "interfaceIdiom" setting the tablet layout, the
// phone layout or, on the desktop, the column strip (or the compact window when "useCompactLayout"
// is on); built again whenever "it.orbeck.ios.nuvra.main_layout_change" arrives. Every layout but
// the compact window starts the account's refreshes (home, mentions, messages and each list column).
// Each time it is shown it checks, at most every 48 hours, for a newer beta build.
class MainViewController : public QWidget, public app::ResponderTheme {
    Q_OBJECT
public:
    explicit MainViewController(const model::Account& account, QWidget* parent = nullptr);
    ~MainViewController() override;

    const model::Account& account() const { return account_; }
    // Set by the window's scene after creation; handed on to the layout and its sidebar.
    void setAccountDelegate(app::AccountDelegate* delegate);
    app::AccountDelegate* accountDelegate() const { return accountDelegate_.get(); }
    // The desktop layout filling the window (a DesktopViewController or a
    // CompactDesktopViewController); nullptr while a touch layout fills it.
    DesktopWindowLayout* currentViewController() const;
    // Whatever layout fills the window, the touch layouts included.
    QWidget* layoutWidget() const { return currentViewController_; }

    void buildLayout();
    void checkForBetaVersion();
    // The alert offering the new beta, while it is open.
    QMessageBox* betaAlert() const { return betaAlert_; }

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void setCurrentViewController(QWidget* controller);
    void startUpdaters();
    void showBetaAlert();

    model::Account account_;
    status::WeakDelegate<app::AccountDelegate> accountDelegate_;
    QPointer<QWidget> currentViewController_;
    platform::NotificationToken layoutObservation_;
    QPointer<QMessageBox> betaAlert_;
};

} // namespace nuvra::layout
