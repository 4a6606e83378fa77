/*
 * Checks how a PagerView makes, keeps and drops its pages, and how keys, wheel, touch and direct
 * calls move it between them. A data source hands out buttons and logs the requests and clicks, so
 * a test can compare what the pager asked for with what still exists. Input is sent to the pager
 * as synthetic events, then the index, signals and geometry are read back. The fixture turns
 * reduced motion on so that moves settle at once; the last test turns it off to watch a slide
 * under way.
 */
#include "Finger.h"
#include "kit/Motion.h"
#include "kit/PagerView.h"
#include "support/EventLoopWaits.h"

#include <QLabel>
#include <QPointingDevice>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace nuvra::kit;
using kittest::Finger;

namespace {

// Pages are buttons named by their index; the source counts what it made and what is still alive.
class Pages : public PagerViewDataSource {
public:
    int count = 5;
    // Grows with each request and is not reset in between, so a test clears it just before the
    // move whose requests it wants to see.
    QList<int> asked;
    QList<int> clicked;
    int numberOfPages(const PagerView&) const override { return count; }
    QWidget* pageAt(PagerView&, int index) override {
        asked.append(index);
        auto* page = new QPushButton(QString::number(index));
        QObject::connect(page, &QPushButton::clicked, [this, index] { clicked.append(index); });
        return page;
    }
};

struct PagerFixture : ::testing::Test {
    void SetUp() override {
        setReducedMotionOverride(true);
        pager.resize(400, 300);
        pager.setDataSource(&pages);
        pager.show();
        pager.setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&pager));
    }
    // The override is not part of the fixture object and would carry over into later tests if it
    // were not cleared.
    void TearDown() override { setReducedMotionOverride(std::nullopt); }
    // Indexes of the pages that exist, after pages let go have been deleted.
    QList<int> existing() {
        // A widget let go with deleteLater() lives until its DeferredDelete event is handled.
        // Sending those events by hand keeps dropped pages from being counted as children below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QList<int> found;
        for (int index = 0; index < pages.count; ++index)
            if (pager.pageWidget(index))
                found.append(index);
        // The loop asks only about indexes below the current count, so a leftover beyond it shows
        // up here: with the count cut to 2, a page 3 still alive would make three children against
        // two found.
        EXPECT_EQ(pager.findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly).size(), found.size())
            << "pages let go are deleted";
        return found;
    }
    // Angles are in eighths of a degree, so 120 is one notch of a common mouse wheel. Pixels and a
    // phase are passed only to imitate a touchpad.
    void wheel(QPoint angle, QPoint pixels = {}, Qt::ScrollPhase phase = Qt::NoScrollPhase) {
        QWheelEvent event(QPointF(200, 150), pager.mapToGlobal(QPointF(200, 150)), pixels, angle, Qt::NoButton,
                          Qt::NoModifier, phase, false);
        QCoreApplication::sendEvent(&pager, &event);
    }
    static QPointingDevice* screen() {
        static QPointingDevice* device = QTest::createTouchDevice();
        return device;
    }
    // Four quick moves; held still before the lift (the touches' own times say so) or lifted moving.
    void swipe(int fromX, int toX, bool rest) {
        Finger finger(&pager);
        finger.press(QPointF(fromX, 150));
        for (int step = 1; step <= 4; ++step) {
            finger.pass(5);
            // From 300 to 100 the moves land on 250, 200, 150 and 100, two pixels lower than the
            // press.
            finger.move(QPointF(fromX + (toX - fromX) * step / 4, 152));
        }
        // A pause longer than kRestMs makes the finger count as still, so only the distance
        // decides; a pause of 5 keeps the lift part of the movement, which lets a short swipe be a
        // flick.
        finger.pass(rest ? FlickMotion::kRestMs + 30 : 5);
        finger.release(QPointF(toX, 152));
    }

    // Declared before the pager and so destroyed after it: the buttons' click handlers write into
    // this object, and the pager holds it as its source.
    Pages pages;
    PagerView pager;
};

} // namespace

TEST_F(PagerFixture, OnlyTheCurrentPageAndItsNeighboursExistAndTheCurrentOneFillsThePager) {
    EXPECT_EQ(pager.count(), 5);
    EXPECT_EQ(pager.currentIndex(), 0);
    EXPECT_EQ(existing(), (QList<int>{0, 1}));
    ASSERT_TRUE(pager.currentPageWidget());
    EXPECT_EQ(pager.currentPageWidget()->geometry(), pager.rect());
    EXPECT_TRUE(pager.currentPageWidget()->isVisible());
    EXPECT_FALSE(pager.pageWidget(1)->isVisible()) << "a neighbour waits out of sight";

    pager.setCurrentIndex(2);
    EXPECT_EQ(existing(), (QList<int>{1, 2, 3}));
    pager.setCurrentIndex(4);
    EXPECT_EQ(existing(), (QList<int>{3, 4}));
    EXPECT_EQ(pager.currentPageWidget()->geometry(), pager.rect());
    // Pages 3 and 4 exist at this point, so going back to 3 lacks only its other neighbour, page
    // 2.
    pages.asked.clear();
    pager.setCurrentIndex(3);
    EXPECT_EQ(pages.asked, (QList<int>{2})) << "pages already made are kept";

    pages.count = 2;
    pager.reloadData();
    EXPECT_EQ(pager.currentIndex(), 1) << "kept as far as the new count allows";
    EXPECT_EQ(existing(), (QList<int>{0, 1}));
    pages.count = 0;
    pager.reloadData();
    EXPECT_EQ(pager.currentIndex(), -1);
    EXPECT_EQ(existing(), QList<int>{});
}

TEST_F(PagerFixture, KeysMoveByOnePageOrToTheEndsAndNeverWrapAround) {
    QSignalSpy changed(&pager, &PagerView::currentIndexChanged);
    struct Step {
        Qt::Key key;
        int expected;
    };
    const Step steps[] = {
        {Qt::Key_Left, 0}, // at the first page: nothing
        {Qt::Key_Right, 1},    {Qt::Key_PageDown, 2}, {Qt::Key_PageUp, 1},
        {Qt::Key_End, 4},      {Qt::Key_Right, 4}, // at the last page: nothing
        {Qt::Key_PageDown, 4}, {Qt::Key_Home, 0},
    };
    // Collects the distinct stops, starting with the 0 that the first Left leaves in place: 0, 1,
    // 2, 1, 4, 0. Without that first entry, five signals are expected for the eight keys.
    QList<int> reported;
    for (const Step& step : steps) {
        QTest::keyClick(&pager, step.key);
        EXPECT_EQ(pager.currentIndex(), step.expected) << "after key " << step.key;
        EXPECT_EQ(pager.currentPageWidget()->geometry(), pager.rect());
        if (reported.isEmpty() || reported.last() != step.expected)
            reported.append(step.expected);
    }
    reported.removeFirst(); // the start, which was never reported
    QList<int> signalled;
    for (const QList<QVariant>& arguments : changed)
        signalled.append(arguments.first().toInt());
    EXPECT_EQ(signalled, reported) << "one signal per change, none for a key that moves nothing";
}

TEST_F(PagerFixture, AWheelNotchOrATouchpadSwipeMovesOnePage) {
    wheel({0, -120});
    EXPECT_EQ(pager.currentIndex(), 1) << "down is onwards";
    wheel({0, 120});
    EXPECT_EQ(pager.currentIndex(), 0);
    wheel({0, -60});
    EXPECT_EQ(pager.currentIndex(), 0) << "half a notch is not yet a page";
    // The two halves add up to -120, so the pager has to carry the remainder from one event to the
    // next.
    wheel({0, -60});
    EXPECT_EQ(pager.currentIndex(), 1);
    wheel({-120, 0});
    EXPECT_EQ(pager.currentIndex(), 2) << "a sideways wheel to the left is onwards too";

    // One touchpad swipe moves one page however far it goes.
    wheel({}, {0, 0}, Qt::ScrollBegin);
    // Ten updates add up to -1000, more than eight notches, yet the index may only go from 2 to 3.
    for (int i = 0; i < 10; ++i)
        wheel({-100, 0}, {-100, 0}, Qt::ScrollUpdate);
    wheel({}, {0, 0}, Qt::ScrollEnd);
    // Momentum arrives after the fingers have lifted and belongs to the same swipe, so it must not
    // turn another page.
    for (int i = 0; i < 5; ++i)
        wheel({-100, 0}, {-100, 0}, Qt::ScrollMomentum);
    EXPECT_EQ(pager.currentIndex(), 3);
}

TEST_F(PagerFixture, ASwipePastAThirdOrAFlickMovesAPageAShortOneSpringsBackAndATapIsThePagesClick) {
    QSignalSpy changed(&pager, &PagerView::currentIndexChanged);
    struct Case {
        const char* what;
        int fromX, toX;
        bool rest;
        int expected;
    };
    // The pager is 400 wide, so a third is about 133: 200 is past it, 80 and 60 are not, and the
    // 60 counts only as a flick. Each case starts where the last one ended, so the order matters:
    // 0, 1, 0, 0, 0, 1.
    const Case cases[] = {
        {"dragged left past a third, let go still: the next page", 300, 100, true, 1},
        {"dragged right past a third: back to the previous one", 100, 300, true, 0},
        {"dragged right on the first page: nothing before it", 100, 350, false, 0},
        {"a short drag let go still: springs back", 300, 220, true, 0},
        {"a short quick flick to the left: the next page", 300, 240, false, 1},
    };
    for (const Case& c : cases) {
        swipe(c.fromX, c.toX, c.rest);
        ASSERT_TRUE(waitFor([&] { return !pager.isSliding(); }, 5000));
        EXPECT_EQ(pager.currentIndex(), c.expected) << c.what;
        EXPECT_EQ(pager.currentPageWidget()->geometry(), pager.rect()) << c.what;
    }
    EXPECT_EQ(changed.size(), 3);

    // A tap reaches the page under the finger; a swipe clicks nothing.
    EXPECT_TRUE(pages.clicked.isEmpty());
    // Each touch sequence is a temporary that sends its event when the statement ends, so press
    // and release arrive separately. Page 1 is current after the cases above, hence the click on
    // 1.
    QTest::touchEvent(&pager, screen()).press(0, {200, 150});
    QTest::touchEvent(&pager, screen()).release(0, {200, 150});
    EXPECT_EQ(pages.clicked, QList<int>{1});

    // Off, a swipe moves nothing; the keys still do.
    pager.setSwipeEnabled(false);
    swipe(300, 50, true);
    EXPECT_EQ(pager.currentIndex(), 1);
    QTest::keyClick(&pager, Qt::Key_Right);
    EXPECT_EQ(pager.currentIndex(), 2);
}

TEST_F(PagerFixture, AMoveByOnePageSlidesThePagesIntoPlace) {
    setReducedMotionOverride(false);
    pager.showNext();
    EXPECT_EQ(pager.currentIndex(), 1) << "the index changes as the slide starts";
    EXPECT_TRUE(pager.isSliding());
    EXPECT_TRUE(pager.pageWidget(0)->isVisible()) << "the page it leaves slides out";
    // Holds at any moment of the slide, so the check does not depend on how far it has come.
    EXPECT_EQ(pager.pageWidget(0)->x() + pager.width(), pager.pageWidget(1)->x()) << "side by side";
    ASSERT_TRUE(waitFor([&] { return !pager.isSliding(); }, 5000));
    EXPECT_EQ(pager.currentPageWidget()->geometry(), pager.rect());
    EXPECT_FALSE(pager.pageWidget(0)->isVisible());
}
