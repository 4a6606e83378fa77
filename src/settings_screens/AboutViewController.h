#pragma once

#include "app/ResponderTheme.h"
#include "model/Account.h"

#include <QUrl>
#include <QWidget>

class QLabel;
class QPushButton;

namespace nuvra::kit {
class FormValueRow;
} // namespace nuvra::kit

namespace nuvra::settings_screens {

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
    kit::FormValueRow* feedbackRow() const { return feedback_; }
    kit::FormValueRow* serviceAccountRow() const { return serviceAccount_; }
    kit::FormValueRow* makerRow() const { return maker_; }
    // None in a build that names no page of the maker's other applications.
    kit::FormValueRow* moreAppsRow() const { return moreApps_; }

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
    kit::FormValueRow* feedback_;
    kit::FormValueRow* serviceAccount_;
    kit::FormValueRow* maker_;
    kit::FormValueRow* moreApps_ = nullptr;
};

} // namespace nuvra::settings_screens
