/*
 * Shows the account's stored columns as a scrolling row of tab cells and reports which one the
 * user picks. The bar rebuilds the cells whenever columns come or go, the label setting changes or
 * the tab width changes, and gives each cell its index as tag and callbacks that lead back to the
 * bar. Cells sort presses into taps, double taps and long presses; the bar owns the selection and
 * pushes it down to them. Selecting from code does not report through didSelectTab, only the
 * user's taps do.
 */
#include "layout/TabBarView.h"

#include "app/Theme.h"
#include "kit/Icons.h"
#include "kit/PlainTextLabel.h"
#include "kit/TouchScroller.h"
#include "layout/LayoutNotifications.h"
#include "settings/Default.h"
#include "platform/Guarded.h"

#include <QMouseEvent>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace nuvra::layout {

// ---- cells

BaseTabCellView::BaseTabCellView(QWidget* parent)
    : QWidget(parent),
      imageView_(new QLabel(this)),
      label_(new kit::PlainTextLabel(this)),
      unreadIndicator_(new QWidget(this)) {
    imageView_->setAlignment(Qt::AlignCenter);
    label_->setAlignment(Qt::AlignCenter);
    QFont small = label_->font();
    small.setPixelSize(11);
    small.setWeight(QFont::Medium);
    label_->setFont(small);
    unreadIndicator_->resize(6, 6);
    unreadIndicator_->setAutoFillBackground(true);
    unreadIndicator_->hide();
    pressTimer_.setSingleShot(true);
    pressTimer_.setInterval(kLongPressMs);
    // longPressed_ is set before the callback runs, so the release that ends the hold is no tap.
    connect(&pressTimer_, &QTimer::timeout, this, [this] {
        longPressed_ = true;
        if (onLongPress)
            onLongPress(tag_);
    });
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    registerForThemeChanges();
}

void BaseTabCellView::configure(const QString& title, const QString& icon) {
    icon_ = icon;
    label_->setText(title);
    setAccessibleName(title);
    updateSelectionAppearance();
}

// The dot is placed from the icon's geometry, so setupLayout() must come first. QRect::right() is
// the last pixel inside, hence the + 1: in a cell 100 wide a 28 wide icon covers 36 to 63, and the
// dot starts at 68, after a gap of 4.
void BaseTabCellView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    setupLayout();
    const QRect icon = imageView_->geometry();
    unreadIndicator_->setGeometry(icon.right() + 1 + 4, icon.top(), 6, 6);
}

// Selecting clears the unread dot; deselecting does not bring it back.
void BaseTabCellView::setSelected(bool selected) {
    selected_ = selected;
    if (selected)
        setHasUnread(false);
    updateSelectionAppearance();
}

void BaseTabCellView::setHasUnread(bool unread) {
    hasUnread_ = unread;
    unreadIndicator_->setVisible(unread);
}

void BaseTabCellView::updateSelectionAppearance() {
    const QColor color = selected_ ? selectedTintColor_ : normalTintColor_;
    imageView_->setPixmap(kit::Icons::pixmap(icon_, QSize(iconSize_, iconSize_), color, devicePixelRatioF()));
    QPalette palette = label_->palette();
    palette.setColor(QPalette::WindowText, color);
    label_->setPalette(palette);
    setAccessibleDescription(selected_ ? tr("Selected") : QString());
}

// Each press moves the earlier selection state back by one, because mouseDoubleClickEvent() needs
// the state from before the first of two clicks.
void BaseTabCellView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    selectedAtPreviousPress_ = selectedAtPress_;
    selectedAtPress_ = selected_;
    pressSinceRelease_ = true;
    longPressed_ = false;
    pressTimer_.start();
}

void BaseTabCellView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    pressTimer_.stop();
    pressSinceRelease_ = false;
    if (!longPressed_ && rect().contains(event->position().toPoint()) && onTap)
        onTap(tag_);
    longPressed_ = false;
}

// Works whether or not the second click also sent a press. On an unselected tab the first press
// stores false and its tap selects the tab; that false is then read from selectedAtPress_, or from
// selectedAtPreviousPress_ after a second press, so no double tap is reported.
void BaseTabCellView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    // The double tap counts only when the tab was selected before its first tap, so the tap that
    // selects a tab never starts one. The second click's own press, when it came, is the last.
    const bool selectedAtFirstTap = pressSinceRelease_ ? selectedAtPreviousPress_ : selectedAtPress_;
    if (!pressSinceRelease_) {
        selectedAtPreviousPress_ = selectedAtPress_;
        selectedAtPress_ = selected_;
        pressSinceRelease_ = true;
    }
    pressTimer_.stop();
    longPressed_ = true; // its release is no tap
    if (selectedAtFirstTap && selected_ && onDoubleTap)
        onDoubleTap(tag_);
}

void BaseTabCellView::onThemeChange(const app::Theme& theme, const QColor& tint, const QColor&) {
    selectedTintColor_ = tint;
    normalTintColor_ = theme.inactiveTabTintColor();
    QPalette dot = unreadIndicator_->palette();
    dot.setColor(QPalette::Window, tint);
    unreadIndicator_->setPalette(dot);
    updateSelectionAppearance();
}

TabCellView::TabCellView(QWidget* parent) : BaseTabCellView(parent) {
    label_->hide();
}

void TabCellView::setupLayout() {
    imageView_->setGeometry((width() - iconSize_) / 2, (height() - iconSize_) / 2, iconSize_, iconSize_);
}

LabeledTabCellView::LabeledTabCellView(QWidget* parent) : BaseTabCellView(parent) {
    iconSize_ = 25;
}

// Laid out from the bottom up: in a cell 50 high with a label height of 13, the label starts at 33
// and the icon at 6.
void LabeledTabCellView::setupLayout() {
    const int labelHeight = label_->fontMetrics().height();
    const QRect label(2, height() - 4 - labelHeight, width() - 4, labelHeight);
    label_->setGeometry(label);
    imageView_->setGeometry((width() - iconSize_) / 2, label.top() - 2 - iconSize_, iconSize_, iconSize_);
}

// ---- bar

TabBarView::TabBarView(const model::Account& account, QWidget* parent)
    : QWidget(parent),
      account_(account),
      scroll_(new QScrollArea(this)),
      strip_(new QWidget),
      showTabLabels_(settings::Default::kShowTabLabels.get()) {
    setObjectName(QStringLiteral("tabBar"));
    setAccessibleName(tr("Columns"));
    setAutoFillBackground(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidget(strip_);
    // placeCells() sizes the strip; a resizable one would be fitted to the viewport by the scroll
    // area instead.
    scroll_->setWidgetResizable(false);
    scroll_->viewport()->setAutoFillBackground(false);
    strip_->setAutoFillBackground(false);
    new kit::TouchScroller(scroll_, Qt::Horizontal);

    if (!account_.isNull() && account_.object().isValid()) {
        notificationTokens_.push_back(
            account_.columns().list().observe(platform::guarded(this, [this](const store::CollectionChange& change) {
                // Only insertions and deletions rebuild the cells; an update that merely modifies
                // a stored column leaves them as they are.
                if (change.kind == store::CollectionChange::Kind::Update &&
                    (!change.insertions.isEmpty() || !change.deletions.isEmpty()))
                    reloadKeepingSelection();
            })));
    }
    observations_.push_back(platform::NotificationCenter::defaultCenter().addObserver(
        QString(kTabsAppearanceChangeNotification),
        platform::guarded(this, [this](const platform::Notification&) { onAppearanceChange(); })));
    reloadKeepingSelection();
    registerForThemeChanges();
}

TabBarView::~TabBarView() {
    for (store::NotificationToken& token : notificationTokens_)
        token.invalidate();
}

int TabBarView::numberOfColumns() const {
    if (account_.isNull() || !account_.object().isValid())
        return 0;
    return int(account_.columns().count());
}

// Rounded down to whole points, 0 without columns. A bar 390 wide gives 97 for one tab, 195 each
// for two, 130 each for three and 97 each from four on; a bar 600 wide with four tabs stops at
// 120, one 160 wide at 48.
int TabBarView::tabWidth() const {
    const double width = scroll_->width();
    const int n = numberOfColumns();
    if (n <= 0)
        return 0;
    if (n == 1)
        return int(std::floor(width * 0.25));
    if (n <= 3)
        return int(std::floor(width / n));
    return int(std::floor(std::clamp(width * 0.25, 48.0, 120.0)));
}

BaseTabCellView* TabBarView::cellAt(int index) const {
    return index >= 0 && index < count() ? cells_[size_t(index)] : nullptr;
}

// The selection is kept by index, not by column, and restored without calling didSelectTab. If
// index 3 was selected and three columns remain, nothing is selected and selectedIndex() is -1.
// Pointers from cellAt() do not outlive this call.
void TabBarView::reloadKeepingSelection() {
    const int selected = selected_;
    for (BaseTabCellView* cell : cells_)
        delete cell;
    cells_.clear();
    const int n = numberOfColumns();
    for (int index = 0; index < n; ++index) {
        BaseTabCellView* cell =
            showTabLabels_ ? static_cast<BaseTabCellView*>(new LabeledTabCellView(strip_)) : new TabCellView(strip_);
        const std::optional<model::ColumnType> type = account_.columns().at(index).columnType();
        cell->configure(type ? type->title() : tr("Unavailable Column"), type ? type->icon().name : QString());
        cell->setTag(index);
        cell->onTap = platform::guarded(this, [this](int tag) { cellTapped(tag); });
        // cellTapped() ignores the selected tab, so this is the way a tab already selected reports
        // its index again.
        cell->onDoubleTap = platform::guarded(this, [this](int tag) {
            if (cellAt(tag) && cellAt(tag)->isSelected() && didSelectTab)
                didSelectTab(tag);
        });
        cell->onLongPress = platform::guarded(this, [this](int tag) {
            if (didLongPressTab)
                didLongPressTab(tag);
        });
        cell->show();
        cells_.push_back(cell);
    }
    selected_ = -1;
    // Placed before the selection is restored, because selectItem() scrolls and the scroll range
    // comes from the strip's size.
    placeCells();
    if (selected >= 0 && selected < n)
        selectItem(selected);
}

void TabBarView::placeCells() {
    const int width = tabWidth();
    const int height = scroll_->height();
    for (size_t i = 0; i < cells_.size(); ++i)
        cells_[i]->setGeometry(int(i) * width, 0, width, height);
    // At least as wide as the bar, so a few tabs do not scroll: in a bar 390 wide, five tabs of 97
    // make a strip of 485, which scrolls by up to 95.
    strip_->resize(std::max(scroll_->width(), width * count()), height);
}

void TabBarView::selectItem(int index, bool) {
    if (index < 0 || index >= count())
        return;
    if (BaseTabCellView* old = cellAt(selected_))
        old->setSelected(false);
    selected_ = index;
    cells_[size_t(index)]->setSelected(true);
    // The selected tab in the middle of the bar, as far as the strip goes.
    const int centre = int((index + 0.5) * tabWidth());
    // The scroll bar clamps the value to its range. With five tabs of 97 in a bar 390 wide, index
    // 2 scrolls to 242 - 195 = 47, while index 3 asks for 144 and stops at 95.
    scroll_->horizontalScrollBar()->setValue(centre - scroll_->width() / 2);
}

void TabBarView::cellTapped(int index) {
    // A tap on the selected tab selects nothing.
    if (index == selected_)
        return;
    // The selection moves before the callback runs, so selectedIndex() already gives the new tab
    // there.
    selectItem(index);
    if (didSelectTab)
        didSelectTab(index);
}

void TabBarView::onAppearanceChange() {
    showTabLabels_ = settings::Default::kShowTabLabels.get();
    reloadKeepingSelection();
}

void TabBarView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    scroll_->setGeometry(rect());
    const int width = tabWidth();
    // A new tab width rebuilds the cells; a change of height alone only places the existing ones
    // again.
    if (width != cellWidth_) {
        cellWidth_ = width;
        reloadKeepingSelection();
    } else {
        placeCells();
    }
}

void TabBarView::onThemeChange(const app::Theme& theme, const QColor&, const QColor&) {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, theme.toolbarBackground());
    setPalette(palette);
}

} // namespace nuvra::layout
