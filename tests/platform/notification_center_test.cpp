/*
 * Exercises observers, which live as long as the token that addObserver returns: resetting,
 * replacing or destroying the token ends the observation. A post runs the matching handlers on the
 * posting thread before it returns, except for an observer registered with a queue, whose call is
 * put on that queue. The tests have handlers write to captured locals, then compare what was
 * written with what was posted. The later ones cover removal and posting while handlers run, on
 * the same thread and across threads.
 */
#include "support/EventLoopWaits.h"

#include <QThread>

#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace nuvra::platform;

TEST(NotificationCenter, DeliversSynchronouslyOnThePostingThreadWithItsPayload) {
    NotificationCenter center;
    std::thread::id handledOn;
    QVariantMap received;
    auto token = center.addObserver(QStringLiteral("EventObserver_success"), [&](const Notification& n) {
        handledOn = std::this_thread::get_id();
        received = n.userInfo;
    });
    std::thread::id postedOn;
    bool handledBeforeReturn = false;
    std::thread poster([&] {
        postedOn = std::this_thread::get_id();
        center.post(QStringLiteral("EventObserver_success"), nullptr,
                    {{QStringLiteral("message"), QStringLiteral("Saved")}});
        // Read on the posting thread straight after post returns: a delivery put off until later
        // would find the payload still empty here.
        handledBeforeReturn = !received.isEmpty();
    });
    // After the join the poster's writes are visible here, so the plain locals need no lock.
    poster.join();
    EXPECT_TRUE(handledBeforeReturn);
    EXPECT_EQ(handledOn, postedOn);
    EXPECT_EQ(received.value(QStringLiteral("message")).toString(), QStringLiteral("Saved"));
}

TEST(NotificationCenter, MatchesByNameAndSenderInRegistrationOrder) {
    NotificationCenter center;
    QObject sender, otherSender;
    QStringList seen;
    std::vector<NotificationToken> tokens;
    // The vector keeps the tokens alive; one dropped here would end its observer before the first
    // post.
    tokens.push_back(center.addObserver(QStringLiteral("theme_changed"), [&](const Notification&) { seen << "name"; }));
    tokens.push_back(center.addObserver(QStringLiteral("theme_changed"), &sender,
                                        [&](const Notification&) { seen << "name+sender"; }));
    // Registered without a name, so it hears theme_changed too; it appends the name the
    // notification carries.
    tokens.push_back(center.addObserver(QString(), [&](const Notification& n) { seen << "any:" + n.name; }));
    tokens.push_back(
        center.addObserver(QStringLiteral("TestSizeChange"), [&](const Notification&) { seen << "other"; }));

    center.post(QStringLiteral("theme_changed"), &sender);
    EXPECT_EQ(seen, (QStringList{"name", "name+sender", "any:theme_changed"}));
    seen.clear();
    // Only the observer bound to the first sender drops out; those registered without a sender
    // match whoever posts.
    center.post(QStringLiteral("theme_changed"), &otherSender);
    EXPECT_EQ(seen, (QStringList{"name", "any:theme_changed"}));
    seen.clear();
    center.post(QStringLiteral("theme_changed"));
    EXPECT_EQ(seen, (QStringList{"name", "any:theme_changed"}));
    // The count is of registrations, not deliveries: the TestSizeChange observer was never called
    // and still makes the fourth.
    EXPECT_EQ(center.observerCount(), 4);
}

TEST(NotificationCenter, TokensEndObservationWhenDestroyedResetOrReplaced) {
    NotificationCenter center;
    int a = 0, b = 0, self = 0;
    {
        auto scoped = center.addObserver(QStringLiteral("n"), [&](const Notification&) { ++a; });
        center.post(QStringLiteral("n"));
    }
    auto token = center.addObserver(QStringLiteral("n"), [&](const Notification&) { ++a; });
    // The right side registers first, so both observers exist for a moment before the assignment
    // ends the old one.
    token = center.addObserver(QStringLiteral("n"), [&](const Notification&) { ++b; }); // the first one ends
    // Declared before it is assigned so that the handler can capture it and reset it from within
    // its own call. Such a reset must not wait for the running handler, which would be waiting for
    // itself.
    NotificationToken selfRemoving;
    selfRemoving = center.addObserver(QStringLiteral("n"), [&](const Notification&) {
        ++self;
        selfRemoving.reset(); // one sign-in handles exactly one callback
    });
    center.post(QStringLiteral("n"));
    center.post(QStringLiteral("n"));
    // The scoped observer took the only post that reached a. The two later posts each raise b,
    // giving 2, while self stops at 1 because its first call removed it.
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(self, 1);
    EXPECT_FALSE(selfRemoving.isActive());
    token.reset();
    center.post(QStringLiteral("n"));
    EXPECT_EQ(b, 2);
    EXPECT_EQ(center.observerCount(), 0);
}

TEST(NotificationCenter, ARemovedObserverLetsGoOfItsHandlerAtOnceAmongManyAddedAndRemoved) {
    NotificationCenter center;
    auto held = std::make_shared<int>(0);
    std::vector<NotificationToken> others;
    // The handler holds a copy of the pointer, so the use count shows whether the centre still
    // keeps the handler: 2 while registered, 1 once it is let go.
    auto token = center.addObserver(QStringLiteral("n"), [held](const Notification&) { ++*held; });
    // Observers come and go in numbers, as the rows of a scrolled table do, with no post between.
    for (int round = 0; round < 300; ++round) {
        others.push_back(center.addObserver(QStringLiteral("m"), [](const Notification&) {}));
        // Rounds 0, 3, 6 up to 297 drop the oldest token, 100 of the 300, which leaves 200.
        // Erasing at the front shifts the later tokens down, so a moved token must keep its
        // observer.
        if (round % 3 == 0)
            others.erase(others.begin());
    }
    ASSERT_EQ(held.use_count(), 2);
    token.reset();
    EXPECT_EQ(held.use_count(), 1);
    EXPECT_EQ(center.observerCount(), 200);
    center.post(QStringLiteral("n"));
    EXPECT_EQ(*held, 0);
    int seen = 0;
    auto counting = center.addObserver(QStringLiteral("m"), [&](const Notification&) { ++seen; });
    center.post(QStringLiteral("m"));
    EXPECT_EQ(seen, 1);
    others.clear();
    EXPECT_EQ(center.observerCount(), 1);
}

// An object kept alive by its own observer's handler goes when that observer is removed: the
// token being reset is then destroyed with it, inside the reset.
TEST(NotificationCenter, ResettingATokenWhoseHandlerOwnsItsHolderLeavesNothingBehind) {
    NotificationCenter center;
    struct Holder {
        NotificationToken token;
    };
    auto holder = std::make_shared<Holder>();
    std::weak_ptr<Holder> watch = holder;
    holder->token = center.addObserver(QStringLiteral("n"), [holder](const Notification&) {});
    // A plain pointer, since another shared one would keep the holder alive and hide the cycle
    // from holder to token to handler and back. It dangles once the token is reset, so the weak
    // pointer is asked afterwards.
    Holder* raw = holder.get();
    holder.reset();
    ASSERT_FALSE(watch.expired()) << "the handler keeps its holder";
    raw->token.reset();
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(center.observerCount(), 0);
}

TEST(NotificationCenter, HandlersMayPostAndObserveWhileDelivering) {
    NotificationCenter center;
    QStringList seen;
    NotificationToken late;
    auto outer = center.addObserver(QStringLiteral("first"), [&](const Notification&) {
        seen << "first";
        // The token is stored outside the handler, or the new observer would end before the post
        // below. That post starts inside the delivery of the first, so the centre must not hold a
        // plain lock while it calls handlers.
        late = center.addObserver(QStringLiteral("second"), [&](const Notification&) { seen << "late second"; });
        center.post(QStringLiteral("second"));
    });
    center.post(QStringLiteral("first"));
    EXPECT_EQ(seen, (QStringList{"first", "late second"}));
}

TEST(NotificationCenter, RemovalWaitsForAHandlerRunningOnAnotherThread) {
    NotificationCenter center;
    std::atomic<bool> inside{false}, entered{false}, stop{false};
    std::atomic<int> callsAfterRemoval{0};
    std::atomic<bool> removed{false};
    std::atomic<int> postsAfterRemoval{0};
    auto token = center.addObserver(QStringLiteral("tick"), [&](const Notification&) {
        // The flag is set only after reset has returned, so a handler that starts and finds it set
        // was called after its removal.
        if (removed)
            ++callsAfterRemoval;
        inside = true;
        entered = true;
        QThread::msleep(20); // a handler that takes a while, so the removal meets it running
        inside = false;
    });
    std::thread poster([&] {
        while (!stop) {
            center.post(QStringLiteral("tick"));
            // The first post counted may have begun before the removal; the second and third began
            // after it, so waiting for three gives a late call the chance to show.
            postsAfterRemoval += removed ? 1 : 0;
        }
    });
    ASSERT_TRUE(waitFor([&] { return entered.load(); }));
    token.reset();
    removed = true;
    // Read straight after the reset: true would mean that reset returned while the handler was
    // still in its sleep.
    const bool stillInside = inside;
    ASSERT_TRUE(waitFor([&] { return postsAfterRemoval >= 3; })) << "the poster goes round a few more times";
    stop = true;
    poster.join();
    EXPECT_FALSE(stillInside);
    EXPECT_EQ(callsAfterRemoval.load(), 0);
}

TEST(NotificationCenter, QueuedObserversGetTheirCallsOnTheirQueueUnlessRemovedFirst) {
    NotificationCenter center;
    QStringList seen;
    bool onMain = true;
    auto token = center.addObserver(QStringLiteral("TwitterAuthCallbackNotification"), nullptr, DispatchQueue::main(),
                                    [&](const Notification& n) {
                                        onMain = onMain && isMainThread();
                                        seen << n.userInfo.value(QStringLiteral("url")).toString();
                                    });
    // Posted from another thread so that a direct call would run off the main thread, and joined
    // so that the post is surely over when the list is found empty.
    std::thread([&] {
        center.post(QStringLiteral("TwitterAuthCallbackNotification"), nullptr, {{"url", "nuvra-auth://one"}});
    }).join();
    EXPECT_TRUE(seen.isEmpty()); // not synchronous
    ASSERT_TRUE(waitFor([&] { return !seen.isEmpty(); }));
    EXPECT_EQ(seen, QStringList{"nuvra-auth://one"});
    EXPECT_TRUE(onMain);

    // Posting from the main thread still queues the call instead of running it inside post, which
    // lets the reset below come first.
    center.post(QStringLiteral("TwitterAuthCallbackNotification"), nullptr, {{"url", "nuvra-auth://two"}});
    token.reset();                   // before the main queue gets to it
    ASSERT_TRUE(waitForMainQueue()); // the queued call, dropped, would have come before this
    EXPECT_EQ(seen, QStringList{"nuvra-auth://one"});
}
