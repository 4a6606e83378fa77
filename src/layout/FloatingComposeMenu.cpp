/*
 * Lays a column of account avatars over its owner and turns a pointer position into a chosen
 * account. The stored accounts without the current one become `accounts_`, and `avatars_` is built
 * from that list index for index, so a hit on avatar i means account i. One press runs through
 * show(), then highlight() for its moves, then finish(). A change in the store rebuilds both
 * lists.
 */
#include "layout/FloatingComposeMenu.h"

#include "app/Theme.h"
#include "model/StoreAccess.h"
#include "platform/Settings.h"
#include "status/AvatarView.h"
#include "platform/Guarded.h"

#include <QPainter>

namespace nuvra::layout {

FloatingComposeMenu::FloatingComposeMenu(double backgroundAlpha, QWidget* parent)
    : QWidget(parent), backgroundAlpha_(backgroundAlpha), realm_(model::openStore()) {
    setObjectName(QStringLiteral("floatingComposeMenu"));
    // The menu gets no mouse events itself, so whoever holds the press has to pass its positions
    // in.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
    if (realm_) {
        allAccounts_ = model::Account::all(*realm_);
        notificationToken_ = allAccounts_->observe(
            platform::guarded(this, [this](const store::CollectionChange&) { reloadAccounts(); }));
    }
    // Runs without a store too: both lists then stay empty and show() returns false.
    reloadAccounts();
    registerForThemeChanges();
}

FloatingComposeMenu::~FloatingComposeMenu() {
    notificationToken_.invalidate();
}

void FloatingComposeMenu::reloadAccounts() {
    accounts_.clear();
    if (allAccounts_) {
        const std::optional<QString> current = platform::settings::currentAccount();
        for (const store::Object& object : allAccounts_->objects()) {
            const model::Account account(object);
            if (!current || account.id() != *current)
                accounts_.append(account);
        }
    }
    reloadAvatars();
}

void FloatingComposeMenu::reloadAvatars() {
    qDeleteAll(avatars_);
    avatars_.clear();
    // The old index pointed into the list just deleted. New avatars start hidden, since their
    // place depends on the pressed point.
    highlighted_ = -1;
    for (const model::Account& account : accounts_) {
        auto* avatar = new status::AvatarView(this);
        avatar->setAccessibleName(QStringLiteral("@") + account.screenName());
        avatar->setImage(account.profileImageUrl());
        avatar->resize(kAvatarSize, kAvatarSize);
        avatar->hide();
        avatars_.append(avatar);
    }
}

bool FloatingComposeMenu::show(QPointF at) {
    if (accounts_.isEmpty()) {
        hide();
        return false;
    }
    // The nearest avatar 104 points above the finger, each further one 68 above the last.
    for (int i = 0; i < avatars_.size(); ++i) {
        // 26 is half of kAvatarSize, which centres the column on the finger. A press at (200, 500)
        // puts avatar 0 at (174, 396) and avatar 1 at (174, 328), with 16 points between them.
        avatars_[i]->setGeometry(int(at.x()) - 26, int(at.y()) - 104 - 68 * i, kAvatarSize, kAvatarSize);
        avatars_[i]->show();
    }
    highlighted_ = -1;
    QWidget::show();
    raise();
    update();
    return true;
}

bool FloatingComposeMenu::highlight(QPointF at) {
    bool highlighted = false;
    int now = -1;
    for (int i = 0; i < avatars_.size(); ++i) {
        if (avatars_[i]->geometry().contains(at.toPoint())) {
            now = i;
            // Only a move onto a different avatar counts; resting on the same one or leaving it
            // for empty space returns false.
            if (highlighted_ != i)
                highlighted = true;
        }
    }
    highlighted_ = now;
    update();
    return highlighted;
}

std::optional<model::Account> FloatingComposeMenu::finish(QPointF at) {
    std::optional<model::Account> chosen;
    for (int i = 0; i < avatars_.size(); ++i) {
        if (avatars_[i]->geometry().contains(at.toPoint())) {
            chosen = accounts_.value(i);
            break;
        }
    }
    highlighted_ = -1;
    hide();
    return chosen;
}

void FloatingComposeMenu::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor background = background_;
    background.setAlphaF(float(backgroundAlpha_));
    painter.fillRect(rect(), background);
    // Each avatar ringed in the tint, the highlighted one larger.
    for (int i = 0; i < avatars_.size(); ++i) {
        const QRectF frame = avatars_[i]->geometry();
        // Child widgets paint over their parent, so the ring has to lie outside the avatar. At 52
        // points wide the ellipse is 54 across, or 59.2 when highlighted.
        const double grow = i == highlighted_ ? frame.width() * 0.05 : 0;
        painter.setPen(QPen(tint_, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(frame.adjusted(-1 - grow, -1 - grow, 1 + grow, 1 + grow));
    }
}

void FloatingComposeMenu::onThemeChange(const app::Theme& theme, const QColor& tint, const QColor&) {
    background_ = theme.mainBackground();
    tint_ = tint;
    update();
}

} // namespace nuvra::layout
