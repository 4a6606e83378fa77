// A home column of 5,000 stored statuses scrolled from top to bottom five times on the offscreen
// platform: the column's own view (TimelineView: its controller's query over the store, recycled
// status cells with avatars, media and quoted boxes, the prefetching of texts, the unread counting
// as it scrolls). A frame is one scroll step: moving the scroll position, laying out and configuring
// the cells that come in, painting the whole viewport, and handling what the step posted (pictures
// arriving from a loopback server on a thread of its own, measurements coming back from the layout
// workers). The first pass is the cold one (cells made, rows measured, pictures decoded); the other
// four scroll with all of that cached. Goals: p99 within 4 ms, no frame over 16.7 ms.

#include "model/StoreConfiguration.h"
#include "platform/Keychain.h"
#include "settings/MuteFilters.h"
#include "settings/StoreClasses.h"
#include "store/Realm.h"
#include "support/FixturePictures.h"
#include "support/FrameSummary.h"
#include "support/LocalPictureServer.h"
#include "support/PictureHost.h"
#include "support/ScrollFrames.h"
#include "support/StoredHomeTimeline.h"
#include "timeline_screens/TimelineView.h"
#include "timelines/TimelineUpdaters.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLoggingCategory>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace nuvra::settings;

using namespace nuvra;

static const bool kQuiet = [] {
    QLoggingCategory::setFilterRules(QStringLiteral("nuvra.model.info=false\nnuvra.timelines.debug=false"));
    return true;
}();

namespace {

constexpr int kStatuses = 5000;
constexpr int kPasses = 5;
constexpr QSize kViewport(400, 800);
constexpr int kStep = kViewport.height() / 4;
constexpr double kFrameBudgetMs = 1000.0 / 60.0;
const QString kAccount = QStringLiteral("1001");

void settle(int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void report(benchmark::State& state, const std::string& name, const FrameSummary& s) {
    state.counters[name + "_p99_ms"] = s.p99;
    state.counters[name + "_max_ms"] = s.max;
    std::printf("%-16s frames %6zu  mean %6.3f ms  p50 %6.3f ms  p99 %6.3f ms  max %7.3f ms  over %.1f ms: %zu\n",
                name.c_str(), s.frames, s.mean, s.p50, s.p99, s.max, kFrameBudgetMs, s.over);
}

void BM_ScrollStoredHomeColumn(benchmark::State& state) {
    nuvra::platform::Keychain::shared().setBackend(
        nuvra::platform::Keychain::makeBackend(nuvra::platform::Keychain::BackendKind::Memory));
    QTemporaryDir storeDir;
    store::Realm::setDefaultConfiguration(
        model::StoreConfiguration::make(storeDir.filePath(QStringLiteral("default.realm")), applicationStoreClasses()));
    const store::RealmRef realm = store::Realm::openDefault();
    PictureHost pictures;
    const model::Account account =
        storeSignedInAccount(*realm, kAccount, kStatuses, [&](int n) { return pictures.url(n); });

    for (auto _ : state) {
        auto* view = new timeline_screens::TimelineView(account, timeline_screens::TimelineKind::home(),
                                                        account.columns().at(0), true, QStringLiteral("No tweets"));
        view->resize(kViewport);
        view->show();
        QDeadlineTimer ready(60000);
        while (!(view->loadingView()->isHidden() && view->controller()->count() == kStatuses) && !ready.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (view->controller()->count() != kStatuses) {
            state.SkipWithError("the stored home timeline did not load");
            delete view;
            break;
        }
        settle(200);

        std::vector<double> first, later, all;
        for (int pass = 0; pass < kPasses; ++pass) {
            const std::vector<double> frames = scrollThrough(*view->tableView(), kStep);
            (pass == 0 ? first : later).insert((pass == 0 ? first : later).end(), frames.begin(), frames.end());
            all.insert(all.end(), frames.begin(), frames.end());
        }
        std::printf("\n%d stored statuses, %d passes, viewport %dx%d, step %d px\n", kStatuses, kPasses,
                    kViewport.width(), kViewport.height(), kStep);
        report(state, "first_pass", summariseFrames(first, kFrameBudgetMs));
        report(state, "later_passes", summariseFrames(later, kFrameBudgetMs));
        const FrameSummary whole = summariseFrames(all, kFrameBudgetMs);
        report(state, "all_passes", whole);
        std::printf("goal: p99 <= 4 ms (%s), no frame over %.1f ms (%s)\n", whole.p99 <= 4.0 ? "met" : "MISSED",
                    kFrameBudgetMs, whole.max <= kFrameBudgetMs ? "met" : "MISSED");
        delete view;
    }
    timelines::removeUpdaters(kAccount);
    settle(100);
}
BENCHMARK(BM_ScrollStoredHomeColumn)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
