/*
 * Checks how the positions of a drag become a glide that slows down and stops. Samples go in
 * through record(), release() tells whether a glide starts, and advance() then gives the distance
 * for each stretch of time until isGliding() turns false. The tests pass in all times themselves,
 * so no clock or event loop is involved.
 */
#include "kit/FlickMotion.h"

#include <gtest/gtest.h>

using nuvra::kit::FlickMotion;

namespace {

struct Sample {
    qint64 ms;
    double position;
};

// Feeds the finger's samples, lifts it at `liftMs`, and reports the glide's starting speed (0: no
// glide).
double speedAfter(std::initializer_list<Sample> samples, qint64 liftMs) {
    FlickMotion flick;
    for (const Sample& sample : samples)
        flick.record(sample.ms, sample.position);
    return flick.release(liftMs) ? flick.speed() : 0;
}

} // namespace

TEST(FlickMotion, TheLastMomentsOfTheDragGiveTheGlidesSpeed) {
    struct Case {
        const char* what;
        std::initializer_list<Sample> samples;
        qint64 liftMs;
        double speed;
    };
    // Speed is in pixels per second, with the opposite sign to the finger's movement: from 300 to
    // 200 in 100 ms gives 1000. In the third case the whole drag would average 4000, but its last
    // 100 ms give 1000. The coarse device moves 150 pixels in 150 ms, again 1000.
    const Case cases[] = {
        {"a finger moving up scrolls down the content", {{0, 300}, {50, 250}, {100, 200}}, 100, 1000},
        {"a finger moving down scrolls up", {{0, 200}, {50, 250}, {100, 300}}, 100, -1000},
        {"only the last moments count", {{0, 1000}, {100, 300}, {150, 250}, {200, 200}}, 200, 1000},
        {"a coarse device's one step into the window counts from the sample before", {{0, 300}, {150, 150}}, 160, 1000},
        {"a finger that rested before lifting leaves none", {{0, 300}, {50, 200}}, 50 + FlickMotion::kRestMs + 1, 0},
        {"a rest shows in a repeated position too", {{0, 300}, {50, 200}, {120, 200}}, 120, 0},
        {"too slow is no flick", {{0, 300}, {100, 290}}, 100, 0},
        {"a touch that never moved", {{0, 300}}, 20, 0},
        {"a very fast one is held to the top speed", {{0, 800}, {10, 0}}, 10, FlickMotion::kMaximumSpeed},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(speedAfter(c.samples, c.liftMs), c.speed) << c.what;
}

TEST(FlickMotion, TheGlideSlowsSmoothlyCoversSpeedTimesItsTimeConstantAndStops) {
    FlickMotion flick;
    flick.record(0, 300);
    flick.record(50, 200); // 2,000 px/s
    ASSERT_TRUE(flick.release(50));
    double covered = 0;
    // Starts far above any real step, so that the first one passes the comparison.
    double lastStep = 1e9;
    int steps = 0;
    // The limit on steps ends the loop with a failure, not a hang, should the glide never stop.
    while (flick.isGliding() && steps < 1000) {
        const double step = flick.advance(16);
        EXPECT_GT(step, 0);
        EXPECT_LE(step, lastStep) << "it never speeds up";
        lastStep = step;
        covered += step;
        ++steps;
    }
    EXPECT_FALSE(flick.isGliding());
    EXPECT_LT(steps, 200) << "about two seconds at most";
    // The whole glide covers speed × τ less what is left below the stop speed.
    EXPECT_NEAR(covered, 2000 * FlickMotion::kDecayMs / 1000,
                FlickMotion::kStopSpeed * FlickMotion::kDecayMs / 1000 + 1);
    EXPECT_EQ(flick.advance(16), 0) << "a stopped glide moves nothing";

    // Steps of any length follow the same path: two of 100 ms cover what twenty of 10 ms do.
    const auto released = [] {
        FlickMotion glide;
        glide.record(0, 300);
        glide.record(50, 200);
        glide.release(50);
        return glide;
    };
    // Both start from the same samples, so only the length of the steps differs.
    FlickMotion coarse = released();
    FlickMotion fine = released();
    const double coarseDistance = coarse.advance(100) + coarse.advance(100);
    double fineDistance = 0;
    for (int i = 0; i < 20; ++i)
        fineDistance += fine.advance(10);
    EXPECT_NEAR(coarseDistance, fineDistance, 0.001);
}

TEST(FlickMotion, TheFingerDownAgainStopsTheGlide) {
    FlickMotion flick;
    flick.record(0, 300);
    flick.record(50, 200);
    ASSERT_TRUE(flick.release(50));
    flick.advance(16);
    // Recording a new sample is enough to end the glide; no separate call is needed.
    flick.record(100, 180);
    EXPECT_FALSE(flick.isGliding());
    EXPECT_EQ(flick.advance(16), 0);
}
