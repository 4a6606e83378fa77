/*
 * Shows one account as a pressable header and keeps its texts, avatar and colours current. The
 * constructor builds the child widgets, fills them through showAccount and then subscribes to the
 * stored account by its id; each reported change looks the account up again and goes back through
 * showAccount. Mouse, keyboard and accessibility presses all end in onTap, which is read at the
 * moment of the press, so the owner may set it after construction. Hover and focus affect only the
 * rounded background drawn in paintEvent.
 */
#include "layout/AccountView.h"

#include "kit/Icons.h"
#include "kit/KitAccessibility.h"
#include "platform/Guarded.h"
#include "status/AvatarView.h"
#include "status/ElidedLabel.h"
#include "status/StatusFonts.h"
#include "store/Realm.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace nuvra::layout {

AccountView::AccountView(const model::Account& account, QWidget* parent)
    : QWidget(parent),
      accountId_(account.id()),
      avatarView_(new status::AvatarView(this)),
      username_(new status::ElidedLabel(this)),
      screenName_(new status::ElidedLabel(this)),
      switchAccountIcon_(new QLabel(this)),
      highlightColor_(120, 120, 128, 40) {
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    // The header opens the account selector: a button, pressed by a click or its keys.
    setFocusPolicy(Qt::TabFocus);
    kit::setAccessiblePress(this, QAccessible::ButtonMenu, [this] {
        if (onTap)
            onTap();
    });

    // A long name is cut with an ellipsis; the chevron keeps its place.
    username_->setTextFont(status::systemFont(17, QFont::Bold));
    // With the Ignored policy the label's own width hint has no say, so a long name cannot widen
    // the header; the label takes what the stretch of 1 in topLine leaves beside the 14-pixel
    // icon.
    username_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    username_->setFixedHeight(username_->lineHeight());
    screenName_->setTextFont(status::systemFont(17));
    screenName_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    screenName_->setFixedHeight(screenName_->lineHeight());
    switchAccountIcon_->setFixedSize(14, 14);

    auto* topLine = new QHBoxLayout;
    topLine->setContentsMargins(0, 0, 0, 0);
    topLine->addWidget(username_, 1);
    topLine->addWidget(switchAccountIcon_);
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(0);
    texts->addLayout(topLine);
    texts->addWidget(screenName_);

    avatarView_->setFixedSize(36, 36);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(8);
    row->addWidget(avatarView_, 0, Qt::AlignTop);
    row->addLayout(texts, 1);
    showAccount(account);
    // Runs after showAccount, so the header is already filled when no stored account can be
    // observed.
    observeAccount();
    registerForThemeChanges();
}

void AccountView::showAccount(const model::Account& account) {
    setAccessibleName(tr("Account @%1").arg(account.screenName()));
    username_->setText(account.name());
    screenName_->setText(QStringLiteral("@") + account.screenName());
    avatarView_->setImage(account.profileImageUrl());
    avatarView_->setAccessibleName(tr("Picture of %1").arg(account.name()));
}

// Without a realm, an id or a stored account the method returns without subscribing, and the
// header keeps what the constructor showed.
void AccountView::observeAccount() {
    const store::RealmRef realm = store::Realm::openDefault();
    if (!realm || accountId_.isEmpty())
        return;
    const model::Account stored = model::Account::find(*realm, accountId_);
    if (stored.isNull())
        return;
    token_ = stored.object().observe(platform::guarded(this, [this](const store::ObjectChange& change) {
        // Other kinds of change leave the last shown name and picture in place.
        if (change.kind != store::ObjectChange::Kind::Change)
            return;
        // The realm is opened and the account looked up anew on each change, because the callback
        // captures only the view and not the account read above.
        if (const store::RealmRef current = store::Realm::openDefault())
            if (const model::Account account = model::Account::find(*current, accountId_); !account.isNull())
                showAccount(account);
    }));
}

void AccountView::onThemeChange(const app::Theme& theme, const QColor&, const QColor& mutedTint) {
    username_->setTextColor(theme.primaryTextColor());
    screenName_->setTextColor(theme.primaryTextColor());
    // The pixmap has its colour and pixel density baked in, so a theme change needs a newly drawn
    // one, while the labels only take a new colour.
    switchAccountIcon_->setPixmap(kit::Icons::pixmap(QStringLiteral("chevron.down"), QSize(14, 14),
                                                     theme.primaryTextColor(), devicePixelRatioF()));
    highlightColor_ = mutedTint;
    // Replaces whatever alpha mutedTint came with, so the texts stay readable over the highlight.
    highlightColor_.setAlphaF(0.2f);
    update();
}

void AccountView::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    hovering_ = true;
    update();
}

void AccountView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    hovering_ = false;
    update();
}

void AccountView::mouseReleaseEvent(QMouseEvent* event) {
    // The widget that took the press also gets the release, even when the pointer has left it; the
    // rect test lets the user cancel a press by dragging off before letting go.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap) {
        event->accept();
        onTap();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void AccountView::keyPressEvent(QKeyEvent* event) {
    if (!kit::pressOnKey(event, onTap))
        QWidget::keyPressEvent(event);
}

void AccountView::paintEvent(QPaintEvent*) {
    // Keyboard focus draws the same highlight as the pointer. No focus handler is needed for it,
    // since QWidget repaints itself when focus comes or goes.
    if (!hovering_ && !hasFocus())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(highlightColor_);
    painter.drawRoundedRect(QRectF(rect()), 4, 4);
}

} // namespace nuvra::layout
