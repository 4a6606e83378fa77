#pragma once

#include "app/AccountDelegate.h"
#include "app/ResponderTheme.h"
#include "layout/MenuViewController.h"
#include "model/Account.h"
#include "status/WeakDelegate.h"

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

namespace nuvra::layout {

class MenuSlideGesture;

// What the tablet and the phone layouts share: the menu lies behind the content, and the content
// slides right by up to menuWidth to uncover it, the menu following at half the speed (its offset
// runs from -menuWidth / 2, closed, to 0, open). A rightward drag of the content past 60 points
// released while still moving right opens the menu; any other release closes it. While the menu
// is open the content takes no input: a tap on its visible strip closes the menu, a drag there
// moves it; the keyboard goes to the menu's rows and Escape closes it. The menu's choices are the
// subclass's. Main thread only.
class SlidingMenuLayout : public QWidget, public app::ResponderTheme, public MenuViewControllerDelegate {
    Q_OBJECT
public:
    static constexpr int kOpenThreshold = 60;

    void setAccountDelegate(app::AccountDelegate* delegate) { accountDelegate_.set(delegate); }
    app::AccountDelegate* accountDelegate() const { return accountDelegate_.get(); }
    const model::Account& account() const { return account_; }
    int menuWidth() const { return menuWidth_; }
    MenuViewController* menuViewController() const { return menuViewController_; }
    QWidget* contentView() const { return content_; }
    // The strip over the content while the menu is open; it carries the open menu's drag.
    QWidget* contentShield() const { return shield_; }

    double contentOffset() const { return contentOffset_; }
    double menuOffset() const { return menuOffset_; }
    bool isMenuOpen() const { return open_; }
    bool isDraggingMainView() const { return draggingMainView_; }

    void setMenuOffset(double offset);
    void openMenu();
    void closeMenu();

    // The account selector over the layout, anchored at the view (the menu's account header).
    void showAccountSelector(QWidget* sourceView);

    void menuDidRequestAccountChooser(MenuViewController* menu, QWidget* sourceView) override;
    void menuDidRequestSettings(MenuViewController* menu) override;

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;

protected:
    SlidingMenuLayout(const model::Account& account, int menuWidth, QWidget* parent);
    // Called once by the subclass's constructor with its content.
    void setContent(QWidget* content);
    void resizeEvent(QResizeEvent* event) override;
    // Escape closes the open menu.
    void keyPressEvent(QKeyEvent* event) override;

    model::Account account_;

private:
    friend class SlidingMenuShield;
    void placeViews();
    void stopSlide();
    // The movement of a drag (dx added to the content, dx / 2 to the menu, both clamped) and its
    // release (open when moving right past the threshold).
    void drag(double dx);
    void release(double vx);
    // The open menu's strip: a tap closes, a drag moves.
    void shieldPress(QPointF global, qint64 time);
    void shieldMove(QPointF global, qint64 time);
    void shieldRelease(QPointF global, qint64 time);

    status::WeakDelegate<app::AccountDelegate> accountDelegate_;
    int menuWidth_;
    MenuViewController* menuViewController_;
    QPointer<QWidget> content_;
    QWidget* shield_;
    MenuSlideGesture* pan_ = nullptr;
    double menuOffset_;
    double contentOffset_ = 0;
    bool open_ = false;
    bool draggingMainView_ = false;
    QPointer<QVariantAnimation> slide_;
    // The open menu's drag on the shield.
    bool shieldDown_ = false;
    bool shieldDragging_ = false;
    QPointF shieldStart_;
    double shieldLastX_ = 0;
    qint64 shieldLastTime_ = 0;
    double shieldVelocity_ = 0;
};

} // namespace nuvra::layout
