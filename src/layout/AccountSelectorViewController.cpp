/*
 * Shows the stored accounts as rows above an "Add account" button and reports one choice to its
 * presenter. A row turns mouse, key and accessibility presses into tapped(), while its remove
 * button calls onDeleteAccount. Each path ends in dismiss(), which closes the surrounding panel
 * and then queues the presenter's action, so that the action depends on neither the row nor the
 * selector. Colours arrive through onThemeChange, and both classes keep them so that the mark and
 * the panel can be painted whichever comes first, the theme or the state.
 */
#include "layout/AccountSelectorViewController.h"

#include "kit/PaletteColors.h"
#include "kit/PlainTextLabel.h"
#include "model/StoreAccess.h"
#include "platform/MainThread.h"
#include "kit/BottomSheet.h"
#include "kit/Icons.h"
#include "kit/KitAccessibility.h"
#include "kit/Popover.h"
#include "kit/PopoverPresentation.h"
#include "status/AvatarView.h"
#include "platform/Guarded.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace nuvra::layout {

namespace {
constexpr int kAvatarSize = 36;
constexpr int kRemoveSize = 30;
constexpr int kCurrentMarkSize = 18;
constexpr int kInset = 12;
} // namespace

AccountSelectorView::AccountSelectorView(const model::Account& account, QWidget* parent)
    : QWidget(parent), account_(account) {
    avatar_ = new status::AvatarView(this);
    avatar_->setFixedSize(kAvatarSize, kAvatarSize);
    avatar_->setImage(account.profileImageUrl());
    avatar_->setAccessibleName(tr("Picture of @%1").arg(account.screenName()));
    name_ = new kit::PlainTextLabel(QStringLiteral("@") + account.screenName(), this);
    kit::setPaletteColors(name_, {{QPalette::WindowText, Qt::black}});
    remove_ = new QPushButton(this);
    remove_->setFixedSize(kRemoveSize, kRemoveSize);
    remove_->setIcon(kit::Icons::icon(QStringLiteral("Close"), Qt::white));
    remove_->setIconSize(QSize(14, 14));
    remove_->setCursor(Qt::PointingHandCursor);
    remove_->setAccessibleName(QStringLiteral("Remove @") + account.screenName());
    // The button takes its own clicks, so removing an account does not also press the row beneath
    // it.
    connect(remove_, &QPushButton::clicked, this, [this] {
        if (onDeleteAccount)
            onDeleteAccount(account_);
    });
    currentMark_ = new QLabel(this);
    currentMark_->setFixedSize(kCurrentMarkSize, kCurrentMarkSize);
    currentMark_->hide();
    setAccessibleName(name_->text());
    setFocusPolicy(Qt::StrongFocus);
    kit::setAccessiblePress(this, QAccessible::PushButton, [this] { emit tapped(); });
    setCursor(Qt::PointingHandCursor);
    // Comes last because onThemeChange uses the name, the remove button and the mark, which must
    // exist by then.
    registerForThemeChanges();
}

void AccountSelectorView::setCurrent(bool current) {
    if (current_ == current)
        return;
    current_ = current;
    currentMark_->setVisible(current);
    setAccessibleDescription(current ? tr("Current account") : QString());
    paintCurrentMark();
    // The name gives up room to the mark, so the children have to be placed again although the
    // row's size is unchanged. The null event tells resizeEvent to skip the base class.
    resizeEvent(nullptr);
}

// Called both when the row becomes current and when the theme changes, since either can happen
// first. Until both the mark and a valid tint are there, nothing is drawn.
void AccountSelectorView::paintCurrentMark() {
    if (current_ && tint_.isValid())
        currentMark_->setPixmap(kit::Icons::pixmap(
            QStringLiteral("Checkmark"), QSize(kCurrentMarkSize, kCurrentMarkSize), tint_, devicePixelRatioF()));
}

void AccountSelectorView::onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) {
    tint_ = tint;
    paintCurrentMark();
    background_ = theme.alertBackground();
    selectedColor_ = theme.secondaryBackground();
    kit::setPaletteColors(name_, {{QPalette::WindowText, theme.primaryTextColor()}});
    // A radius of half the button's size, 15 for 30, makes it a circle. The colour is written with
    // its alpha, so a translucent tint stays translucent.
    remove_->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: %2px; }")
                               .arg(mutedTint.name(QColor::HexArgb))
                               .arg(kRemoveSize / 2));
    update();
}

void AccountSelectorView::setPressed(bool pressed) {
    if (pressed_ == pressed)
        return;
    pressed_ = pressed;
    update();
}

void AccountSelectorView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        setPressed(true);
    QWidget::mousePressEvent(event);
}

void AccountSelectorView::mouseReleaseEvent(QMouseEvent* event) {
    // Read before setPressed clears the flag. A tap needs a left press that began on this row and
    // a release inside it.
    const bool tap = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    setPressed(false);
    if (tap)
        emit tapped();
    else
        QWidget::mouseReleaseEvent(event);
}

void AccountSelectorView::leaveEvent(QEvent* event) {
    // Leaving the row gives up the press, so a release that follows does not count as a tap.
    setPressed(false);
    QWidget::leaveEvent(event);
}

void AccountSelectorView::keyPressEvent(QKeyEvent* event) {
    // Keys that are not a press go to the base class, which leaves them for the parent widgets.
    if (!kit::pressOnKey(event, [this] { emit tapped(); }))
        QWidget::keyPressEvent(event);
}

void AccountSelectorView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor fill = pressed_ && selectedColor_ ? *selectedColor_ : background_;
    // Before the first theme the background is an invalid colour, and the row then leaves what
    // lies behind it visible.
    if (fill.isValid())
        painter.fillRect(rect(), fill);
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        // The pen is 2 wide and centred on its line, so the rectangle is drawn 1 inside the edge
        // to keep the whole frame within the row.
        painter.drawRect(rect().adjusted(1, 1, -1, -1));
    }
}

// Places the children from both edges and gives the name what is left. In a row of 320 by 56 the
// avatar is at x 12, the remove button at 278 and the mark at 248. The name starts at 60 and ends
// at 236 in the current row, at 266 in the others.
void AccountSelectorView::resizeEvent(QResizeEvent* event) {
    if (event)
        QWidget::resizeEvent(event);
    avatar_->move(kInset, (height() - kAvatarSize) / 2);
    remove_->move(width() - kInset - kRemoveSize, (height() - kRemoveSize) / 2);
    currentMark_->move(remove_->x() - kInset - kCurrentMarkSize, (height() - kCurrentMarkSize) / 2);
    const int nameLeft = kInset + kAvatarSize + kInset;
    const int nameRight = (current_ ? currentMark_->x() : remove_->x()) - kInset;
    // A very narrow row would give a negative width, which is held at 0.
    name_->setGeometry(nameLeft, 0, std::max(0, nameRight - nameLeft), height());
}

AccountSelectorViewController::AccountSelectorViewController(QWidget* parent)
    : QWidget(parent), realm_(model::openStore()) {
    platform::assertMainThread("AccountSelectorViewController");
    setAccessibleName(QStringLiteral("Accounts"));
    // Fills the panel with the palette's Window colour, which onThemeChange sets.
    setAutoFillBackground(true);
    stack_ = new QVBoxLayout(this);
    // sizeHint adds up the heights of the items alone, so margins and spacing have to stay at zero
    // or the panel would come out too low.
    stack_->setContentsMargins(0, 0, 0, 0);
    stack_->setSpacing(0);
    // If the store could not be opened, the panel offers just "Add account".
    if (realm_) {
        const store::Results accounts = model::Account::all(*realm_);
        for (qsizetype i = 0; i < accounts.count(); ++i) {
            auto* row = new AccountSelectorView(model::Account(accounts.at(i)), this);
            row->setFixedHeight(kRowHeight);
            row->onDeleteAccount =
                platform::guarded(this, [this](const model::Account& account) { deleteAccount(account); });
            connect(row, &AccountSelectorView::tapped, this, [this, row] { switchAccount(row); });
            stack_->addWidget(row);
        }
    }
    addAccountButton_ = new QPushButton(QStringLiteral("Add account"), this);
    addAccountButton_->setFixedHeight(kAddButtonHeight);
    addAccountButton_->setCursor(Qt::PointingHandCursor);
    connect(addAccountButton_, &QPushButton::clicked, this, &AccountSelectorViewController::addAccount);
    stack_->addWidget(addAccountButton_);
    registerForThemeChanges();
}

void AccountSelectorViewController::setPresentation(QWidget* presentation) {
    presentation_ = presentation;
    paintPresentation();
}

void AccountSelectorViewController::setCurrentAccount(const QString& accountId) {
    // Cleared first, so an id that matches no row leaves no row marked and the focus with the
    // panel itself. Otherwise focus given to the selector passes to the current row.
    setFocusProxy(nullptr);
    for (AccountSelectorView* row : rows()) {
        const bool current = row->account().id() == accountId;
        row->setCurrent(current);
        if (current)
            setFocusProxy(row);
    }
}

void AccountSelectorViewController::paintPresentation() {
    // The panel around the list takes the list's background.
    if (!presentation_ || !background_.isValid())
        return;
    kit::setPaletteColors(presentation_, {{QPalette::Window, background_}});
}

QList<AccountSelectorView*> AccountSelectorViewController::rows() const {
    return findChildren<AccountSelectorView*>(QString(), Qt::FindDirectChildrenOnly);
}

QSize AccountSelectorViewController::sizeHint() const {
    int height = 0;
    // A fixed height shows as a maximum below QWIDGETSIZE_MAX and is taken as it is; other items
    // give their hint. Three accounts make 3 * 56 + 48 = 216.
    for (int i = 0; i < stack_->count(); ++i)
        if (QWidget* item = stack_->itemAt(i)->widget())
            height += item->maximumHeight() < QWIDGETSIZE_MAX ? item->maximumHeight() : item->sizeHint().height();
    return QSize(kWidth, height);
}

void AccountSelectorViewController::onThemeChange(const app::Theme& theme, const QColor& tint,
                                                  const QColor& mutedTint) {
    kit::setPaletteColors(this, {{QPalette::Window, theme.alertBackground()}});
    background_ = theme.alertBackground();
    // The presentation may have been set before the first theme came, when there was no colour to
    // give it.
    paintPresentation();
    addAccountButton_->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; } QPushButton:pressed { color: %3; }")
            .arg(theme.alertBackground().name(QColor::HexArgb), tint.name(QColor::HexArgb),
                 mutedTint.name(QColor::HexArgb)));
}

void AccountSelectorViewController::switchAccount(AccountSelectorView* row) {
    // Copied out of the row, which may be deleted with the panel before the action runs. A null
    // row closes the panel without an action.
    const std::optional<model::Account> account = row ? std::optional(row->account()) : std::nullopt;
    auto action = onSwitchAccount;
    dismiss([account, action] {
        if (account && action)
            action(*account);
    });
}

void AccountSelectorViewController::addAccount() {
    auto action = onAddAccount;
    dismiss([action] {
        if (action)
            action();
    });
}

void AccountSelectorViewController::deleteAccount(const model::Account& account) {
    auto action = onDeleteAccount;
    // The account is captured by value, because the reference points into the row that asked. With
    // no action set, the panel just closes.
    dismiss([account, action] {
        if (action)
            action(account);
    });
}

void AccountSelectorViewController::dismiss(std::function<void()> then) {
    // One choice per opening: a second click while the panel closes does nothing.
    if (dismissing_)
        return;
    dismissing_ = true;
    QWidget* presentation = presentation_;
    // With no panel to wait for, or one that is already deleted, the action runs directly within
    // the call.
    if (!presentation) {
        then();
        return;
    }
    // The panel announces its closing before it is hidden: the action runs once it is gone.
    auto ran = std::make_shared<bool>(false);
    // The flag is shared by all copies of this function, including the one held by the connection,
    // so a second closed signal does not run the action again.
    auto runAfterClosing = [then = std::move(then), ran] {
        if (*ran)
            return;
        *ran = true;
        // Queued on the application object, which outlives the panel and the selector. The action
        // starts from the event loop, after the closing code has returned, and can open another
        // panel.
        QMetaObject::invokeMethod(qApp, then, Qt::QueuedConnection);
    };
    if (auto* sheet = qobject_cast<kit::BottomSheet*>(presentation)) {
        // Connected before dismiss(), so a signal sent during that call is not missed. The sheet
        // is the context, not the selector, so deleting the selector does not cut the connection.
        connect(sheet, &kit::BottomSheet::closed, sheet, runAfterClosing);
        sheet->dismiss();
    } else if (auto* popover = qobject_cast<kit::Popover*>(presentation)) {
        connect(popover, &kit::Popover::closed, popover, runAfterClosing);
        popover->close();
    } else {
        // For another kind of widget there is no closed signal to wait for; the action is queued
        // as soon as close() returns.
        presentation->close();
        runAfterClosing();
    }
}

} // namespace nuvra::layout
