// The status detail screen, side by side in one run on the offscreen platform:
// (a) opening a stored status whose chain of 20 stored ancestors lies above it: from the push of the
//     screen to its focused row painted, beside pushing a plain label with the same text;
// (b) 50 replies arriving, five at a time, while the reader scrolls the replies up and down: the
//     time of every frame (the scroll step, the rows that come in, the viewport painted).
// The service's address is a closed loopback port: what the screen asks for fails at once. The
// screen opens from a row of a timeline, so the statuses are laid out and painted once before
// (support/StatusTextWarmUp.h): the first opening pays for the detail's own fonts, not for the
// process's first.
#include "api/ApiSettings.h"
#include "api/JSON.h"
#include "detail/LoadStatusDetailView.h"
#include "detail/StatusDetailView.h"
#include "kit/NavigationStack.h"
#include "model/Account.h"
#include "model/StoreConfiguration.h"
#include "settings/StoreClasses.h"
#include "store/Realm.h"
#include "support/FixturePictures.h"
#include "support/FrameClock.h"
#include "support/FrameSummary.h"
#include "support/HomeTimelineFixture.h"
#include "support/ScrollFrames.h"
#include "support/StatusTextWarmUp.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QLabel>
#include <QScrollBar>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace nuvra;

namespace {

constexpr int kAncestors = 20;
constexpr int kReplies = 50;
constexpr double kOpenGoalMs = 33.0;
constexpr double kFrameGoalMs = 8.0;
const QString kAccountId = QStringLiteral("1000000001");

struct Fixture {
    QTemporaryDir dir;
    store::RealmRef realm;
    model::Account account;
    std::vector<model::Status> statuses;

    Fixture() {
        api::ApiSettings::setCurrent(api::ApiSettings::forServiceRoot(QUrl(QStringLiteral("http://127.0.0.1:9/"))));
        store::Realm::setDefaultConfiguration(model::StoreConfiguration::make(
            dir.filePath(QStringLiteral("default.realm")), settings::applicationStoreClasses()));
        realm = store::Realm::openDefault();
        account = model::Account::make();
        account.setId(kAccountId);
        account.setScreenName(QStringLiteral("nuvra_demo"));
        statuses = model::Status::fromJsonArray(api::JSON::fromData(homeTimelineFixture(200)), kAccountId);
        // The pictures from a loopback server: the rows load them as they would from the service.
        int picture = 0;
        for (model::Status& status : statuses)
            FixturePictures::shared().use(status, picture);
        warmUpStatusText(statuses, 420);
        // Oldest last in the fixture: each of the newest 21 answers the one after it.
        realm->safeWrite([&] {
            for (int i = 0; i <= kAncestors; ++i) {
                model::Status status = statuses[size_t(i)].shownStatus();
                status.setAccountId(kAccountId);
                if (status.quotedStatus().isNull())
                    status.setQuotedStatusId(std::nullopt);
                status.setInReplyToStatusId(
                    i < kAncestors ? std::optional<QString>(statuses[size_t(i + 1)].shownStatus().id()) : std::nullopt);
                realm->add(status.object(), store::UpdatePolicy::Modified);
            }
        });
    }
};

Fixture& fixture() {
    static Fixture made;
    return made;
}

void settle(int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// (a) The click opens the screen: pushed, laid out, the focused row painted.
void BM_OpenStoredStatus(benchmark::State& state) {
    Fixture& f = fixture();
    const QString focusedId = f.statuses[0].shownStatus().id();
    kit::NavigationStack stack;
    stack.resize(420, 800);
    stack.push(new QWidget, false);
    stack.show();
    settle(50);
    QImage canvas(420, 800, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> ours, oursCpu, plain;
    for (auto _ : state) {
        FrameClock timer;
        auto* screen = new detail::LoadStatusDetailView(focusedId, f.account);
        stack.push(screen, false);
        while (!(screen->detailView() && screen->detailView()->focusedCell() &&
                 screen->detailView()->focusedCell()->isVisible()))
            QCoreApplication::processEvents();
        screen->render(&canvas);
        ours.push_back(timer.wallMs());
        oursCpu.push_back(timer.cpuMs());
        stack.pop(false);
        settle(20);

        timer.restart();
        auto* label = new QLabel(f.statuses[0].shownStatus().displayText());
        label->setWordWrap(true);
        stack.push(label, false);
        QCoreApplication::processEvents();
        label->render(&canvas);
        plain.push_back(timer.wallMs());
        stack.pop(false);
        settle(20);
    }
    const FrameSummary open = summariseFrames(ours, kOpenGoalMs);
    const FrameSummary label = summariseFrames(plain, kOpenGoalMs);
    state.counters["open_p50_ms"] = open.p50;
    state.counters["open_max_ms"] = open.max;
    state.counters["open_cpu_max_ms"] = summariseFrames(oursCpu, kOpenGoalMs).max;
    state.counters["label_p50_ms"] = label.p50;
    state.counters["ratio"] = label.p50 > 0 ? open.p50 / label.p50 : 0;
    state.counters["over_goal"] = double(open.over);
}
BENCHMARK(BM_OpenStoredStatus)->Iterations(20)->Unit(benchmark::kMillisecond);

// (b) Replies found while the reader scrolls: five more every fourth frame, 50 in all.
void BM_RepliesArriveWhileScrolling(benchmark::State& state) {
    Fixture& f = fixture();
    std::vector<double> frames, cpuFrames;
    for (auto _ : state) {
        detail::StatusDetailView view(f.statuses[30], f.account);
        view.resize(420, 800);
        view.show();
        settle(50);
        detail::StatusReplies initial{
            .status = f.statuses[30], .loneReplies = std::vector<model::Status>(), .threadedReplies = {}};
        for (int i = 0; i < 10; ++i)
            initial.loneReplies->push_back(f.statuses[size_t(40 + i)]);
        view.addReplies(initial);
        settle(50);
        kit::TableView& table = *view.tableView();
        const PaintWatch painted(table.viewport());
        int added = 0;
        int direction = 24;
        for (size_t frame = 0; added < kReplies || frame % 4 != 0; ++frame) {
            if (frame % 4 == 0 && added < kReplies) {
                detail::StatusReplies found{
                    .status = f.statuses[30], .loneReplies = std::vector<model::Status>(), .threadedReplies = {}};
                for (int i = 0; i < 5; ++i)
                    found.loneReplies->push_back(f.statuses[size_t(60 + added + i)]);
                added += 5;
                const FrameClock timer;
                view.addReplies(found);
                const double adding = timer.wallMs();
                const double addingCpu = timer.cpuMs();
                QScrollBar* bar = table.verticalScrollBar();
                if (bar->value() + direction > bar->maximum() || bar->value() + direction < 0)
                    direction = -direction;
                double cpu = 0;
                frames.push_back(adding + scrollFrame(table, bar->value() + direction, "replies", frame, &cpu));
                cpuFrames.push_back(addingCpu + cpu);
                continue;
            }
            QScrollBar* bar = table.verticalScrollBar();
            if (bar->value() + direction > bar->maximum() || bar->value() + direction < 0)
                direction = -direction;
            double cpu = 0;
            frames.push_back(scrollFrame(table, bar->value() + direction, "replies", frame, &cpu));
            cpuFrames.push_back(cpu);
        }
        painted.requirePainted("replies");
    }
    const FrameSummary summary = summariseFrames(frames, kFrameGoalMs);
    state.counters["frames"] = double(summary.frames);
    state.counters["p50_ms"] = summary.p50;
    state.counters["p99_ms"] = summary.p99;
    state.counters["max_ms"] = summary.max;
    state.counters["over_8ms"] = double(summary.over);
    const FrameSummary cpu = summariseFrames(cpuFrames, kFrameGoalMs);
    state.counters["cpu_p99_ms"] = cpu.p99;
    state.counters["cpu_max_ms"] = cpu.max;
    state.counters["cpu_over_8ms"] = double(cpu.over);
}
BENCHMARK(BM_RepliesArriveWhileScrolling)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
