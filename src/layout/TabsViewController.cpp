/*
 * Keeps one tab widget for each stored column that has a type and shows a single one, current_,
 * above the tab bar. The constructor builds the tabs and then observes the columns; later
 * insertions and deletions come back through rebuildTabs. A newly chosen tab goes through showTab,
 * which sets current_, lays out the children and derives composeStatus_ from the top screen.
 * Signals from the shown tab's stack update that status in between, and both the button's look and
 * the action of a tap are read from it.
 */
#include "layout/TabsViewController.h"
#include "app/TabBarNotifications.h"

#include "layout/LayoutNotifications.h"

#include "app/Theme.h"
#include "kit/NavigationStack.h"
#include "layout/ColumnViewControllerFactory.h"
#include "layout/ComposeButton.h"
#include "layout/FloatingComposeMenu.h"
#include "layout/FloatingNavigationViewController.h"
#include "timeline_screens/SearchResultView.h"
#include "layout/TabBarView.h"
#include "layout/TabViewController.h"
#include "messages/MessagesView.h"
#include "platform/DispatchQueue.h"
#include "timelines/TimelineListView.h"
#include "platform/Guarded.h"

#include <QPushButton>
#include <QResizeEvent>
#include <algorithm>
#include <cstdio>

namespace nuvra::layout {

namespace {

// The screen's name as the routes know it: its class's without namespace.
QString screenName(const QWidget* screen) {
    // For messages::MessagesView the text after the last colon is MessagesView. Without a colon
    // lastIndexOf gives -1, so mid(0) keeps the whole name.
    const QString className = QString::fromLatin1(screen->metaObject()->className());
    return className.mid(className.lastIndexOf(QLatin1Char(':')) + 1);
}

} // namespace

ComposeStatus composeStatusFor(const QWidget* screen) {
    // No screen gives the default status: a visible button that starts a tweet without text.
    if (!screen)
        return {};
    static const QStringList kOwnActions = {QStringLiteral("ConversationViewController"),
                                            QStringLiteral("LoadStatusDetailView"),
                                            QStringLiteral("UserListView"),
                                            QStringLiteral("LoadUserProfileView"),
                                            QStringLiteral("UserTimelineView"),
                                            QStringLiteral("UserTweetsView")};
    // Names are compared exactly, so a renamed class, or a subclass with its own Q_OBJECT, falls
    // through to the tweet status until it is listed here.
    const QString name = screenName(screen);
    if (kOwnActions.contains(name))
        return {ComposeStatus::Kind::hidden, std::nullopt};
    if (name == QLatin1String("SearchResultView")) {
        const auto* results = qobject_cast<const timeline_screens::SearchResultView*>(screen);
        const QString query = results ? results->query() : QString();
        // The space lets typing go on after the query: "cats" becomes "cats " in the new tweet.
        return {ComposeStatus::Kind::tweet, query + QLatin1Char(' ')};
    }
    if (name == QLatin1String("MessagesView"))
        return {ComposeStatus::Kind::message, std::nullopt};
    return {};
}

TabsViewController::TabsViewController(const model::Account& account, QWidget* parent)
    : QWidget(parent),
      account_(account),
      tabBar_(new TabBarView(account, this)),
      tabBarBackground_(new QWidget(this)),
      tabBarSeparator_(new QWidget(this)),
      floatingComposeMenu_(new FloatingComposeMenu(0.7, this)),
      composeButton_(new ComposeButton(this)) {
    setObjectName(QStringLiteral("tabs"));
    // A plain QWidget paints nothing by itself; with this flag it fills itself with its palette's
    // Window colour, which onThemeChange sets.
    tabBarBackground_->setAutoFillBackground(true);
    tabBarSeparator_->setAutoFillBackground(true);
    tabBarSeparator_->setObjectName(QStringLiteral("tabBarSeparator"));

    tabBar_->didSelectTab = platform::guarded(this, [this](int index) { selectTab(index); });
    // This reaches showTab and layoutViews, which use the compose button, its menu and the bar
    // widgets, so all the children must have been created by now.
    rebuildTabs(0);

    composeButton_->onLongPressBegin = platform::guarded(this, [this](QPointF) { composeLongPressBegan(); });
    composeButton_->onLongPressChange = platform::guarded(this, [this](QPointF at) { composeLongPressChanged(at); });
    composeButton_->onLongPressEnd = platform::guarded(this, [this](QPointF at) { composeLongPressEnded(at); });
    connect(composeButton_->button(), &QAbstractButton::clicked, this, &TabsViewController::composeTapped);

    // The same test as in rebuildTabs: a null or no longer valid account has no columns to read or
    // observe.
    if (!account_.isNull() && account_.object().isValid()) {
        tabsNotificationToken_ = account_.columns().list().observe(
            platform::guarded(this, [this](const store::CollectionChange& change) { columnsChanged(change); }));
    }
    auto& center = platform::NotificationCenter::defaultCenter();
    observations_.push_back(
        center.addObserver(QString(kShowTweetNotification),
                           platform::guarded(this, [this](const platform::Notification& note) { openStatus(note); })));
    observations_.push_back(
        center.addObserver(QString(kShowProfileNotification),
                           platform::guarded(this, [this](const platform::Notification& note) { openProfile(note); })));
    observations_.push_back(center.addObserver(
        QString(app::kHideTabBarSeparatorNotification),
        platform::guarded(this, [this](const platform::Notification&) { tabBarSeparator_->hide(); })));
    observations_.push_back(center.addObserver(
        QString(app::kShowTabBarSeparatorNotification),
        platform::guarded(this, [this](const platform::Notification&) { tabBarSeparator_->show(); })));
    registerForThemeChanges();
}

TabsViewController::~TabsViewController() {
    // Ends the column observation before the members are destroyed, since a change reported after
    // that would rebuild tabs in a half-destroyed object.
    tabsNotificationToken_.invalidate();
}

void TabsViewController::columnsChanged(const store::CollectionChange& change) {
    switch (change.kind) {
    // The constructor has already built the tabs from the stored columns, so the first report adds
    // nothing.
    case store::CollectionChange::Kind::Initial: return;
    case store::CollectionChange::Kind::Error: std::puts("TABS: OBSERVE ERROR"); return;
    case store::CollectionChange::Kind::Update:
        // A deletion wins when one change carries both kinds. With insertions alone, at 3 and 5
        // for instance, the lowest, 3, is the index asked for.
        if (!change.deletions.isEmpty())
            rebuildTabs(0);
        else if (!change.insertions.isEmpty())
            rebuildTabs(*std::min_element(change.insertions.begin(), change.insertions.end()));
        // Modifications only (a saved reading position) change nothing here.
        return;
    }
}

int TabsViewController::currentIndex() const {
    const auto found = std::find(tabs_.begin(), tabs_.end(), current_);
    // Gives -1 while no tab is shown, because current_ is then null and tabs_ holds no null
    // pointers.
    return found == tabs_.end() ? -1 : int(found - tabs_.begin());
}

// Fills tabs_ in stored order and takes over each old tab whose column type still occurs. With old
// tabs A and B and stored columns B and C, the result is the old B and a new C, and A is deleted.
// The index is clamped at the end, so asking for 5 among three tabs shows the last, 2.
void TabsViewController::rebuildTabs(int selecting) {
    std::vector<TabViewController*> old = tabs_;
    for (TabViewController* tab : old)
        tab->hide();
    tabs_.clear();
    // While current_ is null the handlers made in watch ignore the tabs' stack signals, until
    // showTab picks a tab again.
    current_ = nullptr;
    if (!account_.isNull() && account_.object().isValid()) {
        for (const model::Column& column : account_.columns()) {
            const std::optional<model::ColumnType> type = column.columnType();
            if (!type)
                continue;
            TabViewController* tab = nullptr;
            // Each old tab serves one column at most: a second column of an equal kind gets its own.
            const auto match =
                std::find_if(old.begin(), old.end(), [&](TabViewController* t) { return t->columnType() == *type; });
            if (match != old.end()) {
                tab = *match;
                old.erase(match);
            } else {
                tab = new TabViewController(account_, column, this);
                // Only new tabs are watched. A tab that is kept still has its connections, and a
                // second call would run each handler twice.
                watch(tab);
            }
            // The outer didTapMenu is read when the menu is asked for, so the owner can set it
            // after the tabs are built.
            tab->didTapMenu = platform::guarded(this, [this] {
                if (didTapMenu)
                    didTapMenu();
            });
            tabs_.push_back(tab);
        }
    }
    // What remains in old matched no stored column. deleteLater keeps these tabs alive until
    // control is back in the event loop, so a call still running in one of them can finish.
    for (TabViewController* gone : old)
        gone->deleteLater();
    // Only the shown tab is on screen.
    for (TabViewController* tab : tabs_)
        tab->hide();
    tabBar_->reloadKeepingSelection();
    // std::clamp needs an upper bound no lower than its lower one, and without tabs that bound
    // would be -1. current_ stays null in this case.
    if (tabs_.empty())
        return;
    const int index = std::clamp(selecting, 0, int(tabs_.size()) - 1);
    showTab(tabs_[size_t(index)]);
    tabBar_->selectItem(index, true);
}

// Lets the compose button follow the tab's stack, but only while the tab is current_. Changes in a
// background tab are dropped here without loss, since showTab reads the top screen afresh when
// that tab comes forward.
void TabsViewController::watch(TabViewController* tab) {
    QPointer<TabViewController> weakTab(tab);
    // A screen with its own actions hides the button as soon as it is pushed; whatever ends on
    // top sets it once it is shown.
    connect(tab, &kit::NavigationStack::screenPushed, this, [this, weakTab](QWidget* screen) {
        if (weakTab && weakTab == current_ && composeStatusFor(screen).kind == ComposeStatus::Kind::hidden) {
            composeStatus_ = {ComposeStatus::Kind::hidden, std::nullopt};
            applyComposeStatus();
        }
    });
    connect(tab, &kit::NavigationStack::topScreenChanged, this, [this, weakTab](QWidget* screen) {
        if (weakTab && weakTab == current_) {
            composeStatus_ = composeStatusFor(screen);
            applyComposeStatus();
        }
    });
}

void TabsViewController::showTab(TabViewController* controller) {
    if (current_ && current_ != controller)
        current_->hide();
    // Set before layoutViews, which sizes and stacks whatever current_ points to.
    current_ = controller;
    controller->setParent(this);
    controller->show();
    controller->lower();
    layoutViews();
    composeStatus_ = composeStatusFor(controller->topScreen());
    applyComposeStatus();
}

bool TabsViewController::selectTab(int index) {
    if (index < 0 || index >= int(tabs_.size()))
        return false;
    TabViewController* tab = tabs_[size_t(index)];
    // Choosing the shown tab again first unwinds its stack, and only a tab already at its root
    // scrolls its timeline, so from a pushed screen it takes two taps to reach the last unread
    // status. showColumn and openStatus come through here as well, so naming the shown tab's
    // column has the same effect.
    if (tab == current_) {
        if (tab->count() > 1) {
            tab->popToRoot(true);
        } else if (auto* timeline = dynamic_cast<timelines::TimelineListView*>(tab->topScreen())) {
            timeline->scrollToLastUnread();
        }
        return false;
    }
    showTab(tab);
    tabBar_->selectItem(index, true);
    return true;
}

void TabsViewController::showColumn(const model::ColumnType& type) {
    for (int index = 0; index < int(tabs_.size()); ++index) {
        if (tabs_[size_t(index)]->columnType() == type) {
            selectTab(index);
            return;
        }
    }
    FloatingNavigationViewController::present(this, account_, type);
}

void TabsViewController::openStatus(const platform::Notification& notification) {
    const QVariant id = notification.userInfo.value(QStringLiteral("id"));
    // An id that is missing or not a string, a number for instance, drops the whole notification.
    if (id.typeId() != QMetaType::QString)
        return;
    const QVariant column = notification.userInfo.value(QStringLiteral("column"));
    if (column.isValid()) {
        for (int index = 0; index < int(tabs_.size()); ++index) {
            if (showTweetColumnNames(column, tabs_[size_t(index)]->column())) {
                // The first matching tab is used. If none matches, or no column was given, the
                // status opens in the tab already shown.
                selectTab(index);
                break;
            }
        }
    }
    if (current_)
        current_->showStatus(id.toString());
}

void TabsViewController::openProfile(const platform::Notification& notification) {
    const QVariant name = notification.userInfo.value(QStringLiteral("screen_name"));
    // As in openStatus, a missing name or one that is not a string is ignored.
    if (name.typeId() != QMetaType::QString)
        return;
    if (current_)
        current_->showUser(name.toString());
}

// Only carries composeStatus_ over to the button, so callers must set that field first.
// composeTapped switches on the same field, which keeps the symbol and the action in step.
void TabsViewController::applyComposeStatus() {
    switch (composeStatus_.kind) {
    case ComposeStatus::Kind::hidden: composeButton_->hide(); return;
    case ComposeStatus::Kind::message:
        composeButton_->setSymbol(QStringLiteral("mail"), 20);
        composeButton_->show();
        return;
    case ComposeStatus::Kind::tweet:
        composeButton_->setSymbol(QStringLiteral("square.and.pencil"), 20);
        composeButton_->show();
        return;
    }
}

void TabsViewController::composeTapped() {
    switch (composeStatus_.kind) {
    // A hidden button cannot be clicked, but this method is public and can be called directly.
    case ComposeStatus::Kind::hidden: return;
    case ComposeStatus::Kind::tweet:
        if (current_)
            current_->compose(account_, {.text = composeStatus_.initialText});
        return;
    case ComposeStatus::Kind::message:
        // The shown message list's own new conversation: the people picker, then the conversation.
        if (auto* list = current_ ? qobject_cast<messages::MessagesView*>(current_->topScreen()) : nullptr)
            list->startConversation();
        return;
    }
}

void TabsViewController::composeLongPressBegan() {
    composeLongPress_ = true;
    // layoutViews sizes the menu only while it is visible, so it must be fitted here before it is
    // shown. As it then covers this view from its origin, the button's centre means the same point
    // in both.
    floatingComposeMenu_->setGeometry(rect());
    floatingComposeMenu_->raise();
    floatingComposeMenu_->show(composeButton_->geometry().center());
}

void TabsViewController::composeLongPressChanged(QPointF location) {
    // The location is in the compose button's coordinates, so it goes through this view, their
    // common parent, into the menu's.
    if (composeLongPress_)
        floatingComposeMenu_->highlight(floatingComposeMenu_->mapFrom(this, composeButton_->mapTo(this, location)));
}

void TabsViewController::composeLongPressEnded(QPointF location) {
    // Only an end that follows a begin counts, so finish runs at most once for each long press.
    if (!composeLongPress_)
        return;
    composeLongPress_ = false;
    const std::optional<model::Account> chosen =
        floatingComposeMenu_->finish(floatingComposeMenu_->mapFrom(this, composeButton_->mapTo(this, location)));
    if (chosen && didSelectAccount)
        didSelectAccount(*chosen);
}

void TabsViewController::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutViews();
}

// In a view of 400 by 800 the bar starts at 750, the separator lies at 749, the tab's content is
// 750 high and the 56-pixel button sits at (332, 682), 12 pixels from the right edge and from the
// bar.
void TabsViewController::layoutViews() {
    const int barTop = height() - kTabBarHeight;
    tabBar_->setGeometry(0, barTop, width(), kTabBarHeight);
    tabBarBackground_->setGeometry(0, barTop, width(), kTabBarHeight);
    tabBarSeparator_->setGeometry(0, barTop - 1, width(), 1);
    // The content runs under the hairline, up to the tab bar.
    if (current_)
        current_->setGeometry(0, 0, width(), barTop);
    composeButton_->setGeometry(width() - 12 - 56, barTop - 12 - 56, 56, 56);
    if (floatingComposeMenu_->isVisible())
        floatingComposeMenu_->setGeometry(rect());
    // The order of these calls sets the stacking. The content is lowered after the background and
    // so ends beneath it; the separator, the tab bar, the button and an open compose menu are then
    // raised, each above the one before.
    tabBarBackground_->lower();
    if (current_)
        current_->lower();
    tabBarSeparator_->raise();
    tabBar_->raise();
    composeButton_->raise();
    if (floatingComposeMenu_->isVisible())
        floatingComposeMenu_->raise();
}

void TabsViewController::onThemeChange(const app::Theme& theme, const QColor&, const QColor&) {
    QPalette background = tabBarBackground_->palette();
    background.setColor(QPalette::Window, theme.toolbarBackground());
    tabBarBackground_->setPalette(background);
    QPalette separator = tabBarSeparator_->palette();
    separator.setColor(QPalette::Window, theme.toolbarSeparator());
    tabBarSeparator_->setPalette(separator);
}

} // namespace nuvra::layout
