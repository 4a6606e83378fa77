/*
 * Builds an editable table inside a screen and connects its Edit button and row delete buttons.
 * Toggling the mode updates the cells on display, while a delete click is turned into an index
 * path and passed to the owner's callback. Nothing here removes the row from the table; that is
 * left to the callback. Colours set on the list are also kept for section headers made afterwards.
 */
#include "kit/EditableList.h"

#include "kit/FocusRing.h"
#include "kit/FormRow.h"
#include "kit/NavigationItem.h"
#include "kit/PaletteColors.h"
#include "kit/TableViewCell.h"

#include <QHBoxLayout>
#include <QLabel>

namespace nuvra::kit {

RowDeleteControl::RowDeleteControl(int diameter, QWidget* row) : QPushButton(QStringLiteral("−"), row) {
    setFixedSize(diameter, diameter);
    setCursor(Qt::PointingHandCursor);
    // Half the diameter as radius makes the square a circle: 22 gives 11px.
    setStyleSheet(QStringLiteral("QPushButton { color: white; font-weight: bold; border: none; "
                                 "border-radius: %1px; background: #ff3b30; }")
                      .arg(diameter / 2));
    // An explicit hide keeps the control from appearing along with its row before configure is
    // called.
    hide();
}

void RowDeleteControl::configure(const QString& rowTitle, bool editing) {
    setVisible(editing);
    setAccessibleName(tr("Delete %1").arg(rowTitle));
}

EditableList::EditableList(QWidget* screen, const QString& accessibleName, std::function<void(IndexPath)> deleteRow)
    : QWidget(screen),
      screen_(screen),
      tableView_(new TableView(this)),
      editButton_(new QPushButton(tr("Edit"), this)),
      deleteRow_(std::move(deleteRow)) {
    // The screen must not already have a layout, since Qt refuses to install a second one.
    auto* screenLayout = new QHBoxLayout(screen);
    screenLayout->setContentsMargins(0, 0, 0, 0);
    screenLayout->addWidget(this);
    auto* inset = new QHBoxLayout(this);
    inset->setContentsMargins(16, 0, 16, 0);
    inset->addWidget(tableView_);
    tableView_->setFrameShape(QFrame::NoFrame);
    tableView_->setAccessibleName(accessibleName);

    // A bar button: flat, in the tint.
    editButton_->setFlat(true);
    FocusRing::attach(editButton_);
    editButton_->setCursor(Qt::PointingHandCursor);
    connect(editButton_, &QPushButton::clicked, this, [this] { setEditing(!editing_); });
    NavigationItem::of(screen)->setRightItems({editButton_});
}

void EditableList::setEditing(bool editing) {
    editing_ = editing;
    editButton_->setText(editing ? tr("Done") : tr("Edit"));
    // Only cells on display are reached, and those without a delete control are skipped.
    for (TableViewCell* cell : tableView_->visibleCells())
        if (auto* control = cell->findChild<RowDeleteControl*>())
            control->setVisible(editing);
}

void EditableList::registerRow(const QString& identifier, const std::function<TableViewCell*()>& make) {
    // The factory is captured by value because the table calls it later, whenever it needs a new
    // cell.
    tableView_->registerCell(identifier, [this, make] {
        TableViewCell* cell = make();
        if (auto* control = cell->findChild<RowDeleteControl*>())
            connect(control, &QPushButton::clicked, this, [this, cell] {
                // The path is looked up at click time, as a cell's row can change after it is
                // made; a cell with no current path deletes nothing.
                if (const std::optional<IndexPath> path = tableView_->indexPathForCell(cell))
                    deleteRow_(*path);
            });
        return cell;
    });
}

QWidget* EditableList::sectionHeader(const QString& title) const {
    auto* label = new QLabel(title.toUpper());
    label->setFont(formFont(12, QFont::DemiBold));
    label->setContentsMargins(16, 16, 16, 6);
    label->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    // Until setColors has supplied a valid colour, the label keeps its default one.
    if (headerText_.isValid())
        setFormTextColor(label, headerText_);
    return label;
}

void EditableList::setColors(const QColor& background, const QColor& tint, const QColor& headerText) {
    headerText_ = headerText;
    setPaletteColors(screen_,
                     {{QPalette::Window, background}, {QPalette::Base, background}, {QPalette::Highlight, tint}});
    screen_->setAutoFillBackground(true);
    // Copies the screen's palette, so it must follow the change to that palette above.
    tableView_->setPalette(screen_->palette());
    setPaletteColors(editButton_, {{QPalette::ButtonText, tint}});
    editButton_->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; }").arg(tint.name()));
}

} // namespace nuvra::kit
