/*
 * Lays out the root screen of a search column and turns what the user does there into calls on the
 * screen routes. The constructor wires the shortcuts' callbacks, the bar's Return signal and the
 * avatar's tap, which end in showSearch or showMenu. The routes are looked up at each action, so
 * they may be set after construction, and an action with none set does nothing. The
 * trends-location picker bypasses the routes and opens in a popover from here.
 */
#include "timeline_screens/SearchView.h"

#include "platform/MainThread.h"
#include "kit/Icons.h"
#include "kit/NavigationItem.h"
#include "kit/NavigationStack.h"
#include "kit/PopoverPresentation.h"
#include "timeline_screens/ToolbarAvatarView.h"
#include "timeline_screens/TrendsSettingsViewController.h"
#include "platform/Guarded.h"

#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace nuvra::timeline_screens {

SearchView::SearchView(const model::Account& account, bool focusSearchBar, bool docked, QWidget* parent)
    : QWidget(parent),
      account_(account),
      docked_(docked),
      focusSearchBar_(focusSearchBar),
      searchBar_(new kit::SearchBar(this)),
      shortcutsView_(new SearchShortcutsViewController(account, this)) {
    platform::assertMainThread("SearchView");
    setObjectName(QStringLiteral("SearchView"));
    // A saved search is reduced to its query text, so the routes cannot tell it from a trend or
    // typed words.
    shortcutsView_->didSelectSavedSearch = [this](const model::TwitterSavedSearch& savedSearch) {
        if (status::ScreenRoutes* r = screenRoutes())
            r->showSearch(savedSearch.query());
    };
    shortcutsView_->didSelectTrend = [this](const QString& name) {
        if (status::ScreenRoutes* r = screenRoutes())
            r->showSearch(name);
    };

    kit::NavigationItem* item = kit::NavigationItem::of(this);
    item->setTitle(tr("Search"));
    item->setBackTitle(docked_ ? std::optional<QString>(QString()) : std::nullopt);
    if (!docked_)
        item->setLeftItems({avatarButtonItem()});
    auto* settings = new QToolButton;
    settings->setObjectName(QStringLiteral("trendsLocationButton"));
    settings->setAutoRaise(true);
    settings->setAccessibleName(tr("Trends location"));
    settings->setToolTip(tr("Trends location"));
    connect(settings, &QToolButton::clicked, this, [this, settings] { settingsTapped(settings); });
    settingsButton_ = settings;
    item->setRightItems({settings});

    searchBar_->setPlaceholderText(tr("Search"));
    searchBar_->setAccessibleName(tr("Search"));
    connect(searchBar_, &kit::SearchBar::searchButtonClicked, this, &SearchView::searchBarReturned);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(searchBar_);
    showChild(shortcutsView_);
    setTabOrder(searchBar_->lineEdit(), shortcutsView_->tableView());
    registerForThemeChanges();
}

SearchView::~SearchView() {
    // The bar is a child, deleted by the QWidget base after this class's own members are gone; a
    // signal it sent while going would otherwise still reach searchBarReturned.
    searchBar_->disconnect(this);
}

QWidget* SearchView::avatarButtonItem() {
    auto* button = new ToolbarAvatarView;
    button->setObjectName(QStringLiteral("avatarButton"));
    button->setAccessibleName(tr("Accounts"));
    button->avatar()->setImage(account_.profileImageUrl());
    connect(button, &ToolbarAvatarView::tapped, this, [this] {
        if (status::ScreenRoutes* r = screenRoutes())
            r->showMenu();
    });
    return button;
}

void SearchView::searchBarReturned(const QString& text) {
    // The query goes out as typed, without the blanks around it; an empty one searches nothing.
    // Only Return asks: the field losing the focus (Tab, a click on a trend) is no search, so words
    // left in it are never searched behind the user's back. Return again searches the same words
    // again.
    const QString query = text.trimmed();
    if (query.isEmpty())
        return;
    if (status::ScreenRoutes* r = screenRoutes())
        r->showSearch(query);
}

TrendsSettingsViewController* SearchView::settingsTapped(QWidget* sender) {
    auto* stack = new kit::NavigationStack;
    stack->setObjectName(QStringLiteral("trendsLocationPicker"));
    auto* picker = new TrendsSettingsViewController(account_);
    stack->push(picker, false);
    stack->resize(360, 480);
    stack->setMinimumSize(320, 420);
    // Without a sender the popover is anchored to the whole view.
    QWidget* anchor = sender ? sender : this;
    // The popover can be gone before the picker asks to be dismissed, so the callback holds a
    // QPointer, which then reads null, and not a raw pointer.
    const QPointer<QWidget> presenter = kit::presentPopover(stack, anchor, anchor->rect());
    picker->dismiss = [presenter] {
        if (presenter)
            presenter->close();
    };
    return picker;
}

void SearchView::showChild(QWidget* controller) {
    // The replaced child is only taken out of the layout and hidden: it stays owned by this view
    // and can be shown again. A child deleted elsewhere reads as null here and is skipped.
    if (currentViewController_ && currentViewController_ != controller) {
        layout()->removeWidget(currentViewController_);
        currentViewController_->hide();
    }
    currentViewController_ = controller;
    // Moving a widget to a new parent hides it in Qt, so show() has to come after this.
    controller->setParent(this);
    layout()->addWidget(controller);
    controller->show();
}

void SearchView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!focusSearchBar_)
        return;
    // Cleared before the focus is set, so only the first show takes it, and focusSearchBar() reads
    // false from then on.
    focusSearchBar_ = false;
    // Waits for the next event loop turn, when the show under way has ended; the timer is dropped
    // if the view goes first.
    QTimer::singleShot(0, this, [this] { searchBar_->lineEdit()->setFocus(Qt::OtherFocusReason); });
}

void SearchView::onThemeChange(const app::Theme& theme, const QColor& tint, const QColor&) {
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, theme.mainBackground());
    setPalette(palette);
    theme.applyTextFieldPalette(searchBar_, tint);
    // The colour is part of the icon, so each theme change makes the icon anew.
    if (auto* button = qobject_cast<QToolButton*>(settingsButton_))
        button->setIcon(kit::Icons::icon(QStringLiteral("ellipsis"), theme.primaryTextColor()));
}

} // namespace nuvra::timeline_screens
