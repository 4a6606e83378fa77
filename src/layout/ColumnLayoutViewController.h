#pragma once

#include "app/ResponderTheme.h"
#include "layout/NavigationHostViewController.h"
#include "layout/Sidebar.h"
#include "model/Account.h"
#include "model/ColumnType.h"
#include "platform/NotificationCenter.h"

#include <QList>
#include <QMap>
#include <QTimer>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>
#include <vector>

class QTouchEvent;

namespace nuvra::layout {

// One column of the tablet's paging strip: a docked navigation host for one kind. A screen's
// request for the menu goes to didTapMenu.
class ColumnNavigationController : public NavigationHostViewController {
    Q_OBJECT
public:
    ColumnNavigationController(const model::Account& account, const model::ColumnType& type, QWidget* parent = nullptr);

    std::function<void()> didTapMenu;
    const model::ColumnType& columnType() const { return columnType_; }
    void showMenu() override;

private:
    model::ColumnType columnType_;
};

// The column area of the tablet layout: the column sidebar (80 points) on the left and, to its
// right, the account's columns side by side in a strip that shows two or three at once ("useSmall
// Columns"), fewer rather than narrower than 300 points, and snaps to column edges. Two fingers
// dragged sideways move the strip and snap it when let go; the wheel's or touchpad's sideways
// turn moves it too. A kind without a column floats over the area. Rebuilds on
// "PadLayoutViewController_columnsUpdated" (keeping the columns of kinds still stored) and on a
// status-layout change (building every column anew); opens statuses on "show-tweet". Main thread.
// The layout's event banner (240 by 36) rests out of sight above the top edge and slides down
// to 8 below it, beside the sidebar; while a floating column is open over the layout, the card's
// own banner announces instead.
class ColumnLayoutViewController : public QWidget,
                                   public app::ResponderTheme,
                                   public SidebarDelegate,
                                   public app::EventAlertViewDelegate {
    Q_OBJECT
public:
    static constexpr int kSidebarWidth = 80;
    static constexpr int kSmallestPageWidth = 300;
    static constexpr QSize kEventAlertViewSize{240, 36};
    static constexpr int kEventAlertViewHiddenTop = -200;
    static constexpr int kEventAlertViewShownTop = 8;

    explicit ColumnLayoutViewController(const model::Account& account, QWidget* parent = nullptr);
    ~ColumnLayoutViewController() override;

    std::function<void()> didTapMenu;
    std::function<void(const model::Account&)> didSelectAccount;

    const model::Account& account() const { return account_; }
    Sidebar* sidebar() const { return sidebar_; }
    QWidget* scrollContainer() const { return scrollContainer_; }
    const std::vector<ColumnNavigationController*>& columns() const { return columns_; }
    // Columns shown at once, the page width and the gap (leading inset) between columns.
    int visibleColumns() const { return visible_; }
    double pageWidth() const { return pageWidth_; }
    int leadingInset() const;
    double contentOffset() const { return offset_; }
    double contentWidth() const { return pageWidth_ * double(columns_.size()); }
    // The largest offset: the last column's right edge at the container's.
    double maximumOffset() const;
    bool isPanning() const { return panning_; }
    bool isSnapping() const { return snap_ != nullptr; }

    void setContentOffset(double x, bool animated);
    void rebuildColumns(bool reuse);
    void snapToColumn();
    void revealColumn(int index);
    void showColumn(const model::ColumnType& type);
    void showTweet(const platform::Notification& notification);

    app::EventAlertView* eventAlertView() const { return eventAlertView_; }
    void showEventAlertView(app::EventAlertView* view) override;
    void hideEventAlertView(app::EventAlertView* view) override;

    void sidebarDidSelectAvatar(Sidebar* sidebar) override;
    void sidebarDidSelectCompose(Sidebar* sidebar) override;
    void sidebarDidSelectColumn(Sidebar* sidebar, int index) override;
    void sidebarDidSelectAccount(Sidebar* sidebar, const model::Account& account) override;

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutColumns();
    void placeStrip();
    bool inStrip(QObject* watched) const;
    bool touchEvent(QObject* watched, QTouchEvent* event);
    // The widgets given a finger before the pan began let go of it.
    void cancelOneFingerTouches();
    void bounce(QWidget* column);
    void placeEventAlertView();
    void slideEventAlertView(int top, bool hideAtEnd);

    model::Account account_;
    Sidebar* sidebar_;
    QWidget* scrollContainer_;
    QWidget* strip_;
    std::vector<ColumnNavigationController*> columns_;
    app::EventAlertView* eventAlertView_;
    int eventAlertViewTop_ = kEventAlertViewHiddenTop;
    QPointer<QVariantAnimation> eventAlertViewSlide_;
    std::vector<platform::NotificationToken> observations_;
    int visible_ = 1;
    double pageWidth_ = 0;
    double offset_ = 0;
    QPointer<QVariantAnimation> snap_;
    // The two-finger pan: the fingers down in the strip, by id, in global coordinates.
    QMap<int, QPointF> fingers_;
    // Where a finger's touch went while it was the only one down (Qt hands fingers that land on
    // different widgets to each widget on its own): a table's scroller holds it, and would turn it
    // into a press and then a long press of its row. They let go of it when the pan begins.
    QList<QPointer<QWidget>> oneFingerReceivers_;
    bool cancellingOneFingerTouches_ = false;
    bool panning_ = false;
    double initialGlobalPanOffset_ = 0;
    double panStartX_ = 0;
    QTimer wheelIdle_;
};

} // namespace nuvra::layout
