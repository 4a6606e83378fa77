// Decoding a 200-status home-timeline page and mapping it into Status values, beside Qt's own
// JSON reader parsing the same bytes (the time to beat), side by side in one run.

#include "api/JSON.h"
#include "model/Status.h"
#include "support/HomeTimelineFixture.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QLoggingCategory>

#include <benchmark/benchmark.h>

using namespace nuvra::api;

// The generated page carries some entity indices past the end of their texts; the notes the
// mapping logs about them are not what is measured.
static const bool kQuietModel = [] {
    QLoggingCategory::setFilterRules(QStringLiteral("nuvra.model.info=false"));
    return true;
}();

using nuvra::model::Status;

namespace {

const QByteArray& page() {
    static const QByteArray kBytes = homeTimelineFixture(200);
    return kBytes;
}

std::vector<Status> decodeAndMap(const QByteArray& bytes) {
    return Status::fromJsonArray(JSON::fromData(bytes), QStringLiteral("1001"));
}

void BM_QtParse(benchmark::State& state) {
    for (auto _ : state) {
        QJsonDocument document = QJsonDocument::fromJson(page());
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(qint64(state.iterations()) * page().size());
}

void BM_DecodeAndMapStatuses(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<Status> statuses = decodeAndMap(page());
        if (statuses.size() != 200)
            state.SkipWithError("not every status of the page mapped");
        benchmark::DoNotOptimize(statuses);
    }
    state.SetBytesProcessed(qint64(state.iterations()) * page().size());
}

// Both in the same iteration, alternating, so the ratio does not depend on the machine's mood.
void BM_MappingAgainstQtParse(benchmark::State& state) {
    qint64 qtNanoseconds = 0;
    qint64 oursNanoseconds = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        QJsonDocument document = QJsonDocument::fromJson(page());
        benchmark::DoNotOptimize(document);
        qtNanoseconds += timer.nsecsElapsed();

        timer.start();
        std::vector<Status> statuses = decodeAndMap(page());
        benchmark::DoNotOptimize(statuses);
        oursNanoseconds += timer.nsecsElapsed();
    }
    state.counters["ratio"] = double(oursNanoseconds) / double(qMax<qint64>(1, qtNanoseconds));
    state.counters["qt_ms"] = double(qtNanoseconds) / 1e6 / double(state.iterations());
    state.counters["ours_ms"] = double(oursNanoseconds) / 1e6 / double(state.iterations());
}

} // namespace

BENCHMARK(BM_QtParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeAndMapStatuses)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MappingAgainstQtParse)->Unit(benchmark::kMillisecond);
