/*
 * Calls lambdas wrapped by guarded() before and after their receiver, a QObject, is destroyed, and
 * checks that a late call leaves the lambda unrun and answers a default value.
 */
#include "platform/Guarded.h"

#include <QObject>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

using namespace nuvra::platform;

TEST(Guarded, RunsWhileTheReceiverLivesAndIsDroppedOnceItIsDestroyed) {
    auto receiver = std::make_unique<QObject>();
    int calls = 0;
    std::function<void(int)> kept = guarded(receiver.get(), [&calls](int step) { calls += step; });
    kept(2);
    EXPECT_EQ(calls, 2);
    receiver.reset();
    kept(3);
    EXPECT_EQ(calls, 2);
}

TEST(Guarded, AnswersADefaultValueOnceTheReceiverIsGone) {
    auto receiver = std::make_unique<QObject>();
    const auto answer = guarded(receiver.get(), [](int value) { return std::optional<int>(value * 2); });
    const auto allowed = guarded(receiver.get(), [] { return true; });
    EXPECT_EQ(answer(21), 42);
    EXPECT_TRUE(allowed());
    EXPECT_TRUE(bool(answer));
    receiver.reset();
    // The default follows the lambda's own return type: an empty optional here, false for the bool
    // lambda below.
    EXPECT_EQ(answer(21), std::nullopt);
    EXPECT_FALSE(allowed());
    EXPECT_FALSE(bool(answer));
}

TEST(Guarded, KeepsTheStateOfAMutableClosureAcrossCalls) {
    QObject receiver;
    // The count lives inside the closure, so 1 and then 2 show one stored closure being run twice.
    auto next = guarded(&receiver, [count = 0]() mutable { return ++count; });
    EXPECT_EQ(next(), 1);
    EXPECT_EQ(next(), 2);
}
