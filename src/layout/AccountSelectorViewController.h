#pragma once

#include "app/ResponderTheme.h"
#include "model/Account.h"
#include "store/Realm.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace nuvra::status {
class AvatarView;
}

namespace nuvra::layout {

// One row of the account selector: the account's picture, "@" and its screen name, a check mark in
// the tint when it is the account the window shows, and a button that removes the account.
// Highlighted while pressed.
class AccountSelectorView : public QWidget, public app::ResponderTheme {
    Q_OBJECT
public:
    explicit AccountSelectorView(const model::Account& account, QWidget* parent = nullptr);

    std::function<void(const model::Account&)> onDeleteAccount;

    const model::Account& account() const { return account_; }
    QLabel* nameLabel() const { return name_; }
    QPushButton* removeButton() const { return remove_; }
    status::AvatarView* avatar() const { return avatar_; }
    QLabel* currentMark() const { return currentMark_; }
    bool isPressed() const { return pressed_; }
    bool isCurrent() const { return current_; }
    void setCurrent(bool current);

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;

signals:
    // A click on the row outside its remove button, or Return or Space while it has the focus.
    void tapped();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setPressed(bool pressed);
    void paintCurrentMark();

    model::Account account_;
    status::AvatarView* avatar_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* currentMark_ = nullptr;
    QColor tint_;
    QPushButton* remove_ = nullptr;
    std::optional<QColor> selectedColor_;
    QColor background_;
    bool pressed_ = false;
    bool current_ = false;
};

// The small panel a sidebar's account header opens: a row for every stored account, in the
// store's order, the window's own account marked and the keys starting on it, and "Add account". It knows nothing of what its choices mean: it closes itself
// first and then runs the action its presenter gave it, so the presenter can show something else
// (sign-in, a confirmation) at once. The rows show the accounts as they were when it opened.
// 320 points wide and as high as its rows and button. Main thread only.
class AccountSelectorViewController : public QWidget, public app::ResponderTheme {
    Q_OBJECT
public:
    static constexpr int kWidth = 320;
    static constexpr int kRowHeight = 56;
    static constexpr int kAddButtonHeight = 48;

    explicit AccountSelectorViewController(QWidget* parent = nullptr);

    std::function<void()> onAddAccount = [] {};
    std::function<void(const model::Account&)> onSwitchAccount = [](const model::Account&) {};
    std::function<void(const model::Account&)> onDeleteAccount; // none by default

    // The popover or bottom sheet that shows the selector; closing it is the dismissal that comes
    // before every action. Without one the actions run at once.
    void setPresentation(QWidget* presentation);
    // Marks the row of the account the window shows, where the keys start when the panel opens.
    void setCurrentAccount(const QString& accountId);

    QList<AccountSelectorView*> rows() const;
    QPushButton* addAccountButton() const { return addAccountButton_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;

private:
    void switchAccount(AccountSelectorView* row);
    void addAccount();
    void deleteAccount(const model::Account& account);
    // Closes the presentation and runs `then` once it has closed. The actions are taken as they are
    // at the choice, so they run even though closing the panel deletes the selector.
    void dismiss(std::function<void()> then);
    void paintPresentation();

    store::RealmRef realm_;
    QVBoxLayout* stack_ = nullptr;
    QPushButton* addAccountButton_ = nullptr;
    QPointer<QWidget> presentation_;
    QColor background_;
    bool dismissing_ = false;
};

} // namespace nuvra::layout
