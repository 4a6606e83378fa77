// A theme or text-size change with the main window's four columns filled: the restyle (the change's
// announcement and the window's next paint) on the main thread, and each frame of the theme
// change's fade after it.
#include "api/ApiSettings.h"
#include "app/Theme.h"
#include "app/ThemeNotifications.h"
#include "app/ThemeTransition.h"
#include "kit/MenuStyle.h"
#include "kit/Motion.h"
#include "layout/MainViewController.h"
#include "model/Account.h"
#include "model/StoreAccess.h"
#include "model/StoreConfiguration.h"
#include "model/Timelines.h"
#include "platform/Keychain.h"
#include "settings/StoreClasses.h"
#include "support/FixturePictures.h"
#include "support/FrameClock.h"
#include "support/FrameLog.h"
#include "support/HomeTimelineFixture.h"
#include "timelines/TimelineWrite.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

using namespace nuvra;
using model::ColumnType;
using Kind = model::ColumnType::Kind;

namespace {

constexpr int kStoredPerColumn = 300;
constexpr int kChanges = 20;

void settle(int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

struct Fixture {
    QTemporaryDir dir;
    store::RealmRef realm;
    model::Account account;
};

void build(Fixture& f) {
    platform::Keychain::shared().setBackend(platform::Keychain::makeBackend(platform::Keychain::BackendKind::Memory));
    model::StoreConfiguration::configureDefaultStore(f.dir.filePath(QStringLiteral("default.realm")),
                                                     settings::applicationStoreClasses());
    f.realm = model::openStore();
    api::ApiSettings::setCurrent(api::ApiSettings::forServiceRoot(QUrl(QStringLiteral("http://127.0.0.1:9"))));
    model::Account account = model::Account::make();
    account.setId(QStringLiteral("1000000001"));
    account.setName(QStringLiteral("Bench"));
    account.setScreenName(QStringLiteral("bench"));
    account.setAccessToken(QStringLiteral("t"));
    account.setAccessTokenSecret(QStringLiteral("s"));
    f.account = model::Account::addToStore(*f.realm, account);
    const QString id = f.account.id();
    model::writeOrLog(*f.realm, "bench columns", [&] {
        for (const Kind kind : {Kind::hometimeline, Kind::mentions, Kind::likes, Kind::hometimeline})
            f.account.columns().append(model::Column::make(ColumnType::plain(kind)));
    });
    const QJsonArray tweets = QJsonDocument::fromJson(homeTimelineFixture(200)).array();
    qint64 next = 9'000'000'000'000'000'000LL;
    const std::vector<timelines::TimelineLocator> locators = {
        [id](store::Realm& r) { return model::Timeline(model::HomeTimeline::find(r, id)); },
        [id](store::Realm& r) { return model::Timeline(model::MentionTimeline::find(r, id)); },
        [id](store::Realm& r) { return model::Timeline(model::LikesTimeline::find(r, id)); },
    };
    for (const timelines::TimelineLocator& locate : locators) {
        timelines::writeFetchedStatuses(id, locate, fixtureStatusesWithIds(tweets, next, kStoredPerColumn, id),
                                        timelines::Placement::bottom, QDateTime::currentDateTimeUtc(), false);
        next -= kStoredPerColumn;
    }
}

double percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

// One change: the call that announces it, then the event loop's turn that paints the window. Its
// wall time; the main thread's CPU time in it goes into `cpu`.
template <class Change>
double restyle(std::vector<double>& cpu, const Change& change) {
    const FrameClock timer;
    change();
    QCoreApplication::processEvents();
    cpu.push_back(timer.cpuMs());
    return timer.wallMs();
}

// The timed turns, each a function of its own so that a profiler can collect them alone
// (`valgrind --tool=callgrind --toggle-collect='*themeChangeTurn*'`, or `*textSizeChangeTurn*`,
// `*fadeFrameTurn*`).
[[gnu::noinline]] double themeChangeTurn(std::vector<double>& cpu, int i) {
    return restyle(cpu, [i] { app::Theme::setStyle(false, i % 2 ? app::ThemeStyle::Light : app::ThemeStyle::Dark); });
}

[[gnu::noinline]] double textSizeChangeTurn(std::vector<double>& cpu, int i) {
    return restyle(cpu, [i] { app::ThemeNotifications::setTextSize(i % 2 ? 0 : 2); });
}

// A frame of the fade: the window's repaint for a step of the animation (the update request the step
// posted, delivered: the new picture blended into the window's backing store, then the flush). With
// NUVRA_FRAME_LOG=<ms>, a longer one is logged as frame `step` of its fade (see FrameLog.h).
[[gnu::noinline]] void fadeFrameTurn(QObject& window, QEvent* request, std::vector<double>& wall,
                                     std::vector<double>& cpu, FrameLog& log, size_t step) {
    log.start();
    const FrameClock frame;
    window.event(request);
    wall.push_back(frame.wallMs());
    cpu.push_back(frame.cpuMs());
    log.finish("fade", step, wall.back());
}

// Times each repaint of the window while it fades.
class FadeFrames : public QObject {
public:
    explicit FadeFrames(QWidget& window) : window_(window) { window.installEventFilter(this); }
    ~FadeFrames() override { window_.removeEventFilter(this); }
    bool on = false;
    size_t step = 0; // the frame's place in its fade, for the log
    int painted() const { return int(wall.size()); }
    std::vector<double> wall;
    std::vector<double> cpu;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!on || inside_ || watched != &window_ || event->type() != QEvent::UpdateRequest)
            return false;
        inside_ = true;
        fadeFrameTurn(window_, event, wall, cpu, log_, step++);
        inside_ = false;
        return true;
    }

private:
    QWidget& window_;
    FrameLog log_;
    bool inside_ = false;
};

void BM_AppearanceChangeWithFourColumns(benchmark::State& state) {
    // The application's own style, as it sets it at start-up.
    QApplication::setStyle(new kit::MenuStyle);
    for (auto _ : state) {
        Fixture f;
        build(f);
        layout::MainViewController main(f.account);
        main.resize(4 * 362 + 240, 1000);
        main.show();
        settle(1500);

        std::vector<double> theme, still, text;
        std::vector<double> themeCpu, stillCpu, textCpu;
        FadeFrames fade(main);
        kit::setReducedMotionOverride(false);
        for (int i = 0; i < kChanges; ++i) {
            theme.push_back(themeChangeTurn(themeCpu, i));
            fade.step = 0;
            fade.on = true;
            while (app::ThemeTransition::fadingWindowCount() > 0)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 16);
            fade.on = false;
            settle(50);
        }
        if (fade.painted() < kChanges) {
            std::fprintf(stderr, "the fades painted %d frames in %d changes\n", fade.painted(), kChanges);
            std::abort();
        }
        // The same changes without the fade: what the window's still costs.
        kit::setReducedMotionOverride(true);
        for (int i = 0; i < kChanges; ++i) {
            still.push_back(themeChangeTurn(stillCpu, i));
            settle(50);
        }
        for (int i = 0; i < kChanges; ++i) {
            text.push_back(textSizeChangeTurn(textCpu, i));
            settle(50);
        }
        kit::setReducedMotionOverride(std::nullopt);
        state.counters["theme_p50_ms"] = percentile(theme, 0.5);
        state.counters["theme_max_ms"] = percentile(theme, 1.0);
        state.counters["theme_unfaded_p50_ms"] = percentile(still, 0.5);
        state.counters["text_p50_ms"] = percentile(text, 0.5);
        state.counters["text_max_ms"] = percentile(text, 1.0);
        state.counters["fade_frames"] = fade.painted();
        state.counters["fade_frame_p99_ms"] = percentile(fade.wall, 0.99);
        state.counters["fade_frame_max_ms"] = percentile(fade.wall, 1.0);
        state.counters["theme_cpu_p50_ms"] = percentile(themeCpu, 0.5);
        state.counters["theme_cpu_max_ms"] = percentile(themeCpu, 1.0);
        state.counters["theme_unfaded_cpu_p50_ms"] = percentile(stillCpu, 0.5);
        state.counters["text_cpu_p50_ms"] = percentile(textCpu, 0.5);
        state.counters["text_cpu_max_ms"] = percentile(textCpu, 1.0);
        state.counters["fade_frame_cpu_p99_ms"] = percentile(fade.cpu, 0.99);
        state.counters["fade_frame_cpu_max_ms"] = percentile(fade.cpu, 1.0);
        state.counters["restyle_goal_ms"] = 16;
        state.counters["fade_goal_ms"] = 8;
    }
}

} // namespace

BENCHMARK(BM_AppearanceChangeWithFourColumns)->Unit(benchmark::kSecond)->Iterations(1);
