// The main window of an account against the local service: the column strip beside the sidebar,
// adding columns from the sidebar, the resizer, the compact window and the rebuilds.
#include "LayoutFixture.h"

#include "layout/AccountView.h"
#include "layout/CompactDesktopViewController.h"
#include "layout/CompactSidebarViewController.h"
#include "layout/ExtendedSidebarViewController.h"
#include "layout/LayoutNotifications.h"
#include "layout/DesktopColumnLayoutViewController.h"
#include "layout/DesktopColumnNavigationController.h"
#include "layout/DesktopColumns.h"
#include "layout/DesktopViewController.h"
#include "layout/MainViewController.h"
#include "layout/SidebarCells.h"
#include "layout/SidebarResizer.h"
#include "layout/SidebarViewController.h"
#include "app/EventAlertView.h"
#include "app/FirstFrame.h"
#include "layout/SidebarBase.h"
#include "platform/NotificationCenter.h"
#include "kit/Motion.h"
#include "kit/NavigationStack.h"
#include "kit/TableView.h"
#include "status/ElidedLabel.h"
#include "timeline_screens/SearchResultView.h"
#include "timeline_screens/TimelineView.h"
#include "users/EditProfileViewController.h"
#include "kit/FormControlRows.h"
#include "kit/FormTextRows.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace nuvra::app;

using namespace layouttest;
using namespace nuvra::layout;

namespace {

class MainWindowTest : public LayoutTest {
protected:
    // The main window of the demo account, shown at a size.
    MainViewController& showMain(QSize size = {1600, 900}) {
        main_ = std::make_unique<MainViewController>(account_);
        main_->resize(size);
        main_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(main_.get()));
        waitForMainQueue();
        return *main_;
    }
    DesktopViewController* strip() const {
        return qobject_cast<DesktopViewController*>(main_->currentViewController());
    }
    DesktopColumnLayoutViewController* columns() const { return strip()->columnsViewController(); }
    ExtendedSidebarViewController* extendedSidebar(SidebarViewController* container) const {
        return qobject_cast<ExtendedSidebarViewController*>(container->currentSidebar());
    }
    std::vector<Kind> shownKinds() const {
        std::vector<Kind> kinds;
        for (const ColumnType& type : columns()->columnTypes())
            kinds.push_back(type.kind());
        return kinds;
    }
    // The row of that label among the rows shown now; rows are rebuilt on a later turn after each
    // change of the columns, lists or saved searches, and a new row shows a turn after it is built.
    static SidebarAddCell* shownRow(const ExtendedSidebarViewController* sidebar, const QString& label) {
        SidebarAddCell* cell = sidebar->cell(label);
        return cell && cell->isVisible() ? cell : nullptr;
    }
    // The shown row of that label, with the pointer over it. Moving the pointer lets events run,
    // which can bring a late rebuild of the rows: the row is looked up again after the move, and
    // the caller's events go to it with nothing run in between.
    static SidebarAddCell* pointAtRow(const ExtendedSidebarViewController* sidebar, const QString& label) {
        if (!waitFor([&] { return shownRow(sidebar, label) != nullptr; }))
            return nullptr;
        SidebarAddCell* cell = shownRow(sidebar, label);
        QTest::mouseMove(cell, cell->rect().center());
        return waitFor([&] { return shownRow(sidebar, label) != nullptr; }) ? shownRow(sidebar, label) : nullptr;
    }
    // Clicks a sidebar row once the rows of the latest change are shown.
    static void clickRow(const ExtendedSidebarViewController* sidebar, const QString& label) {
        SidebarAddCell* cell = pointAtRow(sidebar, label);
        ASSERT_TRUE(cell) << label.toStdString();
        QTest::mouseClick(cell, Qt::LeftButton, Qt::NoModifier, cell->rect().center());
    }
    // Hovers a sidebar row and clicks its add button.
    static void clickAdd(const ExtendedSidebarViewController* sidebar, const QString& label) {
        SidebarAddCell* cell = pointAtRow(sidebar, label);
        ASSERT_TRUE(cell) << label.toStdString();
        hover(cell);
        ASSERT_TRUE(cell->addButton()->isVisible())
            << cell->label()->text().toStdString() << " shown " << cell->isVisible() << " enabled "
            << cell->addButton()->isEnabled() << " hovering " << cell->isHovering();
        QTest::mouseClick(cell->addButton(), Qt::LeftButton, Qt::NoModifier, cell->addButton()->rect().center());
    }

    void TearDown() override {
        main_.reset();
        LayoutTest::TearDown();
    }

    std::unique_ptr<MainViewController> main_;
};

TEST_F(MainWindowTest, SignedInAccountShowsItsFourColumnsBesideTheSidebar) {
    showMain();
    ASSERT_TRUE(strip());
    EXPECT_EQ(shownKinds(), (std::vector<Kind>{Kind::hometimeline, Kind::mentions, Kind::messages, Kind::likes}));

    // No width stored: a 220-point sidebar, extended after the first layout, the handle on its edge.
    SidebarViewController* sidebar = strip()->sidebarViewController();
    EXPECT_EQ(sidebar->geometry(), QRect(0, 0, 220, 900));
    EXPECT_FALSE(sidebar->isCompact());
    EXPECT_TRUE(extendedSidebar(sidebar));
    EXPECT_EQ(strip()->sidebarResizer()->geometry(), QRect(216, 0, 8, 900));

    // Columns 360 wide, a two-pixel gap at 1x, hairlines right of each.
    const int gap = columns()->separatorWidth();
    EXPECT_EQ(columns()->geometry().x(), 220);
    const std::vector<QWidget*> built = columns()->columns();
    ASSERT_EQ(built.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(built[size_t(i)]->geometry().x(), i * (360 + gap));
        EXPECT_EQ(built[size_t(i)]->width(), 360);
        EXPECT_EQ(columns()->separators()[size_t(i)]->geometry().x(), i * (360 + gap) + 360);
        EXPECT_TRUE(built[size_t(i)]->isVisible());
    }
}

// In a window narrower than a sidebar and a column, each column is as wide as the strip: it shows
// whole, and the strip scrolls a column at a time.
TEST_F(MainWindowTest, ANarrowWindowShowsEachColumnWhole) {
    showMain({430, 700});
    ASSERT_TRUE(strip());
    ASSERT_TRUE(waitFor([&] { return columns()->columns().size() == 4u; }));
    const int stripWidth = columns()->width();
    ASSERT_LT(stripWidth, 360);
    const int gap = columns()->separatorWidth();
    const std::vector<QWidget*> built = columns()->columns();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(built[size_t(i)]->width(), stripWidth);
        EXPECT_EQ(built[size_t(i)]->geometry().x(), i * (stripWidth + gap));
    }
    // The first column lies whole inside the window.
    const QRect first(built[0]->mapTo(main_.get(), QPoint(0, 0)), built[0]->size());
    EXPECT_TRUE(main_->rect().contains(first)) << first.x() << "+" << first.width();
}

// A window's first frame shows its home column's first rows: the sidebar made with the window makes
// its rows right after that frame, and one made in a window already on screen makes them at once.
TEST_F(MainWindowTest, TheSidebarsRowsFollowTheWindowsFirstFrame) {
    main_ = std::make_unique<MainViewController>(account_);
    main_->resize(1600, 900);
    main_->show();
    ExtendedSidebarViewController* sidebar = extendedSidebar(strip()->sidebarViewController());
    ASSERT_TRUE(sidebar);
    EXPECT_TRUE(sidebar->cells().empty()) << "the window has not painted yet";
    ASSERT_TRUE(waitFor([&] { return hasShownFirstFrame(main_.get()); }));
    EXPECT_TRUE(waitFor([&] { return shownRow(sidebar, QStringLiteral("Timeline")) != nullptr; }));
    // The main kinds; profile and filters; search; and the account's lists once the service has sent them.
    EXPECT_GE(sidebar->sections().size(), 3u);
    EXPECT_TRUE(shownRow(sidebar, QStringLiteral("Search")));

    auto* later = new ExtendedSidebarViewController(account_, true, strip()->sidebarViewController());
    later->show();
    EXPECT_TRUE(later->cell(QStringLiteral("Timeline")));
    delete later;
}

// A window built while the launch holds columns back: the home column alone is built with it.
class HeldBackColumnsTest : public MainWindowTest {
protected:
    void showHeldBack() {
        {
            const nuvra::platform::Hold held = DesktopColumnLayoutViewController::holdBackColumns();
            main_ = std::make_unique<MainViewController>(account_);
        }
        main_->resize(1600, 900);
        main_->show();
    }
    static nuvra::timeline_screens::TimelineView* rootTimeline(QWidget* column) {
        auto* stack = qobject_cast<nuvra::kit::NavigationStack*>(column);
        return stack ? qobject_cast<nuvra::timeline_screens::TimelineView*>(stack->topScreen()) : nullptr;
    }
    QList<HeldBackColumn*> covers() const { return columns()->findChildren<HeldBackColumn*>(); }
    // Where the Tab key stops, through the window's focus chain from its top: the column's index
    // for a stop in a column, -1 for one outside them.
    std::vector<int> tabOrder() const {
        const std::vector<QWidget*> built = columns()->columns();
        std::vector<int> order;
        QWidget* widget = main_.get();
        do {
            int place = -2;
            if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisibleTo(main_.get()) && widget->isEnabled()) {
                place = -1;
                for (size_t i = 0; i < built.size(); ++i)
                    if (built[i]->isAncestorOf(widget))
                        place = int(i);
            }
            if (place != -2 && (order.empty() || order.back() != place))
                order.push_back(place);
            widget = widget->nextInFocusChain();
        } while (widget != main_.get());
        return order;
    }
};

TEST_F(HeldBackColumnsTest, TheOtherColumnsFollowTheHomeColumnsFirstDeliveryInTheirOrderAndPlaces) {
    showHeldBack();
    DesktopColumnLayoutViewController* strip = columns();
    const int gap = strip->separatorWidth();
    const std::vector<Kind> kinds{Kind::hometimeline, Kind::mentions, Kind::messages, Kind::likes};
    // The order and the widths are the stored ones from the start: the held-back places show covers.
    EXPECT_EQ(shownKinds(), kinds);
    EXPECT_EQ(strip->heldBackColumnCount(), 3);
    QList<HeldBackColumn*> places = covers();
    ASSERT_EQ(places.size(), 3u);
    std::sort(places.begin(), places.end(),
              [](const QWidget* a, const QWidget* b) { return a->geometry().x() < b->geometry().x(); });
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(places[size_t(i - 1)]->geometry(), QRect(i * (360 + gap), 0, 360, places[0]->height()));
        EXPECT_TRUE(places[size_t(i - 1)]->isVisible());
    }

    // The first held-back column is built only once the home column shows its first delivery.
    ASSERT_TRUE(waitFor([&] { return strip->heldBackColumnCount() < 3; }));
    // (columns() itself would build the rest: the home column is looked up among the children.)
    nuvra::timeline_screens::TimelineView* home = nullptr;
    for (auto* view : strip->findChildren<nuvra::timeline_screens::TimelineView*>())
        if (view->column() && view->column()->columnType() == ColumnType::plain(Kind::hometimeline))
            home = view;
    ASSERT_TRUE(home);
    EXPECT_TRUE(home->showsFirstDelivery());

    ASSERT_TRUE(waitFor([&] { return strip->heldBackColumnCount() == 0; }));
    EXPECT_TRUE(covers().empty());
    const std::vector<QWidget*> built = strip->columns();
    ASSERT_EQ(built.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(desktopColumnType(built[i]), ColumnType::plain(kinds[i])) << i;
        EXPECT_EQ(built[i]->geometry().x(), int(i) * (360 + gap)) << i;
        EXPECT_EQ(built[i]->width(), 360) << i;
        EXPECT_TRUE(built[i]->isVisible()) << i;
    }
    // The Tab key goes through the columns and the rest of the window in the order of a window
    // whose columns were built together.
    const std::vector<int> heldBackOrder = tabOrder();
    main_ = std::make_unique<MainViewController>(account_);
    main_->resize(1600, 900);
    main_->show();
    ASSERT_TRUE(waitForMainQueue());
    EXPECT_EQ(heldBackOrder, tabOrder());
    showHeldBack();
    ASSERT_TRUE(waitFor([&] { return columns()->heldBackColumnCount() == 0; }));
    // Each comes with its own first delivery.
    const std::vector<QWidget*> rebuilt = columns()->columns();
    for (size_t i : {size_t(1), size_t(3)}) {
        nuvra::timeline_screens::TimelineView* view = rootTimeline(rebuilt[i]);
        ASSERT_TRUE(view) << i;
        EXPECT_TRUE(waitFor([&] { return view->showsFirstDelivery(); })) << i;
    }
}

TEST_F(HeldBackColumnsTest, AColumnAskedForInTheFirstTurnsIsThereAtOnce) {
    // The sidebar's row, or anything else that reveals a column, before any event has run.
    showHeldBack();
    DesktopColumnLayoutViewController* strip = columns();
    ASSERT_EQ(strip->heldBackColumnCount(), 3);
    EXPECT_TRUE(strip->scrollToColumn(ColumnType::plain(Kind::likes)));
    EXPECT_EQ(strip->heldBackColumnCount(), 0);
    EXPECT_TRUE(covers().empty());
    const std::vector<QWidget*> built = columns()->columns();
    ASSERT_EQ(built.size(), 4u);
    EXPECT_EQ(desktopColumnType(built[3]), ColumnType::plain(Kind::likes));
    ASSERT_TRUE(rootTimeline(built[3]));
    EXPECT_TRUE(built[3]->isVisible());

    // A rebuild while columns are held back builds them all.
    {
        const nuvra::platform::Hold held = DesktopColumnLayoutViewController::holdBackColumns();
        main_ = std::make_unique<MainViewController>(account_);
    }
    main_->resize(1600, 900);
    main_->show();
    ASSERT_EQ(columns()->heldBackColumnCount(), 3);
    columns()->rebuildColumns(true);
    EXPECT_EQ(columns()->heldBackColumnCount(), 0);
    EXPECT_TRUE(covers().empty());
    EXPECT_EQ(shownKinds(), (std::vector<Kind>{Kind::hometimeline, Kind::mentions, Kind::messages, Kind::likes}));
    for (QWidget* column : columns()->columns())
        EXPECT_TRUE(desktopColumnType(column)) << column->metaObject()->className();
}

TEST_F(HeldBackColumnsTest, WorkAfterTheHeldBackColumnsWaitsUntilTheyStopWaiting) {
    const auto ran = std::make_shared<int>(0);
    const auto count = [ran] { return [ran] { ++*ran; }; };
    // Held back: it waits for their build, which follows the home column's first delivery.
    showHeldBack();
    DesktopColumnLayoutViewController::runAfterHeldBackColumns(count());
    EXPECT_EQ(*ran, 0);
    ASSERT_TRUE(waitFor([&] { return *ran == 1; }));
    EXPECT_LT(columns()->heldBackColumnCount(), 3);
    // None held back: at once.
    ASSERT_TRUE(waitFor([&] { return columns()->heldBackColumnCount() == 0; }));
    DesktopColumnLayoutViewController::runAfterHeldBackColumns(count());
    EXPECT_EQ(*ran, 2);
    // Asked for, rebuilt or gone, the held-back columns wait no more, nor does the work.
    for (const auto& end : std::vector<std::function<void()>>{
             [&] { (void)columns()->columns(); }, [&] { columns()->rebuildColumns(true); }, [&] { main_.reset(); }}) {
        const int before = *ran;
        showHeldBack();
        DesktopColumnLayoutViewController::runAfterHeldBackColumns(count());
        EXPECT_EQ(*ran, before);
        end();
        EXPECT_EQ(*ran, before + 1);
    }
}

TEST_F(MainWindowTest, TheSidebarIsBuiltOnceOfTheKindItsStoredWidthShowsWithItsIcons) {
    struct Case {
        double storedWidth;
        bool compact;
        int width;
    };
    const auto key = QString(nuvra::platform::SettingsKeys::kSidebarSize);
    // A width written by hand outside the sidebar's range reads as the nearest one it has.
    for (const Case& c : {Case{220, false, 220}, Case{90, true, 90}, Case{1e308, false, 300}, Case{-1e308, true, 90}}) {
        // Whatever an earlier window left to delete goes first.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        nuvra::platform::UserDefaults::standard().setValue(key, c.storedWidth);
        main_ = std::make_unique<MainViewController>(account_);
        main_->resize(1600, 900);
        main_->show();
        // Before any event runs: a sidebar made and replaced would still be waiting for deletion.
        int compact = 0, extended = 0;
        for (QWidget* widget : QApplication::allWidgets()) {
            compact += qobject_cast<CompactSidebarViewController*>(widget) != nullptr;
            extended += qobject_cast<ExtendedSidebarViewController*>(widget) != nullptr;
        }
        EXPECT_EQ(compact, c.compact ? 1 : 0) << c.storedWidth;
        EXPECT_EQ(extended, c.compact ? 0 : 1) << c.storedWidth;
        SidebarViewController* sidebar = strip()->sidebarViewController();
        EXPECT_EQ(sidebar->isCompact(), c.compact);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main_.get()));
        ASSERT_TRUE(waitForMainQueue());
        EXPECT_EQ(strip()->sidebarWidth(), c.width) << c.storedWidth;
        EXPECT_TRUE(waitFor([&] { return sidebar->width() == c.width; })) << c.storedWidth << " " << sidebar->width();
        // Each row's icon is drawn in its theme's tint, which a row gets by the time it shows.
        if (const ExtendedSidebarViewController* rows = extendedSidebar(sidebar)) {
            EXPECT_TRUE(waitFor([&] {
                const std::vector<SidebarAddCell*> cells = rows->cells();
                return !cells.empty() && std::all_of(cells.begin(), cells.end(), [](const SidebarAddCell* cell) {
                    return cell->isVisible() && (!cell->imageView() || !cell->imageView()->pixmap().isNull());
                });
            }));
        }
        main_.reset();
    }
    nuvra::platform::UserDefaults::standard().remove(key);
}

TEST_F(MainWindowTest, TheSidebarsAccountSyncWaitsBehindTheWindowsFirstFrame) {
    // A sync is due: it stamps the account (a store commit) and sends its requests.
    write([&] { account_.setLastSyncedAt(std::nullopt); });
    main_ = std::make_unique<MainViewController>(account_);
    main_->resize(1600, 900);
    main_->show();
    ASSERT_TRUE(strip() && extendedSidebar(strip()->sidebarViewController())) << "the sidebar is built as it shows";
    realm_->refresh();
    EXPECT_FALSE(account_.lastSyncedAt()) << "synced before the window's first frame";

    ASSERT_TRUE(QTest::qWaitForWindowExposed(main_.get()));
    EXPECT_TRUE(waitFor([&] {
        realm_->refresh();
        return account_.lastSyncedAt().has_value();
    }));
}

TEST_F(MainWindowTest, AddingFromTheSidebarShowsEachColumnOnceInOrderAndWritesTheStore) {
    syncLists();
    const QString listName = lists().at(0).name();
    const QString searchName = savedSearches().at(0).name();
    showMain();
    ExtendedSidebarViewController* sidebar = extendedSidebar(strip()->sidebarViewController());
    ASSERT_TRUE(sidebar);
    ASSERT_TRUE(waitFor([&] { return sidebar->cell(listName) && sidebar->cell(searchName); }));

    // Kinds already shown offer no add button; Filters and the Lists header never do.
    for (const QString& label :
         {QStringLiteral("Timeline"), QStringLiteral("Mentions"), QStringLiteral("Filters"), QStringLiteral("Lists")})
        EXPECT_FALSE(sidebar->cell(label)->addButton()->isEnabled()) << label.toStdString();

    clickAdd(sidebar, listName);
    ASSERT_TRUE(waitFor([&] { return columns()->columns().size() == 5; }));
    clickAdd(sidebar, searchName);
    ASSERT_TRUE(waitFor([&] { return columns()->columns().size() == 6; }));
    clickAdd(sidebar, QStringLiteral("Bookmarks"));
    ASSERT_TRUE(waitFor([&] { return columns()->columns().size() == 7; }));

    EXPECT_EQ(storedTypeIds(), (std::vector<qint64>{0, 1, 2, 4, 5, 6, 9}));
    EXPECT_EQ(shownKinds(), (std::vector<Kind>{Kind::hometimeline, Kind::mentions, Kind::messages, Kind::likes,
                                               Kind::list, Kind::savedSearch, Kind::bookmarks}));
    EXPECT_EQ(columns()->columnTypes()[4].title(), listName);
    EXPECT_EQ(columns()->columnTypes()[5].title(), searchName);

    // Once a column, a row's add button goes away.
    for (const QString& label : {listName, searchName, QStringLiteral("Bookmarks")})
        EXPECT_TRUE(waitFor([&] { return sidebar->cell(label) && !sidebar->cell(label)->addButton()->isEnabled(); }))
            << label.toStdString();

    // The new column is scrolled into view.
    QScrollBar* bar = columns()->scrollView()->horizontalScrollBar();
    ASSERT_TRUE(waitFor([&] { return bar->value() == bar->maximum() && bar->maximum() > 0; }));
}

// "Add as Column" on a search's results, in a window of its own, adds the query's column at the
// end of the main window's strip, scrolls it into view there and says it was added.
TEST_F(MainWindowTest, ASearchAddedAsAColumnIsScrolledIntoViewAndAnnounced) {
    showMain({1100, 800});
    DesktopViewController* layout = strip();
    ASSERT_TRUE(layout);
    ASSERT_EQ(columns()->columns().size(), 4u);
    QScrollBar* bar = columns()->scrollView()->horizontalScrollBar();
    ASSERT_EQ(bar->value(), 0);

    DesktopColumnNavigationController searchWindow(account_, true);
    searchWindow.resize(400, 700);
    searchWindow.push(new QWidget);
    searchWindow.QWidget::show();
    searchWindow.showSearch(QStringLiteral("café"));
    auto* results = qobject_cast<timeline_screens::SearchResultView*>(searchWindow.topScreen());
    ASSERT_TRUE(results && results->moreButton());
    QTest::mouseClick(results->moreButton(), Qt::LeftButton);
    auto* menu = results->findChild<QMenu*>(QStringLiteral("moreMenu"));
    ASSERT_TRUE(menu);
    ASSERT_TRUE(waitFor([&] { return menu->isVisible(); }));
    QAction* add = menu->actions().value(0);
    ASSERT_TRUE(add);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(add).center());

    ASSERT_TRUE(waitFor([&] { return columns()->columns().size() == 5; }));
    EXPECT_EQ(columns()->columnTypes().back().kind(), Kind::savedSearch);
    ASSERT_TRUE(waitFor([&] { return bar->maximum() > 0 && bar->value() == bar->maximum(); }))
        << "the new column is scrolled into view";
    const QRect added = columns()->columns().back()->geometry();
    EXPECT_LE(added.right() + 1, bar->value() + columns()->scrollView()->viewport()->width());
    EventAlertView* banner = layout->eventAlertView();
    EXPECT_TRUE(waitFor([&] { return banner->isVisible() && banner->text() == QStringLiteral("Column added"); }));
}

// Tab goes in reading order: round the sidebar first, its rows for the lists and saved searches that
// the sync brought after the window was built too, then through the columns from left to right,
// the strip scrolled to each column the focus enters.
TEST_F(MainWindowTest, TabGoesThroughTheSidebarThenTheColumnsFromLeftToRight) {
    nuvra::kit::setReducedMotionOverride(true);
    MainViewController& main = showMain({220 + 540, 900});
    main.activateWindow();
    QApplication::setActiveWindow(&main);
    syncLists();
    ExtendedSidebarViewController* sidebar = extendedSidebar(strip()->sidebarViewController());
    ASSERT_TRUE(sidebar);
    const QString listName = lists().at(0).name();
    ASSERT_TRUE(waitFor([&] { return shownRow(sidebar, listName) != nullptr; }));
    const std::vector<QWidget*> built = columns()->columns();
    const auto partOf = [&](const QWidget* widget) {
        if (sidebar->isAncestorOf(widget))
            return 0;
        for (size_t i = 0; i < built.size(); ++i)
            if (built[i]->isAncestorOf(widget))
                return int(i) + 1;
        return -1;
    };
    QWidget* start = shownRow(sidebar, QStringLiteral("Timeline"));
    start->setFocus(Qt::TabFocusReason);
    std::vector<int> parts{0};
    std::vector<QWidget*> visited{start};
    for (int i = 0; i < 300; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        if (focus == start)
            break;
        visited.push_back(focus);
        const int part = partOf(focus);
        if (part != parts.back())
            parts.push_back(part);
        if (part > 0) {
            const int offset = columns()->scrollView()->horizontalScrollBar()->value();
            const QRect frame = built[size_t(part - 1)]->geometry();
            EXPECT_TRUE(frame.left() >= offset && frame.right() < offset + columns()->scrollView()->viewport()->width())
                << "column " << part << " has the focus out of sight";
        }
    }
    EXPECT_EQ(QApplication::focusWidget(), start) << "Tab does not come round";
    const auto order = [&](const QString& label) {
        return std::find(visited.begin(), visited.end(), shownRow(sidebar, label)) - visited.begin();
    };
    EXPECT_LT(order(QStringLiteral("Filters")), order(listName));
    EXPECT_LT(order(listName), order(QStringLiteral("Search"))) << "the list's row is not where it shows";
    EXPECT_LT(order(QStringLiteral("Search")), std::ptrdiff_t(visited.size()));
    if (parts.size() > 1 && parts.back() == 0)
        parts.pop_back(); // round to the sidebar's stops above the row Tab started from
    EXPECT_EQ(parts, (std::vector<int>{0, 1, 2, 3, 4}));
    nuvra::kit::setReducedMotionOverride(std::nullopt);
}

TEST_F(MainWindowTest, TwoColumnsOfOneListHaveContainersOfTheirOwnAcrossRebuilds) {
    syncLists();
    write([&] {
        account_.columns().append(model::Column::make(ColumnType::ofList(lists().at(0))));
        account_.columns().append(model::Column::make(ColumnType::ofList(lists().at(0))));
    });
    showMain({2600, 360});
    std::vector<QWidget*> before = columns()->columns();
    ASSERT_EQ(before.size(), 6u);
    EXPECT_NE(before[4], before[5]);
    EXPECT_NE(before[4]->geometry().x(), before[5]->geometry().x());

    // A rebuild that keeps containers keeps both, each in its own place.
    nuvra::platform::NotificationCenter::defaultCenter().post(QString(kColumnsUpdatedNotification));
    ASSERT_TRUE(waitForMainQueue()); // the rebuild the notification queued has run
    std::vector<QWidget*> after = columns()->columns();
    ASSERT_EQ(after.size(), 6u);
    EXPECT_EQ(after, before);
    for (QWidget* column : after)
        EXPECT_TRUE(column->isVisible());

    // Each shows the list's statuses in a list of its own, and scrolls on its own.
    const auto table = [](QWidget* column) {
        auto* view = column->findChild<nuvra::timeline_screens::TimelineView*>();
        return view ? view->tableView() : nullptr;
    };
    ASSERT_TRUE(table(after[4]) && table(after[5]));
    EXPECT_NE(table(after[4]), table(after[5]));
    ASSERT_TRUE(waitFor([&] {
        return table(after[4])->verticalScrollBar()->maximum() > 0 &&
               table(after[5])->verticalScrollBar()->maximum() > 0;
    }));
    table(after[4])->verticalScrollBar()->setValue(table(after[4])->verticalScrollBar()->maximum());
    waitForQueuedWork(); // nothing else must move: what the scroll queued has run
    EXPECT_GT(table(after[4])->verticalScrollBar()->value(), 0);
    EXPECT_EQ(table(after[5])->verticalScrollBar()->value(), 0);

    // Moving the second list column before home keeps it and its twin apart.
    write([&] {
        store::List stored = account_.columns().list();
        const store::Object moved = stored.at(5);
        stored.remove(5);
        stored.insert(0, moved);
    });
    nuvra::platform::NotificationCenter::defaultCenter().post(QString(kColumnsUpdatedNotification));
    ASSERT_TRUE(waitForMainQueue()); // the rebuild the notification queued has run
    after = columns()->columns();
    ASSERT_EQ(after.size(), 6u);
    EXPECT_EQ(std::set<QWidget*>(after.begin(), after.end()).size(), 6u);
    EXPECT_EQ(shownKinds().front(), Kind::list);
}

TEST_F(MainWindowTest, UnresolvableStoredColumnIsSkippedAndIndicesFollowTheBuiltColumns) {
    // A list column whose list is gone, stored second.
    write([&] {
        model::Column orphan = model::Column::make();
        orphan.setTypeId(5);
        store::List(account_.columns().list()).insert(1, orphan.object());
        account_.columns().append(model::Column::make(ColumnType::plain(Kind::bookmarks)));
    });
    showMain({900, 700});
    EXPECT_EQ(shownKinds(),
              (std::vector<Kind>{Kind::hometimeline, Kind::mentions, Kind::messages, Kind::likes, Kind::bookmarks}));
    const std::vector<QWidget*> built = columns()->columns();
    const int gap = columns()->separatorWidth();
    for (size_t i = 0; i < built.size(); ++i)
        EXPECT_EQ(built[i]->geometry().x(), int(i) * (360 + gap));

    // Revealing bookmarks scrolls to the fifth built column, not to the sixth stored position.
    ASSERT_TRUE(columns()->scrollToColumn(ColumnType::plain(Kind::bookmarks)));
    QScrollBar* bar = columns()->scrollView()->horizontalScrollBar();
    const int expected = built[4]->geometry().right() + 1 - columns()->scrollView()->viewport()->width();
    ASSERT_TRUE(waitFor([&] { return bar->value() == expected; })) << bar->value() << " vs " << expected;
    // Out-of-range indices do nothing.
    columns()->revealColumn(5);
    columns()->revealColumn(-1);
}

TEST_F(MainWindowTest, ZeroColumnsLayOutWithoutFault) {
    write([&] { store::List(account_.columns().list()).removeAll(); });
    showMain();
    EXPECT_TRUE(columns()->columns().empty());
    EXPECT_FALSE(columns()->scrollToColumn(ColumnType::plain(Kind::hometimeline)));
    columns()->revealColumn(0);
    nuvra::platform::NotificationCenter::defaultCenter().post(QString(kColumnsUpdatedNotification));
    ASSERT_TRUE(waitForMainQueue()); // the rebuild the notification queued has run
    EXPECT_TRUE(columns()->columns().empty());
}

struct DragCase {
    int to;
    int width;
    bool compact;
};

TEST_F(MainWindowTest, ResizerFollowsTheDragAndStoresTheWidth) {
    showMain();
    SidebarResizer* resizer = strip()->sidebarResizer();
    SidebarViewController* sidebar = strip()->sidebarViewController();
    const DragCase cases[] = {
        {250, 250, false}, {400, 300, false}, {169, 90, true}, {200, 200, false}, {170, 170, false}};
    for (const DragCase& drag : cases) {
        // A drag from the handle's middle to x = drag.to in the window. The handle follows the
        // pointer, so each step is placed in window coordinates.
        const auto local = [&](int windowX) { return resizer->mapFrom(main_.get(), QPoint(windowX, 100)); };
        const QPoint start(resizer->width() / 2, 100);
        const int startX = resizer->mapTo(main_.get(), start).x();
        QTest::mousePress(resizer, Qt::LeftButton, Qt::NoModifier, start);
        QTest::mouseMove(resizer, local((startX + drag.to) / 2));
        QTest::mouseMove(resizer, local(drag.to));
        QTest::mouseRelease(resizer, Qt::LeftButton, Qt::NoModifier, local(drag.to));
        waitFor([&] { return strip()->sidebarWidth() == drag.width && sidebar->width() == drag.width; }, 5000);
        EXPECT_EQ(strip()->sidebarWidth(), drag.width) << drag.to;
        EXPECT_EQ(sidebar->width(), drag.width) << drag.to;
        EXPECT_EQ(
            nuvra::platform::UserDefaults::standard().doubleValue(QString(nuvra::platform::SettingsKeys::kSidebarSize)),
            double(drag.width));
        EXPECT_EQ(sidebar->isCompact(), drag.compact) << drag.to;
        EXPECT_EQ(qobject_cast<CompactSidebarViewController*>(sidebar->currentSidebar()) != nullptr, drag.compact);
        EXPECT_EQ(resizer->geometry().center().x() + 1, drag.width);
    }
    // The next window starts at the stored width.
    EXPECT_EQ(storedSidebarWidth(), 170);
}

TEST_F(MainWindowTest, CompactWindowShowsOneColumnSwitchedByTheSidebar) {
    showMain();
    nuvra::platform::UserDefaults::standard().setValue(QString(nuvra::platform::SettingsKeys::kUseCompactLayout), true);
    nuvra::platform::NotificationCenter::defaultCenter().post(QString(kMainLayoutChangeNotification));
    ASSERT_TRUE(waitFor([&] { return qobject_cast<CompactDesktopViewController*>(main_->currentViewController()); }));
    auto* compact = qobject_cast<CompactDesktopViewController*>(main_->currentViewController());
    ASSERT_EQ(compact->contentColumnType()->kind(), Kind::hometimeline);
    QWidget* home = compact->contentViewController();
    EXPECT_EQ(home->geometry(), QRect(220, 0, 1380, 900));

    // The wide sidebar of the compact window offers no add buttons. The window may settle on its
    // sidebar only after a layout pass: the one to use is the one shown with its rows.
    ExtendedSidebarViewController* sidebar = nullptr;
    ASSERT_TRUE(waitFor([&] {
        sidebar = extendedSidebar(compact->sidebarViewController());
        SidebarAddCell* mentions = sidebar ? sidebar->cell(QStringLiteral("Mentions")) : nullptr;
        return sidebar && sidebar->isVisible() && mentions && mentions->isVisible();
    }));
    for (SidebarAddCell* cell : sidebar->cells())
        EXPECT_FALSE(cell->addButton()->isEnabled());

    clickRow(sidebar, QStringLiteral("Mentions"));
    EXPECT_EQ(compact->contentColumnType()->kind(), Kind::mentions);
    EXPECT_FALSE(home->isVisible());
    EXPECT_TRUE(compact->contentViewController()->isVisible());
    clickRow(sidebar, QStringLiteral("Timeline"));
    EXPECT_EQ(compact->contentViewController(), home);
    EXPECT_EQ(compact->cachedColumnCount(), 2);

    // Narrowed, the icons switch it the same way.
    QTest::mousePress(compact->sidebarResizer(), Qt::LeftButton, Qt::NoModifier, QPoint(4, 100));
    QTest::mouseMove(compact->sidebarResizer(), QPoint(-100, 100));
    QTest::mouseRelease(compact->sidebarResizer(), Qt::LeftButton, Qt::NoModifier, QPoint(-100, 100));
    waitFor([&] { return compact->contentViewController()->geometry().x() == 90; }, 5000);
    auto* icons = qobject_cast<CompactSidebarViewController*>(compact->sidebarViewController()->currentSidebar());
    ASSERT_TRUE(icons);
    EXPECT_EQ(compact->contentViewController()->geometry().x(), 90);
    const auto& items = icons->items();
    const auto likes =
        std::find_if(items.begin(), items.end(), [](const ColumnType& t) { return t.kind() == Kind::likes; });
    ASSERT_NE(likes, items.end());
    click(icons->cells()[size_t(likes - items.begin())]);
    EXPECT_EQ(compact->contentColumnType()->kind(), Kind::likes);

    // Back to the strip: the four columns again.
    nuvra::platform::UserDefaults::standard().setValue(QString(nuvra::platform::SettingsKeys::kUseCompactLayout),
                                                       false);
    nuvra::platform::NotificationCenter::defaultCenter().post(QString(kMainLayoutChangeNotification));
    ASSERT_TRUE(waitFor([&] { return strip() != nullptr; }));
    EXPECT_EQ(columns()->columns().size(), 4u);
}

// In a short window the last icons lie below the compose button's edge: the wheel brings them
// into view, and they answer a click there.
TEST_F(MainWindowTest, CompactSidebarIconsScrollInAShortWindow) {
    nuvra::platform::UserDefaults::standard().setValue(QString(nuvra::platform::SettingsKeys::kSidebarSize), 90.0);
    nuvra::platform::UserDefaults::standard().setValue(QString(nuvra::platform::SettingsKeys::kUseCompactLayout), true);
    showMain({1000, 420});
    auto* compact = qobject_cast<CompactDesktopViewController*>(main_->currentViewController());
    ASSERT_TRUE(compact);
    auto* icons = qobject_cast<CompactSidebarViewController*>(compact->sidebarViewController()->currentSidebar());
    ASSERT_TRUE(icons);
    const auto& items = icons->items();
    const size_t searchIndex =
        size_t(std::find_if(items.begin(), items.end(), [](const ColumnType& t) { return t.kind() == Kind::search; }) -
               items.begin());
    ASSERT_LT(searchIndex, items.size());
    QWidget* search = icons->cells()[searchIndex];
    auto wholeInView = [&] { return search->visibleRegion().boundingRect() == search->rect(); };
    ASSERT_FALSE(wholeInView());

    // The wheel over the icons turns their scroll area (the one the icons lie in).
    auto* area = icons->findChild<QAbstractScrollArea*>();
    ASSERT_TRUE(area && area->isAncestorOf(search)) << "the icons lie in a scroll area";
    for (int turn = 0; turn < 20 && !wholeInView(); ++turn) {
        const QPointF at = area->viewport()->rect().center();
        QWheelEvent wheel(at, area->viewport()->mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(area->viewport(), &wheel);
    }
    ASSERT_TRUE(wholeInView());
    EXPECT_LT(search->mapTo(icons, search->rect().bottomLeft()).y(), icons->composeButton()->y());
    click(search);
    EXPECT_EQ(compact->contentColumnType()->kind(), Kind::search);
}

TEST_F(MainWindowTest, CompactSidebarListsMenuOffersTheListsReadAtTheClick) {
    nuvra::platform::UserDefaults::standard().setValue(QString(nuvra::platform::SettingsKeys::kSidebarSize), 90.0);
    nuvra::platform::UserDefaults::standard().setValue(QString(nuvra::platform::SettingsKeys::kUseCompactLayout), true);
    showMain();
    auto* compact = qobject_cast<CompactDesktopViewController*>(main_->currentViewController());
    ASSERT_TRUE(compact);
    auto* icons = qobject_cast<CompactSidebarViewController*>(compact->sidebarViewController()->currentSidebar());
    ASSERT_TRUE(icons);
    const auto& items = icons->items();
    const size_t listsIndex =
        size_t(std::find_if(items.begin(), items.end(), [](const ColumnType& t) { return t.kind() == Kind::list; }) -
               items.begin());
    ASSERT_LT(listsIndex, items.size());

    // The menu has its title and the lists stored at the click: none yet, unless the window's own
    // account sync has brought them in the meantime.
    const int storedBefore = lists().count();
    click(icons->cells()[listsIndex]);
    const int storedAfter = lists().count();
    ASSERT_TRUE(icons->listsMenu());
    EXPECT_GE(icons->listsMenu()->actions().size(), 1 + storedBefore);
    EXPECT_LE(icons->listsMenu()->actions().size(), 1 + storedAfter);
    icons->listsMenu()->close();
    waitForMainQueue();

    syncLists();
    click(icons->cells()[listsIndex]);
    ASSERT_TRUE(icons->listsMenu());
    const QList<QAction*> actions = icons->listsMenu()->actions();
    ASSERT_EQ(actions.size(), 1 + lists().count());
    EXPECT_EQ(actions[1]->text(), lists().at(0).name());
    actions[1]->trigger();
    waitFor([&] { return compact->contentColumnType() && compact->contentColumnType()->kind() == Kind::list; }, 5000);
    ASSERT_EQ(compact->contentColumnType()->kind(), Kind::list);
    EXPECT_EQ(compact->contentColumnType()->list().id(), lists().at(0).id());
}

// A banner of many lines rests inside the window: centred on the compose button it would run past
// the window's lower edge, so it rises until its last line is inside.
TEST_F(MainWindowTest, ABannerOfManyLinesRestsInsideTheWindow) {
    // Without its slide it is at its rest at once.
    struct Still {
        Still() { nuvra::kit::setReducedMotionOverride(true); }
        ~Still() { nuvra::kit::setReducedMotionOverride(std::nullopt); }
    } still;
    showMain();
    DesktopViewController* layout = strip();
    ASSERT_TRUE(layout);
    EventAlertView* banner = layout->eventAlertView();
    const QString text = QStringLiteral("Cannot post tweet: the service refused it, and a second reason is given "
                                        "after the first one. It is kept in Drafts.");
    nuvra::platform::NotificationCenter::defaultCenter().post(QStringLiteral("EventObserver_error"), nullptr,
                                                              {{QStringLiteral("message"), text}});
    ASSERT_TRUE(waitFor([&] { return banner->isVisible() && banner->textLines().size() >= 4; }, 5000));
    // Its lines laid out, it rests where it ends.
    waitFor([&] { return banner->geometry().bottom() <= layout->height() - 1 && banner->y() >= 0; }, 5000);
    EXPECT_LE(banner->geometry().bottom(), layout->height() - 1) << "the banner's last line is under the window's edge";
    EXPECT_GE(banner->y(), 0);
}

TEST_F(MainWindowTest, BannerSlidesUpToTheComposeButtonAndBackDown) {
    struct Animated {
        Animated() { nuvra::kit::setReducedMotionOverride(false); }
        ~Animated() { nuvra::kit::setReducedMotionOverride(std::nullopt); }
    } animated;
    showMain();
    DesktopViewController* layout = strip();
    ASSERT_TRUE(layout);
    EventAlertView* banner = layout->eventAlertView();
    EXPECT_TRUE(banner->isHidden());
    const int restY = [&] {
        auto* sidebar = extendedSidebar(layout->sidebarViewController());
        return sidebar->composeButton()->mapTo(layout, sidebar->composeButton()->rect().center()).y();
    }();
    auto announce = [](const QString& message) {
        nuvra::platform::NotificationCenter::defaultCenter().post(QStringLiteral("EventObserver_success"), nullptr,
                                                                  {{QStringLiteral("message"), message}});
    };
    // Its centre level with the compose button, unless its last line would then be under the
    // window's lower edge.
    auto atRest = [&] {
        const int top = std::min(restY - banner->height() / 2,
                                 layout->height() - DesktopWindowLayout::kBannerBottomMargin - banner->height());
        return banner->isVisible() && std::abs(banner->y() - top) <= 1;
    };

    // A long text is 300 wide, on as many lines as it needs; it rests with its centre level with
    // the compose button, or as near as its last line lets it.
    const QString longText = QStringLiteral("A message far too long to fit into the banner at its widest, so it wraps");
    announce(longText);
    ASSERT_TRUE(waitFor(atRest, 5000));
    EXPECT_EQ(banner->geometry().topLeft().x(), 100);
    EXPECT_EQ(banner->width(), 300);
    EXPECT_EQ(banner->textLines().join(QLatin1Char(' ')), longText);
    EXPECT_LE(int(banner->textLines().size()) * QFontMetrics(banner->font()).height(), banner->height());

    // A click sends it down; shown again before it is out of sight, it comes back up to stay.
    QTest::mouseClick(banner, Qt::LeftButton);
    ASSERT_TRUE(banner->isVisible()) << "it slides out first";
    layout->showEventAlertView(banner);
    // Nothing must move once it rests: no slide of it runs on, the overtaken one, whose end hides it,
    // included.
    const auto sliding = [&] {
        const QList<QPropertyAnimation*> slides = banner->findChildren<QPropertyAnimation*>();
        return std::any_of(slides.begin(), slides.end(), [](const QPropertyAnimation* slide) {
            return slide->state() != QAbstractAnimation::Stopped;
        });
    };
    ASSERT_TRUE(waitFor([&] { return atRest() && !sliding(); }, 5000));
    ASSERT_TRUE(waitForQueuedWork());
    EXPECT_TRUE(atRest()) << "the overtaken slide did not hide it";

    // Asked to hide twice, it goes once and stays under the bottom edge.
    layout->hideEventAlertView(banner);
    layout->hideEventAlertView(banner);
    ASSERT_TRUE(waitFor([&] { return banner->isHidden(); }, 5000));
    EXPECT_EQ(banner->y(), layout->height());
}

TEST_F(MainWindowTest, BetaCheckWithoutAnAddressAsksNothing) {
    nuvra::platform::UserDefaults::standard().remove(QStringLiteral("betaVersionUrl"));
    showMain();
    main_->checkForBetaVersion();
    EXPECT_FALSE(
        nuvra::platform::UserDefaults::standard().contains(QString(nuvra::platform::SettingsKeys::kBetaCheck)));
    EXPECT_FALSE(main_->betaAlert());
}

} // namespace

// The sidebar's header follows the stored account: an edit of the own profile saved in its form
// shows there at once.
TEST_F(MainWindowTest, TheSidebarHeaderShowsTheEditedProfile) {
    showMain();
    ExtendedSidebarViewController* sidebar = extendedSidebar(strip()->sidebarViewController());
    ASSERT_NE(sidebar, nullptr);
    AccountView* header = sidebar->accountView();
    // The launch's own account sync may rename it first ("Demo Account" becomes the service's name).
    EXPECT_NE(header->username()->text(), QStringLiteral("Demo Renamed"));

    QDialog sheet;
    auto* rows = new QVBoxLayout(&sheet);
    auto* form = new nuvra::users::EditProfileViewController(account_);
    rows->addWidget(form);
    sheet.resize(480, 700);
    sheet.show();
    form->nameRow()->textField()->selectAll();
    QTest::keyClicks(form->nameRow()->textField(), QStringLiteral("Demo Renamed"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return header->username()->text() == QLatin1String("Demo Renamed"); }));
    EXPECT_EQ(header->accessibleName(), QStringLiteral("Account @") + account_.screenName());
}

// The sidebar's header cuts a long name with an ellipsis and keeps the chevron in view.
TEST(AccountViewTest, ALongNameIsCutAndTheChevronStays) {
    model::Account account = model::Account::make();
    account.setName(QStringLiteral("Ada Augusta King, Countess of Lovelace and Analytical Engine enthusiast"));
    account.setScreenName(QStringLiteral("ada_lovelace_the_first_programmer"));
    AccountView view(account);
    view.resize(200, 60);
    view.show();
    QApplication::processEvents();
    EXPECT_TRUE(view.username()->shownText().endsWith(QChar(0x2026))) << view.username()->shownText().toStdString();
    EXPECT_TRUE(view.screenName()->shownText().endsWith(QChar(0x2026)));
    const QRect chevron = view.switchAccountIcon()->geometry();
    EXPECT_TRUE(view.switchAccountIcon()->isVisible());
    EXPECT_EQ(chevron.width(), 14);
    EXPECT_LE(chevron.right(), view.width() - 1);
    EXPECT_GE(chevron.left(), view.username()->geometry().right());
}

// A sidebar row's add button shows only under the pointer or the focus. A theme change that finds
// it hidden leaves it for later; whenever it shows, it wears the latest accent, and a change while
// it shows reaches it at once.
TEST(SidebarRowTest, TheAddButtonWearsTheLatestAccentWheneverItShows) {
    // The window's focus on a field beside the row: a row with the focus shows its button.
    QWidget window;
    auto* field = new QLineEdit(&window);
    auto* shown = new SidebarViewCell(&window);
    SidebarViewCell& row = *shown;
    row.label()->setText(QStringLiteral("Home"));
    row.setGeometry(0, 30, 220, 40);
    window.resize(220, 80);
    window.show();
    field->setFocus();
    QApplication::processEvents();
    const Theme& dark = *Theme::desktopDark();
    // The button's face beside its icon: the round background the accent colours.
    auto face = [&] { return row.addButton()->grab().toImage().pixelColor(11, 2); };

    const QColor first(20, 140, 60);
    row.onThemeChange(dark, dark.tint(), first);
    EXPECT_FALSE(row.addButton()->isVisible());
    layouttest::hover(&row);
    ASSERT_TRUE(row.addButton()->isVisible());
    EXPECT_EQ(face(), first);

    const QColor second(200, 40, 90);
    row.onThemeChange(dark, dark.tint(), second);
    EXPECT_EQ(face(), second) << "shown: at once";

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&row, &leave);
    ASSERT_FALSE(row.addButton()->isVisible());
    const QColor third(30, 60, 210);
    row.onThemeChange(dark, dark.tint(), third);
    layouttest::hover(&row);
    ASSERT_TRUE(row.addButton()->isVisible());
    EXPECT_EQ(face(), third) << "hidden at the change: when shown again";
}
