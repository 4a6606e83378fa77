#include "support/EventLoopWaits.h"

#include <QThread>

#include "platform/DispatchGroup.h"
#include "platform/DispatchQueue.h"
#include "platform/MainThread.h"
#include "platform/ManualScheduler.h"
#include "platform/SerialExecutor.h"
#include "platform/ThreadPools.h"

#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace nuvra::platform;
using namespace std::chrono_literals;

namespace {

// A thread-safe list of what ran, in the order it ran.
class Journal {
public:
    void add(const QString& entry) {
        std::lock_guard lock(mutex_);
        entries_.append(entry);
    }
    QStringList entries() const {
        std::lock_guard lock(mutex_);
        return entries_;
    }
    int size() const { return entries().size(); }

private:
    mutable std::mutex mutex_;
    QStringList entries_;
};

QStringList numbered(int count, const QString& prefix = {}) {
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(prefix + QString::number(i));
    return list;
}

} // namespace

TEST(DispatchQueue, SerialQueueRunsOneJobAtATimeInOrderUnderItsLabel) {
    const auto queue = DispatchQueue::serial(QStringLiteral("HomeTimelineUpdater-alice-42"));
    Journal journal;
    std::atomic<int> active{0}, maxActive{0};
    std::atomic<bool> labelsRight{true};
    for (int i = 0; i < 200; ++i) {
        queue.async([&, i] {
            const int now = ++active;
            maxActive = std::max(maxActive.load(), now);
            if (DispatchQueue::currentLabel() != QLatin1String("HomeTimelineUpdater-alice-42") || isMainThread())
                labelsRight = false;
            journal.add(QString::number(i));
            --active;
        });
    }
    ASSERT_TRUE(waitFor([&] { return journal.size() == 200; }));
    EXPECT_EQ(journal.entries(), numbered(200));
    EXPECT_EQ(maxActive.load(), 1);
    EXPECT_TRUE(labelsRight);
    EXPECT_EQ(queue.label(), QStringLiteral("HomeTimelineUpdater-alice-42"));
    EXPECT_TRUE(queue.isSerial());
}

TEST(DispatchQueue, SerialQueueKeepsEachSubmittersOrderAndOutlivesItsHandle) {
    Journal journal;
    {
        const auto queue = DispatchQueue::serial(QStringLiteral("shared"));
        std::vector<std::thread> submitters;
        for (int t = 0; t < 4; ++t)
            submitters.emplace_back([&, t] {
                for (int i = 0; i < 50; ++i)
                    queue.async([&, t, i] { journal.add(QStringLiteral("%1:%2").arg(t).arg(i)); });
            });
        for (auto& thread : submitters)
            thread.join();
    } // every handle gone: queued work still runs
    ASSERT_TRUE(waitFor([&] { return journal.size() == 200; }));
    for (int t = 0; t < 4; ++t) {
        QStringList mine;
        for (const QString& entry : journal.entries())
            if (entry.startsWith(QString::number(t) + QLatin1Char(':')))
                mine.append(entry.mid(2));
        EXPECT_EQ(mine, numbered(50)) << "submitter " << t;
    }
}

TEST(DispatchQueue, MainQueueRunsOnTheMainThreadInOrder) {
    Journal journal;
    std::atomic<bool> allOnMain{true};
    std::thread submitter([&] {
        for (int i = 0; i < 100; ++i)
            DispatchQueue::main().async([&, i] {
                if (!isMainThread() || DispatchQueue::currentLabel() != QLatin1String("main"))
                    allOnMain = false;
                journal.add(QString::number(i));
            });
    });
    submitter.join();
    ASSERT_TRUE(waitFor([&] { return journal.size() == 100; }));
    EXPECT_EQ(journal.entries(), numbered(100));
    EXPECT_TRUE(allOnMain);
    EXPECT_TRUE(DispatchQueue::main().isMain());
}

TEST(DispatchQueue, GlobalQueuesRunConcurrentlyOffTheMainThread) {
    struct Case {
        QualityOfService qos;
        const char* label;
    };
    const Case cases[] = {{QualityOfService::UserInitiated, "global.user-initiated"},
                          {QualityOfService::Default, "global.default"},
                          {QualityOfService::Utility, "global.utility"},
                          {QualityOfService::Background, "global.background"}};
    for (const auto& c : cases) {
        // Two jobs that can only finish together prove the queue does not serialise them.
        std::mutex mutex;
        std::condition_variable cv;
        int arrived = 0;
        std::atomic<int> met{0};
        std::atomic<bool> rightPlace{true};
        for (int i = 0; i < 2; ++i)
            DispatchQueue::global(c.qos).async([&] {
                if (isMainThread() || DispatchQueue::currentLabel() != QLatin1String(c.label))
                    rightPlace = false;
                std::unique_lock lock(mutex);
                ++arrived;
                cv.notify_all();
                if (cv.wait_for(lock, 10s, [&] { return arrived == 2; }))
                    ++met;
            });
        ASSERT_TRUE(waitFor([&] { return met == 2; })) << c.label;
        EXPECT_TRUE(rightPlace) << c.label;
        EXPECT_EQ(DispatchQueue::global(c.qos), DispatchQueue::global(c.qos));
    }
}

// While the launch holds deferred work, what runs at the default class or below (global and serial
// queues alike, and other pools' low work handed over to start) waits, and starts at the release in
// the order it came; the higher classes, which someone waits for, run meanwhile.
TEST(DispatchQueue, HeldDeferredWorkStartsAtTheReleaseInOrderWhileUserWorkRuns) {
    Journal journal;
    Hold hold = holdDeferredPoolWork();
    const DispatchQueue serial = DispatchQueue::serial(QStringLiteral("held"));
    DispatchQueue::global(QualityOfService::Default).async([&] { journal.add(QStringLiteral("default")); });
    serial.async([&] { journal.add(QStringLiteral("serial")); });
    DispatchQueue::global(QualityOfService::Utility).async([&] { journal.add(QStringLiteral("utility")); });
    startDeferrableWork([&] { journal.add(QStringLiteral("handed over 1")); });
    DispatchQueue::global(QualityOfService::Background).async([&] { journal.add(QStringLiteral("background")); });
    startDeferrableWork([&] { journal.add(QStringLiteral("handed over 2")); });
    std::atomic<bool> userRan{false};
    DispatchQueue::global(QualityOfService::UserInitiated).async([&] { userRan = true; });
    ASSERT_TRUE(waitFor([&] { return userRan.load(); }));
    ASSERT_TRUE(waitForPoolWork()); // held work would have run by now, had it gone to the pools
    EXPECT_EQ(journal.entries(), QStringList()) << "nothing held ran before the release";

    hold.release();
    // What was handed over starts on this thread, at the release, in its order; the rest on the pools.
    ASSERT_TRUE(waitFor([&] { return journal.size() == 6; })) << journal.entries().join(u',').toStdString();
    QStringList ran = journal.entries();
    EXPECT_LT(ran.indexOf(QStringLiteral("handed over 1")), ran.indexOf(QStringLiteral("handed over 2")));
    ran.sort();
    EXPECT_EQ(ran, (QStringList{"background", "default", "handed over 1", "handed over 2", "serial", "utility"}));

    // Released: new work runs at once.
    std::atomic<bool> later{false};
    DispatchQueue::global(QualityOfService::Background).async([&] { later = true; });
    EXPECT_TRUE(waitFor([&] { return later.load(); }));
}

TEST(DispatchQueue, DelayedWorkRunsWhenItsTimeComesInTimeOrder) {
    ManualScheduler clock;
    ScopedScheduler use(clock);
    Journal journal;
    const auto serial = DispatchQueue::serial(QStringLiteral("delayed"));
    DispatchQueue::main().asyncAfter(300ms, [&] { journal.add(QStringLiteral("main 300")); });
    DispatchQueue::main().asyncAfter(100ms, [&] { journal.add(QStringLiteral("main 100")); });
    serial.asyncAfter(200ms, [&] { journal.add(QStringLiteral("serial 200 ") + DispatchQueue::currentLabel()); });
    DispatchQueue::main().asyncAfter(100ms, [&] { journal.add(QStringLiteral("main 100 second")); });

    clock.advance(150ms);
    EXPECT_EQ(journal.entries(), (QStringList{"main 100", "main 100 second"}));
    clock.advance(50ms);
    ASSERT_TRUE(waitFor([&] { return journal.size() == 3; }));
    clock.advance(99ms);
    EXPECT_EQ(journal.size(), 3);
    clock.advance(1ms);
    EXPECT_EQ(journal.entries(), (QStringList{"main 100", "main 100 second", "serial 200 delayed", "main 300"}));
    EXPECT_EQ(clock.pendingCount(), 0);
}

TEST(Scheduler, RepeatingTimerTicksPerIntervalUntilStopped) {
    ManualScheduler clock;
    const QDateTime start = clock.now();
    int ticks = 0;
    Timer timer = clock.start(3min, true, [&] { ++ticks; });
    clock.advance(179s);
    EXPECT_EQ(ticks, 0);
    clock.advance(1s);
    EXPECT_EQ(ticks, 1);
    clock.advance(6min);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(clock.now(), start.addSecs(9 * 60));
    timer.stop();
    EXPECT_FALSE(timer.isActive());
    clock.advance(1h);
    EXPECT_EQ(ticks, 3);

    // A timer dropped with its owner does not tick again.
    {
        Timer owned = clock.start(1s, true, [&] { ++ticks; });
        clock.advance(1s);
    }
    clock.advance(10s);
    EXPECT_EQ(ticks, 4);
}

TEST(Scheduler, QtTimersRunOnTheMainThreadAndStopForGood) {
    auto& scheduler = Scheduler::shared();
    std::atomic<int> ticks{0};
    std::atomic<bool> onMain{true};
    Timer repeating = scheduler.start(2ms, true, [&] {
        onMain = onMain && isMainThread();
        ++ticks;
    });
    ASSERT_TRUE(waitFor([&] { return ticks >= 3; }));
    repeating.stop();
    const int stoppedAt = ticks;

    bool cancelledFired = false;
    Timer cancelled = scheduler.start(5ms, false, [&] { cancelledFired = true; });
    cancelled.stop();
    bool laterFired = false;
    scheduler.runAfter(20ms, [&] { laterFired = true; });
    ASSERT_TRUE(waitFor([&] { return laterFired; }));
    EXPECT_EQ(ticks, stoppedAt);
    EXPECT_FALSE(cancelledFired);
    EXPECT_TRUE(onMain);
}

TEST(DispatchGroup, NotifyRunsOnceAfterTheLastLeave) {
    DispatchGroup group;
    Journal journal;
    group.enter();
    group.enter();
    group.async(DispatchQueue::global(), [&] { journal.add(QStringLiteral("work")); });
    group.notify(DispatchQueue::main(), [&] {
        journal.add(isMainThread() ? QStringLiteral("notified on main") : QStringLiteral("notified elsewhere"));
    });
    std::thread([group] { group.leave(); }).join();
    // The work's own leave follows its journal entry on the pool thread.
    ASSERT_TRUE(waitFor([&] { return journal.size() >= 1 && group.pendingCount() == 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(journal.entries(), QStringList{"work"}); // one enter still open
    EXPECT_EQ(group.pendingCount(), 1);

    group.leave();
    ASSERT_TRUE(waitFor([&] { return journal.size() == 2; }));
    EXPECT_EQ(journal.entries(), (QStringList{"work", "notified on main"}));

    group.leave(); // unmatched: ignored, notify does not run again
    QCoreApplication::processEvents();
    EXPECT_EQ(journal.size(), 2);

    // On an empty group, notify runs at once (on its queue).
    bool emptyNotified = false;
    DispatchGroup().notify(DispatchQueue::main(), [&] { emptyNotified = true; });
    EXPECT_TRUE(waitFor([&] { return emptyNotified; }));
}

TEST(SerialExecutor, WaitsForEachCompletionWithoutHoldingAPoolThread) {
    // More executors than the pool has threads, each job waiting on work queued to the same
    // pool: a blocking wait here would deadlock; the executor must not.
    const int executors = threadPool(QualityOfService::Default).maxThreadCount() + 2;
    const int jobsEach = 5;
    std::vector<std::unique_ptr<SerialExecutor>> list;
    std::vector<std::unique_ptr<Journal>> journals;
    std::atomic<int> overlap{0};
    for (int e = 0; e < executors; ++e) {
        list.push_back(std::make_unique<SerialExecutor>(QStringLiteral("executor-%1").arg(e)));
        journals.push_back(std::make_unique<Journal>());
    }
    for (int e = 0; e < executors; ++e) {
        auto inFlight = std::make_shared<std::atomic<int>>(0);
        for (int j = 0; j < jobsEach; ++j) {
            Journal* journal = journals[e].get();
            const QString label = list[e]->label();
            list[e]->submit([=, &overlap](SerialExecutor::Completion done) {
                if (++*inFlight > 1)
                    ++overlap;
                journal->add(DispatchQueue::currentLabel() == label ? QString::number(j) : QStringLiteral("bad label"));
                DispatchQueue::global().async([=] {
                    --*inFlight;
                    done();
                });
            });
        }
    }
    ASSERT_TRUE(waitFor([&] {
        for (const auto& journal : journals)
            if (journal->size() < jobsEach)
                return false;
        return true;
    }));
    for (const auto& journal : journals)
        EXPECT_EQ(journal->entries(), numbered(jobsEach));
    EXPECT_EQ(overlap.load(), 0);
}

TEST(SerialExecutor, DroppedOrRepeatedCompletionsNeitherStallNorSkip) {
    SerialExecutor executor(QStringLiteral("completions"));
    Journal journal;
    executor.submit([&](SerialExecutor::Completion) { journal.add(QStringLiteral("dropped")); });
    executor.submit([&](SerialExecutor::Completion done) {
        journal.add(QStringLiteral("twice"));
        done();
        done();
    });
    executor.submit([&](SerialExecutor::Completion done) {
        journal.add(QStringLiteral("later"));
        DispatchQueue::main().async(done);
    });
    executor.submit([&](SerialExecutor::Completion done) {
        journal.add(QStringLiteral("last"));
        done();
    });
    ASSERT_TRUE(waitFor([&] { return journal.size() == 4; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(journal.entries(), (QStringList{"dropped", "twice", "later", "last"}));
}

TEST(MainThread, HopsReachTheMainThread) {
    EXPECT_TRUE(isMainThread());
    std::atomic<int> ranOnMain{0};
    std::thread([&] {
        EXPECT_FALSE(isMainThread());
        runOnMain([&] { ranOnMain += isMainThread() ? 1 : 100; });
        runOnMainNowOrLater([&] { ranOnMain += isMainThread() ? 1 : 100; });
    }).join();
    bool ranNow = false;
    runOnMainNowOrLater([&] { ranNow = true; });
    EXPECT_TRUE(ranNow); // already on main: no hop
    ASSERT_TRUE(waitFor([&] { return ranOnMain >= 2; }));
    EXPECT_EQ(ranOnMain.load(), 2);
}
