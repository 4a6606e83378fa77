#include "users/FormCells.h"

#include "kit/PaletteColors.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace nuvra::users {

namespace {
constexpr int inset = 16;

void fillBackground(QWidget* row, const QColor& color) {
    row->setAutoFillBackground(true);
    kit::setPaletteColors(row, {{QPalette::Window, color}});
}

QColor placeholderColor(const app::Theme& theme) {
    QColor color = theme.secondaryTextColor();
    color.setAlphaF(0.7f);
    return color;
}
} // namespace

FormTextFieldCell::FormTextFieldCell(const std::optional<QString>& placeholder, const std::optional<QString>& text,
                                     QWidget* parent)
    : QWidget(parent), textField_(new QLineEdit(this)), placeholder_(placeholder) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(inset, 12, inset, 12);
    layout->addWidget(textField_);
    textField_->setFrame(false);
    textField_->setText(text.value_or(QString()));
    if (placeholder_) {
        textField_->setPlaceholderText(*placeholder_);
        textField_->setAccessibleName(*placeholder_);
    }
    registerForThemeChanges();
}

void FormTextFieldCell::onThemeChange(const app::Theme& theme, const QColor&, const QColor&) {
    fillBackground(this, theme.mainBackground());
    kit::setPaletteColors(textField_, {{QPalette::Text, theme.primaryTextColor()},
                                       {QPalette::Base, theme.mainBackground()},
                                       {QPalette::PlaceholderText, placeholderColor(theme)}});
}

FormTextViewCell::FormTextViewCell(const QString& placeholder, const std::optional<QString>& text, QWidget* parent)
    : QWidget(parent), textView_(new kit::GrowingTextEdit(this)), placeholder_(placeholder) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(inset, 4, inset, 4);
    layout->addWidget(textView_);
    textView_->setFrameShape(QFrame::NoFrame);
    textView_->setPlainText(text.value_or(QString()));
    textView_->setAccessibleName(placeholder);
    registerForThemeChanges();
}

void FormTextViewCell::onThemeChange(const app::Theme& theme, const QColor&, const QColor&) {
    fillBackground(this, theme.mainBackground());
    kit::setPaletteColors(textView_, {{QPalette::Text, theme.primaryTextColor()},
                                      {QPalette::Base, theme.mainBackground()},
                                      {QPalette::PlaceholderText, placeholderColor(theme)}});
    kit::TextAttributes attributes;
    attributes.font = textView_->font();
    attributes.foreground = placeholderColor(theme);
    textView_->setPlaceholder(kit::AttributedText(placeholder_, attributes));
}

FormSwitchCell::FormSwitchCell(const QString& title, bool isOn, QWidget* parent)
    : QWidget(parent), label_(new QLabel(title, this)), switch_(new kit::Switch(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(inset, 0, inset, 0);
    layout->addWidget(label_, 1);
    layout->addWidget(switch_);
    switch_->setCheckable(true);
    switch_->setChecked(isOn);
    switch_->setAccessibleName(title);
    setMinimumHeight(minimumRowHeight);
    registerForThemeChanges();
}

void FormSwitchCell::onThemeChange(const app::Theme& theme, const QColor& tint, const QColor&) {
    fillBackground(this, theme.mainBackground());
    kit::setPaletteColors(label_, {{QPalette::WindowText, theme.primaryTextColor()}});
    kit::setPaletteColors(switch_, {{QPalette::Highlight, tint}});
}

FormSeparator::FormSeparator(QWidget* parent) : QWidget(parent) {
    setFixedHeight(1);
    registerForThemeChanges();
}

void FormSeparator::onThemeChange(const app::Theme& theme, const QColor&, const QColor&) {
    fillBackground(this, theme.quotedBorder());
}

} // namespace nuvra::users
