#pragma once

#include "app/ResponderTheme.h"
#include "kit/TableView.h"
#include "kit/TableViewTypes.h"
#include "layout/MediaTimelinePickerViewController.h"
#include "model/Account.h"
#include "model/AccountRows.h"
#include "model/ColumnType.h"

#include <QPointer>
#include <QWidget>
#include <vector>

class QPushButton;

namespace nuvra::kit {
class Switch;
}

namespace nuvra::layout {

class ColumnsEditorCell;

// Where the user chooses an account's columns: a table with the switch for the columns' labels,
// the current columns (dragged to reorder, removed by their delete control or by dragging them
// into "More Columns") and the columns not shown yet (added by their insert control; "Media
// Timeline" asks for its source first). Alt+Up and Alt+Down move the current column whose control
// has the focus. Every change is written at once and announced with
// "PadLayoutViewController_columnsUpdated". The last column stays: it has no delete control and
// cannot be dragged.
class ColumnsEditorViewController : public QWidget,
                                    public app::ResponderTheme,
                                    public kit::TableViewDataSource,
                                    public kit::TableViewDelegate {
    Q_OBJECT
public:
    enum Section { settingsSection = 0, currentSection = 1, moreSection = 2 };

    explicit ColumnsEditorViewController(const model::Account& account, QWidget* parent = nullptr);

    const std::vector<model::ColumnType>& availableColumns() const { return availableColumns_; }
    void reloadAvailableColumns();

    kit::TableView* tableView() const { return tableView_; }
    // The shown cells of a section, top to bottom.
    std::vector<ColumnsEditorCell*> rows(Section section) const;
    // The switch of the labels' row while it is shown.
    kit::Switch* labelSwitch() const;
    QPushButton* doneButton() const { return doneButton_; }
    // The media source picker while it is open.
    MediaTimelinePickerViewController* picker() const { return picker_; }

    // The table's edits, as the controls run them.
    bool canEditCurrentColumns() const;
    void commitDelete(int row);
    void commitInsert(int row);

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;

    // The table's data source and delegate.
    int numberOfSections(const kit::TableView&) const override { return 3; }
    int numberOfRows(const kit::TableView& table, int section) const override;
    kit::TableViewCell* cellForRow(kit::TableView& table, kit::IndexPath path) override;
    QString identifierForRow(const kit::TableView& table, kit::IndexPath path) const override;
    bool canMoveRow(const kit::TableView&, kit::IndexPath path) const override;
    // A current column's row dropped at `to`: on the switch's section it lands at the top; in
    // "More Columns" it is removed and offered there.
    void moveRow(kit::TableView&, kit::IndexPath from, kit::IndexPath to) override;
    // A current column's row takes the selection a click or the arrow keys give it, so the user
    // sees which row Alt+Up and Alt+Down move.
    bool shouldSelectRow(const kit::TableView&, kit::IndexPath path) const override;
    int heightForRow(const kit::TableView&, kit::IndexPath path) const override;
    int heightForHeaderInSection(const kit::TableView&, int section) const override;
    QWidget* viewForHeaderInSection(kit::TableView& table, int section) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void reloadTable();
    void readCurrentRows();
    void announce(const QObject* object);
    bool write(const char* what, const std::function<void()>& block);
    void addMediaColumn(const model::ColumnType& type);
    void editTapped(ColumnsEditorCell* cell);
    // Moves the current column of the focused row by `step` rows, keeping the focus on it.
    void moveFocusedColumn(int step);
    // Writes a current column's move to `row` of `section` (settings: the top; more: removed and
    // offered there) and reads the current columns again.
    void moveColumn(int sourceRow, Section section, int row);
    // The titles and icons of the current columns, read from the store with each reload.
    struct ColumnRow {
        QString title;
        QString icon;
    };

    model::Account account_;
    model::ModelList<model::TwitterSavedSearch> savedSearches_;
    model::ModelList<model::TwitterList> lists_;
    std::vector<model::ColumnType> availableColumns_;
    std::vector<ColumnRow> currentRows_;
    kit::TableView* tableView_;
    QPushButton* doneButton_;
    QPointer<MediaTimelinePickerViewController> picker_;
    QColor tint_;
    QColor rowBackground_;
    QColor rowSelection_;
};

} // namespace nuvra::layout
