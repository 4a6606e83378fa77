/*
 * Builds a scrolling column in one vertical layout that ends in a stretch, so sections and rows go
 * in just before that last item and stay packed at the top. A section's index in sections_ is the
 * handle callers pass back later, and sections are only appended, so an index stays good. Section
 * rows pass through addRow, which parents, sizes and colours them, while rows put straight in the
 * column are coloured but not sized. The colours are stored, so setColors may come before or after
 * the rows, and a resize measures the section rows again.
 */
#include "kit/Form.h"

#include "kit/PaletteColors.h"

#include <QLabel>
#include <QResizeEvent>
#include <QScrollBar>
#include <QVBoxLayout>

namespace nuvra::kit {

Form::Form(QWidget* parent) : QScrollArea(parent), content_(new QWidget), layout_(new QVBoxLayout(content_)) {
    // Only a holder: the Tab key goes to what it holds, and it scrolls to show that.
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, which is why the column needs no horizontal scroll
    // bar.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setAccessibleName(tr("Scroll"));
    layout_->setContentsMargins(20, 8, 20, 24);
    layout_->setSpacing(0);
    layout_->addStretch(1);
    setWidget(content_);
}

void Form::setColumnMargins(const QMargins& margins) {
    layout_->setContentsMargins(margins);
}

void Form::setColumnSpacing(int spacing) {
    layout_->setSpacing(spacing);
}

// Deletes the previous header at once, so the caller must not use it afterwards; null only removes
// it. The QPointer reads null once that widget has been destroyed elsewhere, and the delete then
// does nothing.
void Form::setHeaderWidget(QWidget* widget) {
    delete headerWidget_;
    headerWidget_ = widget;
    if (widget)
        layout_->insertWidget(0, widget);
}

int Form::addSection(const QString& header, const QList<QWidget*>& rows, const QString& footer) {
    auto* box = new QWidget(content_);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    boxLayout->setSpacing(6);
    auto* headerLabel = new QLabel(header.toUpper(), box);
    headerLabel->setTextFormat(Qt::PlainText);
    headerLabel->setFont(formFont(12, QFont::DemiBold));
    headerLabel->setContentsMargins(16, 18, 16, 0);
    headerLabel->setVisible(!header.isEmpty());
    boxLayout->addWidget(headerLabel);
    auto* group = new QWidget(box);
    group->setAutoFillBackground(true);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->setContentsMargins(0, 0, 0, 0);
    groupLayout->setSpacing(1); // the group's colour shows between the rows as their separator
    boxLayout->addWidget(group);
    auto* footerLabel = new QLabel(footer, box);
    footerLabel->setTextFormat(Qt::PlainText);
    footerLabel->setWordWrap(true);
    footerLabel->setFont(formFont(13));
    footerLabel->setContentsMargins(16, 0, 16, 0);
    footerLabel->setVisible(!footer.isEmpty());
    boxLayout->addWidget(footerLabel);
    // Stands in for the hidden header label, whose top margin is also 18, so that a section
    // without a header still keeps its distance from what is above.
    if (header.isEmpty())
        boxLayout->insertSpacing(0, 18);
    // The stretch sits at count() - 1: with nothing else in the column the first box goes in at 0,
    // the second at 1.
    layout_->insertWidget(layout_->count() - 1, box);
    sections_.append({box, headerLabel, group, groupLayout, footerLabel});
    const int index = int(sections_.size()) - 1;
    // The section has to be in the list by now, because addRow looks it up by index. Null rows are
    // skipped there.
    for (QWidget* row : rows)
        addRow(index, row);
    colorSection(sections_.last());
    return index;
}

// Makes the group the row's parent and so its owner. With a bad index nothing happens and the row
// stays with the caller. setParent() hides a widget, hence the show() at the end.
void Form::addRow(int section, QWidget* row) {
    if (section < 0 || section >= sections_.size() || !row)
        return;
    Section& s = sections_[section];
    row->setParent(s.group);
    s.groupLayout->addWidget(row);
    fitRow(row);
    colorRow(row);
    row->show();
}

void Form::addColumnRow(QWidget* row) {
    if (!row)
        return;
    layout_->insertWidget(layout_->count() - 1, row);
    // Held through a QPointer because the row may be deleted elsewhere; setColors skips the
    // entries that have become null.
    columnRows_.append(row);
    colorRow(row);
}

void Form::addColumnSpacing(int points) {
    layout_->insertSpacing(layout_->count() - 1, points);
}

void Form::setSectionVisible(int section, bool visible) {
    if (section >= 0 && section < sections_.size())
        sections_[section].box->setVisible(visible);
}

// Asks for the box's own hidden flag, not isVisible(), so a section of a form that is not on
// screen yet still counts as visible.
bool Form::isSectionVisible(int section) const {
    return section >= 0 && section < sections_.size() && !sections_[section].box->isHidden();
}

// The group's layout is the only list of the rows, so a deleted row drops out by itself. They come
// in display order, and a bad index gives an empty list.
QList<QWidget*> Form::rows(int section) const {
    QList<QWidget*> out;
    if (section < 0 || section >= sections_.size())
        return out;
    const QVBoxLayout* layout = sections_[section].groupLayout;
    for (int i = 0; i < layout->count(); ++i)
        if (QWidget* widget = layout->itemAt(i)->widget())
            out.append(widget);
    return out;
}

QString Form::headerText(int section) const {
    return section >= 0 && section < sections_.size() ? sections_[section].header->text() : QString();
}

// The width at which rows are measured: a viewport of 400 with side margins of 20 gives 360. The
// floor of 200 keeps a form that is very narrow or not laid out yet from measuring at a tiny or
// negative width.
int Form::rowWidth() const {
    const QMargins margins = layout_->contentsMargins();
    return std::max(200, viewport()->width() - margins.left() - margins.right());
}

void Form::fitRow(QWidget* row) const {
    if (auto* cell = qobject_cast<TableViewCell*>(row))
        row->setFixedHeight(cell->preferredHeight(rowWidth()));
}

// A cell's preferred height may depend on its width, so the section rows are fitted again.
void Form::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    for (int section = 0; section < sections_.size(); ++section)
        for (QWidget* row : rows(section))
            fitRow(row);
}

void Form::colorSection(const Section& section) const {
    // Before the first setColors the separator is invalid and the labels and group keep their
    // default palette.
    if (!colors_.separator.isValid())
        return;
    setPaletteColors(section.group, {{QPalette::Window, colors_.separator}});
    setFormTextColor(section.header, colors_.secondaryText);
    setFormTextColor(section.footer, colors_.secondaryText);
}

void Form::colorRow(QWidget* row) const {
    if (auto* formRow = qobject_cast<FormRow*>(row); formRow && colors_.rowBackground.isValid())
        formRow->applyFormColors(colors_);
}

// Stores the colours first, because colorSection and colorRow read them from colors_. The viewport
// and the content both fill their background, so the form's colour shows wherever no row covers
// it.
void Form::setColors(const FormColors& colors) {
    colors_ = colors;
    setPaletteColors(this, {{QPalette::Window, colors.formBackground}, {QPalette::Base, colors.formBackground}});
    setPaletteColors(viewport(), {{QPalette::Window, colors.formBackground}});
    setPaletteColors(content_, {{QPalette::Window, colors.formBackground}});
    viewport()->setAutoFillBackground(true);
    content_->setAutoFillBackground(true);
    for (int section = 0; section < sections_.size(); ++section) {
        colorSection(sections_[section]);
        for (QWidget* row : rows(section))
            colorRow(row);
    }
    for (const QPointer<QWidget>& row : columnRows_)
        if (row)
            colorRow(row);
}

} // namespace nuvra::kit
