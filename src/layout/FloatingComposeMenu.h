#pragma once

#include "app/ResponderTheme.h"
#include "model/Account.h"
#include "store/Notifications.h"
#include "store/Realm.h"
#include "store/Results.h"

#include <QList>
#include <QPointF>
#include <QWidget>
#include <optional>

namespace nuvra::status {
class AvatarView;
}

namespace nuvra::layout {

// The overlay a long press on a compose button fans out: the avatars of the other stored accounts
// (every one when no account is current) in a column above the pressed point, the nearest first;
// the finger's position highlights the avatar under it, and letting go over one hands its account
// back. Covers its owner while shown, over the main background at `backgroundAlpha`. Follows the
// stored accounts. Main thread only.
class FloatingComposeMenu : public QWidget, public app::ResponderTheme {
    Q_OBJECT
public:
    static constexpr int kAvatarSize = 52;

    explicit FloatingComposeMenu(double backgroundAlpha, QWidget* parent = nullptr);
    ~FloatingComposeMenu() override;

    double backgroundAlpha() const { return backgroundAlpha_; }
    const QList<model::Account>& accounts() const { return accounts_; }
    const QList<status::AvatarView*>& avatars() const { return avatars_; }
    // The avatar that is highlighted, -1 when none.
    int highlightedIndex() const { return highlighted_; }

    void reloadAccounts();
    void reloadAvatars();
    // Fans the avatars out above the point; false (and the menu taken away) without another account.
    bool show(QPointF at);
    // True when an avatar became highlighted by this call.
    bool highlight(QPointF at);
    // The account under the point, if any; the menu goes away.
    std::optional<model::Account> finish(QPointF at);

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double backgroundAlpha_;
    QList<status::AvatarView*> avatars_;
    store::RealmRef realm_;
    std::optional<store::Results> allAccounts_;
    QList<model::Account> accounts_;
    store::NotificationToken notificationToken_;
    int highlighted_ = -1;
    QColor background_;
    QColor tint_;
};

} // namespace nuvra::layout
