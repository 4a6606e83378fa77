#pragma once

#include "kit/TableView.h"
#include "kit/TableViewTypes.h"

#include <QColor>
#include <QPushButton>
#include <QWidget>

#include <functional>

namespace nuvra::kit {

// The control that deletes its row of an editable list: a round red "−", shown only while the
// list is in editing mode, its accessible name naming the row. The row places it.
class RowDeleteControl : public QPushButton {
    Q_OBJECT
public:
    RowDeleteControl(int diameter, QWidget* row);

    // The title of its row and whether the list is in editing mode.
    void configure(const QString& rowTitle, bool editing);
};

// A list the user edits in place, filling its screen: a table inset from the screen's sides, and
// an "Edit" button in the screen's bar that turns editing mode on (the button then says "Done")
// and off. Each row holds one RowDeleteControl, shown in editing mode; a click on it hands its
// row to `deleteRow`. The screen stays the table's data source and delegate. Main thread.
class EditableList : public QWidget {
    Q_OBJECT
public:
    // Fills `screen` (its layout is the list's) and puts the Edit button in the screen's bar.
    EditableList(QWidget* screen, const QString& accessibleName, std::function<void(IndexPath)> deleteRow);

    TableView* tableView() const { return tableView_; }
    QPushButton* editButton() const { return editButton_; }
    bool isEditing() const { return editing_; }
    // Shows or hides the delete controls of the rows shown; a row built later asks isEditing.
    void setEditing(bool editing);

    // Registers a kind of row, made by `make`, whose delete control deletes its row.
    void registerRow(const QString& identifier, const std::function<TableViewCell*()>& make);

    // A section's header: its title in upper case, in the headers' colour. The table owns it.
    QWidget* sectionHeader(const QString& title) const;

    // The screen's background behind the rows, the tint of the Edit button (and of a dragged row's
    // place), and the headers' text.
    void setColors(const QColor& background, const QColor& tint, const QColor& headerText);

private:
    QWidget* screen_;
    TableView* tableView_;
    QPushButton* editButton_;
    std::function<void(IndexPath)> deleteRow_;
    bool editing_ = false;
    QColor headerText_;
};

} // namespace nuvra::kit
