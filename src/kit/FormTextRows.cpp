/*
 * Puts a one-line field and a growing editor into form rows, both without a frame so that they
 * blend into the row's background. The constructors set the text and the accessible name, and the
 * colours follow through applyFormColors. For the growing editor that call also delivers the
 * placeholder.
 */
#include "kit/FormTextRows.h"

#include "kit/GrowingTextEdit.h"
#include "kit/PaletteColors.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace nuvra::kit {

namespace {

// Replaces the alpha of a copy instead of multiplying it, so a secondary colour that is already
// half transparent ends at 0.7, not 0.35.
QColor placeholderColor(const FormColors& colors) {
    QColor color = colors.secondaryText;
    color.setAlphaF(0.7f);
    return color;
}
} // namespace

FormTextFieldRow::FormTextFieldRow(const std::optional<QString>& placeholder, const std::optional<QString>& text,
                                   QWidget* parent)
    : FormRow(QString(), parent), textField_(new QLineEdit(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(kInset, 12, kInset, 12);
    layout->addWidget(textField_);
    textField_->setFrame(false);
    textField_->setText(text.value_or(QString()));
    // An absent placeholder leaves both the hint and the accessible name unset, while an absent
    // text simply gives an empty field.
    if (placeholder) {
        textField_->setPlaceholderText(*placeholder);
        textField_->setAccessibleName(*placeholder);
    }
}

void FormTextFieldRow::applyFormColors(const FormColors& colors) {
    setBackgroundColor(colors.rowBackground);
    setPaletteColors(textField_, {{QPalette::Text, colors.text},
                                  {QPalette::Base, colors.rowBackground},
                                  {QPalette::PlaceholderText, placeholderColor(colors)}});
}

FormTextViewRow::FormTextViewRow(const QString& placeholder, const std::optional<QString>& text, QWidget* parent)
    : FormRow(QString(), parent), textView_(new GrowingTextEdit(this)), placeholder_(placeholder) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kInset, 4, kInset, 4);
    layout->addWidget(textView_);
    textView_->setFrameShape(QFrame::NoFrame);
    textView_->setPlainText(text.value_or(QString()));
    // Named here, so a screen reader has a name even before the colours, and the placeholder with
    // them, arrive.
    textView_->setAccessibleName(placeholder);
}

bool FormTextViewRow::isShowingPlaceholder() const {
    return textView_->isShowingPlaceholder();
}

void FormTextViewRow::applyFormColors(const FormColors& colors) {
    setBackgroundColor(colors.rowBackground);
    setPaletteColors(textView_, {{QPalette::Text, colors.text},
                                 {QPalette::Base, colors.rowBackground},
                                 {QPalette::PlaceholderText, placeholderColor(colors)}});
    // The placeholder carries its own font and colour, so it is built again from the kept text at
    // every change of colours.
    TextAttributes attributes;
    attributes.font = textView_->font();
    attributes.foreground = placeholderColor(colors);
    textView_->setPlaceholder(AttributedText(placeholder_, attributes));
}

} // namespace nuvra::kit
