// The end of the pools' work as the program leaves its event loop, a program of its own: once
// finished, the pools stay closed for the rest of the process.
#include "support/EventLoopWaits.h"

#include "platform/DispatchQueue.h"
#include "platform/ThreadPools.h"

#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace nuvra::platform;
using namespace std::chrono_literals;

namespace {

// A pool registered to end with the pools (the kit's text-layout workers, whose work uses the
// application's fonts) has its running work finished and its queued work dropped before
// finishPoolWork() returns, as the global queues do; work started afterwards on the queues is
// dropped.
TEST(PoolFinish, RegisteredPoolsEndWithTheGlobalQueues) {
    QThreadPool kitPool;
    kitPool.setMaxThreadCount(1);
    finishWithPoolWork(&kitPool);

    std::atomic<bool> kitRunning{false}, kitDone{false}, kitQueuedRan{false};
    kitPool.start([&] {
        kitRunning = true;
        std::this_thread::sleep_for(300ms); // long work: finishPoolWork() must wait for its end
        kitDone = true;
    });
    kitPool.start([&] { kitQueuedRan = true; });

    std::atomic<bool> globalRunning{false}, globalDone{false};
    DispatchQueue::global(QualityOfService::Utility).async([&] {
        globalRunning = true;
        std::this_thread::sleep_for(300ms); // long work: finishPoolWork() must wait for its end
        globalDone = true;
    });
    ASSERT_TRUE(waitFor([&] { return kitRunning && globalRunning; }, 10000));

    finishPoolWork();
    EXPECT_TRUE(kitDone);
    EXPECT_TRUE(globalDone);
    EXPECT_FALSE(kitQueuedRan) << "queued work of a registered pool is dropped";

    std::atomic<bool> late{false};
    DispatchQueue::global(QualityOfService::Utility).async([&] { late = true; });
    // Nothing must run: had the pool taken the late work, it would have run once the pool is idle.
    EXPECT_TRUE(threadPool(QualityOfService::Utility).waitForDone(10000));
    EXPECT_FALSE(late);
    forgetPool(&kitPool);
}

} // namespace
