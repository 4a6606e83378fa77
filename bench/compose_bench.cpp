// The composer's two speed goals. A keystroke at the end of a 280-character composition whose
// caret sits in a mention, with 5,000 stored users: the count update and the mention suggestions
// (counter "keystroke_ms", goal 2 ms on the main thread). And a 15 MB video uploaded in chunks to
// the local service: the longest the main thread's event loop went without a turn while the upload
// ran (counter "max_event_loop_gap_ms", goal 8 ms).
#include "api/ApiSettings.h"
#include "api/TwitterClient.h"
#include "compose_screens/ComposeTextField.h"
#include "compose_screens/ComposeViewController.h"
#include "compose_screens/UserSuggestionView.h"
#include "model/Account.h"
#include "model/StoreConfiguration.h"
#include "platform/DispatchQueue.h"
#include "settings/StoreClasses.h"
#include "store/Realm.h"
#include "support/BenchService.h"
#include "support/FrameClock.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <atomic>

using namespace nuvra;

namespace {

// Times two pieces of the composer's work and reports them as counters beside their goals. The
// keystroke run fills a temporary store, shows a composer and sends one key per iteration, with
// its own wall and CPU readings around that key. The upload run starts the transfer on a worker
// queue and meanwhile turns the main thread's event loop by hand, while a zero-interval timer
// measures how long the loop went between ticks. Totals and maxima live outside the iteration
// loops and become counters after them.
const QString kAccountId = QStringLiteral("1000000001");

// Member order matters: dir is made before realm and destroyed after it, so the folder outlives
// this handle to the store. The default configuration must be set before openDefault, which is
// given no path of its own.
struct Store {
    Store() {
        store::Realm::setDefaultConfiguration(model::StoreConfiguration::make(
            dir.filePath(QStringLiteral("default.realm")), settings::applicationStoreClasses()));
        realm = store::Realm::openDefault();
        realm->safeWrite([&] {
            for (int i = 0; i < 5000; ++i) {
                model::User user = model::User::make();
                user.setId(QString::number(5000000 + i));
                // The names share the prefix that the benchmark types: user 12 becomes user_12_12,
                // and user 120 becomes user_120_23 because 120 % 97 is 23.
                user.setScreenName(QStringLiteral("user_%1_%2").arg(i).arg(i % 97));
                user.setName(QStringLiteral("User %1").arg(i));
                realm->add(user.object(), store::UpdatePolicy::Modified);
            }
        });
    }
    QTemporaryDir dir;
    store::RealmRef realm;
};

void BM_KeystrokeInA280CharacterComposition(benchmark::State& state) {
    // Static, so the users are written once per process and before the first timed iteration, even
    // when the benchmark is repeated.
    static Store store;
    model::Account account = model::Account::make();
    account.setId(kAccountId);
    account.setScreenName(QStringLiteral("nuvra_demo"));
    QWidget window;
    // The window is the parent and deletes the composer when it goes out of scope.
    auto* composer = new compose_screens::ComposeViewController(account, std::nullopt, {}, {}, std::nullopt, &window);
    window.resize(680, 420);
    composer->resize(680, 420);
    window.show();
    // 270 letters plus the 8 characters of the space and mention make 278; the timed key makes 279
    // and turns the mention into @user_12.
    const QString base = QString(270, QLatin1Char('a')) + QStringLiteral(" @user_1");
    QElapsedTimer timer;
    qint64 totalNs = 0;
    qint64 worstNs = 0;
    double worstCpuMs = 0;
    qint64 worstAt = -1;
    qint64 count = 0;
    double totalCpuMs = 0;
    for (auto _ : state) {
        // Resetting the text stays outside the timing. Without the reset, the text would grow by a
        // character per iteration and later keystrokes would measure a different mention.
        state.PauseTiming();
        composer->composeField()->setPlainText(base);
        composer->composeField()->moveCursor(QTextCursor::End);
        composer->composeField()->setFocus();
        state.ResumeTiming();
        timer.start();
        const FrameClock cpu;
        // The key events are delivered inside this call, so the readings cover what the composer
        // does in direct response, not work it leaves for a later turn of the event loop.
        QTest::keyClick(composer->composeField(), Qt::Key_2);
        const qint64 ns = timer.nsecsElapsed();
        const double cpuMs = cpu.cpuMs();
        totalCpuMs += cpuMs;
        totalNs += ns;
        // Time, CPU time and index are taken together, so all three describe the same keystroke.
        // The index counts from 0, and a tie keeps the earlier one.
        if (ns > worstNs) {
            worstNs = ns;
            worstCpuMs = cpuMs;
            worstAt = count;
        }
        ++count;
    }
    // Nanoseconds to a mean in milliseconds: 200 keystrokes taking 300,000,000 ns in total give
    // 1.5. The lower bound of 1 avoids dividing by zero.
    state.counters["keystroke_ms"] = double(totalNs) / double(std::max<qint64>(1, count)) / 1e6;
    state.counters["worst_keystroke_ms"] = double(worstNs) / 1e6;
    // Its CPU time (a worst keystroke that waited has little) and which keystroke it was (the first
    // pays for what the composer makes on first need).
    state.counters["worst_keystroke_cpu_ms"] = worstCpuMs;
    state.counters["worst_keystroke_index"] = double(worstAt);
    state.counters["keystroke_cpu_ms"] = totalCpuMs / double(std::max<qint64>(1, count));
    // The list's size after the last keystroke; a zero here would mean that the timings did not
    // include filling a list of suggestions.
    state.counters["suggestions"] = double(composer->userSuggestionView()->suggestions().size());
    state.counters["goal_ms"] = 2;
}
BENCHMARK(BM_KeystrokeInA280CharacterComposition)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_Upload15MBVideoMainThreadGap(benchmark::State& state) {
    const BenchService service(QStringLiteral(NUVRA_SERVICE_BINARY),
                               QStringLiteral(NUVRA_SOURCE_DIR "/service/data/sample.json"));
    if (!service.isRunning()) {
        state.SkipWithError("the local service does not start");
        return;
    }
    api::ApiSettings settings = service.apiSettings();
    settings.mediaStatusDelayScale = 0.001;
    api::ApiSettings::setCurrent(settings);
    const auto client = api::TwitterClient::client(
        {QStringLiteral("1000000001"), QStringLiteral("1000000001-NuvraDemoAccessToken0000000000000000000"),
         QStringLiteral("NuvraDemoTokenSecret000000000000000000000000")});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("video.mp4"));
    {
        // The inner scope closes the file, and so flushes it, before the upload reads it by path.
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        QByteArray chunk(1024 * 1024, '\0');
        for (int i = 0; i < 15; ++i) {
            // The start value shifts with i, so no two of the 15 chunks are alike: byte 3 of chunk
            // 2 is 62 + 21 = 83, while byte 3 of chunk 0 is 21.
            for (qsizetype j = 0; j < chunk.size(); ++j)
                chunk[j] = char((i * 31 + j * 7) & 0xff);
            file.write(chunk);
        }
    }
    // Kept across the iterations, so the counters give the worst of all uploads. The two maxima
    // are taken separately and may come from different ticks.
    double worstGapMs = 0, worstGapCpuMs = 0;
    for (auto _ : state) {
        // 0 while the upload runs, 1 on success, 2 on failure. It is atomic because the callbacks
        // are handed to a worker queue while the main thread polls it. They hold it by reference,
        // so the iteration must not end before one of them has set it.
        std::atomic<int> done = 0;
        // Off the main thread, as the composer's post does: the main thread only relays requests.
        platform::DispatchQueue::global(platform::QualityOfService::UserInitiated).async([&] {
            client->uploadMediaFile(
                QUrl::fromLocalFile(path), QStringLiteral("video/mp4"), api::TwitterClient::MediaCategory::tweetVideo,
                platform::DispatchQueue::global(platform::QualityOfService::UserInitiated),
                [&](const api::JSON&) { done = 1; }, [&](const api::RequestError&) { done = 2; });
        });
        FrameClock gap;
        QTimer ticker;
        // A zero interval fires whenever the loop gets round to it, so the time between two ticks
        // is how long other main-thread work held the loop.
        ticker.setInterval(0);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            worstGapMs = std::max(worstGapMs, gap.wallMs());
            worstGapCpuMs = std::max(worstGapCpuMs, gap.cpuMs());
            gap.restart();
        });
        ticker.start();
        // The 5 ms limit makes processEvents return regularly, so that done is looked at again
        // even while events keep coming.
        while (done == 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ticker.stop();
        // A failed upload may have sent little, and its small gaps would look like a good result.
        if (done == 2)
            state.SkipWithError("the upload failed");
    }
    state.counters["max_event_loop_gap_ms"] = worstGapMs;
    state.counters["max_event_loop_gap_cpu_ms"] = worstGapCpuMs;
    state.counters["goal_ms"] = 8;
}
BENCHMARK(BM_Upload15MBVideoMainThreadGap)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
