// Decoding a 200-status home-timeline page: our JSON value beside Qt's reader and simdjson's bare
// parse (the limit) on the same bytes. The ratio to watch is JSON/Parse over QJsonDocument/Parse.

#include "api/JSON.h"
#include "support/HomeTimelineFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>
#include <simdjson.h>

using namespace nuvra::api;

namespace {

// Compares three JSON readers on the same bytes, first for parsing alone and then, for two of
// them, for parsing plus reading the fields a status mapping needs; it also times turning a JSON
// value back into text. The page is built once, on first use, and shared by reference, so its
// construction is not repeated in the timed loops. The reader comparisons first check that the
// page decodes, then loop, then report throughput from the page's size. The description benchmarks
// run on a value made before their loop.
const QByteArray& page() {
    static const QByteArray kBytes = homeTimelineFixture(200);
    return kBytes;
}

// The page must decode completely in every reader, or the timings compare failures.
bool pageDecodes(benchmark::State& state) {
    // The conditions below run left to right, so the optional is tested before its size is read. A
    // document that is not an array yields an empty one from array() and fails the size test.
    const auto statuses = JSON::fromData(page()).asArray();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(page(), &error);
    if (!statuses || statuses->size() != 200 || error.error != QJsonParseError::NoError ||
        document.array().size() != 200) {
        state.SkipWithError("the fixture page does not decode to 200 statuses");
        return false;
    }
    return true;
}

// Call it after the loop, when the iteration count is final: 1,000 iterations over a page of
// 400,000 bytes count as 400,000,000 bytes, which the library divides by the time to give a rate.
void setBytes(benchmark::State& state) {
    state.SetBytesProcessed(qint64(state.iterations()) * page().size());
    state.counters["page_bytes"] = double(page().size());
}

void JSON_Parse(benchmark::State& state) {
    if (!pageDecodes(state))
        return;
    for (auto _ : state) {
        // The value is made and destroyed inside the loop, so the time includes freeing it as well
        // as parsing. DoNotOptimize keeps the compiler from dropping a result that nobody reads.
        JSON json = JSON::fromData(page());
        benchmark::DoNotOptimize(json);
    }
    setBytes(state);
}
BENCHMARK(JSON_Parse)->Unit(benchmark::kMicrosecond);

void QJsonDocument_Parse(benchmark::State& state) {
    if (!pageDecodes(state))
        return;
    for (auto _ : state) {
        // Same shape as the loop for our own value, destruction included, so that the two times
        // can be compared.
        QJsonDocument document = QJsonDocument::fromJson(page());
        benchmark::DoNotOptimize(document);
    }
    setBytes(state);
}
BENCHMARK(QJsonDocument_Parse)->Unit(benchmark::kMicrosecond);

void Simdjson_BareParse(benchmark::State& state) {
    if (!pageDecodes(state))
        return;
    // Outside the loop, so its buffers are reused from one parse to the next. The element refers
    // to the parser's memory and is valid only until the next parse, which is why nothing keeps
    // it.
    simdjson::dom::parser parser;
    for (auto _ : state) {
        // By default this call copies the bytes into a buffer with the padding simdjson needs past
        // the end, so that copy is part of the time. No QString is made.
        auto element = parser.parse(page().constData(), size_t(page().size()));
        benchmark::DoNotOptimize(element);
    }
    setBytes(state);
}
BENCHMARK(Simdjson_BareParse)->Unit(benchmark::kMicrosecond);

// Parsing and then reading what a status mapping reads of every status: texts converted to
// QString, numbers, nested lookups.
qint64 readStatuses(const JSON& page) {
    // The sum gives the reads a result that the caller can pass to DoNotOptimize. A text of 5
    // characters, an id of 2 and a favourite count of 3 add up to 10; missing texts and counts add
    // 0.
    qint64 total = 0;
    const JSON::Array statuses = page.asArray().value_or(JSON::Array());
    for (const JSON& item : statuses) {
        // For a retweet the fields are read from the nested original, otherwise from the item
        // itself. The overload for QJsonDocument makes the same choice; a field added to one must
        // be added to the other, or the two benchmarks no longer do the same work.
        const JSON status = item.memberIfPresent("retweeted_status").value_or(item);
        total += status["full_text"].asString().value_or(QString()).size();
        total += status["id_str"].asString().value_or(QString()).size();
        total += status["user"]["screen_name"].asString().value_or(QString()).size();
        total += status["user"]["profile_image_url_https"].asString().value_or(QString()).size();
        total += status["favorite_count"].asInteger().value_or(0);
        total += status["extended_entities"]["media"][0]["media_url_https"].asString().value_or(QString()).size();
        total += status["entities"]["urls"][0]["expanded_url"].asString().value_or(QString()).size();
        total += status["quoted_status"]["full_text"].asString().value_or(QString()).size();
    }
    return total;
}

qint64 readStatuses(const QJsonDocument& page) {
    qint64 total = 0;
    const QJsonArray statuses = page.array();
    for (const QJsonValue& value : statuses) {
        const QJsonObject item = value.toObject();
        const QJsonObject status = item.contains(QLatin1String("retweeted_status"))
                                       ? item.value(QLatin1String("retweeted_status")).toObject()
                                       : item;
        total += status.value(QLatin1String("full_text")).toString().size();
        total += status.value(QLatin1String("id_str")).toString().size();
        const QJsonObject user = status.value(QLatin1String("user")).toObject();
        total += user.value(QLatin1String("screen_name")).toString().size();
        total += user.value(QLatin1String("profile_image_url_https")).toString().size();
        total += qint64(status.value(QLatin1String("favorite_count")).toDouble());
        // Indexing a QJsonValue that lacks the key or position gives an undefined value, and
        // toString then gives an empty string, so a status without media adds 0 and needs no
        // check.
        total +=
            status
                .value(QLatin1String("extended_entities"))[QLatin1String("media")][0][QLatin1String("media_url_https")]
                .toString()
                .size();
        total += status.value(QLatin1String("entities"))[QLatin1String("urls")][0][QLatin1String("expanded_url")]
                     .toString()
                     .size();
        total += status.value(QLatin1String("quoted_status"))[QLatin1String("full_text")].toString().size();
    }
    return total;
}

void JSON_ParseAndReadStatuses(benchmark::State& state) {
    if (!pageDecodes(state))
        return;
    // The parsed value is a temporary, so parsing, reading and freeing all fall within the
    // iteration.
    for (auto _ : state)
        benchmark::DoNotOptimize(readStatuses(JSON::fromData(page())));
    setBytes(state);
}
BENCHMARK(JSON_ParseAndReadStatuses)->Unit(benchmark::kMicrosecond);

void QJsonDocument_ParseAndReadStatuses(benchmark::State& state) {
    if (!pageDecodes(state))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(readStatuses(QJsonDocument::fromJson(page())));
    setBytes(state);
}
BENCHMARK(QJsonDocument_ParseAndReadStatuses)->Unit(benchmark::kMicrosecond);

// Describing a value nested `depth` levels deep (arrays and objects in turn, no indent, so the
// text grows linearly): the time per level should stay flat as the depth grows (the fitted
// complexity should read N).
JSON nestedValue(int depth) {
    // Built from the inside out: even levels wrap in an array, odd ones in an object. Depth 2
    // starts from 7, makes {"k": 7} at level 1 and [{"k": 7}, null] at level 0; depth 0 returns
    // the bare 7. Both branches convert to JSON because the conditional needs one common type.
    JSON value(7);
    for (int level = depth - 1; level >= 0; --level)
        value = level % 2 == 0 ? JSON(JSON::Array{value, nullptr}) : JSON(JSON::Object{{QStringLiteral("k"), value}});
    return value;
}

void JSON_PrettyDescriptionOfDeepNesting(benchmark::State& state) {
    // Built before the loop, so only the describing is timed.
    const JSON value = nestedValue(int(state.range(0)));
    for (auto _ : state) {
        QString text = value.prettyDescription(QString());
        benchmark::DoNotOptimize(text);
    }
    // Gives the library the depth that belongs to this run's time; the fit requested by
    // Complexity() needs it.
    state.SetComplexityN(state.range(0));
}
// Runs at depths 256, 1024 and 4096, each four times the last, so linear work should take about
// four times as long at each step.
BENCHMARK(JSON_PrettyDescriptionOfDeepNesting)
    ->RangeMultiplier(4)
    ->Range(256, 4096)
    ->Complexity()
    ->Unit(benchmark::kMicrosecond);

// The same for a page of statuses as the service sends it, for scale.
void JSON_PrettyDescriptionOfPage(benchmark::State& state) {
    const JSON json = JSON::fromData(page());
    for (auto _ : state) {
        QString text = json.prettyDescription();
        benchmark::DoNotOptimize(text);
    }
    // The rate counts the bytes of the page that was parsed, not the length of the text produced.
    setBytes(state);
}
BENCHMARK(JSON_PrettyDescriptionOfPage)->Unit(benchmark::kMicrosecond);

} // namespace
