// The tablet layout against the local service: the paging column strip beside its column sidebar,
// the two-finger pan that snaps to columns, and the menu beside them, driven by touches.
#include "LayoutFixture.h"
#include "TouchInput.h"

#include "app/EventAlertView.h"
#include "kit/RichTextView.h"
#include "kit/TableViewCell.h"
#include "kit/TouchScroller.h"
#include "layout/ColumnLayoutViewController.h"
#include "layout/FloatingNavigationViewController.h"
#include "layout/InterfaceIdiom.h"
#include "layout/LayoutNotifications.h"
#include "layout/MainViewController.h"
#include "layout/Sidebar.h"
#include "layout/TabletLayoutViewController.h"
#include "platform/NotificationCenter.h"
#include "status/AvatarView.h"
#include "status/TapRecognizer.h"
#include "timeline_screens/TimelineView.h"

#include <QScreen>

using namespace layouttest;
using namespace nuvra::layout;
using namespace touchtest;
using nuvra::app::EventAlertView;

namespace {

// Sets up the tablet idiom but no window: each test first prepares the settings and the stored
// columns, then calls showTablet, which reads them.
class TabletLayoutTest : public LayoutTest {
protected:
    void SetUp() override {
        LayoutTest::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so the failure has to be
        // checked here before going on.
        if (HasFatalFailure())
            return;
        // Set before a main window exists, because the window picks its layout by it.
        setInterfaceIdiom(InterfaceIdiom::tablet);
        // The strip lands where it goes at once: offsets are read right after each gesture.
        nuvra::platform::UserDefaults::standard().setValue(QStringLiteral("reduceMotion"), true);
    }
    void TearDown() override {
        // The window goes first, while the settings and the account it uses are still there.
        main_.reset();
        auto& defaults = nuvra::platform::UserDefaults::standard();
        // Removed and not overwritten, so that the next test starts from the defaults, even if
        // this one never set the key.
        for (const char* key : {"interfaceIdiom", "reduceMotion", "useSmallColumns"})
            defaults.remove(QString::fromLatin1(key));
        LayoutTest::TearDown();
    }

    // Builds the window and returns its layout, or null if that is not the tablet's, so callers
    // check it. The default size leaves a strip of 1280 - 80 = 1200 beside the sidebar. EXPECT is
    // used because a gtest ASSERT cannot stand in a function that returns a value.
    TabletLayoutViewController* showTablet(QSize size = {1280, 800}) {
        main_ = std::make_unique<MainViewController>(account_);
        main_->resize(size);
        main_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(main_.get()));
        waitForMainQueue();
        return qobject_cast<TabletLayoutViewController*>(main_->layoutWidget());
    }

    std::unique_ptr<MainViewController> main_;
};

// A window width and setting with the layout expected for them. The inset is both the space before
// the first column and the gap taken off each column's width.
struct PageCase {
    int width;
    bool smallColumns;
    int visible;
    int inset;
};

TEST_F(TabletLayoutTest, ShowsTwoOrThreeColumnsByWidthAndNeverPagesNarrowerThan300) {
    // The strip is the window less the 80 of the sidebar, and a page is the strip less the inset,
    // divided by the columns in view. Without small columns, 1280 gives (1200 - 12) / 2 = 594. At
    // 700 three pages would be too narrow, so there are two of (620 - 12) / 2 = 304; at 560 even
    // two are, so one page takes all 476.
    const PageCase cases[] = {
        {1280, true, 3, 12},                       // (1200 - 12) / 3 = 396
        {1280, false, 2, 12}, {1000, true, 3, 12}, // (920 - 12) / 3 = 302.7
        {700, true, 2, 12},                        // (620 - 12) / 3 = 202.7: two of 304
        {560, true, 1, 4},                         // compact: (480 - 4) / 2 = 238: one
    };
    for (const PageCase& row : cases) {
        SCOPED_TRACE(testing::Message() << row.width << " wide, small columns " << row.smallColumns);
        // Written before the window is built, so that its first layout already follows the
        // setting.
        nuvra::platform::UserDefaults::standard().setValue(QStringLiteral("useSmallColumns"), row.smallColumns);
        TabletLayoutViewController* tablet = showTablet({row.width, 800});
        ASSERT_NE(tablet, nullptr);
        ColumnLayoutViewController* columns = tablet->columnsViewController();
        ASSERT_EQ(columns->columns().size(), 4u);
        EXPECT_EQ(columns->sidebar()->geometry(), QRect(0, 0, 80, 800));
        const int container = row.width - 80;
        EXPECT_EQ(columns->scrollContainer()->width(), container);
        EXPECT_EQ(columns->leadingInset(), row.inset);
        const int expected = row.visible;
        EXPECT_EQ(columns->visibleColumns(), expected);
        // Kept as a double: the page is not rounded, only the positions made from it.
        const double page = double(container - row.inset) / expected;
        EXPECT_DOUBLE_EQ(columns->pageWidth(), page);
        // The minimum of 300 applies while columns share the strip; a single column takes what
        // there is.
        EXPECT_GE(page, expected > 1 ? 300.0 : 0.0);
        // Column i at i pages, a page less the gap wide.
        for (int i = 0; i < 4; ++i) {
            // Each position is rounded from i * page, so rounding errors do not add up. For a
            // width of 1000 the page is 302.67: the columns start at 0, 303, 605 and 908 and are
            // 303 - 12 = 291 wide.
            QWidget* column = columns->columns()[size_t(i)];
            EXPECT_EQ(column->x(), int(std::lround(i * page))) << i;
            EXPECT_EQ(column->width(), int(std::lround(page)) - row.inset) << i;
        }
        // Closes this window before the next is made; assigning a new one alone would have both
        // alive for a moment.
        main_.reset();
    }
}

TEST_F(TabletLayoutTest, ATwoFingerPanMovesTheStripAndSnapsToAColumnEdge) {
    TabletLayoutViewController* tablet = showTablet();
    ASSERT_NE(tablet, nullptr);
    ColumnLayoutViewController* columns = tablet->columnsViewController();
    const double page = columns->pageWidth(); // 396
    // Four pages of 396 less the strip of 1200, plus the inset of 12, is 396. With three of four
    // columns in view the strip can move by one page at most, so it comes to rest at 0 or 396.
    ASSERT_DOUBLE_EQ(columns->maximumOffset(), 4 * page - 1200 + 12);
    QWidget* first = columns->columns()[0];
    // In the tablet's coordinates: 80 for the sidebar, 0 for the first column, and 300 into it,
    // which is 380.
    const int startX = 80 + first->x() + 300;

    // Two fingers 250 to the left: past the first column's middle, so on to the second.
    touch(tablet, Phase::press, {{1, {startX, 300}}, {2, {startX + 40, 420}}});
    // Moves in small steps, as fingers do, so that the pan is recognized on the way and the strip
    // follows it.
    for (int dx = 25; dx <= 250; dx += 25)
        touch(tablet, Phase::move, {{1, {startX - dx, 300}}, {2, {startX + 40 - dx, 420}}});
    EXPECT_TRUE(columns->isPanning());
    // While the fingers are down the strip follows them one to one, without snapping.
    EXPECT_DOUBLE_EQ(columns->contentOffset(), 250);
    touch(tablet, Phase::release, {{1, {startX - 250, 300}}, {2, {startX + 40 - 250, 420}}});
    EXPECT_FALSE(columns->isPanning());
    // Half a page is 198. The strip was let go at 250, beyond it, and goes on to 396, which is
    // also the maximum.
    EXPECT_DOUBLE_EQ(columns->contentOffset(), columns->maximumOffset()) << "the last page ends at the edge";
    EXPECT_FALSE(tablet->isMenuOpen());

    // Back 150 to the right: short of the first column's middle, so back to its start.
    const double from = columns->contentOffset();
    touch(tablet, Phase::press, {{1, {startX, 300}}, {2, {startX + 40, 420}}});
    for (int dx = 30; dx <= 300; dx += 30)
        touch(tablet, Phase::move, {{1, {startX + dx, 300}}, {2, {startX + 40 + dx, 420}}});
    // The fingers go 300 to the right, from 396 to 96. That is less than half a page, so the
    // release takes the strip to 0.
    EXPECT_DOUBLE_EQ(columns->contentOffset(), from - 300);
    touch(tablet, Phase::release, {{1, {startX + 300, 300}}, {2, {startX + 340, 420}}});
    EXPECT_DOUBLE_EQ(columns->contentOffset(), 0);
}

// The middle of the first text a row shows, in the tablet's coordinates.
QPoint onTextOf(const nuvra::kit::TableViewCell* cell, QWidget* tablet) {
    // Skips hidden and empty text views, which a row may hold as well. A row without any text
    // gives its own middle instead.
    for (const nuvra::kit::RichTextView* text : cell->findChildren<nuvra::kit::RichTextView*>())
        if (text->isVisible() && !text->text().isEmpty())
            return text->mapTo(tablet, text->rect().center());
    return cell->mapTo(tablet, cell->rect().center());
}

TEST_F(TabletLayoutTest, TwoFingersOnTwoRowsHeldPastALongPressStillPageTheStrip) {
    TabletLayoutViewController* tablet = showTablet();
    ASSERT_NE(tablet, nullptr);
    ColumnLayoutViewController* columns = tablet->columnsViewController();
    auto* home = qobject_cast<nuvra::timeline_screens::TimelineView*>(columns->columns()[0]->rootScreen());
    ASSERT_NE(home, nullptr);
    // Three rows at least, because the second and third are touched below.
    ASSERT_TRUE(
        waitFor([&] { return home->loadingView()->isHidden() && home->tableView()->visibleCells().size() >= 3; }));
    // One finger on the text of each of two rows: Qt hands each row its own finger, so the first
    // reaches the table alone, as a one-finger touch, which held still presses its row and then
    // opens the row's menu, a popup that takes the touches from the window.
    const QList<nuvra::kit::TableViewCell*> cells = home->tableView()->visibleCells();
    const QPoint first = onTextOf(cells[1], tablet);
    const QPoint second = onTextOf(cells[2], tablet);
    // Both points have to lie on different widgets, or Qt would give the two fingers to one target
    // and the case would not arise.
    ASSERT_NE(tablet->childAt(first), tablet->childAt(second));
    touch(tablet, Phase::press, {{1, first}, {2, second}});
    touch(tablet, Phase::move, {{1, first - QPoint(20, 0)}, {2, second - QPoint(20, 0)}});
    // A move of 20 is already enough to make it a pan, and this happens before the long wait.
    EXPECT_TRUE(columns->isPanning());
    // Held still (the fingers' input, not a wait for an outcome) longer than a row's press delay
    // and its long press together.
    QTest::qWait(nuvra::kit::TouchScroller::kPressDelayMs + nuvra::status::LongPressRecognizer::kInterval + 200);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a row's menu opened under the pan";
    // Distances count from where the fingers came down, so the first 20 are included and the strip
    // ends at 240, not 260.
    for (int dx = 40; dx <= 240; dx += 40)
        touch(tablet, Phase::move, {{1, first - QPoint(dx, 0)}, {2, second - QPoint(dx, 0)}});
    EXPECT_DOUBLE_EQ(columns->contentOffset(), 240) << "the strip stopped short of the fingers";
    touch(tablet, Phase::release, {{1, first - QPoint(240, 0)}, {2, second - QPoint(240, 0)}});
    EXPECT_FALSE(columns->isPanning());
    // 240 is past the half page of 198, so the strip goes on to 396.
    EXPECT_DOUBLE_EQ(columns->contentOffset(), columns->maximumOffset()) << "no snap after the fingers lifted";
    EXPECT_FALSE(tablet->isMenuOpen());
}

TEST_F(TabletLayoutTest, TheSidebarRevealsColumnsAndItsAvatarOpensTheMenu) {
    TabletLayoutViewController* tablet = showTablet();
    ASSERT_NE(tablet, nullptr);
    ColumnLayoutViewController* columns = tablet->columnsViewController();
    Sidebar* sidebar = columns->sidebar();
    ASSERT_EQ(sidebar->count(), 4);

    // The fourth column starts beyond the right edge: the strip moves to show it.
    tap(sidebar, sidebar->rowAt(3)->mapTo(sidebar, sidebar->rowAt(3)->rect().center()));
    // The column starts at 3 * 396 = 1188 in the strip, but the offset stops at 396. There it lies
    // from 804 to 1188 of the 1200 in view, inset included.
    EXPECT_DOUBLE_EQ(columns->contentOffset(), columns->maximumOffset());
    // The first starts left of the edge: back to it.
    tap(sidebar, sidebar->rowAt(0)->mapTo(sidebar, sidebar->rowAt(0)->rect().center()));
    EXPECT_DOUBLE_EQ(columns->contentOffset(), 0);
    // A column in view goes back to its root.
    auto* home = static_cast<ColumnNavigationController*>(columns->columns()[0]);
    // Puts a status on top of the column's root, so that the tap has a screen to go back from.
    home->showStatus(QStringLiteral("123"));
    ASSERT_EQ(home->count(), 2);
    tap(sidebar, sidebar->rowAt(0)->mapTo(sidebar, sidebar->rowAt(0)->rect().center()));
    // The row's column is already in view, so the tap takes it back to its root and leaves the
    // strip where it is.
    ASSERT_TRUE(waitFor([&] { return home->count() == 1; }));
    EXPECT_DOUBLE_EQ(columns->contentOffset(), 0);

    tap(sidebar, sidebar->avatar()->mapTo(sidebar, sidebar->avatar()->rect().center()));
    EXPECT_TRUE(tablet->isMenuOpen());
    // The tablet's own offset tells how far the menu has pushed the content aside; it is separate
    // from the offset of the column strip.
    EXPECT_EQ(tablet->contentOffset(), tablet->menuWidth());

    // A kind the account has no column of floats over the columns; the menu closes first.
    tablet->menuDidSelectColumnType(tablet->menuViewController(), ColumnType::plain(Kind::bookmarks));
    EXPECT_FALSE(tablet->isMenuOpen());
    // The strip gets no new column for this choice; the screen appears in a floating host that is
    // a child of the columns.
    EXPECT_TRUE(columns->findChild<FloatingNavigationViewController*>());
}

// A stored column whose kind no longer resolves (its list is gone) is no column and no row: each
// row still reveals its own column.
TEST_F(TabletLayoutTest, AnUnresolvableStoredColumnHasNoRowAndLaterRowsRevealTheirOwnColumns) {
    write([&] {
        // A column with a type id but no list to go with it. It is put at index 1, so from there
        // on the stored index and the row differ by one.
        model::Column orphan = model::Column::make();
        orphan.setTypeId(5);
        store::List(account_.columns().list()).insert(1, orphan.object());
    });
    TabletLayoutViewController* tablet = showTablet();
    ASSERT_NE(tablet, nullptr);
    ColumnLayoutViewController* columns = tablet->columnsViewController();
    Sidebar* sidebar = columns->sidebar();
    // Five columns are stored and four are built, with as many rows.
    ASSERT_EQ(columns->columns().size(), 4u);
    ASSERT_EQ(sidebar->count(), 4);
    const int last = sidebar->count() - 1;
    tap(sidebar, sidebar->rowAt(last)->mapTo(sidebar, sidebar->rowAt(last)->rect().center()));
    EXPECT_DOUBLE_EQ(columns->contentOffset(), columns->maximumOffset()) << "the last row shows the last column";
}

TEST_F(TabletLayoutTest, EscapeGoesBackInAFloatingCardThenClosesItAndTheFocusReturns) {
    TabletLayoutViewController* tablet = showTablet();
    ASSERT_NE(tablet, nullptr);
    ColumnLayoutViewController* columns = tablet->columnsViewController();
    main_->activateWindow();
    // Focus can only be followed in an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(main_.get()));
    auto* home = static_cast<ColumnNavigationController*>(columns->columns()[0]);
    home->topScreen()->setFocus(Qt::OtherFocusReason);
    // Read back from the application, since the screen may pass the focus on to a child.
    QWidget* before = QApplication::focusWidget();
    ASSERT_TRUE(before);

    tablet->menuDidSelectColumnType(tablet->menuViewController(), ColumnType::plain(Kind::bookmarks));
    // A guarded pointer, because closing may delete the floating host; it then turns null instead
    // of dangling.
    QPointer<FloatingNavigationViewController> floating = columns->findChild<FloatingNavigationViewController*>();
    ASSERT_TRUE(floating);
    FloatingNavigationCard* card = floating->card();
    // Calls the base class's push by name, whatever the card declares itself, to give the card a
    // second screen.
    card->NavigationStack::push(new QWidget, false);
    ASSERT_EQ(card->count(), 2);

    // Sends Escape to whatever has the focus, as the keyboard would, after checking that this lies
    // inside the floating host. An ASSERT here leaves only the lambda, not the test.
    const auto escape = [&] {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus && floating->isAncestorOf(focus)) << "the keys go to the card";
        QTest::keyClick(focus, Qt::Key_Escape);
    };
    escape();
    ASSERT_TRUE(waitFor([&] { return card->count() == 1; })) << "first back to the card's root";
    EXPECT_TRUE(floating && floating->isVisible());
    escape();
    // Deleted or merely hidden, both count as closed.
    EXPECT_TRUE(waitFor([&] { return floating.isNull() || floating->isHidden(); }));
    EXPECT_EQ(QApplication::focusWidget(), before);
}

TEST_F(TabletLayoutTest, AOneFingerDragPast60PointsOpensTheMenuBesideTheColumns) {
    TabletLayoutViewController* tablet = showTablet();
    ASSERT_NE(tablet, nullptr);
    // The closed menu sits half its width to the left, and comes in at half the speed of the
    // content.
    const int half = tablet->menuWidth() / 2;
    touch(tablet, Phase::press, {{1, {400, 300}}});
    touch(tablet, Phase::move, {{1, {420, 302}}});
    touch(tablet, Phase::move, {{1, {440, 302}}});
    // The finger went from 400 to 440, so the content moved 40 and the menu 20 of its half width.
    EXPECT_EQ(tablet->contentOffset(), 40);
    EXPECT_EQ(tablet->menuOffset(), -half + 20);
    EXPECT_DOUBLE_EQ(tablet->columnsViewController()->contentOffset(), 0) << "one finger does not page";
    // One more step to 461 makes 61 in all, just over the 60 that open the menu on release.
    touch(tablet, Phase::move, {{1, {461, 302}}});
    touch(tablet, Phase::release, {{1, {461, 302}}});
    EXPECT_TRUE(tablet->isMenuOpen());
    EXPECT_EQ(tablet->menuOffset(), 0);
    // A point 100 to the right of the open menu, on the columns pushed aside: a tap there closes
    // the menu.
    tap(tablet, {tablet->menuWidth() + 100, 300});
    EXPECT_FALSE(tablet->isMenuOpen());
    EXPECT_EQ(tablet->contentOffset(), 0);
}

// The window's picture (its backing store, not a new rendering) as the screen shows it.
QImage shownPicture(QWidget* window) {
    // Both picture functions convert to the same format, because images of different formats could
    // compare unequal with the same pixels.
    return window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// Paints the window anew, so this is what the screen ought to show.
QImage renderedPicture(QWidget* window) {
    return window->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

TEST_F(TabletLayoutTest, AfterAPanTheWindowShowsTheColumnsWhereTheOffsetPutsThemWithTheirRows) {
    TabletLayoutViewController* tablet = showTablet();
    ASSERT_NE(tablet, nullptr);
    ColumnLayoutViewController* columns = tablet->columnsViewController();
    auto* home = qobject_cast<nuvra::timeline_screens::TimelineView*>(columns->columns()[0]->rootScreen());
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(
        waitFor([&] { return home->loadingView()->isHidden() && !home->tableView()->visibleCells().isEmpty(); }));
    QWidget* window = tablet->window();
    // The two pictures have to agree before the pan; otherwise rows still being drawn would look
    // like pixels the pan left behind.
    ASSERT_TRUE(waitFor([&] { return shownPicture(window) == renderedPicture(window); }));

    // Compares where each column really is with where the offset puts it. The column's place in
    // the strip and the strip's own place are rounded apart: at offset 64 the second column is at
    // 396 + (12 - 64) = 344.
    auto columnsSitAtTheOffset = [&] {
        const double offset = columns->contentOffset();
        for (size_t i = 0; i < columns->columns().size(); ++i) {
            const QWidget* column = columns->columns()[i];
            EXPECT_EQ(column->mapTo(columns->scrollContainer(), QPoint()).x(),
                      int(std::lround(double(i) * columns->pageWidth())) +
                          int(std::lround(columns->leadingInset() - offset)))
                << "column " << i << " at offset " << offset;
        }
    };
    // The strip's pixels are moved a step at a time and only the band uncovered is painted: the
    // screen shows what painting the whole window anew shows.
    const QPoint start(80 + 700, 300);
    touch(tablet, Phase::press, {{1, start}, {2, start + QPoint(40, 120)}});
    // Thirteen steps of 16 make 208, just past the half page of 198, so the release will move on
    // to the second column.
    for (int dx = 16; dx <= 16 * 13; dx += 16) {
        touch(tablet, Phase::move, {{1, start - QPoint(dx, 0)}, {2, start + QPoint(40 - dx, 120)}});
        // Compares at 64, 128 and 192 only, as each comparison grabs and renders the whole window.
        if (dx % 64 == 0) {
            SCOPED_TRACE(dx);
            ASSERT_DOUBLE_EQ(columns->contentOffset(), dx);
            columnsSitAtTheOffset();
            EXPECT_TRUE(waitFor([&] { return shownPicture(window) == renderedPicture(window); }, 5000))
                << "the screen shows stale pixels at offset " << dx;
        }
    }
    touch(tablet, Phase::release, {{1, start - QPoint(208, 0)}, {2, start + QPoint(40 - 208, 120)}});
    // The snap moves the strip the remaining 188 from 208 to 396, a large jump that has to repaint
    // correctly as well.
    ASSERT_DOUBLE_EQ(columns->contentOffset(), columns->maximumOffset());
    columnsSitAtTheOffset();
    EXPECT_TRUE(waitFor([&] { return shownPicture(window) == renderedPicture(window); }, 5000))
        << "the screen shows stale pixels after the snap";
}

TEST_F(TabletLayoutTest, ZeroColumnsAndTwoColumnsOfOneKindLayOutWithoutFault) {
    // Emptied before the window is built, so the layout starts without a single column.
    write([&] { store::List(account_.columns().list()).removeAll(); });
    TabletLayoutViewController* tablet = showTablet();
    ASSERT_NE(tablet, nullptr);
    ColumnLayoutViewController* columns = tablet->columnsViewController();
    EXPECT_TRUE(columns->columns().empty());
    EXPECT_EQ(columns->sidebar()->count(), 0);
    // With no columns there is no page to go to: neither call may index into the empty list, and
    // the offset stays 0.
    columns->revealColumn(0);
    columns->snapToColumn();
    EXPECT_DOUBLE_EQ(columns->contentOffset(), 0);
    // No column can match here. The test only asks that the announcement is survived.
    nuvra::platform::NotificationCenter::defaultCenter().post(
        QStringLiteral("show-tweet"), nullptr,
        {{QStringLiteral("id"), QStringLiteral("1")}, {QStringLiteral("column"), qint64(0)}});

    write([&] {
        for (const Kind kind : {Kind::mentions, Kind::mentions, Kind::likes})
            account_.columns().append(model::Column::make(ColumnType::plain(kind)));
    });
    // The layout rebuilds its columns on this notification, so it is posted after the write is
    // done.
    nuvra::platform::NotificationCenter::defaultCenter().post(QString(kColumnsUpdatedNotification));
    ASSERT_TRUE(waitFor([&] { return columns->columns().size() == 3; }));
    EXPECT_NE(columns->columns()[0], columns->columns()[1]) << "two columns of one kind, two hosts";
    EXPECT_EQ(columns->sidebar()->count(), 3);
    // "show-tweet" for the likes column reveals the third built column and opens the status there.
    nuvra::platform::NotificationCenter::defaultCenter().post(
        QStringLiteral("show-tweet"), nullptr,
        {{QStringLiteral("id"), QStringLiteral("77")},
         {QStringLiteral("column"), ColumnType::plain(Kind::likes).typeId()}});
    // The likes column holds its root and the opened status; the first column still holds its root
    // alone.
    EXPECT_EQ(columns->columns()[2]->count(), 2);
    EXPECT_EQ(columns->columns()[0]->count(), 1);

    // Two list columns: the one whose list the route names opens the status.
    write([&] {
        // These two are appended after the three plain columns and so are built at indexes 3 and
        // 4.
        for (const char* id : {"501", "502"}) {
            nuvra::model::TwitterList list = nuvra::model::TwitterList::make();
            list.setId(QString::fromLatin1(id));
            list.setName(QString::fromLatin1(id));
            account_.columns().append(model::Column::make(ColumnType::ofList(list)));
        }
    });
    nuvra::platform::NotificationCenter::defaultCenter().post(QString(kColumnsUpdatedNotification));
    ASSERT_TRUE(waitFor([&] { return columns->columns().size() == 5; }));
    // A new list object that is never stored and has only its id set, so the column has to be
    // matched by the list's id.
    nuvra::model::TwitterList named = nuvra::model::TwitterList::make();
    named.setId(QStringLiteral("502"));
    nuvra::platform::NotificationCenter::defaultCenter().post(
        QStringLiteral("show-tweet"), nullptr,
        {{QStringLiteral("id"), QStringLiteral("78")},
         {QStringLiteral("column"), QVariant::fromValue(ColumnType::ofList(named))}});
    // List 502 is the last column and has the status on top; 501, of the same kind, is left alone.
    EXPECT_EQ(columns->columns()[4]->count(), 2);
    EXPECT_EQ(columns->columns()[3]->count(), 1);
}

// Announcements reach the tablet's banner beside the sidebar, and a floating column's own banner
// under its bar while the column floats over the layout.
TEST_F(TabletLayoutTest, SuccessAndErrorBannersShowOverTheColumnsAndInAFloatingColumn) {
    TabletLayoutViewController* tablet = showTablet();
    ASSERT_NE(tablet, nullptr);
    ColumnLayoutViewController* columns = tablet->columnsViewController();
    // Posts the message by notification, so the test does not choose which banner shows it.
    auto announce = [](const char* name, const QString& message) {
        nuvra::platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(name), nullptr,
                                                                  {{QStringLiteral("message"), message}});
    };
    // The banners in view in the window, with what they say.
    auto shown = [&] {
        // Searched anew on each call, since a floating column brings a banner of its own.
        // Visibility is judged relative to the main window, so a banner inside a hidden parent is
        // not counted.
        QList<EventAlertView*> banners;
        for (EventAlertView* banner : main_->findChildren<EventAlertView*>())
            if (banner->isVisibleTo(main_.get()))
                banners.push_back(banner);
        return banners;
    };

    announce("EventObserver_success", QStringLiteral("Bookmarked"));
    // Waits for the resting place at y 8 and not just for the banner, which may still be on its
    // way in.
    ASSERT_TRUE(waitFor([&] { return shown().size() == 1 && shown().front()->y() == 8; }));
    EventAlertView* banner = shown().front();
    EXPECT_EQ(banner->text(), QStringLiteral("Bookmarked"));
    EXPECT_EQ(banner->parentWidget(), columns);
    // Starts 8 to the right of the sidebar, so the sidebar's rows stay uncovered.
    EXPECT_EQ(banner->geometry(), QRect(ColumnLayoutViewController::kSidebarWidth + 8, 8, 240, 36));
    // A click dismisses the banner. It has to be gone before the next part, which counts the
    // banners in view.
    QTest::mouseClick(banner, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return shown().isEmpty(); }));

    columns->showColumn(ColumnType::plain(Kind::bookmarks));
    auto* floating = columns->findChild<FloatingNavigationViewController*>();
    ASSERT_TRUE(floating);
    announce("EventObserver_error", QStringLiteral("Cannot block @someone"));
    // QRect's bottom() is the last row inside the bar, so 1 is added to get the first row below
    // it, and 6 for the gap. A bar 44 high at the top would give 43 + 1 + 6 = 50.
    const int underBar = floating->card()->bar()->geometry().bottom() + 1 + 6;
    ASSERT_TRUE(waitFor([&] { return shown().size() == 1 && shown().front()->y() == underBar; }))
        << "the card alone announces while it floats over the layout";
    EXPECT_EQ(shown().front()->text(), QStringLiteral("Cannot block @someone"));
    // The card is the parent, so the banner lies inside the floating column and not over the strip
    // behind it.
    EXPECT_EQ(shown().front()->parentWidget(), floating->card());
}

} // namespace
