#pragma once

#include "app/Themed.h"
#include "layout/MediaTimelinePickerViewController.h"
#include "model/Account.h"
#include "model/AccountRows.h"
#include "model/ColumnType.h"

#include <QPointer>
#include <QWidget>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace nuvra::layout {

class ColumnsEditorRow;

// Where the user chooses an account's columns: the switch for the columns' labels, the current
// columns (reorder by their handle, remove by their delete control or by dragging them into "More
// Columns") and the columns not shown yet (add by their insert control; "Media Timeline" asks for
// its source first). Every change is written at once and announced with
// "PadLayoutViewController_columnsUpdated". The last column stays: it has no delete control and
// cannot be dragged away.
class ColumnsEditorViewController : public QWidget, public app::ResponderTheme {
    Q_OBJECT
public:
    enum Section { settingsSection = 0, currentSection = 1, moreSection = 2 };

    explicit ColumnsEditorViewController(const model::Account& account, QWidget* parent = nullptr);

    const std::vector<model::ColumnType>& availableColumns() const { return availableColumns_; }
    void reloadAvailableColumns();

    // The rows of a section as shown, top to bottom.
    std::vector<ColumnsEditorRow*> rows(Section section) const;
    QCheckBox* labelSwitch() const { return labelSwitch_; }
    QPushButton* doneButton() const { return doneButton_; }
    // The media source picker while it is open.
    MediaTimelinePickerViewController* picker() const { return picker_; }

    // The table's edits, as the controls run them.
    bool canEditCurrentColumns() const;
    void commitDelete(int row);
    void commitInsert(int row);
    // A current column's row released at (section, row); a drop on the switch row lands at the top.
    void moveRow(int sourceRow, Section section, int row);

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    friend class ColumnsEditorRow;
    void reloadTable();
    void announce(const QObject* object);
    bool write(const char* what, const std::function<void()>& block);
    void addMediaColumn(const model::ColumnType& type);
    // Where a row dragged to `y` (in the rows' coordinates) would land.
    std::pair<Section, int> dropTarget(int y) const;
    void dragMoved(ColumnsEditorRow* row, int y);
    void dragEnded(ColumnsEditorRow* row, int y);

    model::Account account_;
    model::ModelList<model::TwitterSavedSearch> savedSearches_;
    model::ModelList<model::TwitterList> lists_;
    std::vector<model::ColumnType> availableColumns_;
    QWidget* rowsView_;
    QWidget* currentBox_;
    QWidget* moreBox_;
    QVBoxLayout* currentLayout_;
    QVBoxLayout* moreLayout_;
    QCheckBox* labelSwitch_;
    QPushButton* doneButton_;
    QWidget* dropIndicator_;
    std::vector<ColumnsEditorRow*> currentRows_;
    std::vector<ColumnsEditorRow*> moreRows_;
    QPointer<MediaTimelinePickerViewController> picker_;
    QColor tint_;
};

// One row of the editor: the edit control, the kind's icon and title, and for a current column
// the reorder handle.
class ColumnsEditorRow : public QWidget {
    Q_OBJECT
public:
    ColumnsEditorRow(ColumnsEditorViewController* editor, ColumnsEditorViewController::Section section, int row,
                     const QString& title, const QString& icon, bool editable, QWidget* parent);

    ColumnsEditorViewController::Section section() const { return section_; }
    int row() const { return row_; }
    QString title() const;
    QPushButton* editControl() const { return editControl_; }
    QWidget* reorderHandle() const { return handle_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    ColumnsEditorViewController* editor_;
    ColumnsEditorViewController::Section section_;
    int row_;
    QPushButton* editControl_ = nullptr;
    QWidget* handle_ = nullptr;
    QLabel* label_;
    bool dragging_ = false;
};

} // namespace nuvra::layout
