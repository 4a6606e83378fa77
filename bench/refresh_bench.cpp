// One refresh of a 200-status page, from the reply's bytes to the update of a real table view fed
// from the store, over a stored home timeline of 10,000 statuses; beside decoding and mapping the
// same page alone (the time to compare with), alternating in one run. The goal is a ratio of at
// most 3.

#include "api/JSON.h"
#include "settings/StoreClasses.h"
#include "model/StoreConfiguration.h"
#include "model/Timelines.h"
#include "kit/TableView.h"
#include "kit/TableViewCell.h"
#include "kit/TableViewChangeSet.h"
#include "settings/MuteFilters.h"
#include "store/Realm.h"
#include "support/HomeTimelineFixture.h"
#include "timelines/PersistedTimelineController.h"
#include "timelines/TimelineWrite.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace nuvra::api;
using namespace nuvra::settings;

using namespace nuvra;
using namespace nuvra::timelines;

// Runs during static initialisation, so the rules are in force before a benchmark starts and these
// messages add nothing to the timed stretches.
static const bool kQuiet = [] {
    QLoggingCategory::setFilterRules(QStringLiteral("nuvra.model.info=false\nnuvra.timelines.debug=false"));
    return true;
}();

namespace {

const QString kAccount = QStringLiteral("1001");
constexpr int kStored = 10000;

// Generated on the first call and kept. That call comes from BenchStore's constructor, so making
// the page is never part of a timed stretch.
const QByteArray& page() {
    static const QByteArray kBytes = homeTimelineFixture(200);
    return kBytes;
}

// Parses the bytes anew on each call, so every caller gets Status values of its own. It is both
// the time compared with and the first part of the timed refresh.
std::vector<model::Status> decodeAndMap() {
    return model::Status::fromJsonArray(JSON::fromData(page()), kAccount);
}

class RowCell : public nuvra::kit::TableViewCell {
public:
    RowCell() : TableViewCell(QStringLiteral("row")) {}
    QString text;
};

// A column's table: rows from the controller, named by its row identifiers, changes applied as
// the table's batch updates. Counts what it is handed.
class TableTimelineView final : public TimelineListView, public nuvra::kit::TableViewDataSource {
public:
    TableTimelineView() {
        table.registerCell(QStringLiteral("row"), [] { return new RowCell; });
        table.setRowHeight(80);
        table.resize(400, 900);
        table.show();
    }
    // The controller takes the view when it is created, so the view has to exist first and learns
    // of its controller here. Until then numberOfRows answers 0.
    void attach(PersistedTimelineController* c) {
        controller = c;
        table.setDataSource(this);
    }
    int numberOfRows(const nuvra::kit::TableView&, int) const override { return controller ? controller->count() : 0; }
    QString identifierForRow(const nuvra::kit::TableView&, nuvra::kit::IndexPath path) const override {
        return controller->rowIdentifier(path.row);
    }
    nuvra::kit::TableViewCell* cellForRow(nuvra::kit::TableView& t, nuvra::kit::IndexPath path) override {
        // The cast relies on the constructor having registered RowCell as the maker for "row".
        auto* cell = static_cast<RowCell*>(t.dequeueReusableCell(QStringLiteral("row")));
        cell->text = controller->statusAt(path.row).displayText();
        return cell;
    }

    void reload(bool) override {
        ++reloads;
        table.reloadData();
    }
    // The table is changed inside this call, so a wait that ends on the new count has the table's
    // work behind it. The two sizes describe the latest update only; read them before causing
    // another.
    void update(const QList<int>& deletions, const QList<int>& insertions, const QList<int>& modifications) override {
        ++updates;
        lastInsertions = int(insertions.size());
        lastDeletions = int(deletions.size());
        table.performBatchUpdates(nuvra::kit::tableUpdatesFromChangeSet(deletions, insertions, modifications));
    }
    void reloadAnimated() override {}
    void endRefreshing() override {}
    void scrollToRow(int) override {}
    bool scrollToLastUnread() override { return false; }

    nuvra::kit::TableView table;
    PersistedTimelineController* controller = nullptr;
    int reloads = 0;
    int updates = 0;
    int lastInsertions = 0;
    int lastDeletions = 0;
};

// Fetches nothing and never calls back, which leaves the benchmark's own writes as the source of
// changes.
class IdleUpdater final : public PersistedTimelineUpdater {
public:
    void update(bool, std::function<void()>) override {}
    void loadMore(std::function<void(int)>) override {}
};

model::Timeline homeOf(store::Realm& realm) {
    return model::HomeTimeline::find(realm, kAccount);
}

// `before` must be read ahead of the write: an update already counted in it would not end the
// loop.
void waitForUpdate(TableTimelineView& view, int before) {
    while (view.updates == before)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

// A store holding the account's home timeline with kStored statuses older than the page's.
struct BenchStore {
    BenchStore() {
        // The configuration has to be set before openDefault, which takes its file and classes
        // from it.
        store::Realm::setDefaultConfiguration(
            model::StoreConfiguration::make(dir.filePath(QStringLiteral("default.realm")), applicationStoreClasses()));
        realm = store::Realm::openDefault();
        // Finds the page's smallest id, m. The pre-decrement below then gives the stored statuses
        // m - 1 down to m - 10000, all distinct and older than the page.
        qint64 nextId = std::numeric_limits<qint64>::max();
        for (const model::Status& s : decodeAndMap())
            nextId = std::min(nextId, s.idValue());
        realm->safeWrite([&] { realm->add(model::HomeTimeline::make(kAccount).object()); });
        // 10,000 statuses in steps of 200 make 50 transactions, each appending below the last. The
        // step has to match the page's size, or the count checked before the measurement is wrong.
        for (int written = 0; written < kStored; written += 200) {
            std::vector<store::Object> objects;
            for (model::Status& s : decodeAndMap()) {
                s.setId(QString::number(--nextId));
                objects.push_back(s.object());
            }
            realm->safeWrite([&] {
                store::List list = homeOf(*realm).statuses().list();
                list.append(objects);
            });
        }
    }
    // Declared before the realm, so the realm reference is released before the directory is
    // deleted.
    QTemporaryDir dir;
    store::RealmRef realm;
};

// Takes the page just inserted off the top again, so every iteration starts from kStored.
void removeTop(store::Realm& realm, TableTimelineView& view, int count) {
    const int before = view.updates;
    realm.safeWrite([&] {
        const store::List list = homeOf(realm).statuses().list();
        std::vector<store::Object> top;
        // Gathers the objects before removing the first, so positions 0 to count - 1 are read from
        // an unchanged list.
        for (int i = 0; i < count; ++i)
            top.push_back(list.at(i));
        for (const store::Object& object : top)
            realm.removeCascading(object);
    });
    // Without this wait the deletion's update could be taken for the next iteration's insertion.
    waitForUpdate(view, before);
}

void BM_RefreshAgainstDecodeAndMap(benchmark::State& state) {
    BenchStore bench;
    TableTimelineView view;
    const TimelineAccount account = TimelineAccount::stored(kAccount, QStringLiteral("bench"));
    auto controller =
        PersistedTimelineController::create(account, homeOf(*bench.realm), std::make_shared<IdleUpdater>(), &view,
                                            QStringLiteral("Timeline"), true, std::nullopt);
    view.attach(controller.get());
    view.table.scrollToRow({0, 100});
    controller->load();
    // The first reload ends the wait; the count then shows whether all stored rows came with it.
    while (view.reloads == 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    if (controller->count() != kStored) {
        state.SkipWithError("the stored timeline was not set up");
        return;
    }

    // Looks the timeline up in the realm it is called with, rather than capturing one found
    // through another realm.
    const TimelineLocator locate = [](store::Realm& realm) { return homeOf(realm); };
    qint64 mapNanoseconds = 0;
    qint64 refreshNanoseconds = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        // `mapped` lives until the iteration ends, so freeing it falls outside both timed
        // stretches.
        timer.start();
        std::vector<model::Status> mapped = decodeAndMap();
        benchmark::DoNotOptimize(mapped);
        mapNanoseconds += timer.nsecsElapsed();

        const int before = view.updates;
        timer.start();
        // Decoding is repeated inside this stretch, so the ratio covers the whole refresh: 10 ms
        // of mapping and 25 ms of refresh give 2.5, within the goal of 3.
        const TimelineWriteResult written =
            writeFetchedStatuses(kAccount, locate, decodeAndMap(), Placement::top, QDateTime::currentDateTimeUtc());
        waitForUpdate(view, before);
        refreshNanoseconds += timer.nsecsElapsed();
        if (!written.written || view.lastInsertions != 200) {
            state.SkipWithError("the page did not arrive as one insertion of 200 rows");
            break;
        }
        // Left out of both sums but not of the library's own time per iteration, so the counters
        // are the figures to read.
        removeTop(*bench.realm, view, 200);
    }
    state.counters["ratio"] = double(refreshNanoseconds) / double(qMax<qint64>(1, mapNanoseconds));
    state.counters["decode_map_ms"] = double(mapNanoseconds) / 1e6 / double(state.iterations());
    state.counters["refresh_ms"] = double(refreshNanoseconds) / 1e6 / double(state.iterations());
}

} // namespace

// A fixed count spares the library's trial runs, each of which would fill the store again.
BENCHMARK(BM_RefreshAgainstDecodeAndMap)->Unit(benchmark::kMillisecond)->Iterations(20);
