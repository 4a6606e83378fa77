#pragma once

#include "api/RequestTask.h"
#include "api/TwitterClient.h"
#include "app/ResponderTheme.h"
#include "kit/EmptyStateView.h"
#include "kit/SearchBar.h"
#include "kit/TableView.h"
#include "model/Account.h"
#include "model/User.h"

#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace nuvra::messages {

// "Start conversation": a table of users with a search field above it. It opens with the users the
// account follows, as stored; each change of the search text that is not blank starts a people
// search and cancels the one before, and a reply replaces the rows. A click on a row hands the user
// to didSelectUser; the opener closes the picker. "Cancel" closes it without a pick. A store that
// cannot be read or a failed search shows its error in place of the rows. Main thread only.
class UserPickerViewController : public QWidget,
                                 public kit::TableViewDataSource,
                                 public kit::TableViewDelegate,
                                 public app::ResponderTheme {
    Q_OBJECT
public:
    static constexpr int kSearchCount = 100;

    explicit UserPickerViewController(const model::Account& account, QWidget* parent = nullptr);
    ~UserPickerViewController() override;

    std::function<void(const model::User&)> didSelectUser;

    const std::vector<model::User>& users() const { return users_; }
    kit::TableView* tableView() const { return tableView_; }
    kit::SearchBar* searchBar() const { return searchBar_; }
    QPushButton* cancelButton() const { return cancelButton_; }
    kit::EmptyStateView* emptyView() const { return emptyView_; }
    // The search started last, until its reply; cancelled when the next one starts.
    const api::RequestTask& searchTask() const { return searchTask_; }

    void search(const QString& text);
    // Closes the picker's window without a pick.
    void done();

    int numberOfRows(const kit::TableView& table, int section) const override;
    kit::TableViewCell* cellForRow(kit::TableView& table, kit::IndexPath path) override;
    QString identifierForRow(const kit::TableView& table, kit::IndexPath path) const override;
    void didSelectRow(kit::TableView& table, kit::IndexPath path) override;

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;
    void onTextSizeChange(double size) override;

signals:
    void usersChanged();
    void closeRequested();

private:
    void showUsers(std::vector<model::User> users);
    void showError(const QString& text);

    model::Account account_;
    std::shared_ptr<api::TwitterClient> client_;
    std::vector<model::User> users_;
    api::RequestTask searchTask_;
    kit::SearchBar* searchBar_;
    QPushButton* cancelButton_;
    kit::TableView* tableView_;
    kit::EmptyStateView* emptyView_;
    quint64 searchGeneration_ = 0;
};

} // namespace nuvra::messages
