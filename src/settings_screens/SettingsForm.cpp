#include "settings_screens/SettingsForm.h"

#include "kit/PaletteColors.h"
#include "kit/TableViewCell.h"
#include "status/StatusFonts.h"

#include <QLabel>
#include <QResizeEvent>
#include <QScrollBar>
#include <QVBoxLayout>

namespace nuvra::settings_screens {

namespace {
constexpr int kSideInset = 20;
} // namespace

SettingsForm::SettingsForm(QWidget* parent)
    : QScrollArea(parent), content_(new QWidget), layout_(new QVBoxLayout(content_)) {
    // Only a holder: the Tab key goes to what it holds, and it scrolls to show that.
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout_->setContentsMargins(kSideInset, 8, kSideInset, 24);
    layout_->setSpacing(0);
    layout_->addStretch(1);
    setWidget(content_);
    registerForThemeChanges();
}

void SettingsForm::setHeaderWidget(QWidget* widget) {
    delete headerWidget_;
    headerWidget_ = widget;
    if (widget)
        layout_->insertWidget(0, widget);
}

int SettingsForm::addSection(const QString& header, const QList<QWidget*>& rows, const QString& footer) {
    auto* box = new QWidget(content_);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    boxLayout->setSpacing(6);
    auto* headerLabel = new QLabel(header.toUpper(), box);
    headerLabel->setTextFormat(Qt::PlainText);
    headerLabel->setFont(status::systemFont(12, QFont::DemiBold));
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
    footerLabel->setFont(status::systemFont(13));
    footerLabel->setContentsMargins(16, 0, 16, 0);
    footerLabel->setVisible(!footer.isEmpty());
    boxLayout->addWidget(footerLabel);
    if (header.isEmpty())
        boxLayout->insertSpacing(0, 18);
    layout_->insertWidget(layout_->count() - 1, box);
    sections_.append({box, headerLabel, group, groupLayout, footerLabel});
    const int index = int(sections_.size()) - 1;
    for (QWidget* row : rows)
        addRow(index, row);
    if (separator_.isValid()) {
        kit::setPaletteColors(group, {{QPalette::Window, separator_}});
        status::setTextColor(headerLabel, secondaryText_);
        status::setTextColor(footerLabel, secondaryText_);
    }
    return index;
}

void SettingsForm::addRow(int section, QWidget* row) {
    if (section < 0 || section >= sections_.size() || !row)
        return;
    Section& s = sections_[section];
    row->setParent(s.group);
    s.groupLayout->addWidget(row);
    fitRow(row);
    row->show();
}

void SettingsForm::setSectionVisible(int section, bool visible) {
    if (section >= 0 && section < sections_.size())
        sections_[section].box->setVisible(visible);
}

bool SettingsForm::isSectionVisible(int section) const {
    return section >= 0 && section < sections_.size() && !sections_[section].box->isHidden();
}

QList<QWidget*> SettingsForm::rows(int section) const {
    QList<QWidget*> out;
    if (section < 0 || section >= sections_.size())
        return out;
    const QVBoxLayout* layout = sections_[section].groupLayout;
    for (int i = 0; i < layout->count(); ++i)
        if (QWidget* widget = layout->itemAt(i)->widget())
            out.append(widget);
    return out;
}

QString SettingsForm::headerText(int section) const {
    return section >= 0 && section < sections_.size() ? sections_[section].header->text() : QString();
}

int SettingsForm::rowWidth() const {
    return std::max(200, viewport()->width() - 2 * kSideInset);
}

void SettingsForm::fitRow(QWidget* row) const {
    if (auto* cell = qobject_cast<kit::TableViewCell*>(row))
        row->setFixedHeight(cell->preferredHeight(rowWidth()));
}

void SettingsForm::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    for (int section = 0; section < sections_.size(); ++section)
        for (QWidget* row : rows(section))
            fitRow(row);
}

void SettingsForm::onThemeChange(const app::Theme& theme, const QColor&, const QColor&) {
    separator_ = theme.quotedBorder();
    secondaryText_ = theme.secondaryTextColor();
    kit::setPaletteColors(
        this, {{QPalette::Window, theme.secondaryBackground()}, {QPalette::Base, theme.secondaryBackground()}});
    kit::setPaletteColors(viewport(), {{QPalette::Window, theme.secondaryBackground()}});
    kit::setPaletteColors(content_, {{QPalette::Window, theme.secondaryBackground()}});
    viewport()->setAutoFillBackground(true);
    content_->setAutoFillBackground(true);
    for (const Section& section : sections_) {
        kit::setPaletteColors(section.group, {{QPalette::Window, separator_}});
        status::setTextColor(section.header, secondaryText_);
        status::setTextColor(section.footer, secondaryText_);
    }
}

} // namespace nuvra::settings_screens
