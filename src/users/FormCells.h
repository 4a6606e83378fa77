#pragma once

#include "app/ResponderTheme.h"
#include "kit/GrowingTextEdit.h"
#include "kit/Switch.h"

#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <optional>

namespace nuvra::users {

// The rows of the edit forms (a list, the own profile), stacked one under another on the main
// background, 16 points in from both sides, each following the theme. Main thread.

// A one-line text field with an optional placeholder.
class FormTextFieldCell : public QWidget, public app::ResponderTheme {
    Q_OBJECT
public:
    FormTextFieldCell(const std::optional<QString>& placeholder, const std::optional<QString>& text,
                      QWidget* parent = nullptr);
    QLineEdit* textField() const { return textField_; }
    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;

private:
    QLineEdit* textField_;
    std::optional<QString> placeholder_;
};

// A text of several lines that grows with its text, its placeholder shown while it is empty.
class FormTextViewCell : public QWidget, public app::ResponderTheme {
    Q_OBJECT
public:
    FormTextViewCell(const QString& placeholder, const std::optional<QString>& text, QWidget* parent = nullptr);
    kit::GrowingTextEdit* textView() const { return textView_; }
    bool isShowingPlaceholder() const { return textView_->isShowingPlaceholder(); }
    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;

private:
    kit::GrowingTextEdit* textView_;
    QString placeholder_;
};

// A title with a switch at its end; at least 48 points high.
class FormSwitchCell : public QWidget, public app::ResponderTheme {
    Q_OBJECT
public:
    static constexpr int minimumRowHeight = 48;
    FormSwitchCell(const QString& title, bool isOn, QWidget* parent = nullptr);
    QLabel* label() const { return label_; }
    kit::Switch* toggle() const { return switch_; }
    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;

private:
    QLabel* label_;
    kit::Switch* switch_;
};

// A hairline between rows.
class FormSeparator : public QWidget, public app::ResponderTheme {
    Q_OBJECT
public:
    explicit FormSeparator(QWidget* parent = nullptr);
    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;
};

} // namespace nuvra::users
