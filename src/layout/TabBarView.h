#pragma once

#include "app/ResponderTheme.h"
#include "model/Account.h"
#include "platform/NotificationCenter.h"
#include "store/Notifications.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <vector>

class QScrollArea;

namespace nuvra::layout {

// One tab of the tab bar: the column kind's icon (and its title under it in the labelled kind), a
// small unread dot. A tap is the bar's; a double tap on a tab that was already selected when the
// first tap came reports onDoubleTap; a press held for longPressMs reports onLongPress once, when
// it begins.
class BaseTabCellView : public QWidget, public app::ResponderTheme {
    Q_OBJECT
public:
    static constexpr int kLongPressMs = 500;

    std::function<void(int)> onDoubleTap;
    std::function<void(int)> onLongPress;
    std::function<void(int)> onTap;

    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    void configure(const QString& title, const QString& icon);
    QString title() const { return label_->text(); }
    QLabel* imageView() const { return imageView_; }
    QLabel* label() const { return label_; }
    QWidget* unreadIndicator() const { return unreadIndicator_; }

    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    bool hasUnread() const { return hasUnread_; }
    void setHasUnread(bool unread);

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;

protected:
    BaseTabCellView(QWidget* parent);
    // Places the icon (and the label) for the cell's size.
    virtual void setupLayout() = 0;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

    QLabel* imageView_;
    QLabel* label_;
    QWidget* unreadIndicator_;
    int iconSize_ = 28;

private:
    void updateSelectionAppearance();

    int tag_ = 0;
    QString icon_;
    bool selected_ = false;
    bool hasUnread_ = false;
    bool longPressed_ = false;
    bool selectedAtPress_ = false;
    bool selectedAtPreviousPress_ = false;
    bool pressSinceRelease_ = false;
    QTimer pressTimer_;
    QColor selectedTintColor_ = Qt::red;
    QColor normalTintColor_ = Qt::gray;
};

// The icon only, centred, 28 by 28.
class TabCellView : public BaseTabCellView {
    Q_OBJECT
public:
    explicit TabCellView(QWidget* parent = nullptr);

protected:
    void setupLayout() override;
};

// The icon (25 by 25) 2 points above the title, whose bottom is 4 points above the cell's.
class LabeledTabCellView : public BaseTabCellView {
    Q_OBJECT
public:
    explicit LabeledTabCellView(QWidget* parent = nullptr);

protected:
    void setupLayout() override;
};

// The strip of tabs along the bottom of the phone's tabs: one tab per stored column of the
// account, icons with or without titles by "showTabLabels". A quarter of the bar for a single tab,
// shared among two or three, a quarter (48 to 120 points) each from four on, when the strip
// scrolls sideways. Taps on a tab that is not selected and double taps on the selected one report
// its index through didSelectTab; a long press reports once through didLongPressTab. Follows the
// stored columns and keeps the selection. Main thread only.
class TabBarView : public QWidget, public app::ResponderTheme {
    Q_OBJECT
public:
    explicit TabBarView(const model::Account& account, QWidget* parent = nullptr);
    ~TabBarView() override;

    std::function<void(int)> didSelectTab;
    std::function<void(int)> didLongPressTab;

    int tabWidth() const;
    double cellWidth() const { return cellWidth_; }
    int count() const { return int(cells_.size()); }
    BaseTabCellView* cellAt(int index) const;
    // -1 when none.
    int selectedIndex() const { return selected_; }
    // Selects the tab (nothing for an index outside the tabs) and scrolls it to the centre.
    void selectItem(int index, bool animated = false);
    bool showTabLabels() const { return showTabLabels_; }
    void onAppearanceChange();
    void reloadKeepingSelection();
    QScrollArea* collectionView() const { return scroll_; }

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int numberOfColumns() const;
    void cellTapped(int index);
    void placeCells();

    model::Account account_;
    QScrollArea* scroll_;
    QWidget* strip_;
    std::vector<BaseTabCellView*> cells_;
    std::vector<store::NotificationToken> notificationTokens_;
    std::vector<platform::NotificationToken> observations_;
    double cellWidth_ = 0;
    int selected_ = -1;
    bool showTabLabels_;
};

} // namespace nuvra::layout
