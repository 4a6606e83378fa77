#pragma once

#include "app/ResponderTheme.h"
#include "kit/EditableList.h"
#include "kit/TableView.h"
#include "kit/TableViewTypes.h"
#include "settings/SwipeGestures.h"

#include <QPointer>
#include <QPushButton>
#include <QWidget>

namespace nuvra::settings_screens {

// Which actions a right and a left swipe on a status offer: two lists of at most three actions
// (adding stops at three; a drag may still move a fourth in). Rows are added from the "Add
// Gesture" button's sheet, deleted by their delete control in editing mode, and dragged to reorder,
// also from one side to the other. Every change stores "swipeGestures" at once.
class GestureSettingViewController : public QWidget,
                                     public app::ResponderTheme,
                                     public kit::TableViewDataSource,
                                     public kit::TableViewDelegate {
    Q_OBJECT
public:
    enum Section { rightSection = 0, leftSection = 1 };
    static constexpr int kMaximumActions = 3;

    explicit GestureSettingViewController(QWidget* parent = nullptr);

    const settings::SwipeGestures& gestures() const { return gestures_; }
    kit::TableView* tableView() const { return list_->tableView(); }
    // The side's "Add Gesture" button, while the side holds fewer than three and its band is shown.
    QPushButton* addButton(int section) const { return addButtons_[section == rightSection ? 0 : 1].data(); }
    QPushButton* editButton() const { return list_->editButton(); }
    bool isEditing() const { return list_->isEditing(); }
    void setEditing(bool editing) { list_->setEditing(editing); }

    // The actions the add sheet of a side offers: those not on that side yet, in declaration order.
    QList<settings::StatusAction> addableActions(int section) const;
    void addAction(int section, settings::StatusAction action);
    void deleteRow(kit::IndexPath path);
    void showAddSheet(int section);

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;

    int numberOfSections(const kit::TableView&) const override { return 2; }
    int numberOfRows(const kit::TableView& table, int section) const override;
    kit::TableViewCell* cellForRow(kit::TableView& table, kit::IndexPath path) override;
    QString identifierForRow(const kit::TableView& table, kit::IndexPath path) const override;
    bool canMoveRow(const kit::TableView&, kit::IndexPath) const override { return true; }
    void moveRow(kit::TableView& table, kit::IndexPath from, kit::IndexPath to) override;
    bool shouldSelectRow(const kit::TableView&, kit::IndexPath) const override { return false; }
    int heightForRow(const kit::TableView&, kit::IndexPath) const override { return 44; }
    int heightForHeaderInSection(const kit::TableView&, int) const override { return 44; }
    int heightForFooterInSection(const kit::TableView&, int section) const override;
    QWidget* viewForHeaderInSection(kit::TableView& table, int section) override;
    QWidget* viewForFooterInSection(kit::TableView& table, int section) override;

private:
    QList<settings::StatusAction>& side(int section);
    const QList<settings::StatusAction>& side(int section) const;
    void save();

    settings::SwipeGestures gestures_;
    kit::EditableList* list_;
    kit::TableView* tableView_;
    QPointer<QPushButton> addButtons_[2];
    QColor tint_;
    QColor rowBackground_;
    QColor rowSelection_;
    QColor primaryText_;
};

} // namespace nuvra::settings_screens
