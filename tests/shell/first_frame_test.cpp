// Launch work held behind a window's first frame: it runs once the window is on screen and has
// painted, never before; a window the platform never exposes still gets it, late; a window that
// goes first drops it.
#include "app/FirstFrame.h"
#include "support/EventLoopWaits.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

using namespace nuvra::app;

namespace {

class CountingWindow : public QWidget {
public:
    int paints = 0;

protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QWidget::event(event);
    }
};

TEST(FirstFrame, WorkWaitsUntilTheWindowIsOnScreenAndPainted) {
    CountingWindow window;
    window.resize(200, 120);
    int runs = 0;
    bool exposedWhenRun = false;
    int paintsWhenRun = -1;
    runAfterFirstFrame(&window, [&] {
        ++runs;
        exposedWhenRun = window.windowHandle() && window.windowHandle()->isExposed();
        paintsWhenRun = window.paints;
    });
    waitForQueuedWork(); // nothing must run: what the call queued has run, and it waits
    EXPECT_EQ(runs, 0) << "a window not yet shown";
    EXPECT_FALSE(hasShownFirstFrame(&window));
    EXPECT_FALSE(hasRunFirstFrameWork(&window));

    window.show();
    ASSERT_TRUE(waitFor([&] { return runs > 0; }, 5000));
    waitForQueuedWork(); // nothing more must run: a second run would be queued by the first
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(exposedWhenRun);
    EXPECT_GT(paintsWhenRun, 0);
    EXPECT_TRUE(hasShownFirstFrame(&window));
    EXPECT_TRUE(hasRunFirstFrameWork(&window));

    // Once on screen, later work runs on the next turn.
    bool later = false;
    runAfterFirstFrame(&window, [&] { later = true; });
    EXPECT_FALSE(later);
    EXPECT_TRUE(waitFor([&] { return later; }, 1000));
}

TEST(FirstFrame, AWindowThePlatformNeverExposesStillGetsItsWorkAndAWindowGoneDropsIt) {
    QWidget unexposed;
    unexposed.setAttribute(Qt::WA_DontShowOnScreen);
    bool ran = false;
    runAfterFirstFrame(&unexposed, [&] { ran = true; });
    unexposed.show();
    waitForQueuedWork(); // nothing must run yet: what the show queued has run, and it waits for a frame
    EXPECT_FALSE(ran);
    EXPECT_TRUE(waitFor([&] { return ran; }, 5000));

    auto* gone = new QWidget;
    bool dropped = true;
    const auto held = std::make_shared<bool>(true); // by the work alone
    runAfterFirstFrame(gone, [&dropped, held] { dropped = false; });
    gone->show();
    delete gone;
    // Nothing must run, even past the longest wait for a frame: the work went with the window, so
    // nothing is left that could run it.
    EXPECT_EQ(held.use_count(), 1);
    ASSERT_TRUE(waitForQueuedWork());
    EXPECT_TRUE(dropped);
}

} // namespace
