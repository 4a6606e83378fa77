/*
 * Drives a swipable row with simulated mouse, key and wheel input and checks which action gets
 * armed, when it runs and where the parts of the row end up. The distance travelled in a pan
 * selects a step: -1 for a side not in play, 0 for an action offered but not armed, 1 and up for
 * the armed action counted from one. Releasing starts a slide back to x 0, and the chosen action
 * is recorded in ran either as that slide begins or after it ends. The slide outlasts the release,
 * so tests wait for it before judging the outcome. swipingCell() is shared between cells, and an
 * open pan in one holds back another.
 */
#include "cells_test_support.h"
#include "status/SwipableTableViewCell.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QSequentialAnimationGroup>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace nuvra::status;
using namespace cellstest;

namespace {

// One flat colour per action, so a single sampled pixel of the shown icon tells which action it
// belongs to.
QPixmap solid(Qt::GlobalColor color) {
    QPixmap pixmap(20, 20);
    pixmap.fill(color);
    return pixmap;
}

// A cell with two left actions (the first runs after the slide back, the second at once) and one
// right action, recording what ran and when.
class ActionCell : public SwipableTableViewCell {
public:
    explicit ActionCell(bool withLeft = true, bool withRight = true)
        : SwipableTableViewCell(QStringLiteral("ActionCell")), withLeft_(withLeft), withRight_(withRight) {
        resize(700, 100);
        // Virtual calls reach the overrides below only once the base constructor is done, and
        // withLeft_ and withRight_ are already set here, so the actions are loaded for the chosen
        // sides.
        loadSwipeActions();
        registerForThemeChanges();
    }
    std::vector<Action> leftSwipeActions() const override {
        if (!withLeft_)
            return {};
        // The override is const but its callbacks write to ran. The cast is legal because the
        // tests create their cells as non-const objects. The callbacks hold a bare pointer, so
        // they must not be called after the cell is gone.
        auto* self = const_cast<ActionCell*>(this);
        return {Action{solid(Qt::red), [self] { self->record(QStringLiteral("left0")); }, false},
                Action{solid(Qt::green), [self] { self->record(QStringLiteral("left1")); }, true}};
    }
    std::vector<Action> rightSwipeActions() const override {
        if (!withRight_)
            return {};
        auto* self = const_cast<ActionCell*>(this);
        return {Action{solid(Qt::blue), [self] { self->record(QStringLiteral("right0")); }, false}};
    }
    // Reads the slide state at the moment the action runs, since it changes once the slide ends.
    void record(const QString& name) { ran.append({name, isResetting()}); }

    struct Ran {
        QString name;
        bool duringSlideBack;
    };
    QList<Ran> ran;

private:
    bool withLeft_;
    bool withRight_;
};

// Half the height of the 100 high cell; drags keep to this line unless a test asks for vertical
// movement.
constexpr int kRowY = 50;

// Presses at startX, moves past the slop (the pan's start point) and then by dx more.
void dragBy(QWidget* cell, int startX, int dx, int dy = 0) {
    // The button stays down afterwards, so the caller has to call release. Example: startX 100 and
    // dx 150 press at 100, move to 108 and then to 258, which gives a content offset of 150, not
    // 158.
    QTest::mousePress(cell, Qt::LeftButton, Qt::NoModifier, QPoint(startX, kRowY));
    const int slop = SwipableTableViewCellRecognizer::kSlop;
    const int sx = dx >= 0 ? slop : -slop;
    // With a dy the first move goes straight down from the press point, so the direction is judged
    // as vertical before any sideways travel.
    QTest::mouseMove(cell, QPoint(startX + (dy ? 0 : sx), kRowY + dy));
    if (dx != 0 || dy != 0)
        QTest::mouseMove(cell, QPoint(startX + sx + dx, kRowY + dy));
}

void release(QWidget* cell, int x) {
    QTest::mouseRelease(cell, Qt::LeftButton, Qt::NoModifier, QPoint(x, kRowY));
}

// Whether the released row slid back into place in time.
bool backInPlace(const ActionCell& cell) {
    // Both conditions count: no slide running and the content at 0. Callers wait for this before
    // checking that ran is empty, because a non-immediate action runs only after the slide and an
    // earlier check would pass even if one were pending.
    return waitUntil([&] { return !cell.isResetting() && cell.contentView()->x() == 0; });
}

bool pulsing(QWidget* widget) {
    // The search is by type and object name among the widget's descendants, so it reports that the
    // animation object exists, not that it is running.
    return widget->findChild<QSequentialAnimationGroup*>(QStringLiteral("layerAnimation")) != nullptr;
}

class SwipeTest : public ::testing::Test {
protected:
    void SetUp() override {
        cell = std::make_unique<ActionCell>();
        cell->show();
        // Delivers the events queued by show() before a test sends input or reads geometry.
        QApplication::processEvents();
    }
    void TearDown() override { cell.reset(); }
    std::unique_ptr<ActionCell> cell;
};

} // namespace

// Areas are 70 wide, so the step is dx / 70 rounded down and capped at the number of actions: 69
// gives 0, 139 gives 1, 140 gives 2, and 300 would give 4 but stays at 2.
TEST_F(SwipeTest, StepsArmByEachAreaWidthAndStopAtTheLastAction) {
    struct Case {
        int dx;
        int step;
        qreal opacity;
        QColor icon;
    };
    const Case cases[] = {
        {69, 0, 0.6, Qt::red}, // offered, not armed
        {70, 1, 1.0, Qt::red}, // the first action armed
        {139, 1, 1.0, Qt::red},   {140, 2, 1.0, Qt::green},
        {300, 2, 1.0, Qt::green}, // past the last action the last stays armed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dx);
        // The counter is a running total that carries over between cases, so only its growth
        // during this drag means anything.
        const int before = FeedbackGenerator::playedTotal();
        dragBy(cell.get(), 100, c.dx);
        EXPECT_EQ(SwipableTableViewCell::swipingCell(), cell.get());
        EXPECT_EQ(cell->currentLeftAction(), c.step);
        EXPECT_EQ(cell->currentRightAction(), -1);
        EXPECT_DOUBLE_EQ(cell->leftActionIcon()->opacity(), c.opacity);
        EXPECT_EQ(cell->leftActionIcon()->pixmap().toImage().pixelColor(5, 5), QColor(c.icon));
        EXPECT_EQ(cell->contentView()->x(), c.dx) << "the content follows the drag without a limit";
        // The icon slides in with the content and stops when its area is uncovered: -1 at dx 69, 0
        // at 70 and still 0 at 300.
        EXPECT_EQ(cell->leftActionIcon()->x(), std::min(c.dx - SwipableTableViewCell::kSwipeAreaWidth, 0));
        EXPECT_TRUE(cell->hasFeedback());
        if (c.step >= 1) {
            EXPECT_GT(FeedbackGenerator::playedTotal(), before) << "arming plays the feedback";
            EXPECT_TRUE(pulsing(cell->leftActionIcon()));
        }
        // This point lies one slop short of the last move. For dx 70 that would be an offset of
        // 62, below the first step, yet left0 is expected: the last move decides the action, not
        // the release position.
        release(cell.get(), 100 + c.dx);
        EXPECT_EQ(SwipableTableViewCell::swipingCell(), nullptr);
        EXPECT_FALSE(cell->hasFeedback());
        // A fatal check, because the next case needs a row at rest to start from.
        ASSERT_TRUE(waitUntil([&] { return !cell->isResetting(); }));
        EXPECT_EQ(cell->contentView()->x(), 0);
        EXPECT_EQ(cell->currentLeftAction(), -1);
        // Steps count from one and action names from zero, so step 1 maps to left0 and step 2 to
        // left1.
        const QString expected = c.step == 0   ? QString()
                                 : c.step == 1 ? QStringLiteral("left0")
                                               : QStringLiteral("left1");
        if (expected.isEmpty()) {
            EXPECT_TRUE(cell->ran.isEmpty()) << "a drag released below the first step runs nothing";
        } else {
            ASSERT_EQ(cell->ran.size(), 1);
            EXPECT_EQ(cell->ran[0].name, expected);
        }
        cell->ran.clear();
    }
}

TEST_F(SwipeTest, ImmediateActionsRunBeforeTheSlideBackOthersAfterIt) {
    dragBy(cell.get(), 100, 150);
    release(cell.get(), 258);
    // Checked without waiting, so the action must have run while the release was being handled.
    ASSERT_EQ(cell->ran.size(), 1);
    EXPECT_EQ(cell->ran[0].name, QStringLiteral("left1"));
    EXPECT_TRUE(cell->isResetting()) << "the immediate action ran as the slide back began";
    ASSERT_TRUE(waitUntil([&] { return !cell->isResetting(); }));
    cell->ran.clear();

    dragBy(cell.get(), 100, 80);
    release(cell.get(), 188);
    EXPECT_TRUE(cell->ran.isEmpty()) << "a non-immediate action waits for the slide back";
    // Waits for the action itself rather than for the slide, as the action is what comes last.
    ASSERT_TRUE(waitUntil([&] { return !cell->ran.isEmpty(); }));
    EXPECT_EQ(cell->ran[0].name, QStringLiteral("left0"));
    EXPECT_FALSE(cell->isResetting());
}

TEST_F(SwipeTest, CancelledSwipesRunNothing) {
    // Armed, then dragged back below the first step.
    dragBy(cell.get(), 100, 150);
    EXPECT_EQ(cell->currentLeftAction(), 2);
    // The 8 is the slop, so the offset is now 100: past 70 but short of 140, hence step 1. The
    // next move brings it to 30 and step 0.
    QTest::mouseMove(cell.get(), QPoint(100 + 8 + 100, kRowY));
    EXPECT_EQ(cell->currentLeftAction(), 1) << "dragging back disarms step by step";
    QTest::mouseMove(cell.get(), QPoint(100 + 8 + 30, kRowY));
    EXPECT_EQ(cell->currentLeftAction(), 0);
    release(cell.get(), 138);
    ASSERT_TRUE(backInPlace(*cell)); // where a chosen action would have run
    EXPECT_TRUE(cell->ran.isEmpty());

    // Armed on the left, then dragged across to the right side below its first step.
    dragBy(cell.get(), 200, 90);
    // The offset becomes -40 within the same pan. The left side drops to -1 and the right side is
    // offered at 0, since 40 is less than 70.
    QTest::mouseMove(cell.get(), QPoint(200 + 8 - 40, kRowY));
    EXPECT_EQ(cell->currentLeftAction(), -1);
    EXPECT_EQ(cell->currentRightAction(), 0);
    release(cell.get(), 168);
    ASSERT_TRUE(backInPlace(*cell)); // where a chosen action would have run
    EXPECT_TRUE(cell->ran.isEmpty());

    // Armed, then Escape.
    dragBy(cell.get(), 100, 100);
    EXPECT_EQ(cell->currentLeftAction(), 1);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(cell.get(), &escape);
    EXPECT_EQ(SwipableTableViewCell::swipingCell(), nullptr);
    // The button is still down after Escape, so the release arrives late for a pan that has
    // already ended and must not set off the action that was armed.
    release(cell.get(), 208);
    ASSERT_TRUE(backInPlace(*cell)); // where a chosen action would have run
    EXPECT_TRUE(cell->ran.isEmpty()) << "a cancelled pan runs no action";
    EXPECT_EQ(cell->contentView()->x(), 0);
}

TEST_F(SwipeTest, DeadZoneVerticalDragsAndDisabledCellsNeverBegin) {
    dragBy(cell.get(), 30, 120); // starts inside the left 40 points
    EXPECT_EQ(cell->panRecognizer()->state(), SwipableTableViewCellRecognizer::State::Failed);
    EXPECT_EQ(cell->contentView()->x(), 0);
    // Ends the failed gesture so that the next press starts a new one.
    release(cell.get(), 158);

    dragBy(cell.get(), 100, 0, 30); // vertical
    EXPECT_EQ(cell->panRecognizer()->state(), SwipableTableViewCellRecognizer::State::Failed);
    release(cell.get(), 100);

    // Diagonal at exactly 45 degrees counts as vertical.
    QTest::mousePress(cell.get(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 20));
    // Equal travel of 10 on both axes: sideways movement has to exceed vertical movement for a pan
    // to begin.
    QTest::mouseMove(cell.get(), QPoint(110, 30));
    EXPECT_EQ(cell->panRecognizer()->state(), SwipableTableViewCellRecognizer::State::Failed);
    QTest::mouseRelease(cell.get(), Qt::LeftButton, Qt::NoModifier, QPoint(110, 30));

    cell->setSwipeActionsEnabled(false);
    dragBy(cell.get(), 100, 120);
    EXPECT_EQ(cell->contentView()->x(), 0);
    release(cell.get(), 228);

    ActionCell none(false, false);
    none.show();
    EXPECT_FALSE(none.swipeActionsEnabled()) << "no actions: swipes are off";
    dragBy(&none, 100, 120);
    EXPECT_EQ(none.contentView()->x(), 0);
    EXPECT_EQ(SwipableTableViewCell::swipingCell(), nullptr);
    release(&none, 228);
    EXPECT_TRUE(cell->ran.isEmpty());
}

TEST_F(SwipeTest, ASideWithoutActionsKeepsTheContentStillInTheSamePan) {
    ActionCell rightOnly(false, true);
    rightOnly.show();
    dragBy(&rightOnly, 200, 100);
    // The pan has gone 100 to the right, but with no left actions the content does not move and no
    // step is reported.
    EXPECT_EQ(rightOnly.contentView()->x(), 0);
    EXPECT_EQ(rightOnly.currentLeftAction(), -1);
    // The pan is still alive after the blocked side: the offset is now -80, which moves the
    // content and arms the only right action.
    QTest::mouseMove(&rightOnly, QPoint(200 + 8 - 80, kRowY));
    EXPECT_EQ(rightOnly.contentView()->x(), -80);
    EXPECT_EQ(rightOnly.currentRightAction(), 1);
    // The right icon rests at 70 and stops at 0 once its area is uncovered, even though the
    // content has moved 10 further.
    EXPECT_EQ(rightOnly.rightActionIcon()->x(), 0);
    release(&rightOnly, 128);
    ASSERT_TRUE(waitUntil([&] { return !rightOnly.ran.isEmpty(); }));
    EXPECT_EQ(rightOnly.ran[0].name, QStringLiteral("right0"));
}

TEST_F(SwipeTest, APressedButtonInsideLetsGoWhenTheSwipeTakesOver) {
    auto* button = new QPushButton(QStringLiteral("B"), cell->contentView());
    button->setGeometry(80, 30, 100, 40);
    button->show();
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    // Point (20, 20) in the button is (100, 50) in the cell, the origin for the moves below. They
    // are sent to the cell, and the first goes 10 sideways, just past the slop.
    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    EXPECT_TRUE(button->isDown());
    QTest::mouseMove(cell.get(), QPoint(100 + 10, kRowY));
    QTest::mouseMove(cell.get(), QPoint(100 + 110, kRowY));
    EXPECT_EQ(cell->currentLeftAction(), 1);
    EXPECT_FALSE(button->isDown()) << "the swipe took the press over";
    release(cell.get(), 208);
    ASSERT_TRUE(waitUntil([&] { return !cell->ran.isEmpty(); }));
    EXPECT_EQ(clicks, 0);
    // A plain click still clicks.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

TEST_F(SwipeTest, TwoFingerScrollsSwipeAndOtherCellsWaitForTheSwipingOne) {
    auto wheel = [](QWidget* target, QPointF delta, Qt::ScrollPhase phase) {
        // Wheel events go to the widget under the pointer.
        const QPoint inCell(150, kRowY);
        // Looked up on each call because the content shifts during a swipe, so a different widget
        // may lie under the fixed point. childAt returns null where there is no child, and then
        // the cell itself receives the event.
        QWidget* receiver = target->childAt(inCell) ? target->childAt(inCell) : target;
        const QPointF pos = receiver->mapFrom(target, inCell);
        // The movement is given as a pixel delta and the angle delta is left empty.
        QWheelEvent event(pos, receiver->mapToGlobal(pos), delta.toPoint(), QPoint(), Qt::NoButton, Qt::NoModifier,
                          phase, false);
        QApplication::sendEvent(receiver, &event);
    };
    wheel(cell.get(), {}, Qt::ScrollBegin);
    wheel(cell.get(), {10, 0}, Qt::ScrollUpdate);
    EXPECT_EQ(SwipableTableViewCell::swipingCell(), cell.get());
    // No end was sent, so this continues the same pan and carries it across to the right side, far
    // enough to arm.
    wheel(cell.get(), {-80, 0}, Qt::ScrollUpdate);
    EXPECT_EQ(cell->currentRightAction(), 1);

    ActionCell other;
    other.show();
    wheel(&other, {}, Qt::ScrollBegin);
    // 30 and 90 add up to well over one area width, so the content would move if this cell were
    // not held back.
    wheel(&other, {30, 0}, Qt::ScrollUpdate);
    wheel(&other, {90, 0}, Qt::ScrollUpdate);
    EXPECT_EQ(other.contentView()->x(), 0) << "a second cell waits while the first is swiped";
    wheel(&other, {}, Qt::ScrollEnd);

    wheel(cell.get(), {}, Qt::ScrollEnd);
    ASSERT_TRUE(waitUntil([&] { return !cell->ran.isEmpty(); }));
    EXPECT_EQ(cell->ran[0].name, QStringLiteral("right0"));
    EXPECT_TRUE(other.ran.isEmpty());

    // Vertical scrolling is left to the list.
    wheel(cell.get(), {0, -40}, Qt::NoScrollPhase);
    EXPECT_EQ(SwipableTableViewCell::swipingCell(), nullptr);
    EXPECT_EQ(cell->contentView()->x(), 0);

    // Without phases a swipe ends a moment after its last event.
    cell->ran.clear();
    wheel(cell.get(), {20, 0}, Qt::NoScrollPhase);
    wheel(cell.get(), {70, 0}, Qt::NoScrollPhase);
    EXPECT_EQ(cell->currentLeftAction(), 1);
    // No end event is sent; the wait gives the cell time to notice that scrolling has stopped,
    // finish the swipe and run the action after the slide.
    ASSERT_TRUE(waitUntil([&] { return !cell->ran.isEmpty(); }));
    EXPECT_EQ(cell->ran[0].name, QStringLiteral("left0"));
}

TEST_F(SwipeTest, ReuseReturnsToIdleAtOnce) {
    dragBy(cell.get(), 100, 100);
    EXPECT_NE(cell->contentView()->x(), 0);
    // Called with the pan open and the first action armed. The checks that follow do not wait, so
    // the reset has to be immediate and not a slide.
    cell->prepareForReuse();
    EXPECT_EQ(cell->contentView()->x(), 0);
    EXPECT_EQ(cell->currentLeftAction(), -1);
    // At rest each icon sits one full area width outside its area, the left one at -70 and the
    // right one at 70.
    EXPECT_EQ(cell->leftActionIcon()->x(), -SwipableTableViewCell::kSwipeAreaWidth);
    EXPECT_EQ(cell->rightActionIcon()->x(), SwipableTableViewCell::kSwipeAreaWidth);
    EXPECT_EQ(SwipableTableViewCell::swipingCell(), nullptr);
    release(cell.get(), 208);
    ASSERT_TRUE(backInPlace(*cell)); // where a chosen action would have run
    EXPECT_TRUE(cell->ran.isEmpty()) << "a pan cut short by reuse runs nothing";
}

TEST_F(SwipeTest, LayoutPlacesTheAreasBehindTheContent) {
    cell->resize(500, 120);
    QApplication::processEvents();
    EXPECT_EQ(cell->swipeBackground()->geometry(), QRect(0, 0, 500, 120));
    EXPECT_EQ(cell->leftSwipeArea()->geometry(), QRect(0, 0, 70, 120));
    // The right area is anchored to the right edge: 500 - 70 = 430.
    EXPECT_EQ(cell->rightSwipeArea()->geometry(), QRect(430, 0, 70, 120));
    EXPECT_EQ(cell->leftActionIcon()->size(), QSize(70, 70));
    // The icon is centred vertically: (120 - 70) / 2 = 25.
    EXPECT_EQ(cell->leftActionIcon()->y(), 25);
    // Sibling widgets are painted in child order, later ones on top, so the index shows the
    // stacking: background, right area, left area, then the content covering them all.
    const QObjectList order = cell->children();
    const auto indexOf = [&](QObject* o) { return order.indexOf(o); };
    EXPECT_LT(indexOf(cell->swipeBackground()), indexOf(cell->rightSwipeArea()));
    EXPECT_LT(indexOf(cell->rightSwipeArea()), indexOf(cell->leftSwipeArea()));
    EXPECT_LT(indexOf(cell->leftSwipeArea()), indexOf(cell->contentView()));
}

namespace {

// A widget inside a cell that sees the wheel events reaching it and passes them on (ignores
// them), as a label does; from there the system hands them up to the list.
class ScrollProbe : public QWidget {
public:
    using QWidget::QWidget;
    QPointF scrolled;
    int events = 0;

protected:
    void wheelEvent(QWheelEvent* event) override {
        ++events;
        scrolled += event->pixelDelta();
        // Ignoring the event makes Qt offer it to the parent widgets in turn, so the cell still
        // gets its chance to take it.
        event->ignore();
    }
};

} // namespace

TEST(SwipeScroll, CellsThatCannotSwipeLeaveEverySidewaysScrollPixelToTheList) {
    struct Case {
        const char* name;
        bool withActions;
        bool disabledFromOutside;
    };
    const Case cases[] = {
        {"no actions", false, false},
        {"actions switched off", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ActionCell cell(c.withActions, c.withActions);
        if (c.disabledFromOutside)
            cell.setSwipeActionsEnabled(false);
        // The content view owns the probe, so it goes away with the cell at the end of each case.
        auto* probe = new ScrollProbe(cell.contentView());
        // Covers the whole cell from its origin, so the probe's coordinates match the cell's.
        probe->setGeometry(0, 0, 700, 100);
        cell.show();
        QApplication::processEvents();
        // Two small sideways steps stay below the slop; neither is held back by the cell.
        for (int dx : {3, 4}) {
            const QPointF pos(150, kRowY);
            QWheelEvent event(pos, probe->mapToGlobal(pos), QPoint(dx, 0), QPoint(), Qt::NoButton, Qt::NoModifier,
                              Qt::ScrollUpdate, false);
            QApplication::sendEvent(probe, &event);
            // The flag is read after the event has passed from the probe up through the cell, so
            // it would be true if any of them had taken it.
            EXPECT_FALSE(event.isAccepted()) << "left to go on to the list";
        }
        EXPECT_EQ(probe->events, 2);
        // The full 7 pixels must reach the probe; a step taken before delivery would be missing
        // from this sum.
        EXPECT_EQ(probe->scrolled, QPointF(7, 0));
        EXPECT_EQ(cell.contentView()->x(), 0);
    }
}
