#pragma once

#include "app/ResponderTheme.h"
#include "kit/TableViewTypes.h"
#include "model/Account.h"
#include "model/ColumnType.h"
#include "model/AccountRows.h"
#include "model/TwitterList.h"
#include "store/Notifications.h"

#include <QPointer>
#include <QWidget>
#include <vector>

class QToolButton;

namespace nuvra::kit {
class TableView;
}

namespace nuvra::layout {

class MenuViewController;

// What the menu of the tablet and phone layouts asks of its layout.
class MenuViewControllerDelegate {
public:
    virtual ~MenuViewControllerDelegate() = default;
    virtual void menuDidSelectColumnType(MenuViewController* menu, const model::ColumnType& type) = 0;
    virtual void menuDidSelectList(MenuViewController* menu, const model::TwitterList& list) = 0;
    virtual void menuDidSelectSavedSearch(MenuViewController* menu, const model::TwitterSavedSearch& search) = 0;
    // sourceView: the account header, to anchor the selector at.
    virtual void menuDidRequestAccountChooser(MenuViewController* menu, QWidget* sourceView) = 0;
    virtual void menuDidRequestSettings(MenuViewController* menu) = 0;
};

// The menu the touch layouts uncover when their content slides aside: the fixed column kinds in
// two groups, then the account's lists ("Lists") and saved searches ("Saved searches"), each group
// headed only when it has rows; a toolbar at the bottom with the account header (avatar and
// switch sign, opening the account chooser), the night-mode button (only while the appearance
// does not follow the system) and the settings button. Follows the store: the account, its lists
// and its saved searches. Main thread only.
class MenuViewController : public QWidget,
                           public app::ResponderTheme,
                           public kit::TableViewDataSource,
                           public kit::TableViewDelegate {
    Q_OBJECT
public:
    explicit MenuViewController(const model::Account& account, QWidget* parent = nullptr);
    ~MenuViewController() override;

    void setDelegate(MenuViewControllerDelegate* delegate) { delegate_ = delegate; }
    const model::Account& account() const { return account_; }
    kit::TableView* tableView() const { return tableView_; }
    QWidget* toolbar() const { return toolbar_; }
    QWidget* avatarContainer() const { return avatarContainer_; }
    QToolButton* nightModeButton() const { return nightModeButton_; }
    QToolButton* settingsButton() const { return settingsButton_; }

    // What a row stands for; none for a row that is not there.
    std::optional<model::ColumnType> columnTypeAt(kit::IndexPath path) const;
    void toggleNightMode();
    void showAccountChooser();
    void showSettings();
    void updateToolbarItems();

    int numberOfSections(const kit::TableView&) const override;
    int numberOfRows(const kit::TableView& table, int section) const override;
    kit::TableViewCell* cellForRow(kit::TableView& table, kit::IndexPath path) override;
    QString identifierForRow(const kit::TableView& table, kit::IndexPath path) const override;
    int heightForRow(const kit::TableView&, kit::IndexPath) const override { return 48; }
    void didSelectRow(kit::TableView& table, kit::IndexPath path) override;
    int heightForHeaderInSection(const kit::TableView& table, int section) const override;
    QWidget* viewForHeaderInSection(kit::TableView& table, int section) override;

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static constexpr int kFixedSections = 2;
    static constexpr int kToolbarHeight = 48;

    MenuViewControllerDelegate* delegate_ = nullptr;
    std::vector<std::vector<model::ColumnType>> sections_;
    model::Account account_;
    model::ModelList<model::TwitterList> lists_;
    model::ModelList<model::TwitterSavedSearch> savedSearches_;
    std::vector<store::NotificationToken> tokens_;
    kit::TableView* tableView_;
    QWidget* toolbar_;
    QToolButton* nightModeButton_;
    QToolButton* settingsButton_;
    QWidget* avatarContainer_;
    QColor tint_;
    QColor textColor_;
    QColor selectionColor_;
    QColor headerColor_;
};

} // namespace nuvra::layout
