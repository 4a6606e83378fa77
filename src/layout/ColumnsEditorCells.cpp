/*
 * Provides the rows and the section header of the columns editor. The column row builds its
 * widgets and layout once in the constructor, and configure then sets everything that depends on
 * the column shown, so the same cell can be configured again for another column. The switch row
 * gets its colours through theme changes, and the header is a single label.
 */
#include "layout/ColumnsEditorCells.h"

#include "app/FormTheming.h"
#include "kit/FocusRing.h"
#include "kit/Switch.h"
#include "status/StatusFonts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace nuvra::layout {

// Each child is given the cell as parent, so Qt deletes it along with the cell.
ColumnsEditorCell::ColumnsEditorCell()
    : kit::TableViewCell(QString::fromLatin1(kIdentifier)),
      editControl_(new QPushButton(this)),
      image_(new QLabel(this)),
      label_(new QLabel(this)),
      handle_(new QLabel(QStringLiteral("≡"), this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->setSpacing(12);
    editControl_->setFixedSize(22, 22);
    editControl_->setCursor(Qt::PointingHandCursor);
    // A control that cannot be used is not shown, but keeps its place.
    QSizePolicy keep = editControl_->sizePolicy();
    // Without this, hiding the control would move the icon and title left by 34 pixels: its width
    // of 22 plus the spacing of 12. The policy is a copy, so it has to be set back on the control
    // to count.
    keep.setRetainSizeWhenHidden(true);
    editControl_->setSizePolicy(keep);
    layout->addWidget(editControl_);
    connect(editControl_, &QPushButton::clicked, this, &ColumnsEditorCell::editTapped);
    // Its frameless circle draws no focus of its own.
    kit::FocusRing::attach(editControl_)->setRadius(13);
    image_->setFixedSize(24, 24);
    layout->addWidget(image_);
    // QLabel guesses the format by default, so a title containing markup would otherwise be
    // rendered instead of shown as typed.
    label_->setTextFormat(Qt::PlainText);
    label_->setFont(status::systemFont(15));
    // The stretch gives the title all spare width, which keeps the grip at the right edge.
    layout->addWidget(label_, 1);
    // The grip only shows that the row can be dragged: a press on it is the row's.
    handle_->setFixedSize(28, 24);
    // The cast relies on the constructor having created the grip as a QLabel.
    static_cast<QLabel*>(handle_)->setAlignment(Qt::AlignCenter);
    handle_->setCursor(Qt::OpenHandCursor);
    handle_->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(handle_);
}

// The two flags are independent: deleting chooses the sign, the colour and whether the grip shows,
// while editable only shows or hides the control. With deleting true and editable false, the row
// has a grip but no visible minus.
void ColumnsEditorCell::configure(const QString& title, const QPixmap& icon, bool deleting, bool editable) {
    label_->setText(title);
    // The row reads as its column, not with its grip's glyph.
    setAccessibleName(title);
    image_->setPixmap(icon);
    editControl_->setText(deleting ? QStringLiteral("−") : QStringLiteral("+"));
    editControl_->setAccessibleName(deleting ? tr("Delete %1").arg(title) : tr("Insert %1").arg(title));
    // A radius of 11 is half the control's 22 pixels, which makes the square a circle.
    editControl_->setStyleSheet(QStringLiteral("QPushButton { color: white; font-weight: bold; border: none; "
                                               "border-radius: 11px; background: %1; }")
                                    .arg(deleting ? QStringLiteral("#ff3b30") : QStringLiteral("#34c759")));
    editControl_->setVisible(editable);
    // Unlike the edit control, the hidden grip keeps no place, so the title gains its 28 pixels
    // and the spacing of 12.
    handle_->setVisible(deleting);
    handle_->setAccessibleName(tr("Reorder %1").arg(title));
    handle_->setForegroundRole(QPalette::PlaceholderText);
}

// The label is the only store of the title, so this is empty until configure has run.
QString ColumnsEditorCell::title() const {
    return label_->text();
}

ColumnsEditorSwitchCell::ColumnsEditorSwitchCell()
    : kit::FormSwitchRow(tr("Show Columns Label"), false, {}, QString::fromLatin1(kIdentifier)) {
    registerForThemeChanges();
}

void ColumnsEditorSwitchCell::onThemeChange(const app::Theme& theme, const QColor& tint, const QColor&) {
    applyFormColors(app::formColors(theme, tint));
}

ColumnsEditorHeader::ColumnsEditorHeader()
    : kit::TableViewHeaderFooterView(QString::fromLatin1(kIdentifier)), label_(new QLabel(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 18, 16, 6);
    label_->setFont(status::systemFont(13, QFont::DemiBold));
    // Bottom alignment puts any extra header height above the text, keeping it close to the rows
    // below.
    layout->addWidget(label_, 0, Qt::AlignBottom);
}

void ColumnsEditorHeader::setTitle(const QString& title) {
    label_->setText(title);
}

QString ColumnsEditorHeader::title() const {
    return label_->text();
}

} // namespace nuvra::layout
