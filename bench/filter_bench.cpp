// The mute filters over one 200-status home-timeline page (50 keywords, 100 muted users, 10 muted
// clients, read from the store as a refresh reads them) beside mapping the same page from its bytes. The refresh engine does both for every
// page; the goal is filtering at most 10% of mapping (counter "filter_to_mapping", goal 0.10).

#include "api/JSON.h"
#include "settings/StoreClasses.h"
#include "model/Status.h"
#include "model/StoreConfiguration.h"
#include "settings/FilterMatcher.h"
#include "settings/MuteFilters.h"
#include "store/Realm.h"
#include "support/HomeTimelineFixture.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <chrono>

using namespace nuvra::api;
using namespace nuvra::settings;

namespace {

const QString kAccountId = QStringLiteral("12");

const QByteArray& page() {
    static const QByteArray kBytes = homeTimelineFixture(200);
    return kBytes;
}

std::vector<nuvra::model::Status> mapPage() {
    return nuvra::model::Status::fromJsonArray(JSON::fromData(page()), kAccountId);
}

// Mostly words that do not occur, so every text is searched to its end (the slow case), with a
// few that hold regular-expression characters.
QStringList keywords() {
    QStringList words;
    for (int i = 0; i < 45; ++i)
        words.append(QStringLiteral("mutedword%1").arg(i));
    words << QStringLiteral("C++") << QStringLiteral(":(") << QStringLiteral("a.b|c") << QStringLiteral("(unclosed")
          << QStringLiteral("#NoSuchTag");
    return words;
}

QStringList userIds() {
    QStringList ids;
    for (int i = 0; i < 100; ++i)
        ids.append(QString::number(987654321000000000LL + i));
    return ids;
}

QStringList clients() {
    QStringList sources;
    for (int i = 0; i < 10; ++i)
        sources.append(QStringLiteral("<a href=\"https://spam%1.example\" rel=\"nofollow\">Spam %1</a>").arg(i));
    return sources;
}

// The account's filters, stored as the settings screens store them.
void storeFilters(const QStringList& words, const QStringList& users, const QStringList& sources) {
    static QTemporaryDir dir;
    static bool stored = false;
    if (stored)
        return;
    stored = true;
    nuvra::store::Realm::setDefaultConfiguration(nuvra::model::StoreConfiguration::make(
        dir.filePath(QStringLiteral("filters.realm")), applicationStoreClasses()));
    const auto realm = nuvra::store::Realm::openDefault();
    realm->safeWrite([&] {
        for (const QString& word : words)
            realm->add(KeywordFilter::make(kAccountId, word).object());
        for (const QString& user : users)
            realm->add(UserFilter::make(kAccountId, user, QStringLiteral("muted")).object());
        for (const QString& source : sources)
            realm->add(ClientFilter::make(kAccountId, source).object());
    });
}

// What a refresh does with a page: ask for the account's matcher (built from the store once, kept
// until a filter changes), keep the statuses it passes.
qsizetype filterPage(const std::vector<nuvra::model::Status>& statuses, const QStringList& words,
                     const QStringList& users, const QStringList& sources) {
    storeFilters(words, users, sources);
    const FilterMatcher matcher = FilterMatcher::matcher(kAccountId);
    qsizetype kept = 0;
    for (const auto& status : statuses)
        kept += matcher.matches(status) ? 0 : 1;
    return kept;
}

bool pageMaps(benchmark::State& state, const std::vector<nuvra::model::Status>& statuses) {
    if (statuses.size() != 200) {
        state.SkipWithError("the fixture page does not map to 200 statuses");
        return false;
    }
    return true;
}

void Mapping_Page(benchmark::State& state) {
    if (!pageMaps(state, mapPage()))
        return;
    for (auto _ : state) {
        auto statuses = mapPage();
        benchmark::DoNotOptimize(statuses);
    }
}
BENCHMARK(Mapping_Page)->Unit(benchmark::kMicrosecond);

void Filtering_Page(benchmark::State& state) {
    const auto statuses = mapPage();
    if (!pageMaps(state, statuses))
        return;
    const QStringList words = keywords(), users = userIds(), sources = clients();
    qsizetype kept = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(kept = filterPage(statuses, words, users, sources));
    state.counters["kept"] = double(kept);
}
BENCHMARK(Filtering_Page)->Unit(benchmark::kMicrosecond);

// Both side by side in each iteration; the reported time is the filtering.
void Filtering_ToMapping(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    if (!pageMaps(state, mapPage()))
        return;
    const QStringList words = keywords(), users = userIds(), sources = clients();
    Clock::duration mapping{}, filtering{};
    for (auto _ : state) {
        const auto start = Clock::now();
        const auto statuses = mapPage();
        const auto mapped = Clock::now();
        benchmark::DoNotOptimize(filterPage(statuses, words, users, sources));
        const auto filtered = Clock::now();
        mapping += mapped - start;
        filtering += filtered - mapped;
        state.SetIterationTime(std::chrono::duration<double>(filtered - mapped).count());
    }
    state.counters["filter_to_mapping"] = double(filtering.count()) / double(std::max<Clock::rep>(1, mapping.count()));
    state.counters["goal"] = 0.10;
}
BENCHMARK(Filtering_ToMapping)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
