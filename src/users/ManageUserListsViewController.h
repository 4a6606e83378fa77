#pragma once

#include "kit/TableView.h"
#include "model/Account.h"
#include "model/TwitterList.h"
#include "model/User.h"
#include "store/Notifications.h"
#include "users/FormSheet.h"

#include <QSet>

#include <vector>

namespace nuvra::users {

// Which of the account's own lists hold a user: a check mark on each, toggled by a click. It loads
// the memberships and refreshes the account's stored lists; "Save" (enabled while the marks differ
// from what was loaded) sends every add and remove at once and closes when all are answered,
// naming in a red banner each one the service refused. Main thread only.
class ManageUserListsViewController : public FormSheet, public kit::TableViewDataSource, public kit::TableViewDelegate {
    Q_OBJECT
public:
    ManageUserListsViewController(const model::Account& account, const model::User& user, QWidget* parent = nullptr);
    ~ManageUserListsViewController() override;

    kit::TableView* tableView() const { return table_; }
    // The account's own lists, as shown.
    const std::vector<model::TwitterList>& lists() const { return lists_; }
    const QSet<QString>& initialMemberships() const { return initial_; }
    const QSet<QString>& currentMemberships() const { return current_; }
    bool membershipsLoaded() const { return loaded_; }
    // Checks or unchecks the list of the row.
    void toggleRow(int row);

    int numberOfRows(const kit::TableView& table, int section) const override;
    kit::TableViewCell* cellForRow(kit::TableView& table, kit::IndexPath path) override;
    QString identifierForRow(const kit::TableView& table, kit::IndexPath path) const override;
    bool shouldSelectRow(const kit::TableView& table, kit::IndexPath path) const override;
    void didSelectRow(kit::TableView& table, kit::IndexPath path) override;

    void save() override;

private:
    void readLists();
    void updateSaveButton();

    model::Account account_;
    model::User user_;
    kit::TableView* table_;
    store::NotificationToken token_;
    std::vector<model::TwitterList> lists_;
    QSet<QString> initial_;
    QSet<QString> current_;
    bool loaded_ = false;
};

} // namespace nuvra::users
