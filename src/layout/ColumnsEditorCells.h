#pragma once

#include "app/ResponderTheme.h"
#include "kit/FormControlRows.h"
#include "kit/TableViewCell.h"
#include "kit/TableViewHeaderFooterView.h"

class QLabel;
class QPushButton;

namespace nuvra::layout {

// A row of the columns editor: the edit control (delete for a current column, insert for one not
// shown), the kind's icon and title, and for a current column the reorder grip. The row itself is
// what a drag lifts.
class ColumnsEditorCell : public kit::TableViewCell {
    Q_OBJECT
public:
    static constexpr const char* kIdentifier = "column";

    ColumnsEditorCell();

    // `deleting`: a current column's row; `editable`: its edit control is shown (it keeps its
    // place when not).
    void configure(const QString& title, const QPixmap& icon, bool deleting, bool editable);

    QString title() const;
    QPushButton* editControl() const { return editControl_; }
    QWidget* reorderHandle() const { return handle_; }

signals:
    void editTapped();

private:
    QPushButton* editControl_;
    QLabel* image_;
    QLabel* label_;
    QWidget* handle_;
};

// The row of the switch that shows the columns' labels: a form's switch row, in the theme's colours.
class ColumnsEditorSwitchCell : public kit::FormSwitchRow, public app::ResponderTheme {
    Q_OBJECT
public:
    static constexpr const char* kIdentifier = "switch";

    ColumnsEditorSwitchCell();

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;
};

// A section's title band ("Current Columns", "More Columns").
class ColumnsEditorHeader : public kit::TableViewHeaderFooterView {
    Q_OBJECT
public:
    static constexpr const char* kIdentifier = "header";

    ColumnsEditorHeader();
    void setTitle(const QString& title);
    QString title() const;

private:
    QLabel* label_;
};

} // namespace nuvra::layout
