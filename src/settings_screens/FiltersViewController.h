#pragma once

#include "app/ResponderTheme.h"
#include "kit/EditableList.h"
#include "kit/TableView.h"
#include "kit/TableViewTypes.h"
#include "model/Account.h"
#include "store/Notifications.h"
#include "store/Results.h"

#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <vector>

class QLineEdit;

namespace nuvra::settings_screens {

// An account's mute filters in three sections, each sorted: muted words, muted users ("@" and the
// screen name) and muted applications (their names). A word is added through the add-word alert;
// any filter is removed by deleting its row (its delete control in editing mode, or "Delete" in
// its context menu). Removing a muted user asks the service to unmute first and keeps the row,
// with an error banner, when that fails. Rows follow the store as filters come and go.
class FiltersViewController : public QWidget,
                              public app::ResponderTheme,
                              public kit::TableViewDataSource,
                              public kit::TableViewDelegate {
    Q_OBJECT
public:
    enum Section { keywordsSection = 0, usersSection = 1, clientsSection = 2 };

    explicit FiltersViewController(const model::Account& account, QWidget* parent = nullptr);

    kit::TableView* tableView() const { return list_->tableView(); }
    // The "Mute words" button under the muted words, while that band is shown.
    QPushButton* addWordButton() const { return addWordButton_.data(); }
    QPushButton* editButton() const { return list_->editButton(); }
    bool isEditing() const { return list_->isEditing(); }
    void setEditing(bool editing) { list_->setEditing(editing); }
    // The row texts of a section, top to bottom.
    QStringList rowTexts(int section) const;
    // The open add-word alert, while it is shown.
    QDialog* addKeywordAlert() const { return alert_; }

    void showAddKeywordAlert();
    // Why a keyword cannot be added (blank, already muted), or empty when it can.
    QString keywordRefusal(const QString& keyword) const;
    // Removes the filter of a row (see the class comment).
    void deleteRow(kit::IndexPath path);

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;

    // The table's data source and delegate.
    int numberOfSections(const kit::TableView&) const override { return 3; }
    int numberOfRows(const kit::TableView& table, int section) const override;
    kit::TableViewCell* cellForRow(kit::TableView& table, kit::IndexPath path) override;
    QString identifierForRow(const kit::TableView& table, kit::IndexPath path) const override;
    void didSelectRow(kit::TableView& table, kit::IndexPath path) override;
    void contextMenuRequested(kit::TableView& table, kit::IndexPath path, const QPoint& globalPosition) override;
    int heightForHeaderInSection(const kit::TableView&, int) const override { return 44; }
    int heightForFooterInSection(const kit::TableView&, int section) const override;
    QWidget* viewForHeaderInSection(kit::TableView& table, int section) override;
    QWidget* viewForFooterInSection(kit::TableView& table, int section) override;

private:
    const store::Results& results(int section) const;
    void handleChange(int section, const store::CollectionChange& change);
    void deleteObject(const store::Object& object);

    model::Account account_;
    QString accountId_;
    store::Results keywords_;
    store::Results users_;
    store::Results clients_;
    std::vector<store::NotificationToken> notificationTokens_;
    kit::EditableList* list_;
    kit::TableView* tableView_;
    QPointer<QPushButton> addWordButton_;
    QPointer<QDialog> alert_;
    QColor tint_;
    QColor rowBackground_;
};

} // namespace nuvra::settings_screens
