/*
 * Lays out a narrow sidebar: the account's avatar on top, a scrolling strip of column icons, and
 * the compose button below. items_ and cells_ run in parallel, so one index names both a column
 * type and its icon, and sectionStarts_ holds the indexes where a new group begins. A click on an
 * icon goes through select() to the delegate, except for the lists icon, which opens a menu first.
 */
#include "layout/CompactSidebarViewController.h"

#include "layout/AccountChooser.h"
#include "layout/SidebarCells.h"
#include "model/AccountRows.h"
#include "model/StoreAccess.h"
#include "kit/Icons.h"
#include "status/AvatarView.h"
#include "platform/Guarded.h"

#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

namespace nuvra::layout {

using model::ColumnType;
using Kind = model::ColumnType::Kind;

namespace {

constexpr int kItemHeight = 44;
constexpr int kSectionInset = 12;

// An icon centred in a row of the narrow sidebar.
class CompactSidebarViewCell : public SidebarHoverCell {
public:
    // The row shows no text, so the title serves as tooltip and accessible name. Theme
    // registration comes last, once the label and icon name that onThemeChange() uses are set.
    CompactSidebarViewCell(const QString& iconName, const QString& title, QWidget* parent)
        : SidebarHoverCell(parent), imageView_(new QLabel(this)), iconName_(iconName) {
        imageView_->setFixedSize(24, 24);
        imageView_->setAlignment(Qt::AlignCenter);
        setToolTip(title);
        setAccessibleName(title);
        setCursor(Qt::PointingHandCursor);
        registerForThemeChanges();
    }

    // The icon is drawn here because its pixels carry the tint. Highlight is the tint at 30%
    // opacity and hover the muted tint at 10%.
    void onThemeChange(const app::Theme&, const QColor& tint, const QColor& mutedTint) override {
        imageView_->setPixmap(kit::Icons::pixmap(iconName_, QSize(24, 24), tint, devicePixelRatioF()));
        highlightColor_ = tint;
        highlightColor_.setAlphaF(0.3f);
        hoverColor_ = mutedTint;
        hoverColor_.setAlphaF(0.1f);
        setBackground(Qt::transparent);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        SidebarHoverCell::resizeEvent(event);
        // In a row 44 high, the 24-pixel icon sits at y = 10.
        imageView_->move((width() - imageView_->width()) / 2, (height() - imageView_->height()) / 2);
    }

private:
    QLabel* imageView_;
    QString iconName_;
};

} // namespace

// iconsView_ is created without a parent because QScrollArea::setWidget() takes ownership of it.
CompactSidebarViewController::CompactSidebarViewController(const model::Account& account, QWidget* parent)
    : SidebarBase(account, parent),
      avatarView_(new status::AvatarView(this)),
      collectionView_(new QScrollArea(this)),
      iconsView_(new QWidget) {
    // In a short window the icons scroll between the avatar and the compose button.
    collectionView_->setWidget(iconsView_);
    collectionView_->setFocusPolicy(Qt::NoFocus);
    collectionView_->setFrameShape(QFrame::NoFrame);
    collectionView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    collectionView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    iconsView_->setAutoFillBackground(false); // after setWidget, which turns it on
    collectionView_->viewport()->setAutoFillBackground(false);
    collectionView_->setAutoFillBackground(false);
    collectionView_->setAccessibleName(tr("Columns"));
    avatarView_->setFixedSize(44, 44);
    avatarView_->setImage(account.profileImageUrl());
    avatarView_->setCursor(Qt::PointingHandCursor);
    avatarView_->setAccessibleName(tr("Account"));
    avatarView_->installEventFilter(this);

    // Three groups: the timelines, the account's own screens, lists and search.
    const std::vector<std::vector<ColumnType>> sections = {
        {ColumnType::plain(Kind::hometimeline), ColumnType::plain(Kind::mentions), ColumnType::plain(Kind::messages),
         ColumnType::plain(Kind::likes), ColumnType::plain(Kind::bookmarks)},
        {ColumnType::plain(Kind::profile), ColumnType::plain(Kind::filters)},
        {ColumnType::ofList(model::TwitterList::make()), ColumnType::plain(Kind::search)},
    };
    for (const auto& section : sections) {
        // Groups of 5, 2 and 2 entries give the starts 0, 5 and 7.
        sectionStarts_.push_back(int(items_.size()));
        for (const ColumnType& type : section) {
            const int index = int(items_.size());
            items_.push_back(type);
            // The list entry is built from an empty list and stands for all of them, so it gets a
            // general title instead of the type's own.
            const QString title = type.kind() == Kind::list ? QStringLiteral("Lists") : type.title();
            auto* cell = new CompactSidebarViewCell(type.icon().name, title, iconsView_);
            cell->onSelect = [this, index] { select(index); };
            cells_.push_back(cell);
        }
    }
    registerForThemeChanges();
}

// The list entry never reaches the delegate itself; the list picked from the menu does, through
// didSelectList(). Without a delegate, other clicks do nothing.
void CompactSidebarViewController::select(int index) {
    const ColumnType& type = items_.at(size_t(index));
    if (type.kind() == Kind::list) {
        showLists(cells_.at(size_t(index)));
        return;
    }
    if (SidebarViewControllerDelegate* delegate = this->delegate())
        delegate->didSelectColumnType(this, type);
}

// The lists are read again each time the menu opens. If the store does not open, the menu shows
// just its heading.
void CompactSidebarViewController::showLists(QWidget* anchor) {
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setTitle(QStringLiteral("Lists"));
    menu->setAccessibleName(QStringLiteral("Lists"));
    QAction* title = menu->addSection(QStringLiteral("Lists"));
    title->setEnabled(false);
    if (const store::RealmRef realm = model::openStore()) {
        const model::AccountLists lists = model::AccountLists::getOrCreate(*realm, account_.id());
        for (const model::TwitterList& stored : lists.lists()) {
            // The action can fire after this block's store reference is gone, so it captures a
            // detached copy rather than the stored object.
            const model::TwitterList list(stored.object().detached());
            QAction* action = menu->addAction(list.name());
            connect(action, &QAction::triggered, this, [this, list] {
                if (SidebarViewControllerDelegate* delegate = this->delegate())
                    delegate->didSelectList(this, list);
            });
        }
    }
    listsMenu_ = menu;
    // popup() returns at once, so the menu must live on the heap and delete itself on closing. It
    // opens at the anchor's top right corner.
    menu->popup(anchor->mapToGlobal(QPoint(anchor->width(), 0)));
}

bool CompactSidebarViewController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == avatarView_ && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Releasing the button outside the avatar cancels the click.
        if (mouse->button() == Qt::LeftButton && avatarView_->rect().contains(mouse->position().toPoint())) {
            // The delegate is looked up when the selector asks for it, not when it opens.
            showAccountSelector(avatarView_, account_, platform::guarded(this, [this]() -> app::AccountDelegate* {
                                    return accountDelegate();
                                }));
            return true;
        }
    }
    return SidebarBase::eventFilter(watched, event);
}

void CompactSidebarViewController::resizeEvent(QResizeEvent* event) {
    SidebarBase::resizeEvent(event);
    avatarView_->move((width() - avatarView_->width()) / 2, 16);
    // QRect::bottom() is one less than top plus height, hence the + 1: an avatar at 16 and 44 high
    // ends at 59, so the icons start at 72.
    const int top = avatarView_->geometry().bottom() + 1 + 12;
    const int bottom = composeButton()->geometry().top() - 12;
    // In a very short window the compose button can sit above `top`; the height then stays at 0
    // instead of going negative.
    collectionView_->setGeometry(0, top, width(), std::max(0, bottom - top));
    // Icons of 44 points; each group has 12 points above and below it.
    int y = 0;
    size_t section = 0;
    for (size_t i = 0; i < cells_.size(); ++i) {
        if (section < sectionStarts_.size() && int(i) == sectionStarts_[section]) {
            // Only the first group has a single inset above it; between groups, the lower inset of
            // one and the upper inset of the next add up to 24. With groups of 5, 2 and 2, rows
            // start at 12, 256 and 368, and the strip is 468 high.
            y += i == 0 ? kSectionInset : 2 * kSectionInset;
            ++section;
        }
        cells_[i]->setGeometry(0, y, width(), kItemHeight);
        y += kItemHeight;
    }
    iconsView_->resize(width(), y + kSectionInset);
}

void CompactSidebarViewController::onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) {
    SidebarBase::onThemeChange(theme, tint, mutedTint);
    tint_ = tint;
}

} // namespace nuvra::layout
