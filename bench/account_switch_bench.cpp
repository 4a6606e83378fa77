// An account switch in the desktop main window, on the offscreen platform: two signed-in accounts,
// each with a stored home timeline of 1,000 statuses, the window showing the first; the window is
// switched to the other account and back, as the account selector switches it, and each switch is
// timed from the call to the end of the first frame that paints a row of the new account's home
// column, counting the frames (the window's repaints) up to it.
#include "api/ApiSettings.h"
#include "model/Account.h"
#include "model/StoreAccess.h"
#include "platform/Keychain.h"
#include "platform/Settings.h"
#include "shell/AppDelegate.h"
#include "shell/DesktopWindow.h"
#include "shell/MainSceneDelegate.h"
#include "shell/SceneSessions.h"
#include "shell/StartupProbe.h"
#include "support/FrameClock.h"
#include "support/FrameSummary.h"
#include "support/RemovedAtExit.h"
#include "support/StoredHomeTimeline.h"
#include "timeline_screens/TimelineView.h"
#include "timelines/TimelineController.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>

using namespace nuvra;

namespace {

constexpr int kStatuses = 1000;
constexpr int kSwitches = 12;
constexpr int kFramesGoal = 2;
constexpr double kGoalMs = 2 * 1000.0 / 60.0;
constexpr QSize kWindow(1400, 900);
const QString kFirst = QStringLiteral("1000000001");
const QString kSecond = QStringLiteral("1000000002");

// The event loop run for a while, as the application's runs between two actions.
void settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// A fresh home with the two accounts stored, the application launched on it as at start-up.
struct Home {
    QTemporaryDir dir;
    bool launched = false;

    Home() {
        removeFolderAtExit(dir.path());
        for (const char* name : {"config", "data", "cache", "runtime"})
            QDir(dir.path()).mkpath(QString::fromLatin1(name));
        qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toLocal8Bit());
        qputenv("XDG_CACHE_HOME", dir.filePath(QStringLiteral("cache")).toLocal8Bit());
        qputenv("XDG_RUNTIME_DIR", dir.filePath(QStringLiteral("runtime")).toLocal8Bit());
        platform::Keychain::shared().setBackend(
            platform::Keychain::makeBackend(platform::Keychain::BackendKind::Memory));
        // Nothing leaves the machine: refreshes meet a closed port.
        api::ApiSettings::setCurrent(api::ApiSettings::forServiceRoot(QUrl(QStringLiteral("http://127.0.0.1:9"))));
        shell::AppDelegate delegate;
        shell::AppDelegate::Options options;
        options.storePath = dir.filePath(QStringLiteral("data/default.realm"));
        options.pluginPath =
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../plugins/libDuskport.so"));
        launched = delegate.didFinishLaunching(options);
        if (!launched)
            return;
        const store::RealmRef realm = model::openStore();
        for (const QString& id : {kFirst, kSecond})
            storeSignedInAccount(*realm, id, kStatuses,
                                 [](int n) { return QStringLiteral("http://127.0.0.1:9/pictures/%1.jpg").arg(n); });
        realm->refresh();
    }
};

// The window's home column, once it shows the account's rows.
timeline_screens::TimelineView* shownHome(QWidget* window, const QString& accountId) {
    for (auto* view : window->findChildren<timeline_screens::TimelineView*>())
        if (view->isVisible() && view->account().id() == accountId && view->loadingView()->isHidden() &&
            view->controller()->count() > 0)
            return view;
    return nullptr;
}

struct SwitchFrames {
    bool painted = false;
    double wallMs = 0;
    double cpuMs = 0;
    int frames = 0; // the window's repaints up to the one that painted the new rows
};

// Counts the window's repaints: each update request it handles is one frame.
class FrameCounter : public QObject {
public:
    explicit FrameCounter(QWidget* window) : window_(window) { window->installEventFilter(this); }
    ~FrameCounter() override {
        if (window_)
            window_->removeEventFilter(this);
    }
    int frames = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        frames += event->type() == QEvent::UpdateRequest;
        return false;
    }

private:
    QPointer<QWidget> window_;
};

// The switch, made inside a running event loop as a click makes it (the old window content goes at
// the loop's next turn, as it does there), and the loop's turns up to the frame that paints the new
// account's home rows. Not inlined, so that a profile can count what it does alone (callgrind's
// --toggle-collect='*switchAndPaint*').
[[gnu::noinline]] SwitchFrames switchAndPaint(shell::MainSceneDelegate& scene, const model::Account& account) {
    SwitchFrames result;
    QWidget* window = scene.window();
    const FrameCounter counter(window);
    QEventLoop loop;
    int framesAtPaint = 0;
    FrameClock clock;
    QObject* watch = shell::watchFirstHomeRowPaint(
        [&] {
            result.painted = true;
            result.wallMs = clock.wallMs();
            result.cpuMs = clock.cpuMs();
            framesAtPaint = counter.frames;
            loop.quit();
        },
        window);
    QTimer::singleShot(0, &loop, [&] {
        clock.restart();
        scene.switchAccount(account);
    });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    delete watch;
    result.frames = framesAtPaint;
    return result;
}

void BM_AccountSwitchPaints(benchmark::State& state) {
    static Home* home = new Home; // outlives the benchmark, as the application's store does
    if (!home->launched) {
        state.SkipWithError("the launch failed");
        return;
    }
    for (auto _ : state) {
        platform::settings::setCurrentAccount(kFirst);
        shell::SceneSessions sessions;
        auto* scene = qobject_cast<shell::MainSceneDelegate*>(sessions.activate(std::nullopt));
        if (!scene || !scene->window()) {
            state.SkipWithError("no main window");
            return;
        }
        shell::DesktopWindow* window = scene->window();
        window->resize(kWindow);
        window->show();
        QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired() && !shownHome(window, kFirst))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        settle(1500);

        std::vector<double> times, cpuTimes;
        int worst = 0;
        for (int round = 0; round < kSwitches; ++round) {
            const QString to = round % 2 == 0 ? kSecond : kFirst;
            const model::Account account = model::Account::find(*model::openStore(), to);
            const SwitchFrames switched = switchAndPaint(*scene, account);
            settle(1500); // the cover's fade and the idle work after it
            if (!switched.painted || !shownHome(window, to)) {
                state.SkipWithError("the new account's rows were not painted");
                return;
            }
            times.push_back(switched.wallMs);
            cpuTimes.push_back(switched.cpuMs);
            worst = std::max(worst, switched.frames);
        }
        const FrameSummary s = summariseFrames(times);
        const FrameSummary c = summariseFrames(cpuTimes);
        state.counters["switch_to_rows_p50_ms"] = s.p50;
        state.counters["switch_to_rows_max_ms"] = s.max;
        state.counters["switch_to_rows_cpu_max_ms"] = c.max;
        state.counters["worst_frames"] = worst;
        std::printf("\ntwo accounts of %d stored statuses, window %dx%d, %d switches\n", kStatuses, kWindow.width(),
                    kWindow.height(), kSwitches);
        std::printf("switch to the new rows painted: p50 %.2f ms, max %.2f ms (CPU p50 %.2f, max %.2f ms), "
                    "within %d frame(s) at worst (goal <= %d frames, %.1f ms): %s\n",
                    s.p50, s.max, c.p50, c.max, worst, kFramesGoal, kGoalMs,
                    worst <= kFramesGoal && s.max <= kGoalMs ? "met" : "MISSED");
    }
}
BENCHMARK(BM_AccountSwitchPaints)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
