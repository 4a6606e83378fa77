#pragma once

#include "layout/NavigationHostViewController.h"
#include "model/Account.h"
#include "settings_screens/SettingsScreensDelegate.h"
#include "shell/SceneDelegate.h"

#include <QListWidget>
#include <QPointer>

namespace nuvra::shell {

// The settings window of an account ("account_id" of its activity, else the current account; with
// neither it opens no window). It opens at 670 by 720 and can grow but not shrink below that. A list
// of panes beside the content picks what the content's stack shows: the general pane first, then
// the settings list, appearance, theme and accent colour, swipe gestures, filters and About. The
// stack also takes what the panes ask for: an account's columns editor, a profile.
class SettingsSceneDelegate : public SceneDelegate, public settings_screens::SettingsScreensDelegate {
    Q_OBJECT
public:
    static constexpr QSize kMinimumSize{670, 720};

    explicit SettingsSceneDelegate(QObject* parent = nullptr);

    void connect(const std::optional<app::UserActivity>& activity) override;
    std::optional<app::UserActivity> stateRestorationActivity() const override { return activity_; }
    bool belongsToAccount(const QString& accountId) const override {
        return !account_.isNull() && account_.id() == accountId;
    }

    const model::Account& account() const { return account_; }
    QListWidget* paneList() const { return panes_; }
    layout::NavigationHostViewController* stack() const { return stack_; }
    // The pane titles in the list's order.
    static QStringList paneTitles();
    void showPane(int index);

    void presentColumnsEditor(const model::Account& account) override;
    void showProfile(const QString& screenName, const model::Account& account) override;
    QStringList installedBrowsers() const override;
    void openLink(const QUrl& url) override;
    bool offersColumnCount() const override;

private:
    QWidget* makePane(int index);

    std::optional<app::UserActivity> activity_;
    model::Account account_;
    QPointer<QListWidget> panes_;
    QPointer<layout::NavigationHostViewController> stack_;
};

} // namespace nuvra::shell
