#pragma once

#include "kit/FormRow.h"
#include "kit/GrowingTextEdit.h"

#include <QLineEdit>
#include <optional>

namespace nuvra::kit {

// A one-line text field with an optional placeholder, which also names it.
class FormTextFieldRow : public FormRow {
    Q_OBJECT
public:
    FormTextFieldRow(const std::optional<QString>& placeholder, const std::optional<QString>& text,
                     QWidget* parent = nullptr);
    QLineEdit* textField() const { return textField_; }
    void applyFormColors(const FormColors& colors) override;

private:
    QLineEdit* textField_;
};

// A text of several lines that grows with its text, its placeholder shown while it is empty.
class FormTextViewRow : public FormRow {
    Q_OBJECT
public:
    FormTextViewRow(const QString& placeholder, const std::optional<QString>& text, QWidget* parent = nullptr);
    GrowingTextEdit* textView() const { return textView_; }
    bool isShowingPlaceholder() const;
    void applyFormColors(const FormColors& colors) override;

private:
    GrowingTextEdit* textView_;
    QString placeholder_;
};

} // namespace nuvra::kit
