#pragma once

#include "app/ResponderTheme.h"
#include "kit/TableViewTypes.h"
#include "model/Account.h"
#include "model/StatusUpdateDraft.h"
#include "store/Results.h"

#include <QWidget>

#include <QDateTime>

#include <functional>
#include <optional>

class QPushButton;

namespace nuvra::kit {
class TableView;
}

namespace nuvra::compose_screens {

// The account's drafts, newest first, each row with its text and its attachments. Picking a row
// closes the list and hands the draft to didSelectDraft; a row swiped to the left, or deleted in
// editing mode, removes the draft with its attachment files. The draft kept of the composition
// the list was opened from (made at leaveOut) is not listed.
class DraftViewController : public QWidget,
                            public app::ResponderTheme,
                            public kit::TableViewDataSource,
                            public kit::TableViewDelegate {
    Q_OBJECT
public:
    explicit DraftViewController(const model::Account& account, const std::optional<QDateTime>& leaveOut = std::nullopt,
                                 QWidget* parent = nullptr);

    std::function<void(const model::StatusUpdateDraft&)> didSelectDraft;

    kit::TableView* tableView() const { return tableView_; }
    QPushButton* closeButton() const { return closeButton_; }
    QPushButton* editButton() const { return editButton_; }
    const store::Results& drafts() const { return drafts_; }
    bool isEditing() const { return editing_; }
    void setEditing(bool editing);
    // Deletes the draft at the row and its files.
    void deleteDraft(int row);
    void close();

    int numberOfRows(const kit::TableView& table, int section) const override;
    kit::TableViewCell* cellForRow(kit::TableView& table, kit::IndexPath path) override;
    QString identifierForRow(const kit::TableView& table, kit::IndexPath path) const override;
    void didSelectRow(kit::TableView& table, kit::IndexPath path) override;

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;

signals:
    void closed();

private:
    bool hasRow(int row) const;

    store::Results drafts_;
    store::NotificationToken draftsToken_; // drafts saved or removed elsewhere reload the list
    kit::TableView* tableView_;
    QPushButton* closeButton_;
    QPushButton* editButton_;
    bool editing_ = false;
};

} // namespace nuvra::compose_screens
