#pragma once

#include "kit/TableViewCell.h"

#include <QColor>
#include <QFont>

namespace nuvra::kit {

// The colours a form and its rows draw with. The form's owner makes them from its theme and hands
// them to the form, which passes them on to the rows it holds.
struct FormColors {
    QColor formBackground; // behind the groups and the sheet's rows
    QColor rowBackground;
    QColor text;
    QColor secondaryText;
    QColor tint;
    QColor separator; // between a group's rows, and a control's unselected track
    QColor selection; // a pressed or hovered row
};

// A row of a form: a table cell that takes the form's colours. Main thread.
class FormRow : public TableViewCell {
    Q_OBJECT
public:
    // The margin before a row's title and after its control.
    static constexpr int kInset = 16;

    explicit FormRow(const QString& reuseIdentifier = QString(), QWidget* parent = nullptr);

    virtual void applyFormColors(const FormColors& colors) = 0;
};

// The font of a form's texts: the application's, at `size` pixels.
QFont formFont(double size, QFont::Weight weight = QFont::Normal);
// Colours a label's text in both roles a label may draw with.
void setFormTextColor(QWidget* label, const QColor& color);
// The colours a control draws with: its face on the row's background, its selection and track in
// the tint.
void applyControlColors(QWidget* control, const FormColors& colors);

} // namespace nuvra::kit
