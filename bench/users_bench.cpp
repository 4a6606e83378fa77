// The profile screens, on the offscreen platform with pictures served over loopback:
// (a) a profile opened with 200 recent statuses of its user: the frames from the reply (the
//     statuses handed to the screen) until its header and first rows are painted;
// (b) the profile's media grid of 2,000 tiles scrolled top to bottom twice (the second pass with
//     every picture decoded and cached), beside a QListView of as many plain rows.
#include "api/ApiSettings.h"
#include "kit/CollectionView.h"
#include "kit/TableView.h"
#include "model/Account.h"
#include "model/StoreAccess.h"
#include "model/StoreConfiguration.h"
#include "platform/Keychain.h"
#include "settings/StoreClasses.h"
#include "support/FixturePictures.h"
#include "support/FrameClock.h"
#include "support/FrameSummary.h"
#include "support/HomeTimelineFixture.h"
#include "support/PlainTextList.h"
#include "support/StatusTextWarmUp.h"
#include "support/ScrollFrames.h"
#include "users/UserMediaTimelineView.h"
#include "users/UserProfileView.h"
#include "users/UserTweetsLoader.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace nuvra;

namespace {

constexpr int kRecent = 200;
constexpr int kTiles = 2000;
constexpr QSize kViewport(400, 800);
constexpr double kFrameMs = 1000.0 / 60.0;
constexpr double kP99GoalMs = 4.0;
const QString kAccountId = QStringLiteral("1000000001");

void settle(int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

struct Fixture {
    QTemporaryDir dir;
    model::Account account;
    QJsonArray tweets;

    Fixture() {
        platform::Keychain::shared().setBackend(
            platform::Keychain::makeBackend(platform::Keychain::BackendKind::Memory));
        model::StoreConfiguration::configureDefaultStore(dir.filePath(QStringLiteral("default.realm")),
                                                         settings::applicationStoreClasses());
        // Nothing leaves the machine: the profile's own requests meet a closed port.
        api::ApiSettings::setCurrent(api::ApiSettings::forServiceRoot(QUrl(QStringLiteral("http://127.0.0.1:9"))));
        account = model::Account::make();
        account.setId(kAccountId);
        account.setName(QStringLiteral("Bench"));
        account.setScreenName(QStringLiteral("bench"));
        tweets = QJsonDocument::fromJson(homeTimelineFixture(400)).array();
    }
    std::vector<model::Status> statuses(int count, qint64 firstId) const {
        return fixtureStatusesWithIds(tweets, firstId, count, kAccountId);
    }
};

Fixture& fixture() {
    static Fixture* made = new Fixture;
    return *made;
}

// (a) Frames from the reply until the header and the first recent rows are on the canvas.
void BM_ProfileOpens(benchmark::State& state) {
    const std::vector<model::Status> recent = fixture().statuses(kRecent, 8'000'000'000'000'000'000LL);
    model::User user = recent.front().shownStatus().user();
    // A profile is opened in an application that has shown statuses already (see StatusTextWarmUp.h).
    warmUpStatusText(recent, kViewport.width());
    std::vector<double> replyFrames, replyCpu;
    int framesNeeded = 0;
    for (auto _ : state) {
        users::UserProfileView view(user, fixture().account);
        view.resize(kViewport);
        view.show();
        settle(50);
        QImage canvas(kViewport, QImage::Format_ARGB32_Premultiplied);
        const FrameClock timer;
        view.controller()->setRecentStatuses(recent);
        view.reloadRows();
        int frames = 0;
        // A frame: what the reply posted handled, then the view painted.
        for (; frames < 10; ++frames) {
            QCoreApplication::processEvents();
            QPainter painter(&canvas);
            view.render(&painter);
            painter.end();
            view.tableView()->scrollToRow({users::UserProfileView::recent, 0});
            if (view.tableView()->cellForRow({users::UserProfileView::recent, 0}))
                break;
        }
        view.tableView()->scrollToTop();
        replyFrames.push_back(timer.wallMs());
        replyCpu.push_back(timer.cpuMs());
        framesNeeded = std::max(framesNeeded, frames + 1);
    }
    const FrameSummary s = summariseFrames(replyFrames);
    const FrameSummary cpu = summariseFrames(replyCpu);
    state.counters["frames_to_rows"] = framesNeeded;
    state.counters["reply_to_paint_ms"] = s.max;
    state.counters["reply_to_paint_cpu_ms"] = cpu.max;
    std::printf("profile opened: %d frame(s) from the reply to the header and first rows, worst %.2f ms, "
                "main-thread CPU %.2f ms (goal: within 2 frames, %.1f ms)\n",
                framesNeeded, s.max, cpu.max, 2 * kFrameMs);
}
BENCHMARK(BM_ProfileOpens)->Iterations(5)->Unit(benchmark::kMillisecond);

// (b) The media grid scrolled, pictures cached on the second pass.
void BM_ScrollMediaGrid(benchmark::State& state) {
    std::vector<model::Status> withMedia;
    size_t tiles = 0;
    qint64 id = 7'000'000'000'000'000'000LL;
    while (tiles < size_t(kTiles)) {
        for (const model::Status& status : fixture().statuses(400, id)) {
            const size_t count = users::ProfileController::collectMedia({status}).size();
            if (count == 0 || tiles + count > size_t(kTiles))
                continue;
            withMedia.push_back(status);
            tiles += count;
        }
        id -= 400;
        if (withMedia.empty())
            break;
    }
    auto loader = users::UserTweetsLoader::create(timelines::TimelineAccount::of(fixture().account), kAccountId);
    users::UserMediaTimelineView grid(loader);
    grid.resize(kViewport);
    grid.show();
    grid.collectMedia(withMedia);
    settle(100);
    QStringList texts;
    for (size_t i = 0; i < tiles; ++i)
        texts.append(QStringLiteral("Medium %1").arg(i));
    PlainTextList plain(texts, kViewport);
    settle(50);
    FrameSummary second, secondCpu, list, listCpu;
    for (auto _ : state) {
        (void)scrollThrough(*grid.collectionView(), kViewport.height() / 4); // decodes and caches
        settle(500);
        std::vector<double> gridCpu, plainCpu;
        second = summariseFrames(scrollThrough(*grid.collectionView(), kViewport.height() / 4, &gridCpu));
        list = summariseFrames(scrollThrough(plain.view, kViewport.height() / 4, &plainCpu));
        secondCpu = summariseFrames(gridCpu);
        listCpu = summariseFrames(plainCpu);
    }
    state.counters["grid_p99_ms"] = second.p99;
    state.counters["grid_cpu_p99_ms"] = secondCpu.p99;
    state.counters["list_p99_ms"] = list.p99;
    std::printf("media grid, %zu tiles: frames %zu  p50 %.3f ms  p99 %.3f ms  max %.3f ms (goal p99 <= %.1f ms); "
                "QListView p99 %.3f ms\n",
                tiles, second.frames, second.p50, second.p99, second.max, kP99GoalMs, list.p99);
    std::printf("main-thread CPU a frame: grid p50 %.3f ms  p99 %.3f ms  max %.3f ms; QListView p99 %.3f ms\n",
                secondCpu.p50, secondCpu.p99, secondCpu.max, listCpu.p99);
}
BENCHMARK(BM_ScrollMediaGrid)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
