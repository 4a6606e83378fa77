#pragma once

#include "app/ResponderTheme.h"
#include "model/Account.h"
#include "store/Notifications.h"

#include <QLabel>
#include <QWidget>

#include <functional>

namespace nuvra::status {
class AvatarView;
class ElidedLabel;
} // namespace nuvra::status

namespace nuvra::layout {

// The sidebar's header: the account's avatar, name and "@" screen name, and a chevron that says a
// click opens the account chooser. Highlighted while the pointer is over it. It follows the stored
// account, so an edit of the profile shows at once.
class AccountView : public QWidget, public app::ResponderTheme {
    Q_OBJECT
public:
    explicit AccountView(const model::Account& account, QWidget* parent = nullptr);

    std::function<void()> onTap;

    status::ElidedLabel* username() const { return username_; }
    status::ElidedLabel* screenName() const { return screenName_; }
    QWidget* switchAccountIcon() const { return switchAccountIcon_; }
    bool isHovering() const { return hovering_; }

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showAccount(const model::Account& account);
    void observeAccount();

    QString accountId_;
    store::NotificationToken token_;
    status::AvatarView* avatarView_;
    status::ElidedLabel* username_;
    status::ElidedLabel* screenName_;
    QLabel* switchAccountIcon_;
    QColor highlightColor_;
    bool hovering_ = false;
};

} // namespace nuvra::layout
