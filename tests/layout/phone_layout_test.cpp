// The phone layout against the local service: the tabs of the account's columns with their tab
// bar and compose button, the menu uncovered by a drag, the floating column, driven by touches.
#include "LayoutFixture.h"
#include "TouchInput.h"

#include "app/EventAlertView.h"
#include "kit/Motion.h"
#include "layout/ComposeButton.h"
#include "layout/FloatingComposeMenu.h"
#include "layout/FloatingNavigationViewController.h"
#include "layout/InterfaceIdiom.h"
#include "layout/MainViewController.h"
#include "messages/MessagesView.h"
#include "messages/UserPickerViewController.h"
#include "layout/MenuViewController.h"
#include "layout/PhoneLayoutViewController.h"
#include "layout/TabBarView.h"
#include "layout/TabViewController.h"
#include "layout/TabsViewController.h"
#include "kit/TableView.h"
#include "kit/TableViewCell.h"
#include "status/AvatarView.h"
#include "timeline_screens/TimelineView.h"

#include <QPushButton>
#include <QToolButton>

using namespace layouttest;
using namespace nuvra::layout;
using namespace touchtest;
using nuvra::app::EventAlertView;

namespace {

// A double click as the window system gives it to a widget: press, release, press, the double
// click, release.
void doubleClick(QWidget* widget) {
    const QPoint centre = widget->rect().center();
    QTest::mousePress(widget, Qt::LeftButton, {}, centre);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, centre);
    QTest::mousePress(widget, Qt::LeftButton, {}, centre);
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(centre), widget->mapToGlobal(QPointF(centre)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &twice);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, centre);
}

class PhoneLayoutTest : public LayoutTest {
protected:
    void SetUp() override {
        LayoutTest::SetUp();
        if (HasFatalFailure())
            return;
        setInterfaceIdiom(InterfaceIdiom::phone);
    }
    void TearDown() override {
        main_.reset();
        nuvra::platform::UserDefaults::standard().remove(QStringLiteral("interfaceIdiom"));
        LayoutTest::TearDown();
    }

    PhoneLayoutViewController* showPhone(QSize size = {375, 700}) {
        main_ = std::make_unique<MainViewController>(account_);
        main_->resize(size);
        main_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(main_.get()));
        waitForMainQueue();
        return qobject_cast<PhoneLayoutViewController*>(main_->layoutWidget());
    }
    static std::vector<Kind> tabKinds(TabsViewController* tabs) {
        std::vector<Kind> kinds;
        for (TabViewController* tab : tabs->tabs())
            kinds.push_back(tab->columnType().kind());
        return kinds;
    }
    static bool rests(PhoneLayoutViewController* phone, double content) {
        return phone->contentOffset() == content &&
               phone->menuOffset() == (content > 0 ? 0 : -phone->menuWidth() / 2.0);
    }

    std::unique_ptr<MainViewController> main_;
};

TEST_F(PhoneLayoutTest, ShowsOneTabPerColumnWithTheTabBarAndTheComposeButtonAboveIt) {
    PhoneLayoutViewController* phone = showPhone();
    ASSERT_NE(phone, nullptr) << "the phone idiom builds the phone layout";
    EXPECT_EQ(main_->currentViewController(), nullptr);
    TabsViewController* tabs = phone->tabsViewController();
    EXPECT_EQ(tabKinds(tabs), (std::vector<Kind>{Kind::hometimeline, Kind::mentions, Kind::messages, Kind::likes}));
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_TRUE(qobject_cast<nuvra::timeline_screens::TimelineView*>(tabs->currentViewController()->rootScreen()));

    // The bar along the bottom, 50 high; four tabs of a quarter of 375 each; the button 12 above
    // its trailing end.
    EXPECT_EQ(tabs->tabBar()->geometry(), QRect(0, 650, 375, 50));
    EXPECT_EQ(tabs->tabBar()->count(), 4);
    EXPECT_EQ(tabs->tabBar()->tabWidth(), 93);
    EXPECT_EQ(tabs->tabBar()->selectedIndex(), 0);
    EXPECT_EQ(tabs->composeButton()->geometry(), QRect(375 - 12 - 56, 650 - 12 - 56, 56, 56));
    EXPECT_TRUE(tabs->composeButton()->isVisible());
    EXPECT_EQ(tabs->currentViewController()->geometry(), QRect(0, 0, 375, 650));

    // A tap on the second tab shows it; a tap on the shown tab changes nothing.
    tap(tabs->tabBar(), tabs->tabBar()->cellAt(1)->geometry().center());
    ASSERT_TRUE(waitFor([&] { return tabs->currentIndex() == 1; }));
    EXPECT_TRUE(tabs->tabBar()->cellAt(1)->isSelected());
    EXPECT_FALSE(tabs->tabBar()->cellAt(0)->isSelected());
    EXPECT_TRUE(tabs->tabs()[1]->isVisible());
    EXPECT_FALSE(tabs->tabs()[0]->isVisible());
    EXPECT_FALSE(tabs->selectTab(1)) << "the shown tab";
    EXPECT_TRUE(tabs->selectTab(0));
    EXPECT_FALSE(tabs->selectTab(7)) << "outside the tabs";
}

struct TabWidthCase {
    int barWidth;
    int columns;
    int width;
};

TEST_F(PhoneLayoutTest, TabWidthsFollowTheBarAndTheNumberOfColumns) {
    const TabWidthCase cases[] = {{375, 1, 93},  {375, 2, 187}, {375, 3, 125}, {375, 4, 93},
                                  {600, 5, 120}, {160, 6, 48},  {375, 0, 0}};
    for (const TabWidthCase& row : cases) {
        SCOPED_TRACE(testing::Message() << row.barWidth << " wide, " << row.columns << " columns");
        write([&] {
            store::List(account_.columns().list()).removeAll();
            for (int i = 0; i < row.columns; ++i)
                account_.columns().append(model::Column::make(ColumnType::plain(i % 2 ? Kind::mentions : Kind::likes)));
        });
        TabBarView bar(account_);
        bar.resize(row.barWidth, 50);
        bar.show();
        EXPECT_EQ(bar.tabWidth(), row.width);
        EXPECT_EQ(bar.count(), row.columns);
        if (row.columns > 0) {
            EXPECT_EQ(bar.cellAt(row.columns - 1)->width(), row.width);
        }
    }
}

TEST_F(PhoneLayoutTest, ADragPast60PointsOpensTheMenuWithTheMenuAtHalfSpeedAndATapOnTheStripClosesIt) {
    nuvra::platform::UserDefaults::standard().setValue(QStringLiteral("reduceMotion"), true);
    PhoneLayoutViewController* phone = showPhone();
    ASSERT_NE(phone, nullptr);
    const int half = phone->menuWidth() / 2;
    ASSERT_TRUE(rests(phone, 0));

    // Mid-drag: the tabs follow the finger, the menu at half the speed.
    touch(phone, Phase::press, {{1, {100, 300}}});
    touch(phone, Phase::move, {{1, {120, 301}}});
    touch(phone, Phase::move, {{1, {140, 301}}});
    EXPECT_TRUE(phone->isDraggingMainView());
    EXPECT_EQ(phone->contentOffset(), 40);
    EXPECT_EQ(phone->menuOffset(), -half + 20);
    // However far it goes, the tabs stop at the menu's width and the menu at 0.
    touch(phone, Phase::move, {{1, {700, 301}}});
    EXPECT_EQ(phone->contentOffset(), phone->menuWidth());
    EXPECT_EQ(phone->menuOffset(), 0);
    touch(phone, Phase::move, {{1, {161, 301}}});
    touch(phone, Phase::move, {{1, {150, 301}}});
    // Far right but moving left when let go: closed.
    touch(phone, Phase::release, {{1, {150, 301}}});
    EXPECT_FALSE(phone->isMenuOpen());
    EXPECT_TRUE(rests(phone, 0));

    // 60 points still moving right: closed; 61: open.
    drag(phone, {100, 300}, {160, 300}, 6);
    EXPECT_FALSE(phone->isMenuOpen());
    EXPECT_TRUE(rests(phone, 0));
    drag(phone, {100, 300}, {161, 300}, 6);
    EXPECT_TRUE(phone->isMenuOpen());
    EXPECT_TRUE(rests(phone, phone->menuWidth()));
    EXPECT_TRUE(phone->contentView()->testAttribute(Qt::WA_TransparentForMouseEvents))
        << "the tabs take no input while the menu is open";
    EXPECT_TRUE(phone->contentShield()->isVisible());

    // A tap on the tabs' visible strip closes the menu.
    tap(phone, {phone->menuWidth() + 30, 300});
    EXPECT_FALSE(phone->isMenuOpen());
    EXPECT_TRUE(rests(phone, 0));
    EXPECT_FALSE(phone->contentView()->testAttribute(Qt::WA_TransparentForMouseEvents));

    // A drag that starts leftwards moves nothing.
    drag(phone, {300, 300}, {100, 300}, 6);
    EXPECT_TRUE(rests(phone, 0));

    // The open menu dragged left by its strip closes.
    phone->openMenu();
    drag(phone, {phone->menuWidth() + 40, 300}, {phone->menuWidth() - 100, 300}, 6);
    EXPECT_FALSE(phone->isMenuOpen());
    EXPECT_TRUE(rests(phone, 0));
    nuvra::platform::UserDefaults::standard().remove(QStringLiteral("reduceMotion"));
}

TEST_F(PhoneLayoutTest, AMouseDragOpensTheMenuAndAScreensMenuRequestOpensItToo) {
    nuvra::platform::UserDefaults::standard().setValue(QStringLiteral("reduceMotion"), true);
    PhoneLayoutViewController* phone = showPhone();
    ASSERT_NE(phone, nullptr);
    QWidget* target = phone->contentView()->childAt(100, 300);
    ASSERT_NE(target, nullptr);
    QTest::mousePress(target, Qt::LeftButton, {}, target->mapFrom(phone, QPoint(100, 300)));
    for (int x = 110; x <= 250; x += 20)
        QTest::mouseMove(target, target->mapFrom(phone, QPoint(x, 300)));
    QTest::mouseRelease(target, Qt::LeftButton, {}, target->mapFrom(phone, QPoint(250, 300)));
    EXPECT_TRUE(phone->isMenuOpen());
    phone->closeMenu();

    // A timeline's avatar asks its host for the menu.
    phone->tabsViewController()->currentViewController()->showMenu();
    EXPECT_TRUE(phone->isMenuOpen());
    nuvra::platform::UserDefaults::standard().remove(QStringLiteral("reduceMotion"));
}

TEST_F(PhoneLayoutTest, TheMenuIsReachedByTheKeyboardAndEscapeClosesIt) {
    nuvra::platform::UserDefaults::standard().setValue(QStringLiteral("reduceMotion"), true);
    PhoneLayoutViewController* phone = showPhone();
    ASSERT_NE(phone, nullptr);
    phone->tabsViewController()->currentViewController()->showMenu();
    ASSERT_TRUE(phone->isMenuOpen());
    nuvra::kit::TableView* rows = phone->menuViewController()->tableView();
    EXPECT_TRUE(rows->hasFocus());
    // Down to "Mentions", Return: its tab, the menu closed.
    rows->selectRow(nuvra::kit::IndexPath{0, 1});
    QTest::keyClick(rows, Qt::Key_Return);
    EXPECT_FALSE(phone->isMenuOpen());
    EXPECT_EQ(phone->tabsViewController()->currentIndex(), 1);

    phone->openMenu();
    QTest::keyClick(rows, Qt::Key_Escape);
    EXPECT_FALSE(phone->isMenuOpen());
    nuvra::platform::UserDefaults::standard().remove(QStringLiteral("reduceMotion"));
}

TEST_F(PhoneLayoutTest, ATabsLongPressReportsOnceAndADoubleTapOnTheShownTabTakesItBackToItsRoot) {
    PhoneLayoutViewController* phone = showPhone();
    ASSERT_NE(phone, nullptr);
    TabsViewController* tabs = phone->tabsViewController();
    TabBarView* bar = tabs->tabBar();
    std::vector<int> longPressed;
    bar->didLongPressTab = [&](int index) { longPressed.push_back(index); };
    BaseTabCellView* second = bar->cellAt(1);
    QTest::mousePress(second, Qt::LeftButton, {}, second->rect().center());
    ASSERT_TRUE(waitFor([&] { return !longPressed.empty(); }));
    QTest::mouseMove(second, second->rect().center() + QPoint(3, 0));
    QTest::mouseMove(second, second->rect().center() + QPoint(6, 0));
    QTest::mouseRelease(second, Qt::LeftButton, {}, second->rect().center() + QPoint(6, 0));
    EXPECT_EQ(longPressed, std::vector<int>{1}) << "once, when it begins";
    EXPECT_EQ(tabs->currentIndex(), 0) << "a long press selects nothing";

    // A double tap on a tab that was not shown only shows it; on the shown tab it goes to its root.
    doubleClick(second);
    EXPECT_EQ(tabs->currentIndex(), 1);
    TabViewController* mentions = tabs->currentViewController();
    mentions->showStatus(QStringLiteral("5"));
    ASSERT_EQ(mentions->count(), 2);
    QTest::mouseClick(second, Qt::LeftButton, {}, second->rect().center());
    EXPECT_EQ(mentions->count(), 2) << "a single tap on the shown tab does nothing";
    doubleClick(second);
    ASSERT_TRUE(waitFor([&] { return mentions->count() == 1; }));
}

TEST_F(PhoneLayoutTest, TabsRebuildFromStoreChangesAndKeepTheSelectedTab) {
    PhoneLayoutViewController* phone = showPhone();
    ASSERT_NE(phone, nullptr);
    TabsViewController* tabs = phone->tabsViewController();
    ASSERT_TRUE(tabs->selectTab(2));
    TabViewController* messages = tabs->tabs()[2];
    TabViewController* home = tabs->tabs()[0];
    home->showStatus(QStringLiteral("123"));
    ASSERT_EQ(home->count(), 2);

    // A saved reading position (a modification) rebuilds nothing and keeps the selection.
    write([&] { account_.columns().at(0).setScrollId(QStringLiteral("42")); });
    ASSERT_TRUE(waitForMainQueue());
    waitForQueuedWork(); // not an outcome: the store's delivery of the change
    EXPECT_EQ(tabs->currentViewController(), messages);
    EXPECT_EQ(tabs->tabBar()->selectedIndex(), 2);

    // An added column: its tab is shown; the other tabs keep their hosts and their screens.
    write([&] { account_.columns().append(model::Column::make(ColumnType::plain(Kind::bookmarks))); });
    ASSERT_TRUE(waitFor([&] { return tabs->tabs().size() == 5 && tabs->currentIndex() == 4; }));
    EXPECT_EQ(tabs->tabs()[4]->columnType().kind(), Kind::bookmarks);
    EXPECT_EQ(tabs->tabBar()->count(), 5);
    EXPECT_EQ(tabs->tabBar()->selectedIndex(), 4);
    EXPECT_EQ(tabs->tabs()[0], home);
    EXPECT_EQ(home->count(), 2) << "a kept tab keeps its pushed screens";

    // A deleted column: the first tab is shown.
    write([&] { store::List(account_.columns().list()).remove(1); });
    ASSERT_TRUE(waitFor([&] { return tabs->tabs().size() == 4; }));
    EXPECT_EQ(tabKinds(tabs), (std::vector<Kind>{Kind::hometimeline, Kind::messages, Kind::likes, Kind::bookmarks}));
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(tabs->tabBar()->selectedIndex(), 0);

    // No columns at all: no tab, nothing out of range.
    write([&] { store::List(account_.columns().list()).removeAll(); });
    ASSERT_TRUE(waitFor([&] { return tabs->tabs().empty(); }));
    EXPECT_EQ(tabs->currentViewController(), nullptr);
    EXPECT_EQ(tabs->tabBar()->count(), 0);
    EXPECT_FALSE(tabs->selectTab(0));
    tabs->showColumn(ColumnType::plain(Kind::mentions));
    EXPECT_TRUE(tabs->findChild<FloatingNavigationViewController*>());
}

TEST_F(PhoneLayoutTest, TheComposeButtonFollowsTheTopScreen) {
    PhoneLayoutViewController* phone = showPhone();
    ASSERT_NE(phone, nullptr);
    TabsViewController* tabs = phone->tabsViewController();
    TabViewController* home = tabs->currentViewController();
    EXPECT_EQ(tabs->composeStatus().kind, ComposeStatus::Kind::tweet);

    home->showStatus(QStringLiteral("123"));
    ASSERT_TRUE(waitFor([&] { return !tabs->composeButton()->isVisible(); })) << "a status has its own actions";
    EXPECT_EQ(tabs->composeStatus().kind, ComposeStatus::Kind::hidden);
    home->pop(false);
    ASSERT_TRUE(waitFor([&] { return tabs->composeButton()->isVisible(); }));
    EXPECT_EQ(tabs->composeStatus(), (ComposeStatus{ComposeStatus::Kind::tweet, std::nullopt}));

    home->showSearch(QStringLiteral("nuvra"));
    ASSERT_TRUE(waitFor([&] { return tabs->composeStatus().initialText.has_value(); }));
    EXPECT_EQ(tabs->composeStatus(), (ComposeStatus{ComposeStatus::Kind::tweet, QStringLiteral("nuvra ")}));
    home->pop(false);

    // Over the message list it starts a new conversation there: the people picker, over that list.
    ASSERT_TRUE(tabs->selectTab(2));
    EXPECT_EQ(tabs->composeStatus().kind, ComposeStatus::Kind::message);
    EXPECT_EQ(tabs->composeButton()->symbol(), QStringLiteral("mail"));
    TabViewController* messages = tabs->currentViewController();
    auto* list = qobject_cast<messages::MessagesView*>(messages->topScreen());
    ASSERT_NE(list, nullptr);
    QTest::mouseClick(tabs->composeButton()->button(), Qt::LeftButton);
    EXPECT_EQ(messages->count(), 1) << "no second list";
    EXPECT_EQ(messages->topScreen(), list);
    ASSERT_TRUE(waitFor([&] { return list->picker() != nullptr && list->picker()->isVisible(); }));
}

TEST_F(PhoneLayoutTest, ALongPressOnTheComposeButtonFansOutTheOtherAccounts) {
    // A second stored account to offer.
    const ServiceProcess::Credentials other = ServiceProcess::account(1);
    model::Account second = model::Account::make();
    second.setId(other.userId);
    second.setName(QStringLiteral("Other"));
    second.setScreenName(other.screenName);
    second.setAccessToken(other.token);
    second.setAccessTokenSecret(other.tokenSecret);
    QString error;
    ASSERT_FALSE(model::Account::addToStore(*realm_, second, &error).isNull()) << error.toStdString();

    PhoneLayoutViewController* phone = showPhone();
    ASSERT_NE(phone, nullptr);
    TabsViewController* tabs = phone->tabsViewController();
    FloatingComposeMenu* menu = tabs->floatingComposeMenu();
    ASSERT_TRUE(waitFor([&] { return menu->accounts().size() == 1; })) << "every account but the current one";
    EXPECT_EQ(menu->accounts().first().id(), other.userId);
    std::optional<QString> picked;
    tabs->didSelectAccount = [&](const model::Account& account) { picked = account.id(); };

    QPushButton* button = tabs->composeButton()->button();
    const QPoint centre = button->rect().center();
    QTest::mousePress(button, Qt::LeftButton, {}, centre);
    ASSERT_TRUE(waitFor([&] { return tabs->composeButton()->isLongPressing(); }));
    ASSERT_TRUE(menu->isVisible());
    ASSERT_EQ(menu->avatars().size(), 1);
    // The avatar 104 points above the button's centre.
    const QRect avatar = menu->avatars().first()->geometry();
    const QPoint buttonCentre = tabs->composeButton()->geometry().center();
    EXPECT_EQ(avatar, QRect(buttonCentre.x() - 26, buttonCentre.y() - 104, 52, 52));

    // The finger moves over it: highlighted once; let go there: its account is handed over.
    const QPoint over = button->mapFromGlobal(menu->mapToGlobal(avatar.center()));
    QTest::mouseMove(button, over);
    EXPECT_EQ(menu->highlightedIndex(), 0);
    QTest::mouseRelease(button, Qt::LeftButton, {}, over);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(picked, other.userId);
    EXPECT_FALSE(tabs->findChild<QDialog*>()) << "the long press composes nothing";

    // Let go outside every avatar: nothing handed over, the menu still goes.
    picked.reset();
    QTest::mousePress(button, Qt::LeftButton, {}, centre);
    ASSERT_TRUE(waitFor([&] { return tabs->composeButton()->isLongPressing(); }));
    QTest::mouseRelease(button, Qt::LeftButton, {}, centre);
    EXPECT_FALSE(picked.has_value());
    EXPECT_FALSE(menu->isVisible());
}

TEST_F(PhoneLayoutTest, AKindWithoutATabFloatsAndADragOfItsBarPast60PointsDismissesIt) {
    PhoneLayoutViewController* phone = showPhone();
    ASSERT_NE(phone, nullptr);
    TabsViewController* tabs = phone->tabsViewController();

    // From the menu: a kind the account shows switches to its tab and closes the menu.
    phone->openMenu();
    phone->menuDidSelectColumnType(phone->menuViewController(), ColumnType::plain(Kind::likes));
    EXPECT_FALSE(phone->isMenuOpen());
    EXPECT_EQ(tabs->currentIndex(), 3);

    // One it does not show floats over the tabs.
    phone->menuDidSelectColumnType(phone->menuViewController(), ColumnType::plain(Kind::bookmarks));
    auto* floating = tabs->findChild<FloatingNavigationViewController*>();
    ASSERT_NE(floating, nullptr);
    EXPECT_EQ(tabs->currentIndex(), 3);
    FloatingNavigationCard* card = floating->card();
    const int rest = card->y();
    QWidget* bar = card->bar();

    // 60 points down: back to rest; 61: dismissed.
    const QPoint start = bar->mapTo(floating, bar->rect().center());
    drag(floating, start, start + QPoint(0, 30), 6);
    EXPECT_EQ(card->y(), rest) << "let go at 30 points it goes back";
    EXPECT_TRUE(waitFor([&] { return floating->overlayAlpha() == 1.0; })) << "and the overlay fades back in";
    drag(floating, start, start + QPoint(0, -40), 6);
    EXPECT_EQ(card->y(), rest) << "it cannot go above its resting place";
    QPointer<FloatingNavigationViewController> alive(floating);
    touch(floating, Phase::press, {{1, start}});
    touch(floating, Phase::move, {{1, start + QPoint(0, 61)}});
    EXPECT_EQ(card->y(), rest + 61);
    EXPECT_LT(floating->overlayAlpha(), 1.0);
    touch(floating, Phase::release, {{1, start + QPoint(0, 61)}});
    ASSERT_TRUE(waitFor([&] { return alive.isNull(); }));
}

// The strip above a floating column darkens what lies behind it, fading in as the column shows.
TEST_F(PhoneLayoutTest, AFloatingColumnsOverlayFadesInAndDimsWhatLiesBehindIt) {
    PhoneLayoutViewController* phone = showPhone();
    ASSERT_NE(phone, nullptr);
    TabsViewController* tabs = phone->tabsViewController();
    const QPoint strip(tabs->width() / 2, FloatingNavigationViewController::kTopInset / 2);
    const QColor behind = tabs->grab().toImage().pixelColor(strip);

    phone->menuDidSelectColumnType(phone->menuViewController(), ColumnType::plain(Kind::bookmarks));
    auto* floating = tabs->findChild<FloatingNavigationViewController*>();
    ASSERT_NE(floating, nullptr);
    EXPECT_LT(floating->overlayAlpha(), 1.0) << "it starts clear";
    ASSERT_TRUE(waitFor([&] { return floating->overlayAlpha() == 1.0; }));
    const QColor dimmed = tabs->grab().toImage().pixelColor(strip);
    // Darker by one factor in every channel: a shade of what is behind, not a colour of its own.
    EXPECT_LT(dimmed.lightness(), behind.lightness() - 20)
        << "behind " << behind.name().toStdString() << ", over it " << dimmed.name().toStdString();
    for (const auto channel : {&QColor::red, &QColor::green, &QColor::blue}) {
        const double factor = double((dimmed.*channel)()) / std::max(1, (behind.*channel)());
        EXPECT_NEAR(factor, double(dimmed.lightness()) / std::max(1, behind.lightness()), 0.1)
            << "behind " << behind.name().toStdString() << ", over it " << dimmed.name().toStdString();
    }
}

TEST_F(PhoneLayoutTest, TheMenuListsTheKindsThenTheListsAndSavedSearchesAsTheStoreChanges) {
    PhoneLayoutViewController* phone = showPhone();
    ASSERT_NE(phone, nullptr);
    MenuViewController* menu = phone->menuViewController();
    nuvra::kit::TableView* table = menu->tableView();
    EXPECT_EQ(menu->numberOfSections(*table), 4);
    EXPECT_EQ(menu->numberOfRows(*table, 0), 5);
    EXPECT_EQ(menu->numberOfRows(*table, 1), 3);
    EXPECT_EQ(menu->columnTypeAt({1, 0})->kind(), Kind::search);

    syncLists();
    ASSERT_TRUE(waitFor([&] { return menu->numberOfRows(*table, 2) >= 2 && menu->numberOfRows(*table, 3) >= 2; }));
    EXPECT_GT(menu->heightForHeaderInSection(*table, 2), 0);
    EXPECT_EQ(menu->columnTypeAt({2, 0})->kind(), Kind::list);
    EXPECT_EQ(menu->columnTypeAt({3, 0})->kind(), Kind::savedSearch);

    // A click on a list row floats that list over the tabs (the account has no column of it).
    phone->openMenu();
    table->scrollToRow({2, 0});
    ASSERT_TRUE(waitFor([&] { return table->cellForRow({2, 0}) && table->cellForRow({2, 0})->isVisible(); }));
    // The pointer goes there first: the events the move lets through can bring a late delivery of
    // the lists that recycles the rows, so the row is looked up again for the click itself.
    QTest::mouseMove(table->cellForRow({2, 0}), table->cellForRow({2, 0})->rect().center());
    ASSERT_TRUE(waitFor([&] { return table->cellForRow({2, 0}) && table->cellForRow({2, 0})->isVisible(); }));
    QWidget* listRow = table->cellForRow({2, 0});
    QTest::mouseClick(listRow, Qt::LeftButton, Qt::NoModifier, listRow->rect().center());
    EXPECT_FALSE(phone->isMenuOpen());
    EXPECT_TRUE(waitFor([&] { return phone->tabsViewController()->findChild<FloatingNavigationViewController*>(); }));

    // Night mode sits on the toolbar only while the appearance does not follow the system.
    auto& defaults = nuvra::platform::UserDefaults::standard();
    defaults.setValue(QStringLiteral("useSystemTintMode"), true);
    menu->updateToolbarItems();
    EXPECT_FALSE(menu->nightModeButton()->isVisible());
    EXPECT_TRUE(menu->settingsButton()->isVisible());
    defaults.setValue(QStringLiteral("useSystemTintMode"), false);
    menu->updateToolbarItems();
    EXPECT_TRUE(menu->nightModeButton()->isVisible());
    EXPECT_LT(menu->nightModeButton()->x(), menu->settingsButton()->x());
    defaults.remove(QStringLiteral("useSystemTintMode"));
}

// The shown tab announces under its bar.
TEST_F(PhoneLayoutTest, TheShownTabAnnouncesSuccessAndErrorUnderItsBar) {
    PhoneLayoutViewController* phone = showPhone();
    ASSERT_NE(phone, nullptr);
    auto* tab = qobject_cast<TabViewController*>(phone->tabsViewController()->currentViewController());
    ASSERT_TRUE(tab);
    auto shown = [&] {
        QList<EventAlertView*> banners;
        for (EventAlertView* banner : main_->findChildren<EventAlertView*>())
            if (banner->isVisibleTo(main_.get()))
                banners.push_back(banner);
        return banners;
    };
    const int underBar = tab->bar()->geometry().bottom() + 1 + 6;
    for (const auto& [name, message] : {std::pair{"EventObserver_success", "Bookmarked"},
                                        std::pair{"EventObserver_error", "Cannot post the Tweet"}}) {
        nuvra::platform::NotificationCenter::defaultCenter().post(
            QString::fromLatin1(name), nullptr, {{QStringLiteral("message"), QString::fromLatin1(message)}});
        ASSERT_TRUE(waitFor([&] { return shown().size() == 1 && shown().front()->y() == underBar; })) << message;
        EventAlertView* banner = shown().front();
        EXPECT_EQ(banner->text(), QString::fromLatin1(message));
        EXPECT_EQ(banner->parentWidget(), tab);
        QTest::mouseClick(banner, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return shown().isEmpty(); })) << message;
    }
}

// The tab bar has no separator under an open conversation's compose bar, and has it again once
// the conversation is left.
TEST_F(PhoneLayoutTest, AnOpenConversationHidesTheTabBarSeparator) {
    PhoneLayoutViewController* phone = showPhone();
    ASSERT_NE(phone, nullptr);
    TabsViewController* tabs = phone->tabsViewController();
    ASSERT_TRUE(tabs->selectTab(2));
    TabViewController* messages = tabs->currentViewController();
    auto* list = qobject_cast<messages::MessagesView*>(messages->topScreen());
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(tabs->tabBarSeparator()->isVisible());
    ASSERT_TRUE(waitFor([&] { return !list->tableView()->visibleCells().isEmpty(); }));

    nuvra::kit::TableViewCell* row = list->tableView()->visibleCells().front();
    QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    ASSERT_TRUE(waitFor([&] { return messages->count() == 2; }));
    EXPECT_TRUE(waitFor([&] { return tabs->tabBarSeparator()->isHidden(); }));

    QTest::mouseClick(messages->backButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return messages->count() == 1; }));
    EXPECT_TRUE(waitFor([&] { return tabs->tabBarSeparator()->isVisible(); }));
}

} // namespace
