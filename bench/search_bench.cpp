// The search screens on the offscreen platform. Results: the Recent results of a query while the
// reader scrolls: 100 results arrive from a loopback server on a thread of its own (the service's
// search reply) and the frames go on; each frame is one scroll step, the window's repaint of what it
// left dirty, and what the step posted handled (the reply, its mapping and the table's insertion
// among them). Typing: a 40-character query typed key by key into the search screen's field, each
// key pressed and released, the window's repaint of what it left dirty (the field, as on screen,
// not the whole screen) and what it posted handled. Goals: no results frame over 8 ms; no key over 2 ms.

#include "api/ApiSettings.h"
#include "api/JSON.h"
#include "model/StoreConfiguration.h"
#include "platform/Keychain.h"
#include "settings/StoreClasses.h"
#include "store/Realm.h"
#include "support/FixturePictures.h"
#include "support/FrameClock.h"
#include "support/FrameLog.h"
#include "support/FrameSummary.h"
#include "support/HomeTimelineFixture.h"
#include "support/LocalPictureServer.h"
#include "support/ScrollFrames.h"
#include "support/StatusTextWarmUp.h"
#include "support/StoredHomeTimeline.h"
#include "kit/ImageLoader.h"
#include "kit/SearchBar.h"
#include "timelines/TimelineUpdaters.h"
#include "timeline_screens/SearchShortcutsViewController.h"
#include "timeline_screens/SearchView.h"
#include "timeline_screens/TimelineView.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>
#include <cstdio>

using namespace nuvra;

static const bool kQuiet = [] {
    QLoggingCategory::setFilterRules(QStringLiteral("nuvra.*.info=false\nnuvra.*.debug=false"));
    return true;
}();

namespace {

constexpr int kResults = 100;
constexpr QSize kViewport(400, 800);
constexpr int kStep = 120;
constexpr double kFrameGoalMs = 8.0;
constexpr double kKeyGoalMs = 2.0;
const QString kAccount = QStringLiteral("1001");

// The search reply served from a thread of its own, as the service's answer: any request whose
// path ends in "tweets.json" gets it. Its avatars and photos are served beside it, so the rows load
// their pictures as they would from the service, without leaving the machine.
class ReplyHost {
public:
    ReplyHost() {
        context_.moveToThread(&thread_);
        thread_.start();
        QMetaObject::invokeMethod(
            &context_, [this] { server_ = new LocalPictureServer(dir_.path()); }, Qt::BlockingQueuedConnection);
        const FixturePictureFiles pictures = writeFixturePictures(dir_.path());
        QString reply = QString::fromUtf8(homeTimelineFixture(kResults));
        static const QRegularExpression kAddress(QStringLiteral("https?://pbs\\.twimg\\.com/[^\"]*"));
        QString local;
        qsizetype from = 0;
        int n = 0;
        for (const QRegularExpressionMatch& match : kAddress.globalMatch(reply)) {
            const bool avatar = match.captured().contains(QStringLiteral("/profile_images/"));
            const QString& name =
                avatar ? pictures.avatars[n % pictures.avatars.size()] : pictures.photos[n % pictures.photos.size()];
            ++n;
            local += QStringView(reply).mid(from, match.capturedStart() - from);
            local += server_->urlOf(name).toString();
            from = match.capturedEnd();
        }
        local += QStringView(reply).mid(from);
        QFile file(dir_.filePath(QStringLiteral("tweets.json")));
        file.open(QIODevice::WriteOnly);
        file.write("{\"statuses\": " + local.toUtf8() + ", \"search_metadata\": {}}");
        file.close();
        QFile::copy(dir_.filePath(pictures.avatars.first()), dir_.filePath(QStringLiteral("shown-before.png")));
    }
    ~ReplyHost() {
        QMetaObject::invokeMethod(
            &context_, [this] { delete server_; }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }
    QUrl root() const { return server_->urlOf(QString()); }
    // A picture none of the results shows.
    QUrl pictureShownBefore() const { return server_->urlOf(QStringLiteral("shown-before.png")); }

private:
    QTemporaryDir dir_;
    QThread thread_;
    QObject context_;
    LocalPictureServer* server_ = nullptr;
};

void settle(int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void report(const char* name, const FrameSummary& s, double goal) {
    std::printf("%-18s count %5zu  mean %6.3f ms  p50 %6.3f ms  p99 %6.3f ms  max %7.3f ms  over %.1f ms: %zu (%s)\n",
                name, s.frames, s.mean, s.p50, s.p99, s.max, goal, s.over, s.max <= goal ? "met" : "MISSED");
}

model::Account prepare(QTemporaryDir& storeDir) {
    platform::Keychain::shared().setBackend(platform::Keychain::makeBackend(platform::Keychain::BackendKind::Memory));
    store::Realm::setDefaultConfiguration(model::StoreConfiguration::make(
        storeDir.filePath(QStringLiteral("default.realm")), settings::applicationStoreClasses()));
    const store::RealmRef realm = store::Realm::openDefault();
    return storeSignedInAccount(*realm, kAccount, 0);
}

void BM_ResultsArriveWhileScrolling(benchmark::State& state) {
    QTemporaryDir storeDir;
    const model::Account account = prepare(storeDir);
    ReplyHost host;
    api::ApiSettings::setCurrent(api::ApiSettings::forServiceRoot(host.root()));
    // A search is made in an application that has shown statuses already (see StatusTextWarmUp.h):
    // painted on the main thread, and measured ahead on the text workers.
    const std::vector<model::Status> shownBefore =
        model::Status::fromJsonArray(api::JSON::fromData(homeTimelineFixture(kResults)), kAccount);
    warmUpStatusText(shownBefore, kViewport.width());
    warmUpTextWorkers(shownBefore);
    // ... and has loaded pictures: the network layer's first request (its threads and caches made,
    // 3 ms) and the connection to the pictures' host are behind it.
    bool pictureLoaded = false;
    const kit::ImageLoadToken pictureToken = kit::ImageLoader::shared().load(
        {host.pictureShownBefore(), {}, {}, {}}, [&](const kit::ImageResult&) { pictureLoaded = true; });
    for (const QDeadlineTimer deadline(10000); !pictureLoaded && !deadline.hasExpired();)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    for (auto _ : state) {
        auto* view = new timeline_screens::TimelineView(
            account,
            timeline_screens::TimelineKind::search(QStringLiteral("nuvra"),
                                                   api::TwitterClient::SearchResultType::recent),
            std::nullopt, true, QStringLiteral("No tweets"));
        view->resize(kViewport);
        view->show();
        const PaintWatch painted(view->tableView()->viewport());
        QScrollBar* bar = view->tableView()->verticalScrollBar();
        std::vector<double> frames, cpuFrames;
        int direction = 1;
        int framesAfter = 0;
        // The reader scrolls up and down from before the reply to well after it.
        const QDeadlineTimer replyDeadline(20000);
        for (size_t i = 0; framesAfter < 240 && (framesAfter > 0 || !replyDeadline.hasExpired()); ++i) {
            int position = bar->value() + direction * kStep;
            if (position >= bar->maximum() || position <= 0)
                direction = -direction;
            position = std::clamp(position, 0, std::max(0, bar->maximum()));
            double cpu = 0;
            const double ms = scrollFrame(*view->tableView(), position, "results", i, &cpu);
            // Counted from the frame the results arrived in: before it the reader scrolls an empty
            // view, whose frames draw nothing.
            if (view->controller()->count() > 0) {
                frames.push_back(ms);
                cpuFrames.push_back(cpu);
                ++framesAfter;
            }
        }
        painted.requirePainted("search results");
        if (view->controller()->count() == 0) {
            state.SkipWithError("the results did not arrive");
            delete view;
            break;
        }
        std::printf("\n%d results (%d statuses, retweets left out) arriving while a %dx%d view scrolls %d px a frame\n",
                    view->controller()->count(), kResults, kViewport.width(), kViewport.height(), kStep);
        const FrameSummary summary = summariseFrames(frames, kFrameGoalMs);
        report("results_frames", summary, kFrameGoalMs);
        const FrameSummary cpu = summariseFrames(cpuFrames, kFrameGoalMs);
        report("results_cpu", cpu, kFrameGoalMs);
        state.counters["results_max_ms"] = summary.max;
        state.counters["results_p99_ms"] = summary.p99;
        state.counters["results_cpu_max_ms"] = cpu.max;
        state.counters["results_cpu_p99_ms"] = cpu.p99;
        delete view;
    }
    timelines::removeUpdaters(kAccount);
    settle(100);
}
BENCHMARK(BM_ResultsArriveWhileScrolling)->Iterations(1)->Unit(benchmark::kMillisecond);

// One key typed into the field: pressed and released, the window's repaint of what that left dirty
// (as on screen: the field, not the whole screen) and what it posted handled; its wall time, and the
// main thread's CPU time in `cpuMs`. Kept whole (not inlined or cloned), so callgrind can collect and dump it alone.
[[gnu::noipa]] double keyFrame(QLineEdit& field, QChar c, size_t index, double* cpuMs) {
    static FrameLog log;
    log.start();
    const FrameClock timer;
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(&field, &press);
    QCoreApplication::sendEvent(&field, &release);
    log.mark();
    paintWindowAsOnScreen(field);
    log.mark();
    QCoreApplication::processEvents();
    log.mark();
    const double ms = timer.wallMs();
    *cpuMs = timer.cpuMs();
    log.finish("key", index, ms);
    return ms;
}

void BM_TypingInTheSearchField(benchmark::State& state) {
    QTemporaryDir storeDir;
    const model::Account account = prepare(storeDir);
    // Nothing answers: the shortcuts' trends fail at once and the typing is alone on the thread.
    api::ApiSettings::setCurrent(api::ApiSettings::forServiceRoot(QUrl(QStringLiteral("http://127.0.0.1:9/"))));
    timeline_screens::SearchShortcutsViewController::setPositionSourceFactory([](QObject*) { return nullptr; });
    const QString text = QStringLiteral("the conference talk is online now #qt6 ");
    for (auto _ : state) {
        auto* search = new timeline_screens::SearchView(account, false, true);
        search->resize(kViewport);
        search->show();
        settle(300);
        QLineEdit* field = search->searchBar()->lineEdit();
        field->setFocus();
        settle(300);
        std::vector<double> keys, keysCpu;
        const PaintWatch watch(field);
        for (int round = 0; round < 5; ++round) {
            field->clear();
            for (const QChar c : text) {
                double cpu = 0;
                keys.push_back(keyFrame(*field, c, keys.size(), &cpu));
                keysCpu.push_back(cpu);
            }
        }
        watch.requirePainted("the search field");
        const FrameSummary summary = summariseFrames(keys, kKeyGoalMs);
        report("typing_keys", summary, kKeyGoalMs);
        report("typing_keys_cpu", summariseFrames(keysCpu, kKeyGoalMs), kKeyGoalMs);
        state.counters["key_max_ms"] = summary.max;
        state.counters["key_p99_ms"] = summary.p99;
        delete search;
    }
    settle(100);
}
BENCHMARK(BM_TypingInTheSearchField)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
