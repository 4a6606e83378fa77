// The timeline column scrolled, side by side in one run on the offscreen platform:
// (a) the real column (TimelineView over a stored home timeline of 5,000 statuses: status cells
//     with avatars and media served over loopback, rows measured once and their heights cached),
// (b) a QListView with a plain text delegate over the same texts;
// each scrolled from top to bottom twice (the first pass measures rows and decodes pictures, the
// second finds all of that cached). A frame is one scroll step: moving the position, laying out
// and configuring the rows that come in, painting the viewport, and handling what the step posted.
// (c) 200 newer statuses written above the reader on a worker thread while the column scrolls
// in the middle: the time of every frame until the column shows them and a few after.
#include "api/ApiSettings.h"
#include "api/JSON.h"
#include "model/Account.h"
#include "model/Column.h"
#include "model/Status.h"
#include "model/StoreAccess.h"
#include "model/StoreConfiguration.h"
#include "model/Timelines.h"
#include "platform/Keychain.h"
#include "kit/TableView.h"
#include "settings/StoreClasses.h"
#include "settings/MuteFilters.h"
#include "support/FrameSummary.h"
#include "support/ScrollFrames.h"
#include "support/PlainTextList.h"
#include "support/RemovedAtExit.h"
#include "support/HomeTimelineFixture.h"
#include "support/FixturePictures.h"
#include "timelines/TimelineWrite.h"
#include "timeline_screens/TimelineView.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListView>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <optional>
#include <thread>

using namespace nuvra::api;
using namespace nuvra::settings;

using namespace nuvra;

namespace {

constexpr int kStatuses = 5000;
constexpr int kArriving = 200;
constexpr QSize kViewport(400, 800);
constexpr int kStep = kViewport.height() / 4;
constexpr int kArrivalStep = 24; // a slow scroll while the new statuses come in
constexpr double kP99GoalMs = 4.0;
constexpr double kP99RatioGoal = 1.5;
constexpr double kArrivalGoalMs = 8.0;
const QString kAccountId = QStringLiteral("1000000001");

void settle(int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

QString plainText(const model::Status& status) {
    const model::Status shown = status.shownStatus();
    return shown.user().name() + QStringLiteral("  @") + shown.user().screenName() + QLatin1Char('\n') +
           shown.displayText();
}

timelines::TimelineLocator homeTimeline() {
    return [](store::Realm& realm) { return model::Timeline(model::HomeTimeline::find(realm, kAccountId)); };
}

// A store of one account with a home column holding kStatuses statuses.
struct StoredColumn {
    QTemporaryDir dir;
    store::RealmRef realm;
    model::Account account;
    QJsonArray tweets;
    QStringList texts; // the shown texts, row by row

    StoredColumn() {
        removeFolderAtExit(dir.path());
        // The account's tokens go to a keychain in memory: a bench has no desktop keyring.
        nuvra::platform::Keychain::shared().setBackend(
            nuvra::platform::Keychain::makeBackend(nuvra::platform::Keychain::BackendKind::Memory));
        model::StoreConfiguration::configureDefaultStore(dir.filePath(QStringLiteral("default.realm")),
                                                         applicationStoreClasses());
        realm = model::openStore();
        // Nothing leaves the machine: the column's refreshes meet a closed port.
        ApiSettings::setCurrent(ApiSettings::forServiceRoot(QUrl(QStringLiteral("http://127.0.0.1:9"))));
        model::Account made = model::Account::make();
        made.setId(kAccountId);
        made.setName(QStringLiteral("Bench"));
        made.setScreenName(QStringLiteral("bench"));
        made.setAccessToken(QStringLiteral("t"));
        made.setAccessTokenSecret(QStringLiteral("s"));
        account = model::Account::addToStore(*realm, made);
        model::writeOrLog(*realm, "bench column", [&] {
            account.columns().append(
                model::Column::make(model::ColumnType::plain(model::ColumnType::Kind::hometimeline)));
        });
        tweets = QJsonDocument::fromJson(homeTimelineFixture(kStatuses)).array();
        const std::vector<model::Status> statuses = fixtureStatusesWithIds(tweets, kFirstId, kStatuses, kAccountId);
        for (const model::Status& status : statuses)
            texts.append(plainText(status));
        timelines::writeFetchedStatuses(kAccountId, homeTimeline(), statuses, timelines::Placement::bottom,
                                        QDateTime::currentDateTimeUtc(), false);
        realm->refresh();
    }
    static constexpr qint64 kFirstId = 9'000'000'000'000'000'000LL;
};

// (a) the column as a window of its own.
struct Column {
    explicit Column(const StoredColumn& stored)
        : view(stored.account, timeline_screens::TimelineKind::home(), stored.account.columns().at(0), true,
               QStringLiteral("No tweets")) {
        view.resize(kViewport);
        view.show();
        QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired() && !(view.loadingView()->isHidden() && view.controller()->count() > 0))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        settle(100);
    }
    timeline_screens::TimelineView view;
};

// (b)

// One frame of the column bench, numbered across the run for the frame log.
double frameAt(QAbstractScrollArea& area, int position, const char* label = "scroll") {
    static size_t index = 0;
    return scrollFrame(area, position, label, index++);
}

// One pass from the top to the bottom; the time of every frame in milliseconds.
std::vector<double> scrollThrough(QAbstractScrollArea& area) {
    const PaintWatch painted(area.viewport());
    QScrollBar* bar = area.verticalScrollBar();
    bar->setValue(0);
    settle(20);
    std::vector<double> frames;
    // The column's content grows as rows are measured, so the end is read at every step.
    for (int position = 0;; position += kStep) {
        frames.push_back(frameAt(area, position));
        if (position >= bar->maximum())
            break;
    }
    painted.requirePainted("column pass");
    return frames;
}

void report(benchmark::State& state, const char* name, const FrameSummary& s) {
    const std::string prefix(name);
    state.counters[prefix + "_p99_ms"] = s.p99;
    state.counters[prefix + "_max_ms"] = s.max;
    std::printf("%-26s frames %5zu  mean %6.3f ms  p50 %6.3f ms  p99 %6.3f ms  max %6.3f ms\n", name, s.frames, s.mean,
                s.p50, s.p99, s.max);
}

StoredColumn& stored() {
    static StoredColumn* column = new StoredColumn; // the store outlives every benchmark
    return *column;
}

void BM_ScrollColumnAgainstQListView(benchmark::State& state) {
    StoredColumn& data = stored();
    for (auto _ : state) {
        Column column(data);
        PlainTextList plain(data.texts, kViewport);
        QAbstractScrollArea& table = *column.view.tableView();
        const FrameSummary columnFirst = summariseFrames(scrollThrough(table));
        const FrameSummary plainFirst = summariseFrames(scrollThrough(plain.view));
        const FrameSummary columnSecond = summariseFrames(scrollThrough(table));
        const FrameSummary plainSecond = summariseFrames(scrollThrough(plain.view));
        std::printf("\n%d stored statuses, viewport %dx%d, step %d px, %d rows measured\n",
                    column.view.controller()->count(), kViewport.width(), kViewport.height(), kStep,
                    column.view.tableView()->measureCount());
        report(state, "column_first_pass", columnFirst);
        report(state, "qlistview_first_pass", plainFirst);
        report(state, "column_heights_cached", columnSecond);
        report(state, "qlistview_second_pass", plainSecond);
        const double ratio = columnSecond.p99 / plainSecond.p99;
        state.counters["p99_ratio"] = ratio;
        std::printf(
            "heights cached: p99 ratio (column / QListView) %.2f (goal <= %.1f), p99 %.3f ms (goal <= %.1f ms): %s\n",
            ratio, kP99RatioGoal, columnSecond.p99, kP99GoalMs,
            ratio <= kP99RatioGoal && columnSecond.p99 <= kP99GoalMs ? "met" : "MISSED");
    }
}
BENCHMARK(BM_ScrollColumnAgainstQListView)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_StatusesArriveAboveTheReader(benchmark::State& state) {
    StoredColumn& data = stored();
    qint64 nextId = StoredColumn::kFirstId + 1'000'000;
    for (auto _ : state) {
        Column column(data);
        QAbstractScrollArea& table = *column.view.tableView();
        QScrollBar* bar = table.verticalScrollBar();
        scrollThrough(table); // rows measured, pictures decoded
        int position = bar->maximum() / 2;
        frameAt(table, position);
        settle(50);

        const int before = column.view.controller()->count();
        // The row under the reader's eye: it must move by the scrolling alone.
        kit::TableView& rows = *column.view.tableView();
        const kit::IndexPath readerPath = rows.indexPathsForVisibleRows().first();
        const QString readerId = rows.identifierForRow(readerPath);
        const int readerTop = rows.rectForRow(readerPath).top();
        const std::vector<model::Status> arriving = fixtureStatusesWithIds(data.tweets, nextId, kArriving, kAccountId);
        nextId += kArriving;
        std::atomic<bool> written = false;
        // The refresh's write, on a thread of its own as the updaters run it.
        std::thread writer([&] {
            timelines::writeFetchedStatuses(kAccountId, homeTimeline(), arriving, timelines::Placement::top,
                                            QDateTime::currentDateTimeUtc(), false);
            written = true;
        });
        std::vector<double> frames;
        int after = 0;
        QDeadlineTimer deadline(20000);
        while (after < 30 && !deadline.hasExpired()) {
            // A step from where the column is, as the wheel scrolls: the column moves its scroll
            // value when rows arrive above the reader, and a position taken before them would
            // jump it back by their height.
            frames.push_back(frameAt(table, bar->value() + kArrivalStep, "arrival"));
            if (written && column.view.controller()->count() >= before + kArriving)
                ++after;
        }
        writer.join();
        const std::optional<kit::IndexPath> readerNow = rows.indexPathForIdentifier(readerId);
        const int readerMoved = readerNow ? readerTop - rows.rectForRow(*readerNow).top() : -1;
        const FrameSummary s = summariseFrames(frames);
        std::printf("\n%d statuses arriving above the reader while scrolling %d px a frame, %zu frames\n", kArriving,
                    kArrivalStep, frames.size());
        report(state, "arrival", s);
        std::printf("the reader's row moved %d px for %zu steps of %d px\n", readerMoved, frames.size(), kArrivalStep);
        std::printf("worst frame %.3f ms (goal <= %.1f ms): %s; rows now %d\n", s.max, kArrivalGoalMs,
                    s.max <= kArrivalGoalMs ? "met" : "MISSED", column.view.controller()->count());
    }
}
BENCHMARK(BM_StatusesArriveAboveTheReader)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
