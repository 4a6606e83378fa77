#pragma once

#include "app/ResponderTheme.h"
#include "model/Account.h"

#include <QUrl>
#include <QWidget>

class QLabel;
class QPushButton;

namespace nuvra::settings_screens {

class SettingRow;
class SettingsForm;
class SettingsScreensDelegate;

// The application's logo, version and maker, the rate button, the feedback mail, the two accounts
// to follow (each opens its profile) and the maker's other applications. Links leave only as
// http, https or mailto addresses; a store address this build lacks opens nothing.
class AboutViewController : public QWidget, public app::ResponderTheme {
    Q_OBJECT
public:
    AboutViewController(const model::Account& account, SettingsScreensDelegate* delegate, QWidget* parent = nullptr);

    static QString version(); // "Nuvra <short version>"

    SettingsForm* form() const { return form_; }
    QLabel* versionLabel() const { return versionLabel_; }
    QLabel* byLabel() const { return by_; }
    QPushButton* rateButton() const { return rateButton_; }
    SettingRow* feedbackRow() const { return feedback_; }
    SettingRow* serviceAccountRow() const { return serviceAccount_; }
    SettingRow* makerRow() const { return maker_; }
    // None in a build that names no page of the maker's other applications.
    SettingRow* moreAppsRow() const { return moreApps_; }

    void requestReviewManually();
    // Opens the address when it is http, https or mailto; false for any other.
    bool openLink(const QUrl& url);

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;

private:
    void sendFeedback();
    void showProfile(const QString& screenName);

    model::Account account_;
    SettingsScreensDelegate* delegate_;
    SettingsForm* form_;
    QLabel* logo_;
    QLabel* versionLabel_;
    QLabel* by_;
    QPushButton* rateButton_;
    SettingRow* feedback_;
    SettingRow* serviceAccount_;
    SettingRow* maker_;
    SettingRow* moreApps_ = nullptr;
};

} // namespace nuvra::settings_screens
