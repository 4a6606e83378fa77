#pragma once

#include "app/ResponderTheme.h"
#include "model/Account.h"
#include "status/ScreenRoutes.h"
#include "status/WeakDelegate.h"
#include "kit/SearchBar.h"
#include "timeline_screens/SearchShortcutsViewController.h"

#include <QPointer>
#include <QWidget>

namespace nuvra::timeline_screens {

class TrendsSettingsViewController;

// The root screen of a search column: a search field above the search shortcuts (saved searches
// and trends), the account avatar at the left of the bar (not when docked) and a button at the
// right that opens the trends-location picker. It shows no results itself: a query confirmed with
// Return in the field, a chosen trend or a chosen saved search goes to the screen routes as a
// search, once. Typing alone, or leaving the field, searches nothing; the query is trimmed and an
// empty one is not sent. Main thread.
class SearchView : public QWidget, public app::ResponderTheme {
    Q_OBJECT
public:
    SearchView(const model::Account& account, bool focusSearchBar, bool docked, QWidget* parent = nullptr);
    ~SearchView() override;

    // Where the searches and the account avatar's tap go; held weakly when a QObject.
    status::ScreenRoutes* screenRoutes() const { return screenRoutes_.get(); }
    void setScreenRoutes(status::ScreenRoutes* routes) { screenRoutes_.set(routes); }

    const model::Account& account() const { return account_; }
    bool docked() const { return docked_; }
    bool focusSearchBar() const { return focusSearchBar_; }
    kit::SearchBar* searchBar() const { return searchBar_; }
    SearchShortcutsViewController* shortcutsView() const { return shortcutsView_; }
    QWidget* currentViewController() const { return currentViewController_; }
    QWidget* settingsButton() const { return settingsButton_; }

    // Opens the trends-location picker anchored at the sender; returns the picker.
    TrendsSettingsViewController* settingsTapped(QWidget* sender);
    void showChild(QWidget* controller);

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* avatarButtonItem();
    void searchBarReturned(const QString& text);

    status::WeakDelegate<status::ScreenRoutes> screenRoutes_;
    model::Account account_;
    bool docked_;
    bool focusSearchBar_;
    kit::SearchBar* searchBar_;
    SearchShortcutsViewController* shortcutsView_;
    QPointer<QWidget> currentViewController_;
    QWidget* settingsButton_ = nullptr;
};

} // namespace nuvra::timeline_screens
