// The profile screens, on the offscreen platform with pictures served over loopback:
// (a) a profile opened with 200 recent statuses of its user: the frames from the reply (the
//     statuses handed to the screen) until its header and first rows are painted;
// (b) the profile's media grid of 2,000 tiles scrolled top to bottom twice (the second pass with
//     every picture fetched before: the last screens' in memory, the others on disk), beside a
//     QListView of as many plain rows;
// (c) a long profile's tweets (3,604 statuses paged from the local service) scrolled to their end
//     and closed: the resident memory before it opened, at its end (what the screen holds while
//     open), and once it closed.
#include "api/ApiSettings.h"
#include "kit/CollectionView.h"
#include "kit/ImageLoader.h"
#include "kit/NavigationStack.h"
#include "kit/TableView.h"
#include "model/Account.h"
#include "model/StoreAccess.h"
#include "model/StoreConfiguration.h"
#include "platform/HeapMemory.h"
#include "platform/Keychain.h"
#include "settings/StoreClasses.h"
#include "support/BenchService.h"
#include "support/FixturePictures.h"
#include "support/FrameClock.h"
#include "support/FrameSummary.h"
#include "support/HomeTimelineFixture.h"
#include "support/PlainTextList.h"
#include "support/RemovedAtExit.h"
#include "support/StatusTextWarmUp.h"
#include "support/ScrollFrames.h"
#include "users/UserMediaTimelineView.h"
#include "users/UserProfileView.h"
#include "users/UserTweetsLoader.h"
#include "users/UserTweetsView.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <malloc.h>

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
        removeFolderAtExit(dir.path()); // the fixture is kept for the program's life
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

// (b) The media grid scrolled, every picture fetched before the second pass.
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

// (c) ----------------------------------------------------------------------------------------

constexpr int kLongProfileStatuses = 3604;
const QString kLongProfileUser = QStringLiteral("1000000006");

// The resident memory, or its anonymous part with "RssAnon:" (what is not pages of files: the
// fonts and libraries a first use reads in).
double residentMiB(const char* field = "VmRSS:") {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').front().toDouble() / 1024.0;
    return 0;
}

// The service's sample data with the news account's timeline made 3,604 statuses long: the sample's
// statuses again, as its own and not replies, numbered above every other status.
bool writeLongProfileData(const QString& path) {
    QFile sample(QStringLiteral(NUVRA_SOURCE_DIR "/service/data/sample.json"));
    if (!sample.open(QIODevice::ReadOnly))
        return false;
    QJsonObject data = QJsonDocument::fromJson(sample.readAll()).object();
    QJsonArray tweets = data.value(QStringLiteral("tweets")).toArray();
    const QJsonArray templates = tweets;
    int own = 0;
    for (const QJsonValue& tweet : templates)
        own += tweet.toObject().value(QStringLiteral("user_id_str")).toString() == kLongProfileUser ? 1 : 0;
    for (int i = 0; own < kLongProfileStatuses; ++i, ++own) {
        QJsonObject tweet = templates.at(i % templates.size()).toObject();
        tweet[QStringLiteral("id_str")] = QString::number(1'740'000'000'000'000'000LL + i);
        tweet[QStringLiteral("user_id_str")] = kLongProfileUser;
        for (const char* key : {"in_reply_to_screen_name", "in_reply_to_status_id_str", "in_reply_to_user_id_str"})
            tweet.remove(QLatin1String(key));
        tweets.append(tweet);
    }
    data[QStringLiteral("tweets")] = tweets;
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(QJsonDocument(data).toJson(QJsonDocument::Compact)) > 0;
}

void BM_LongProfileGivesBackItsMemory(benchmark::State& state) {
    (void)fixture(); // the store and the keychain in memory
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("long-profile.json"));
    if (!writeLongProfileData(data)) {
        state.SkipWithError("the service's sample data cannot be read");
        return;
    }
    const BenchService service(QStringLiteral(NUVRA_SERVICE_BINARY), data);
    if (!service.isRunning()) {
        state.SkipWithError("the local service does not start");
        return;
    }
    api::ApiSettings::setCurrent(service.apiSettings());
    model::Account account = model::Account::make();
    account.setId(QStringLiteral("1000000001"));
    account.setName(QStringLiteral("Demo"));
    account.setScreenName(QStringLiteral("demo"));
    account.setAccessToken(QStringLiteral("1000000001-NuvraDemoAccessToken0000000000000000000"));
    account.setAccessTokenSecret(QStringLiteral("NuvraDemoTokenSecret000000000000000000000000"));
    {
        const store::RealmRef realm = model::openStore();
        account = model::Account::addToStore(*realm, account);
    }
    model::User user = model::User::make();
    user.setId(kLongProfileUser);
    user.setName(QStringLiteral("News Bot"));
    user.setScreenName(QStringLiteral("news_bot"));
    // The profile is opened in an application that has shown statuses (see StatusTextWarmUp.h): the
    // fonts, fallbacks and text libraries its rows need are loaded before, so what the figures keep
    // is what the profile held, not the process's first text.
    {
        const std::vector<model::Status> shownBefore = fixture().statuses(400, 6'000'000'000'000'000'000LL);
        warmUpStatusText(shownBefore, kViewport.width());
        warmUpTextWorkers(shownBefore);
    }
    settle(200);
    platform::returnFreedMemory(); // what the warm-up freed does not pad the figure before
    double before = 0, atEnd = 0, afterClose = 0, heapInUse = 0, anonBefore = 0, anonAfterClose = 0;
    int rows = 0, statuses = 0;
    kit::DecodedPictures::Usage pictures;
    for (auto _ : state) {
        // The profile's tweets pushed onto a column's stack, read to their end and popped, as a
        // reader opens and closes them.
        kit::NavigationStack stack;
        stack.resize(kViewport.width(), kViewport.height() + kit::NavigationStack::kBarHeight);
        stack.setRoot(new QWidget);
        stack.show();
        settle(50);
        before = residentMiB();
        anonBefore = residentMiB("RssAnon:");
        auto* view = new users::UserTweetsView(account, user);
        stack.push(view, false);
        {
            const std::shared_ptr<users::UserTweetsLoader> loader = view->loader();
            bool failed = false;
            loader->addFailureObserver([&failed](const QString&) { failed = true; });
            kit::TableView* table = view->tweetsTab()->tableView();
            QScrollBar* bar = table->verticalScrollBar();
            // A page at a time, as a reader wheels through it, until the last page has come and is shown.
            QDeadlineTimer deadline(300'000);
            while (!deadline.hasExpired() && !failed &&
                   (!loader->firstLoadComplete() || loader->hasMore() || loader->isLoading() ||
                    bar->value() < bar->maximum())) {
                bar->setValue(bar->value() + std::max(1, bar->pageStep()));
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            }
            settle(200);
            rows = table->totalRowCount();
            statuses = int(loader->statuses().size());
            atEnd = residentMiB();
            pictures = kit::ImageLoader::shared().memoryUsage();
        }
        stack.pop(false);
        // What the application's event loop does with the popped screen (a bench's processEvents
        // turns run no deferred deletions).
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        settle(500);
        afterClose = residentMiB();
        anonAfterClose = residentMiB("RssAnon:");
        const struct mallinfo2 heap = mallinfo2();
        heapInUse = double(heap.uordblks + heap.hblkhd) / 1048576.0;
    }
    if (statuses < kLongProfileStatuses)
        state.SkipWithError("the profile's tweets did not all arrive");
    state.counters["rows"] = rows;
    state.counters["rss_before_mib"] = before;
    state.counters["rss_at_end_mib"] = atEnd;
    state.counters["rss_after_close_mib"] = afterClose;
    state.counters["held_open_mib"] = atEnd - before;
    state.counters["held_open_goal_mib"] = 60;
    state.counters["kept_after_close_mib"] = afterClose - before;
    state.counters["kept_goal_mib"] = 10;
    std::printf("at its end: %d decoded pictures in memory (%.1f MiB), of them %d no view holds (%.1f MiB)\n",
                pictures.pictures, double(pictures.bytes) / 1048576.0, pictures.unheldPictures,
                double(pictures.unheldBytes) / 1048576.0);
    std::printf("heap in use once closed: %.1f MiB; of what was kept, %.1f MiB anonymous\n", heapInUse,
                anonAfterClose - anonBefore);
    std::printf("long profile, %d rows: RSS %.1f MiB before it opened, %.1f MiB at its end, %.1f MiB once closed: "
                "%.1f MiB held while open (goal <= 60 MiB), %.1f MiB kept (goal <= 10 MiB)\n",
                rows, before, atEnd, afterClose, atEnd - before, afterClose - before);
}
BENCHMARK(BM_LongProfileGivesBackItsMemory)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
