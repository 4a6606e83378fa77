#include "Finger.h"
#include "TableViewTestSource.h"
#include "support/EventLoopWaits.h"

#include <QApplication>
#include <QPointingDevice>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace nuvra::kit;
using kittest::Finger;

namespace {

struct InputFixture : ::testing::Test {
    void SetUp() override {
        source.fill(2, 20);
        table.registerCell(QStringLiteral("row"), [] { return new FixedHeightCell; });
        table.setDelegate(&source);
        table.setDataSource(&source);
        table.resize(300, 400);
        table.show();
        table.setFocus();
        QCoreApplication::processEvents();
    }
    QString selectedId() const {
        const auto path = table.selectedRow();
        return path ? table.identifierForRow(*path) : QString();
    }
    bool fullyVisible(IndexPath path) const { return table.viewport()->rect().contains(table.rectForRow(path)); }
    SectionRowsSource source;
    TableView table;
};

} // namespace

TEST_F(InputFixture, KeysMoveTheSelectionAcrossSectionsAndReturnOpensIt) {
    struct Step {
        Qt::Key key;
        const char* expected;
    };
    // Rows of a section: 30, 40, 50 repeating; a page is 400 pixels.
    const Step steps[] = {
        {Qt::Key_Down, "s0r0"}, // no selection yet: the first row
        {Qt::Key_Down, "s0r1"},      {Qt::Key_Up, "s0r0"},
        {Qt::Key_Up, "s0r0"},   // stays at the top
        {Qt::Key_End, "s1r19"}, // the last row, scrolled into view
        {Qt::Key_Down, "s1r19"},     {Qt::Key_Home, "s0r0"},
        {Qt::Key_PageDown, "s0r10"}, // 400 pixels below row 0's top: rows 0..9 are 400 pixels
        {Qt::Key_PageDown, "s1r0"},  // and on into the next section
        {Qt::Key_PageUp, "s0r10"},
    };
    for (const Step& step : steps) {
        QTest::keyClick(&table, step.key);
        EXPECT_EQ(selectedId(), QString::fromLatin1(step.expected)) << "after key " << step.key;
        EXPECT_TRUE(fullyVisible(*table.selectedRow())) << "the selected row is scrolled into view";
    }
    EXPECT_TRUE(source.opened.isEmpty()) << "moving the selection opens nothing";
    QTest::keyClick(&table, Qt::Key_Return);
    ASSERT_EQ(source.opened.size(), 1);
    EXPECT_EQ(source.opened.first(), (IndexPath{0, 10}));
    QTest::keyClick(&table, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(source.opened.size(), 2);
}

// The Menu key opens the selected row's menu on that row, not the menu of the row under the
// pointer; the right button opens the menu of the row it clicks.
TEST_F(InputFixture, TheMenuKeyOpensTheSelectedRowsMenuAndTheRightButtonTheClickedRows) {
    QTest::keyClick(&table, Qt::Key_Down);
    QTest::keyClick(&table, Qt::Key_Down);
    ASSERT_EQ(selectedId(), QStringLiteral("s0r1"));
    // As the desktop's platform reports the Menu key: a keyboard menu at the pointer's place.
    const QPoint pointer = table.rectForRow({0, 5}).center();
    const auto menuKey = [&] {
        const QPoint inWindow = table.viewport()->mapTo(table.window(), pointer);
        QWindowSystemInterface::handleContextMenuEvent(table.window()->windowHandle(), false, inWindow,
                                                       table.viewport()->mapToGlobal(pointer), {});
        QWindowSystemInterface::flushWindowSystemEvents();
    };
    menuKey();
    ASSERT_EQ(source.menus.size(), 1);
    EXPECT_EQ(source.menus[0].first, (IndexPath{0, 1}));
    const QRect selected = table.rectForRow({0, 1});
    EXPECT_TRUE(selected.contains(table.viewport()->mapFromGlobal(source.menus[0].second)))
        << "the menu opens on the selected row";

    QContextMenuEvent click(QContextMenuEvent::Mouse, pointer, table.viewport()->mapToGlobal(pointer));
    QCoreApplication::sendEvent(table.viewport(), &click);
    ASSERT_EQ(source.menus.size(), 2);
    EXPECT_EQ(source.menus[1].first, (IndexPath{0, 5}));

    table.selectRow(std::nullopt);
    menuKey();
    EXPECT_EQ(source.menus.size(), 2) << "no selection, no menu";
}

TEST_F(InputFixture, KeysSkipRowsThatCannotBeSelected) {
    source.unselectable = {QStringLiteral("s0r1"), QStringLiteral("s0r2"), QStringLiteral("s0r0")};
    QTest::keyClick(&table, Qt::Key_Down);
    EXPECT_EQ(selectedId(), QStringLiteral("s0r3"));
    QTest::keyClick(&table, Qt::Key_Up);
    EXPECT_EQ(selectedId(), QStringLiteral("s0r3")) << "nothing selectable above";
    QTest::keyClick(&table, Qt::Key_Home);
    EXPECT_EQ(selectedId(), QStringLiteral("s0r3"));
}

TEST_F(InputFixture, ReturnWithoutSelectionOpensNothing) {
    QTest::keyClick(&table, Qt::Key_Return);
    EXPECT_TRUE(source.opened.isEmpty());
}

namespace {

// Drags from the centre of one row to a viewport point with real mouse events.
void drag(QWidget* viewport, QPoint from, QPoint to) {
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    const int steps = 6;
    for (int i = 1; i <= steps; ++i) {
        const QPoint at = from + (to - from) * i / steps;
        QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &move);
    }
}

} // namespace

TEST_F(InputFixture, DraggingARowMovesItWithinItsSection) {
    table.setReorderingEnabled(true);
    // Row 1 (30..70) dragged down until its centre (155) passes row 3's centre (120..150: 135).
    const QRect row1 = table.rectForRow({0, 1});
    drag(table.viewport(), row1.center(), row1.center() + QPoint(0, 105));
    EXPECT_TRUE(table.isReordering());
    QTest::mouseRelease(table.viewport(), Qt::LeftButton, {}, row1.center() + QPoint(0, 105));
    EXPECT_FALSE(table.isReordering());
    ASSERT_EQ(source.moves.size(), 1);
    EXPECT_EQ(source.moves.first(), std::make_pair(IndexPath{0, 1}, IndexPath{0, 3}));
    EXPECT_EQ(table.identifierForRow({0, 3}), QStringLiteral("s0r1"));
    EXPECT_EQ(table.cellForRow({0, 3})->objectName(), QStringLiteral("s0r1"));
    EXPECT_EQ(table.cellForRow({0, 3})->geometry(), table.rectForRow({0, 3}));
    EXPECT_TRUE(source.opened.isEmpty()) << "a drag is not a click";

    // Dragged far above the top, a row lands first in its section.
    const QRect row5 = table.rectForRow({0, 5});
    drag(table.viewport(), row5.center(), QPoint(row5.center().x(), -300));
    QTest::mouseRelease(table.viewport(), Qt::LeftButton, {}, QPoint(row5.center().x(), -300));
    EXPECT_EQ(source.moves.last(), std::make_pair(IndexPath{0, 5}, IndexPath{0, 0}));
    EXPECT_EQ(table.identifierForRow({0, 0}), QStringLiteral("s0r5"));
}

TEST_F(InputFixture, ADragThatIsCancelledOrNotAllowedMovesNothing) {
    table.setReorderingEnabled(true);
    const QRect row2 = table.rectForRow({0, 2});
    drag(table.viewport(), row2.center(), row2.center() + QPoint(0, 120));
    ASSERT_TRUE(table.isReordering());
    QTest::keyClick(&table, Qt::Key_Escape);
    EXPECT_FALSE(table.isReordering());
    QTest::mouseRelease(table.viewport(), Qt::LeftButton, {}, row2.center() + QPoint(0, 120));
    EXPECT_TRUE(source.moves.isEmpty());
    EXPECT_EQ(table.cellForRow({0, 2})->geometry(), row2) << "the lifted cell goes back";

    source.rowsMovable = false;
    drag(table.viewport(), row2.center(), row2.center() + QPoint(0, 120));
    EXPECT_FALSE(table.isReordering());
    QTest::mouseRelease(table.viewport(), Qt::LeftButton, {}, row2.center() + QPoint(0, 120));
    EXPECT_TRUE(source.moves.isEmpty());

    table.setReorderingEnabled(false);
    source.rowsMovable = true;
    drag(table.viewport(), row2.center(), row2.center() + QPoint(0, 120));
    EXPECT_FALSE(table.isReordering());
    QTest::mouseRelease(table.viewport(), Qt::LeftButton, {}, row2.center() + QPoint(0, 120));
    EXPECT_TRUE(source.moves.isEmpty());
}

namespace {

// Moves the held pointer to a viewport point with a real mouse event.
void moveHeld(QWidget* viewport, QPoint at) {
    QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &move);
}

// The table's rows as the source has them, section by section.
QStringList tableIds(const TableView& table) {
    QStringList ids;
    for (int section = 0; section < table.numberOfSections(); ++section)
        for (int row = 0; row < table.numberOfRows(section); ++row)
            ids.append(table.identifierForRow({section, row}));
    return ids;
}
QStringList sourceIds(const SectionRowsSource& source) {
    QStringList ids;
    for (const auto& rows : source.sections)
        for (const auto& row : rows)
            ids.append(row.id);
    return ids;
}

} // namespace

TEST_F(InputFixture, DraggingARowIntoAnotherSectionMovesItThere) {
    source.fill(3, 4); // rows of 30, 40, 50, 30: sections of 150 pixels
    table.reloadData();
    table.setReorderingEnabled(true);

    // s0r0 (0..30) dragged down until its centre lies in section 1 between its rows 1 and 2.
    const QRect from = table.rectForRow({0, 0});
    const QPoint to(from.center().x(), table.rectForRow({1, 2}).top() + 2);
    drag(table.viewport(), from.center(), to);
    QTest::mouseRelease(table.viewport(), Qt::LeftButton, {}, to);
    ASSERT_EQ(source.moves.size(), 1);
    EXPECT_EQ(source.moves.first(), std::make_pair(IndexPath{0, 0}, IndexPath{1, 2}));
    EXPECT_EQ(table.numberOfRows(0), 3);
    EXPECT_EQ(table.numberOfRows(1), 5);
    EXPECT_EQ(tableIds(table), sourceIds(source));
    EXPECT_EQ(table.cellForRow({1, 2})->objectName(), QStringLiteral("s0r0"));
    EXPECT_EQ(table.cellForRow({1, 2})->geometry(), table.rectForRow({1, 2}));

    // Upwards, below the last row of section 0: it lands last there.
    const QRect s2r1 = table.rectForRow({2, 1});
    const QPoint up(s2r1.center().x(), table.rectForRow({0, 2}).bottom() - 2);
    drag(table.viewport(), s2r1.center(), up);
    QTest::mouseRelease(table.viewport(), Qt::LeftButton, {}, up);
    EXPECT_EQ(source.moves.last(), std::make_pair(IndexPath{2, 1}, IndexPath{0, 3}));
    EXPECT_EQ(tableIds(table), sourceIds(source));
}

TEST_F(InputFixture, ARowCanBeDroppedIntoAnEmptySectionUnderItsHeader) {
    source.fill(3, 3);
    source.sections[1].clear();
    source.headerHeight = 24;
    table.reloadData();
    table.setReorderingEnabled(true);
    const QRect header1 = table.rectForHeaderInSection(1);
    ASSERT_FALSE(header1.isEmpty());

    const QRect from = table.rectForRow({0, 1});
    // The lifted row's centre over the empty section's header band.
    const QPoint to(from.center().x(), header1.center().y() - from.height() / 2 + (from.center().y() - from.top()));
    drag(table.viewport(), from.center(), to);
    QTest::mouseRelease(table.viewport(), Qt::LeftButton, {}, to);
    ASSERT_EQ(source.moves.size(), 1);
    EXPECT_EQ(source.moves.first(), std::make_pair(IndexPath{0, 1}, IndexPath{1, 0}));
    EXPECT_EQ(table.identifierForRow({1, 0}), QStringLiteral("s0r1"));
    EXPECT_EQ(tableIds(table), sourceIds(source));
}

TEST_F(InputFixture, HoldingADragAtAnEdgeScrollsTheTableUnderIt) {
    table.setReorderingEnabled(true);
    ASSERT_EQ(table.contentOffset(), 0);
    const QRect from = table.rectForRow({0, 1});
    const int bottom = table.viewport()->height() - 3;
    drag(table.viewport(), from.center(), QPoint(from.center().x(), bottom));
    ASSERT_TRUE(table.isReordering());

    // Held near the bottom edge, the table scrolls without further pointer moves, and the lifted
    // row stays under the pointer even where its own row scrolled out of sight.
    ASSERT_TRUE(QTest::qWaitFor([&] { return table.contentOffset() > 900; }, 10000));
    TableViewCell* lifted = table.cellForRow({0, 1});
    ASSERT_NE(lifted, nullptr) << "the lifted row keeps its cell";
    EXPECT_TRUE(lifted->isVisible());
    EXPECT_TRUE(lifted->geometry().contains(QPoint(from.center().x(), bottom)));

    // Away from the edge, scrolling stops.
    const QPoint middle(from.center().x(), table.viewport()->height() / 2);
    moveHeld(table.viewport(), middle);
    const int stopped = table.contentOffset();
    // Nothing must move now: the edge scroll steps on a timer that shows only in its moves, so a while
    // of several of its steps.
    QTest::qWait(150);
    EXPECT_EQ(table.contentOffset(), stopped);

    // The drop lands in the second section, where the pointer is now.
    const auto under = table.indexPathAt(middle);
    ASSERT_TRUE(under);
    EXPECT_EQ(under->section, 1);
    QTest::mouseRelease(table.viewport(), Qt::LeftButton, {}, middle);
    ASSERT_EQ(source.moves.size(), 1);
    EXPECT_EQ(source.moves.first().first, (IndexPath{0, 1}));
    EXPECT_EQ(source.moves.first().second.section, 1);
    EXPECT_EQ(tableIds(table), sourceIds(source));
    EXPECT_EQ(table.identifierForRow(source.moves.first().second), QStringLiteral("s0r1"));

    // Near the top edge it scrolls back, and stops at the top.
    const QRect row = table.rectForRow(*table.indexPathAt(middle));
    drag(table.viewport(), row.center(), QPoint(row.center().x(), 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return table.contentOffset() == 0; }, 10000));
    QTest::qWait(50); // nothing must move now: a few of the edge scroll's steps, which show only in moves
    EXPECT_EQ(table.contentOffset(), 0);
    QTest::keyClick(&table, Qt::Key_Escape);
    QTest::mouseRelease(table.viewport(), Qt::LeftButton, {}, QPoint(row.center().x(), 2));
    EXPECT_EQ(source.moves.size(), 1) << "a cancelled drag moves nothing";
    EXPECT_EQ(tableIds(table), sourceIds(source));
}

// A click opens the row; a press dragged past the drag distance (selecting text, or a change of
// mind) and released on the same row does not.
TEST_F(InputFixture, AMouseClickOpensTheRowAndADragDoesNot) {
    const QRect row4 = table.rectForRow({0, 4});
    const QPoint start = row4.center() - QPoint(40, 0);
    const int beyond = QApplication::startDragDistance() + 2;
    QTest::mousePress(table.viewport(), Qt::LeftButton, {}, start);
    QTest::mouseMove(table.viewport(), start + QPoint(beyond, 0));
    QTest::mouseRelease(table.viewport(), Qt::LeftButton, {}, start + QPoint(beyond, 0));
    EXPECT_TRUE(source.opened.isEmpty()) << "a drag opened the row";

    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, start);
    ASSERT_EQ(source.opened.size(), 1);
    EXPECT_EQ(source.opened.first(), (IndexPath{0, 4}));
}

TEST_F(InputFixture, ATouchTapSelectsAndOpensTheRow) {
    static QPointingDevice* screen = QTest::createTouchDevice();
    const QRect row4 = table.rectForRow({0, 4});
    QTest::touchEvent(table.viewport(), screen).press(0, row4.center());
    QTest::touchEvent(table.viewport(), screen).release(0, row4.center());
    QCoreApplication::processEvents();
    ASSERT_EQ(source.opened.size(), 1);
    EXPECT_EQ(source.opened.first(), (IndexPath{0, 4}));
    EXPECT_EQ(selectedId(), QStringLiteral("s0r4"));
}

namespace {

// Counts the mouse presses that reach the table's rows (once at each widget a press passes
// through): a touch held still becomes one once the table's delay ends.
class PressCount : public QObject {
public:
    explicit PressCount(QWidget* viewport) : viewport_(viewport) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::MouseButtonPress && widget &&
            (widget == viewport_ || viewport_->isAncestorOf(widget)))
            ++count;
        return false;
    }
    int count = 0;

private:
    QWidget* viewport_;
};

} // namespace

TEST_F(InputFixture, AFingerDraggedUpOrDownScrollsTheRowsAndATouchHeldStillIsTheRowsClick) {
    QWidget* viewport = table.viewport();
    Finger finger(viewport);
    QSignalSpy ended(&table, &TableView::touchDragEnded);

    // Past the slop the rows follow the finger, from where it was then.
    finger.press({150, 300});
    finger.pass(10);
    finger.move({150, 290});
    EXPECT_TRUE(table.isTouchScrolling());
    finger.pass(10);
    finger.move({153, 200});
    finger.pass(10);
    finger.move({150, 90});
    EXPECT_EQ(table.contentOffset(), 200);
    finger.pass(FlickMotion::kRestMs + 30); // rested before the lift: no glide
    finger.release({150, 90});
    EXPECT_FALSE(table.isGliding());
    EXPECT_FALSE(table.isTouchScrolling());
    EXPECT_EQ(ended.size(), 1);
    EXPECT_TRUE(source.opened.isEmpty()) << "a drag opens nothing";
    EXPECT_EQ(selectedId(), QString());

    // Dragged down past the top, the rows stay at their top and the rest is a pull.
    finger.press({150, 100});
    finger.pass(10);
    finger.move({150, 110});
    finger.pass(10);
    finger.move({150, 390});
    EXPECT_EQ(table.contentOffset(), 0);
    EXPECT_EQ(table.touchPullDistance(), 80);
    finger.release({150, 390});
    EXPECT_EQ(table.touchPullDistance(), 0);
    EXPECT_EQ(ended.size(), 2);

    // Held still, the touch is the row's: letting go opens it.
    PressCount presses(viewport);
    const QPoint row2 = table.rectForRow({0, 2}).center();
    finger.press(row2);
    ASSERT_TRUE(waitFor([&] { return presses.count > 0; })) << "the hold becomes the row's press";
    finger.pass(TableView::kTouchPressDelayMs + 50);
    finger.release(row2);
    ASSERT_EQ(source.opened.size(), 1);
    EXPECT_EQ(source.opened.first(), (IndexPath{0, 2}));

    // Held, then moved up: the press lets go without opening and the rows scroll.
    const QPoint row6 = table.rectForRow({0, 6}).center();
    const int pressesBefore = presses.count;
    finger.press(row6);
    ASSERT_TRUE(waitFor([&] { return presses.count > pressesBefore; }));
    finger.pass(TableView::kTouchPressDelayMs + 50);
    finger.move(row6 - QPoint(0, 10));
    finger.pass(10);
    finger.move(row6 - QPoint(0, 70));
    finger.pass(FlickMotion::kRestMs + 30);
    finger.release(row6 - QPoint(0, 70));
    EXPECT_FALSE(table.isGliding());
    EXPECT_EQ(table.contentOffset(), 60);
    EXPECT_EQ(source.opened.size(), 1);

    // Moved sideways first, the touch stays the widgets' to the end: nothing scrolls.
    finger.press({100, 200});
    finger.pass(10);
    finger.move({120, 202});
    finger.pass(10);
    finger.move({130, 300});
    finger.pass(10);
    finger.release({130, 300});
    EXPECT_EQ(table.contentOffset(), 60);
    EXPECT_EQ(ended.size(), 3);
}

TEST_F(InputFixture, AFingerLetGoWhileMovingGlidesOnUntilItSlowsOrATouchStopsIt) {
    QWidget* viewport = table.viewport();
    Finger finger(viewport);
    const int bottom = table.verticalScrollBar()->maximum();
    // 20 pixels every 7 ms, about 3,000 pixels a second: a glide of over a second that ends above
    // the bottom. The events come as fast as the test sends them; their times say the speed.
    const auto flickUp = [&] {
        finger.press({150, 350});
        for (int y = 330; y >= 250; y -= 20) {
            finger.pass(7);
            finger.move({150, double(y)});
        }
        finger.release({150, 250});
    };

    // Let go while moving, the rows glide on past where the finger left them and stop by themselves.
    flickUp();
    const int leftAt = table.contentOffset();
    EXPECT_TRUE(table.isGliding());
    ASSERT_TRUE(waitFor([&] { return !table.isGliding(); }, 5000));
    const int glidedTo = table.contentOffset();
    EXPECT_GT(glidedTo, leftAt + 100);
    EXPECT_LE(glidedTo, bottom);
    QTest::qWait(50); // nothing must move now: a few of the glide's frames, which show only in moves
    EXPECT_EQ(table.contentOffset(), glidedTo) << "a glide that stopped stays stopped";

    // A tap on gliding rows stops them where they are and opens nothing.
    table.verticalScrollBar()->setValue(0);
    flickUp();
    ASSERT_TRUE(waitFor([&] { return table.contentOffset() > 120; }, 2000));
    const QPoint row = table.rectForRow(*table.indexPathAt({150, 200})).center();
    finger.pass(10);
    finger.press(row);
    EXPECT_FALSE(table.isGliding());
    const int stoppedAt = table.contentOffset();
    finger.pass(10);
    finger.release(row);
    QTest::qWait(50); // nothing must move or open now: a few of the glide's frames, which show only in moves
    EXPECT_EQ(table.contentOffset(), stoppedAt);
    EXPECT_TRUE(source.opened.isEmpty()) << "the tap only stopped the rows";
    EXPECT_EQ(selectedId(), QString());

    // The wheel stops a glide too.
    table.verticalScrollBar()->setValue(0);
    flickUp();
    ASSERT_TRUE(table.isGliding());
    QWheelEvent wheel({150, 200}, viewport->mapToGlobal(QPointF(150, 200)), {}, {0, -120}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(viewport, &wheel);
    EXPECT_FALSE(table.isGliding());
}
