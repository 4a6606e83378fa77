#pragma once

#include "api/RequestError.h"
#include "app/ResponderTheme.h"
#include "kit/ActivityIndicator.h"
#include "kit/Form.h"

#include <QLabel>
#include <QPushButton>
#include <QWidget>

namespace nuvra::users {

// What the edit forms share: a bar with "Cancel", the title and "Save" (a spinner in its place
// while a save runs), over a form whose rows stand straight in its column, a hairline apart. Dismissing
// closes the sheet the form was presented in. Main thread.
class FormSheet : public QWidget, public app::ResponderTheme {
    Q_OBJECT
public:
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* saveButton() const { return save_; }
    kit::ActivityIndicator* savingIndicator() const { return saving_; }
    bool isSaving() const { return saving_->isVisible(); }
    QString title() const { return title_->text(); }

    // Closes the sheet (the window the form sits in, or the form itself).
    void dismiss();
    // The service's own message when the failure carries one, else nothing.
    static QString serviceMessage(const api::RequestError& error);

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;

protected:
    FormSheet(const QString& title, QWidget* parent);
    // Rows go here, in order.
    void addRow(QWidget* row);
    void addSpacing(int points);
    // The spinner in place of "Save" while saving; "Save" back otherwise.
    void setSaving(bool saving);
    // "Save" back, and an alert with the title and the service's message.
    void showSaveFailure(const QString& title, const api::RequestError& error);
    virtual void save() = 0;

private:
    QWidget* bar_;
    QPushButton* cancel_;
    QLabel* title_;
    QPushButton* save_;
    kit::ActivityIndicator* saving_;
    kit::Form* form_;
};

} // namespace nuvra::users
