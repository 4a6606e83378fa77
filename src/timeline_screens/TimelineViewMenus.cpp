// The timeline view's answers to the user: bar items, the more-menu with the retweet switch, the
// look of its menus, and the search field.
#include "timeline_screens/TimelineView.h"

#include "kit/Icons.h"
#include "kit/NavigationItem.h"
#include "kit/PaletteIcon.h"
#include "status/ColumnMoreMenu.h"
#include "store/Realm.h"

#include <QMenu>
#include <QToolButton>

namespace nuvra::timeline_screens {

// ---- bar items and the more-menu -------------------------------------------------------------------

QWidget* TimelineView::avatarButton() {
    // Created without a parent: setupNavigationItems hands it to the navigation item and, on a
    // later call, deletes it.
    auto* button = new ToolbarAvatarView;
    button->setObjectName(QStringLiteral("avatarButton"));
    button->avatar()->setImage(account_.profileImageUrl());
    connect(button, &ToolbarAvatarView::tapped, this, [this] {
        // The routes are looked up at each tap, so they may be set or replaced after the button is
        // built; with none set, the tap does nothing.
        if (status::ScreenRoutes* r = screenRoutes())
            r->showMenu();
    });
    return button;
}

QList<QWidget*> TimelineView::moreButtons() {
    // The retweet switch is the one action moreMenuActions adds, so a timeline that cannot toggle
    // retweets gets no button.
    if (!controller_->canToggleRetweets())
        return {};
    auto* button = new QToolButton;
    button->setObjectName(QStringLiteral("moreButton"));
    button->setAutoRaise(true);
    kit::setPaletteIcon(button, QStringLiteral("ellipsis"));
    button->setAccessibleName(tr("More"));
    connect(button, &QToolButton::clicked, this, [this, button] { moreMenu(button); });
    return {button};
}

void TimelineView::setTitle(const QString& title) {
    if (title == title_)
        return;
    title_ = title;
    kit::NavigationItem::of(this)->setTitle(title_);
    tableView_->setAccessibleName(title_);
    setWindowTitle(title_);
}

void TimelineView::setupNavigationItems() {
    kit::NavigationItem* item = kit::NavigationItem::of(this);
    item->setTitle(title_);
    // Docked columns push screens whose back button shows the arrow alone.
    item->setBackTitle(docked_ ? std::optional<QString>(QString()) : std::nullopt);
    // The old buttons must be collected before the setters below replace the lists. Deletion waits
    // for the event loop, since one of them may still be handling a click, and a pointer is null
    // if its widget is already gone.
    for (const QPointer<QWidget>& old : item->leftItems() + item->rightItems())
        if (old)
            old->deleteLater();
    item->setLeftItems(docked_ ? QList<QWidget*>{} : QList<QWidget*>{avatarButton()});
    item->setRightItems(moreButtons());
}

QList<QAction*> TimelineView::moreMenuActions(QMenu* menu) {
    const bool showing = controller_->showRetweets();
    auto* action = new QAction(showing ? tr("Hide Retweets") : tr("Show Retweets"), menu);
    // The state is captured when the menu is built, so the action does what its label says: built
    // while retweets show, it reads "Hide Retweets" and passes false.
    connect(action, &QAction::triggered, this, [this, showing] { setShowRetweets(!showing); });
    return {action};
}

QMenu* TimelineView::moreMenu(QWidget* sender) {
    return status::popUpColumnMoreMenu(
        this, sender, column_, [this](QMenu* menu) { return moreMenuActions(menu); },
        [this](QMenu* menu) { applyMenuTheme(menu); });
}

void TimelineView::setShowRetweets(bool value) {
    // The place is saved first, while the table still holds the rows it refers to; the switch can
    // change which rows there are.
    saveLastRead();
    controller_->setShowRetweets(value);
    // The controller has switched already; only remembering the choice needs a live column. Search
    // results have none, and if the store does not open, the choice is not written.
    if (column_ && column_->object().isValid()) {
        if (const store::RealmRef realm = store::Realm::openDefault())
            realm->safeWrite(controller_->notificationTokens().value_or(store::TokenList{}),
                             [&] { column_->setShowRetweets(value); });
    }
}

// ---- menus' look ----------------------------------------------------------------------------------

void TimelineView::applyMenuTheme(QMenu* menu) const {
    menu->setPalette(menuPalette_);
    // Icons are drawn in this colour once, so the menu needs its actions before this runs. Actions
    // without a symbol keep the icon they have.
    const QColor text = menuPalette_.color(QPalette::Text);
    for (QAction* action : menu->actions()) {
        const QString symbol = action->property("symbol").toString();
        if (!symbol.isEmpty())
            action->setIcon(kit::Icons::icon(symbol, text));
    }
}

// ---- search field ---------------------------------------------------------------------------------------

void TimelineView::searchTextChanged(const QString& text) {
    // Blanks alone count as no search: " cats " queries "cats", while "   " lifts the filter.
    const QString trimmed = text.trimmed();
    if (!trimmed.isEmpty()) {
        controller_->setSearchQuery(trimmed);
        return;
    }
    saveLastRead();
    controller_->setSearchQuery(std::nullopt);
}

void TimelineView::dismissSearch() {
    // Clearing an already empty field emits no textChanged, so the query is lifted explicitly
    // below.
    searchField_->clear();
    saveLastRead();
    controller_->setSearchQuery(std::nullopt);
}

} // namespace nuvra::timeline_screens
