#include "platform/BackgroundTasks.h"
#include "support/EventLoopWaits.h"

#include <gtest/gtest.h>
#include <thread>

using namespace nuvra::platform;

TEST(BackgroundTasks, BeginAndEndKeepTheirContract) {
    bool expired = false;
    const auto tweet = BackgroundTasks::begin(QStringLiteral("tweet-task"), [&] { expired = true; });
    const auto message = BackgroundTasks::begin(QStringLiteral("direct-message-task"));
    EXPECT_NE(tweet, BackgroundTasks::kInvalid);
    EXPECT_NE(tweet, message);
    EXPECT_EQ(BackgroundTasks::runningNames(), (QStringList{"tweet-task", "direct-message-task"}));

    BackgroundTasks::end(tweet);
    BackgroundTasks::end(tweet); // an outcome after the expiration handler ends it again
    BackgroundTasks::end(BackgroundTasks::kInvalid);
    EXPECT_EQ(BackgroundTasks::runningNames(), QStringList{"direct-message-task"});
    BackgroundTasks::end(message);
    EXPECT_TRUE(BackgroundTasks::runningNames().isEmpty());
    EXPECT_FALSE(expired); // nothing suspends the process, so no task expires
}

// What waits for the running work (the quit of an application whose last window has closed) runs
// once the last task ends, on the main thread, and at once when nothing runs.
TEST(BackgroundTasks, WhatWaitsForTheWorkRunsOnceTheLastTaskHasEnded) {
    const auto tweet = BackgroundTasks::begin(QStringLiteral("tweet-task"));
    const auto message = BackgroundTasks::begin(QStringLiteral("direct-message-task"));
    int ran = 0;
    BackgroundTasks::whenAllEnded([&] {
        EXPECT_TRUE(BackgroundTasks::runningNames().isEmpty());
        ++ran;
    });
    BackgroundTasks::end(tweet);
    ASSERT_TRUE(waitForQueuedWork());
    EXPECT_EQ(ran, 0) << "a task still runs";

    std::thread worker([message] { BackgroundTasks::end(message); });
    worker.join();
    ASSERT_TRUE(waitFor([&] { return ran == 1; }));

    bool atOnce = false;
    BackgroundTasks::whenAllEnded([&] { atOnce = true; });
    EXPECT_TRUE(waitFor([&] { return atOnce; }));
    ASSERT_TRUE(waitForQueuedWork());
    EXPECT_EQ(ran, 1);
}
