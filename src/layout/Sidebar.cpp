/*
 * Lays out a vertical strip with an avatar on top, a scrolling list of column rows and a compose
 * button at the bottom. Rows are rebuilt from the account's columns at construction, in
 * onColumnsUpdate(), and again when the tab appearance changes; placeViews() then positions
 * everything, as it does on a resize. Taps are reported to the delegate, and do nothing there
 * without one. A long press on the compose button drives the floating account menu from begin
 * through change to end.
 */
#include "layout/Sidebar.h"

#include "app/Theme.h"
#include "kit/Icons.h"
#include "kit/PlainTextLabel.h"
#include "kit/TouchScroller.h"
#include "layout/ComposeButton.h"
#include "layout/FloatingComposeMenu.h"
#include "layout/LayoutNotifications.h"
#include "settings/Default.h"
#include "status/AvatarView.h"
#include "platform/Guarded.h"

#include <QPushButton>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>

namespace nuvra::layout {

// ---- rows

ColumnIndicatorViewCell::ColumnIndicatorViewCell(bool labelled, QWidget* parent)
    : QWidget(parent),
      labelled_(labelled),
      icon_(new QLabel(this)),
      label_(new kit::PlainTextLabel(this)),
      unreadIndicator_(new QWidget(this)) {
    icon_->setAlignment(Qt::AlignCenter);
    label_->setAlignment(Qt::AlignCenter);
    QFont small = label_->font();
    small.setPixelSize(11);
    small.setWeight(QFont::Medium);
    label_->setFont(small);
    label_->setVisible(labelled);
    unreadIndicator_->resize(6, 6);
    unreadIndicator_->hide();
    setCursor(Qt::PointingHandCursor);
    registerForThemeChanges();
}

void ColumnIndicatorViewCell::configure(const QString& title, const QString& icon) {
    iconName_ = icon;
    label_->setText(title);
    setAccessibleName(title);
    // Uses the tint known so far; onThemeChange() paints the icon again when another arrives.
    paintIcon();
}

void ColumnIndicatorViewCell::setupLayout() {
    // Labelled rows are stacked from the bottom up. In a row 70 wide and 60 high with a label 14
    // high, the label starts at y 44 and the icon at x 22, y 14.
    if (labelled_) {
        const int labelHeight = label_->fontMetrics().height();
        const QRect label(3, height() - 2 - labelHeight, width() - 6, labelHeight);
        label_->setGeometry(label);
        icon_->setGeometry((width() - 26) / 2, label.top() - 4 - 26, 26, 26);
    } else {
        icon_->setGeometry((width() - 26) / 2, (height() - 26) / 2, 26, 26);
    }
    // QRect::right() is the last pixel inside, so 1 reaches the edge and 4 is the gap: an icon at
    // x 22 ends at 47 and the dot starts at 52.
    unreadIndicator_->move(icon_->geometry().right() + 1 + 4, icon_->y());
}

void ColumnIndicatorViewCell::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    setupLayout();
}

void ColumnIndicatorViewCell::paintIcon() {
    icon_->setPixmap(kit::Icons::pixmap(iconName_, QSize(26, 26), tint_, devicePixelRatioF()));
}

void ColumnIndicatorViewCell::mousePressEvent(QMouseEvent* event) {
    // Accepting the press makes this row receive the matching release; an ignored press would pass
    // to the parent.
    event->accept();
}

void ColumnIndicatorViewCell::mouseReleaseEvent(QMouseEvent* event) {
    // Letting go outside the row cancels the tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit tapped();
}

void ColumnIndicatorViewCell::onThemeChange(const app::Theme& theme, const QColor& tint, const QColor&) {
    tint_ = tint;
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, theme.toolbarBackground());
    palette.setColor(QPalette::WindowText, tint);
    setPalette(palette);
    label_->setPalette(palette);
    QPalette dot = unreadIndicator_->palette();
    dot.setColor(QPalette::Window, tint);
    unreadIndicator_->setPalette(dot);
    paintIcon();
}

// ---- sidebar

Sidebar::Sidebar(const model::Account& account, QWidget* parent)
    : QWidget(parent),
      account_(account),
      avatar_(new status::AvatarView(this)),
      columnsTableView_(new QScrollArea(this)),
      rowsView_(new QWidget),
      separator_(new QWidget(this)),
      composeButton_(new ComposeButton(this)),
      floatingComposeMenu_(new FloatingComposeMenu(0.8, this)),
      showTabLabels_(settings::Default::kShowTabLabels.get()) {
    setObjectName(QStringLiteral("columnSidebar"));
    setAutoFillBackground(true);
    separator_->setAutoFillBackground(true);
    avatar_->setAccessibleName(tr("Menu"));
    avatar_->setCursor(Qt::PointingHandCursor);
    // The avatar's clicks are picked up in eventFilter().
    avatar_->installEventFilter(this);
    if (!account_.isNull())
        avatar_->setImage(account_.profileImageUrl());
    columnsTableView_->setFrameShape(QFrame::NoFrame);
    columnsTableView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    columnsTableView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes ownership of the rows' container but does not resize it, so
    // placeViews() has to.
    columnsTableView_->setWidget(rowsView_);
    columnsTableView_->setAccessibleName(tr("Columns"));
    columnsTableView_->viewport()->setAutoFillBackground(false);
    rowsView_->setAutoFillBackground(false);
    new kit::TouchScroller(columnsTableView_, Qt::Vertical);
    connect(composeButton_->button(), &QAbstractButton::clicked, this, &Sidebar::didSelectCompose);

    composeButton_->onLongPressBegin = platform::guarded(this, [this](QPointF) {
        if (!window())
            return;
        FloatingComposeMenu* menu = floatingComposeMenu_;
        QWidget* top = window();
        // Moved to the window so that it can cover all of it instead of being clipped to the
        // sidebar. setParent() also hides a widget, so show() has to come after.
        menu->setParent(top);
        menu->setGeometry(top->rect());
        menu->show(composeButton_->mapTo(top, composeButton_->rect().center()));
    });
    composeButton_->onLongPressChange = platform::guarded(this, [this](QPointF at) {
        // The point arrives in the button's coordinates and is mapped to those of the menu's
        // current parent.
        if (floatingComposeMenu_->parentWidget())
            floatingComposeMenu_->highlight(composeButton_->mapTo(floatingComposeMenu_->parentWidget(), at));
    });
    composeButton_->onLongPressEnd = platform::guarded(this, [this](QPointF at) {
        if (!floatingComposeMenu_->parentWidget())
            return;
        const std::optional<model::Account> chosen =
            floatingComposeMenu_->finish(composeButton_->mapTo(floatingComposeMenu_->parentWidget(), at));
        // An empty result means no account was picked, and nothing is reported.
        if (chosen && delegate_)
            delegate_->sidebarDidSelectAccount(this, *chosen);
    });
    auto& center = platform::NotificationCenter::defaultCenter();
    observations_.push_back(center.addObserver(QString(kTabsAppearanceChangeNotification),
                                               platform::guarded(this, [this](const auto&) { onAppearanceChange(); })));
    onColumnsUpdate();
    registerForThemeChanges();
}

// If the window has already destroyed the menu, the pointer is null and the delete does nothing.
Sidebar::~Sidebar() {
    // The menu may live in the window while shown.
    delete floatingComposeMenu_.data();
}

// Gives null for an index out of range, so callers can test the result instead of the index.
ColumnIndicatorViewCell* Sidebar::rowAt(int index) const {
    return index >= 0 && index < count() ? rows_[size_t(index)] : nullptr;
}

void Sidebar::onColumnsUpdate() {
    // Rows are deleted at once, so a pointer from rowAt() must not be kept across an update.
    for (ColumnIndicatorViewCell* row : rows_)
        delete row;
    rows_.clear();
    if (!account_.isNull() && account_.object().isValid()) {
        // One row per column the column area builds: a stored column whose kind does not resolve
        // has none there, so it has no row either and the rows' indices stay the columns'.
        for (const model::Column& column : account_.columns()) {
            const std::optional<model::ColumnType> type = column.columnType();
            if (!type)
                continue;
            // Taken from the rows built so far, so skipped columns leave no gap: if the second of
            // three does not resolve, the rows are 0 and 1.
            const int index = int(rows_.size());
            auto* row = new ColumnIndicatorViewCell(showTabLabels_, rowsView_);
            row->configure(type->title(), type->icon().name);
            connect(row, &ColumnIndicatorViewCell::tapped, this, [this, index] { didSelectRow(index); });
            // A child added to a parent that is already visible stays hidden until shown.
            row->show();
            rows_.push_back(row);
        }
    }
    placeViews();
}

// Rows take the label setting only in their constructor, so a change means building them anew.
void Sidebar::onAppearanceChange() {
    showTabLabels_ = settings::Default::kShowTabLabels.get();
    onColumnsUpdate();
}

void Sidebar::didSelectAvatar() {
    if (delegate_)
        delegate_->sidebarDidSelectAvatar(this);
}

void Sidebar::didSelectCompose() {
    if (delegate_)
        delegate_->sidebarDidSelectCompose(this);
}

void Sidebar::didSelectRow(int index) {
    if (delegate_)
        delegate_->sidebarDidSelectColumn(this, index);
    // Looked up after the delegate call, so it finds the row as the list stands by then; null
    // skips the scrolling.
    if (ColumnIndicatorViewCell* row = rowAt(index))
        columnsTableView_->ensureWidgetVisible(row, 0, 0);
}

bool Sidebar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == avatar_ && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        didSelectAvatar();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void Sidebar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeViews();
}

// Fixes the top and bottom items first and gives the list what is left. At a height of 700 the
// compose button sits at y 628, so the list runs from 72 to 616.
void Sidebar::placeViews() {
    const int w = width();
    avatar_->setGeometry((w - 44) / 2, 16, 44, 44);
    const int composeSize = 56;
    composeButton_->setGeometry((w - composeSize) / 2, height() - 16 - composeSize, composeSize, composeSize);
    const int top = 16 + 44 + 12;
    separator_->setGeometry(12, top - 1, w - 24, 1);
    const int bottom = composeButton_->y() - 12;
    // In a very short sidebar the bottom lies above the top, and the height is held at 0 instead
    // of going negative.
    columnsTableView_->setGeometry(0, top, w, std::max(0, bottom - top));
    // This height sets the scroll range; with no rows it is 0.
    rowsView_->resize(w, kRowHeight * count());
    for (int i = 0; i < count(); ++i)
        rows_[size_t(i)]->setGeometry(0, i * kRowHeight, w, kRowHeight);
}

void Sidebar::onThemeChange(const app::Theme& theme, const QColor&, const QColor&) {
    QPalette palette = this->palette();
    // Auto-fill is on for the sidebar and its separator, so the Window role is what colours each
    // of them.
    palette.setColor(QPalette::Window, theme.toolbarBackground());
    setPalette(palette);
    QPalette line = separator_->palette();
    line.setColor(QPalette::Window, theme.quotedBorder());
    separator_->setPalette(line);
}

} // namespace nuvra::layout
