// The main window's memory: four columns of 1,000 stored statuses each, every column scrolled from
// top to bottom once, then a simulated eight-hour run of 480 refresh rounds of 20 new statuses per
// column (written the way a refresh writes them) with the hourly data trim. The likes column is the
// exception: the trim never shortens the likes timeline, and its refresh runs every 900 s, so it
// gets its 20 new statuses every 15th round, as its timer would bring them, not every minute.
// Reports the resident memory after showing, the bytes per shown status and the growth after the
// first hour.
#include "api/ApiSettings.h"
#include "layout/DesktopColumnLayoutViewController.h"
#include "layout/DesktopViewController.h"
#include "layout/MainViewController.h"
#include "model/Account.h"
#include "model/AccountRows.h"
#include "model/DataTrim.h"
#include "model/StoreAccess.h"
#include "model/StoreConfiguration.h"
#include "model/Timelines.h"
#include "platform/Keychain.h"
#include "settings/StoreClasses.h"
#include "support/FixturePictures.h"
#include "support/HomeTimelineFixture.h"
#include "timelines/TimelineWrite.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScrollBar>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <malloc.h>

using namespace nuvra::api;
using namespace nuvra::settings;

using namespace nuvra;
using model::ColumnType;
using Kind = model::ColumnType::Kind;

namespace {

constexpr int kStoredPerColumn = 1000;
constexpr int kRounds = 480; // one every minute for eight hours
constexpr int kPerRound = 20;
constexpr int kRoundsPerHour = 60;
constexpr int kRoundsPerLikesRefresh = 15; // the likes timer's 900 s

// A field of /proc/self/status in bytes ("VmRSS", "RssAnon", "RssFile").
double statusBytes(const QByteArray& field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = field + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').front().toDouble() * 1024.0;
    }
    return 0;
}

double residentBytes() {
    return statusBytes("VmRSS");
}

// Where the resident memory is: the heap and other private memory, and mapped files (the store's
// file, fonts, libraries); of the heap, what is allocated and what is free but kept by the allocator.
void printResident(const char* when) {
    const struct mallinfo2 heap = mallinfo2();
    std::printf("%-34s RSS %7.1f MB  anonymous %7.1f MB  files %7.1f MB  heap in use %7.1f MB, free %7.1f MB\n", when,
                residentBytes() / 1e6, statusBytes("RssAnon") / 1e6, statusBytes("RssFile") / 1e6,
                double(heap.uordblks + heap.hblkhd) / 1e6, double(heap.fordblks) / 1e6);
    std::fflush(stdout);
}

void settle(int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

struct RefreshedTimeline {
    timelines::TimelineLocator locate;
    int roundsPerRefresh = 1;
};

struct Fixture {
    QTemporaryDir dir;
    store::RealmRef realm;
    model::Account account;
    std::vector<RefreshedTimeline> timelines;
    QJsonArray tweets;
};

void build(Fixture& f) {
    // The account's tokens go to a keychain in memory: a bench has no desktop keyring.
    nuvra::platform::Keychain::shared().setBackend(
        nuvra::platform::Keychain::makeBackend(nuvra::platform::Keychain::BackendKind::Memory));
    model::StoreConfiguration::configureDefaultStore(f.dir.filePath(QStringLiteral("default.realm")),
                                                     applicationStoreClasses());
    f.realm = model::openStore();
    // Nothing leaves the machine: the window's refreshes meet a closed port.
    ApiSettings::setCurrent(ApiSettings::forServiceRoot(QUrl(QStringLiteral("http://127.0.0.1:9"))));
    model::Account account = model::Account::make();
    account.setId(QStringLiteral("1000000001"));
    account.setName(QStringLiteral("Bench"));
    account.setScreenName(QStringLiteral("bench"));
    account.setAccessToken(QStringLiteral("t"));
    account.setAccessTokenSecret(QStringLiteral("s"));
    f.account = model::Account::addToStore(*f.realm, account);
    const QString id = f.account.id();
    const QString listId = QStringLiteral("1600000000000000001");
    model::writeOrLog(*f.realm, "bench columns", [&] {
        model::TwitterList list = model::TwitterList::make();
        list.setId(listId);
        list.setName(QStringLiteral("Bench list"));
        f.realm->add(model::TwitterListTimeline::make(id, listId).object());
        for (const ColumnType& type : {ColumnType::plain(Kind::hometimeline), ColumnType::plain(Kind::mentions),
                                       ColumnType::plain(Kind::likes), ColumnType::ofList(list)})
            f.account.columns().append(model::Column::make(type));
    });
    f.timelines = {
        {[id](store::Realm& r) { return model::Timeline(model::HomeTimeline::find(r, id)); }},
        {[id](store::Realm& r) { return model::Timeline(model::MentionTimeline::find(r, id)); }},
        {[id](store::Realm& r) { return model::Timeline(model::LikesTimeline::find(r, id)); }, kRoundsPerLikesRefresh},
        {[id, listId](store::Realm& r) { return model::Timeline(model::TwitterListTimeline::find(r, id, listId)); }},
    };
    f.tweets = QJsonDocument::fromJson(homeTimelineFixture(200)).array();
    qint64 next = 9'000'000'000'000'000'000LL;
    for (const RefreshedTimeline& timeline : f.timelines) {
        timelines::writeFetchedStatuses(id, timeline.locate,
                                        fixtureStatusesWithIds(f.tweets, next, kStoredPerColumn, id),
                                        timelines::Placement::bottom, QDateTime::currentDateTimeUtc(), false);
    }
}

// Scrolls every list of the window from its top to its bottom, a page at a time.
void scrollEveryColumn(QWidget& window) {
    for (QAbstractScrollArea* area : window.findChildren<QAbstractScrollArea*>()) {
        QScrollBar* bar = area->verticalScrollBar();
        if (!bar || !area->isVisible())
            continue;
        bar->setValue(0);
        settle(5);
        int guard = 0;
        while (bar->value() < bar->maximum() && guard++ < 5000) {
            bar->setValue(bar->value() + std::max(1, bar->pageStep()));
            QCoreApplication::processEvents();
        }
    }
    settle(200);
}

void BM_MainWindowMemoryOverEightHours(benchmark::State& state) {
    for (auto _ : state) {
        Fixture f;
        build(f);
        settle(100);
        printResident("store filled, no window");
        const double before = residentBytes();
        layout::MainViewController main(f.account);
        main.resize(4 * 362 + 240, 1000);
        main.show();
        settle(500);
        printResident("window shown");
        scrollEveryColumn(main);
        printResident("every column scrolled");
        const double shown = residentBytes();

        double afterFirstHour = 0;
        qint64 next = 9'100'000'000'000'000'000LL;
        for (int round = 1; round <= kRounds; ++round) {
            for (const RefreshedTimeline& timeline : f.timelines) {
                if (round % timeline.roundsPerRefresh != 0)
                    continue;
                timelines::writeFetchedStatuses(f.account.id(), timeline.locate,
                                                fixtureStatusesWithIds(f.tweets, next, kPerRound, f.account.id()),
                                                timelines::Placement::top, QDateTime::currentDateTimeUtc(), false);
                // Each refresh brings statuses newer than every one before, as the service numbers them.
                next += 1000;
            }
            settle(2);
            if (round % kRoundsPerHour == 0) {
                model::DataTrim::trimAccountData(*f.realm, f.account);
                settle(20);
            }
            if (round == kRoundsPerHour)
                afterFirstHour = residentBytes();
            if (round % kRoundsPerHour == 0)
                printResident(qPrintable(QStringLiteral("after hour %1").arg(round / kRoundsPerHour)));
        }
        settle(200);
        const double end = residentBytes();
        state.counters["rss_shown_mb"] = shown / 1e6;
        state.counters["rss_goal_mb"] = 150;
        state.counters["bytes_per_shown_status"] = (shown - before) / double(4 * kStoredPerColumn);
        state.counters["rss_after_first_hour_mb"] = afterFirstHour / 1e6;
        state.counters["rss_after_8h_mb"] = end / 1e6;
        state.counters["growth_after_first_hour_pct"] =
            afterFirstHour > 0 ? (end - afterFirstHour) / afterFirstHour * 100 : 0;
        state.counters["growth_goal_pct"] = 5;
    }
}

} // namespace

BENCHMARK(BM_MainWindowMemoryOverEightHours)->Unit(benchmark::kSecond)->Iterations(1);
