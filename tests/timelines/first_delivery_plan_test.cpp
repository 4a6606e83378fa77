// The staging of a timeline screen's first delivery: for each sequence of reloads, what the table
// does at each, and whether a whole is left held for the window's first frame.
#include "timelines/FirstDeliveryPlan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace nuvra::timelines;
using Step = FirstDeliveryPlan::Step;

namespace {

// One reload as the data source delivers it, and what the screen answers when asked.
struct Delivered {
    bool firstRowsOnly;
    bool initial;
    bool savedPlaceAmongFirstRows = true;
    bool firstFrameToCome = false;
};

// Filled by position: first rows only, initial, saved place among the first rows, first frame
// still to come. The two wholes differ only in that last answer, which decides between holding the
// whole and showing it in place.
constexpr Delivered kFirstRows{true, true};
constexpr Delivered kFirstRowsPlaceBelow{true, true, false};
constexpr Delivered kWholeBeforeFrame{false, true, true, true};
constexpr Delivered kWholeAfterFrame{false, true, true, false};
constexpr Delivered kChange{false, false, true, true};

TEST(FirstDeliveryPlan, EachReloadOfTheFirstDeliveryDoesWhatItsPlaceAndTheFirstFrameAsk) {
    struct Case {
        std::string label;
        std::vector<Delivered> reloads;
        std::vector<Step> steps;
        bool wholeLeftHeld;
    };
    // The steps depend on what came before. After kFirstRows, a whole that arrives before the
    // frame is held and stays held; if another whole follows, it is shown at once and nothing is
    // left held. Without first rows on show, a whole is shown directly even before the frame.
    const std::vector<Case> cases = {
        {"the whole at once", {kWholeBeforeFrame}, {Step::showRows}, false},
        {"first rows, then the whole after the frame",
         {kFirstRows, kWholeAfterFrame},
         {Step::showRows, Step::showWholeInPlace},
         false},
        {"first rows, then the whole before the frame",
         {kFirstRows, kWholeBeforeFrame},
         {Step::showRows, Step::holdWholeForFirstFrame},
         true},
        {"the held whole overtaken by the next reload",
         {kFirstRows, kWholeBeforeFrame, kWholeBeforeFrame},
         {Step::showRows, Step::holdWholeForFirstFrame, Step::showRows},
         false},
        {"a place below the first rows waits for the whole",
         {kFirstRowsPlaceBelow, kWholeBeforeFrame},
         {Step::waitForWhole, Step::showRows},
         false},
        {"first rows delivered again while shown",
         {kFirstRows, kFirstRowsPlaceBelow, kWholeAfterFrame},
         {Step::showRows, Step::showRows, Step::showWholeInPlace},
         false},
        {"a change before the whole keeps the first rows staged",
         {kFirstRows, kChange, kWholeBeforeFrame},
         {Step::showRows, Step::showRows, Step::holdWholeForFirstFrame},
         true},
        {"first rows after the whole was shown, the place below",
         {kWholeAfterFrame, kFirstRowsPlaceBelow},
         {Step::showRows, Step::waitForWhole},
         false},
    };
    for (const Case& c : cases) {
        // A new plan for each case, kept through all its reloads, since a step depends on the
        // earlier ones.
        FirstDeliveryPlan plan;
        std::vector<Step> steps;
        for (const Delivered& d : c.reloads) {
            FirstDeliveryPlan::Reload reload;
            reload.firstRowsOnly = d.firstRowsOnly;
            reload.initial = d.initial;
            // The answers capture a copy of the entry, so they do not depend on the loop variable.
            reload.savedPlaceIsAmongFirstRows = [d] { return d.savedPlaceAmongFirstRows; };
            reload.firstFrameToCome = [d] { return d.firstFrameToCome; };
            steps.push_back(plan.reload(reload));
        }
        EXPECT_EQ(steps, c.steps) << c.label;
        // This must come before takeHeldWhole, which gives the held whole up; asked afterwards, it
        // could no longer tell the cases apart.
        EXPECT_EQ(plan.holdsWholeForFirstFrame(), c.wholeLeftHeld) << c.label;
        // The frame (or a change of the whole) lets a held whole go once.
        EXPECT_EQ(plan.takeHeldWhole(), c.wholeLeftHeld) << c.label;
        EXPECT_FALSE(plan.takeHeldWhole()) << c.label;
    }
}

TEST(FirstDeliveryPlan, TheFirstDeliveryIsShownOnceAndTheAwaitedTextsKeepAnInitialReload) {
    FirstDeliveryPlan plan;
    EXPECT_FALSE(plan.rowsAreGiven());
    plan.rowsGiven();
    EXPECT_TRUE(plan.rowsAreGiven());
    // Answers true to the first call only, so a caller can use it as a guard for work done once.
    EXPECT_TRUE(plan.showFirstDelivery());
    EXPECT_FALSE(plan.showFirstDelivery());
    EXPECT_TRUE(plan.firstDeliveryShown());

    struct Case {
        std::string label;
        bool started;
        std::vector<bool> folded;
        bool initial;
    };
    const std::vector<Case> cases = {
        {"initial alone", true, {}, true},
        {"a change alone", false, {}, false},
        {"a change, then an initial reload folded in", false, {true}, true},
        {"an initial, then a change folded in", true, {false}, true},
    };
    for (const Case& c : cases) {
        // One plan serves all the cases, so each take must leave nothing behind: an initial kept
        // from the first case would turn the second, a change alone, into true. Within a case one
        // initial reload is enough, whether it started the wait or was folded in: false then true
        // gives true, and so does true then false.
        plan.awaitTexts(c.started);
        for (const bool initial : c.folded)
            plan.foldIntoAwaitedReload(initial);
        EXPECT_EQ(plan.takeAwaitedReload(), c.initial) << c.label;
        EXPECT_FALSE(plan.takeAwaitedReload()) << c.label << ": taken once";
    }
}

} // namespace
