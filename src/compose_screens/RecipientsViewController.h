#pragma once

#include "app/ResponderTheme.h"
#include "model/Status.h"
#include "model/User.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class QListWidget;

namespace nuvra::compose_screens {

class RecipientsViewControllerDelegate {
public:
    virtual ~RecipientsViewControllerDelegate() = default;
    // The users now included, in row order.
    virtual void recipientsDidChange(const QList<model::User>& selected) = 0;
};

// Who a reply goes to: the replied-to status's author at the head, then one row per other
// recipient with a check mark; a click includes or leaves out that user and reports the new
// selection at once. Candidates are shown from their stored copies where the store has one.
class RecipientsViewController : public QWidget, public app::ResponderTheme {
    Q_OBJECT
public:
    RecipientsViewController(const model::Status& status, const QList<model::User>& recipients,
                             const QList<model::User>& selected, QWidget* parent = nullptr);

    void setDelegate(RecipientsViewControllerDelegate* delegate, QObject* delegateObject);
    QListWidget* tableView() const { return tableView_; }
    const QList<model::User>& otherRecipients() const { return otherRecipients_; }
    const QList<bool>& selectedRecipients() const { return selected_; }
    void toggle(int row);

    QSize sizeHint() const override { return {360, 320}; }
    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;

private:
    void reload();

    RecipientsViewControllerDelegate* delegate_ = nullptr;
    QPointer<QObject> delegateObject_;
    model::Status status_;
    QList<model::User> otherRecipients_;
    QList<bool> selected_;
    QListWidget* tableView_;
    QLabel* title_;
    QLabel* name_;
    QLabel* screenName_;
    QColor tint_;
};

} // namespace nuvra::compose_screens
