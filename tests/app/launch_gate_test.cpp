// What waits for the launch window's first frame goes together, each hold once and in the order
// it was taken: after that frame, when the window goes before it, at once without a window, when
// the launch fails (release) or when the gate goes.
#include "app/FirstFrame.h"
#include "app/LaunchGate.h"
#include "platform/ThreadPools.h"
#include "support/EventLoopWaits.h"

#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace nuvra;
using nuvra::app::LaunchGate;

namespace {

// Each hold's releases, by name, in the order they came.
struct Releases {
    QStringList names;
    platform::Hold hold(const QString& name) {
        return platform::Hold([this, name] { names.append(name); });
    }
};

const QStringList kTaken = {QStringLiteral("pool"), QStringLiteral("pictures"), QStringLiteral("tls")};

void fill(LaunchGate& gate, Releases& releases) {
    for (const QString& name : kTaken)
        gate.hold(releases.hold(name));
    gate.hold(platform::Hold()); // an empty one is not kept
}

TEST(LaunchGate, LetsGoOfEveryHoldOnceWhicheverPathComesFirst) {
    struct Case {
        std::string label;
        // Lets go of the gate the way the case says (it may take the gate away).
        std::function<void(std::unique_ptr<LaunchGate>&)> letGo;
    };
    const std::vector<Case> cases = {
        {"a failed launch's release", [](std::unique_ptr<LaunchGate>& gate) { gate->release(); }},
        {"the gate going", [](std::unique_ptr<LaunchGate>& gate) { gate.reset(); }},
        {"no window", [](std::unique_ptr<LaunchGate>& gate) { gate->releaseAfterFirstFrame(nullptr); }},
        {"a window gone before its first frame",
         [](std::unique_ptr<LaunchGate>& gate) {
             auto* window = new QWidget;
             gate->releaseAfterFirstFrame(window);
             window->show();
             delete window;
         }},
    };
    for (const Case& c : cases) {
        Releases releases;
        auto gate = std::make_unique<LaunchGate>();
        fill(*gate, releases);
        ASSERT_TRUE(gate->holds()) << c.label;
        c.letGo(gate);
        EXPECT_EQ(releases.names, kTaken) << c.label;
        if (gate) {
            EXPECT_FALSE(gate->holds()) << c.label;
        }
        gate.reset();
        waitForQueuedWork(); // nothing more must come: a second release would be queued by now
        EXPECT_EQ(releases.names, kTaken) << c.label << ": each once";
    }
}

TEST(LaunchGate, HoldsThePoolsLowWorkUntilTheWindowsFirstFrameAndNoLonger) {
    QWidget window;
    window.resize(300, 200);
    Releases releases;
    bool lowWorkStarted = false;
    {
        LaunchGate gate;
        gate.hold(platform::holdDeferredPoolWork());
        fill(gate, releases);
        gate.runAtRelease([&] { releases.names.append(QStringLiteral("icon")); });
        platform::startDeferrableWork([&] { lowWorkStarted = true; });
        gate.releaseAfterFirstFrame(&window);
        waitForQueuedWork(); // nothing must go: the window has not been shown
        EXPECT_FALSE(lowWorkStarted);
        EXPECT_TRUE(releases.names.isEmpty());

        window.show();
        ASSERT_TRUE(waitFor([&] { return lowWorkStarted; }, 10000)) << "the frame let the low work go";
        EXPECT_EQ(releases.names, kTaken + QStringList{QStringLiteral("icon")});
        EXPECT_FALSE(gate.holds());
    } // the gate goes: nothing is left to let go
    waitForQueuedWork();
    EXPECT_EQ(releases.names, kTaken + QStringList{QStringLiteral("icon")}) << "each once";

    // A gate gone before the frame lets go as it goes; the frame then finds nothing.
    QWidget later;
    Releases laterReleases;
    {
        LaunchGate gate;
        fill(gate, laterReleases);
        gate.releaseAfterFirstFrame(&later);
    }
    EXPECT_EQ(laterReleases.names, kTaken);
    later.show();
    ASSERT_TRUE(waitFor([&] { return app::hasRunFirstFrameWork(&later); }, 10000));
    EXPECT_EQ(laterReleases.names, kTaken) << "each once";
}

} // namespace
