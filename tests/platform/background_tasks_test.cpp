#include "platform/BackgroundTasks.h"

#include <gtest/gtest.h>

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
