/*
 * Keeps the heights and vertical places of a table's rows, numbered flat across all sections. Rows
 * start with a fixed, remembered or estimated height, and measure later replaces it with the real
 * one. Changes only mark the tops from some row on as out of date; ensureTops recomputes them when
 * a place is next asked for. Rows, sectionStarts_ and the id index must agree, since lookups go
 * from one to the other without further checks.
 */
#include "kit/TableRowGeometry.h"

#include <QChar>
#include <QSet>
#include <algorithm>

namespace nuvra::kit {

namespace {
// How many widths a row's measured heights are remembered for, so going back to a recent width
// needs no new measuring.
constexpr int kMeasuredWidthsPerRow = 3;
}

// A section ends where the next one starts, the last one at the end of the rows. With starts 0, 3,
// 5 and nine rows, section 1 has 2 rows and section 2 has 4. An unknown section has 0, which makes
// flatIndex return -1 for it.
int TableRowGeometry::numberOfRows(int section) const {
    if (section < 0 || section >= int(sectionStarts_.size()))
        return 0;
    const int end = section + 1 < int(sectionStarts_.size()) ? sectionStarts_[size_t(section) + 1] : int(rows_.size());
    return end - sectionStarts_[size_t(section)];
}

int TableRowGeometry::flatIndex(IndexPath path) const {
    if (path.row < 0 || path.row >= numberOfRows(path.section))
        return -1;
    return sectionStarts_[size_t(path.section)] + path.row;
}

// Finds the last section starting at or before the index. With starts 0, 3, 5, index 4 becomes
// section 1, row 1. Where an empty section shares its start with the next, the later one wins,
// which is the one that holds the row. The index itself is not checked against the row count.
IndexPath TableRowGeometry::pathForIndex(int index) const {
    const auto it = std::upper_bound(sectionStarts_.begin(), sectionStarts_.end(), index);
    const int section = std::max(0, int(it - sectionStarts_.begin()) - 1);
    return {section, index - (sectionStarts_.empty() ? 0 : sectionStarts_[size_t(section)])};
}

// ---- heights -----------------------------------------------------------------------------------

int TableRowGeometry::estimateFor(IndexPath path) const {
    const int estimate = sizing_.estimatedHeight(path);
    return estimate >= 0 ? estimate : estimatedRowHeight_;
}

std::optional<int> TableRowGeometry::cachedHeight(const QString& id, int width) const {
    const auto found = heightCache_.constFind(id);
    if (found == heightCache_.constEnd())
        return std::nullopt;
    for (const auto& [cachedWidth, height] : *found)
        if (cachedWidth == width)
            return height;
    return std::nullopt;
}

void TableRowGeometry::storeHeight(const QString& id, int width, int height) {
    auto& entries = heightCache_[id];
    for (auto& entry : entries)
        if (entry.first == width) {
            entry.second = height;
            return;
        }
    // Entries stand in the order their widths were first stored, so the front one is the oldest:
    // after 320, 400 and 500, storing 600 drops 320.
    if (int(entries.size()) >= kMeasuredWidthsPerRow)
        entries.erase(entries.begin());
    entries.emplace_back(width, height);
}

// Tries the table's fixed height, then the row's own, then a height remembered for this id and
// width, and last an estimate. A fixed height of 0 from the sizing counts, while a negative one
// means there is none. Only an estimate leaves the row unmeasured. row.id must be set before the
// call, because the remembered heights are found by it.
void TableRowGeometry::setStartingHeight(Row& row, IndexPath path, int width) const {
    const int fixed = fixedRowHeight_ > 0 ? fixedRowHeight_ : sizing_.fixedHeight(path);
    if (fixed >= 0) {
        row.height = fixed;
        row.measured = true;
    } else if (const auto cached = cachedHeight(row.id, width)) {
        row.height = *cached;
        row.measured = true;
    } else {
        row.height = estimateFor(path);
        row.measured = false;
    }
}

void TableRowGeometry::restartHeightsAt(int width) {
    for (size_t i = 0; i < rows_.size(); ++i)
        setStartingHeight(rows_[i], pathForIndex(int(i)), width);
    invalidateTopsFrom(0);
    bandsStale_ = true;
}

void TableRowGeometry::reestimateUnmeasuredRows() {
    for (size_t i = 0; i < rows_.size(); ++i)
        if (!rows_[i].measured)
            rows_[i].height = estimateFor(pathForIndex(int(i)));
    invalidateTopsFrom(0);
}

// A row that has no known height keeps the one it had rather than falling back to the estimate, so
// the rows below stay in place until it is measured.
void TableRowGeometry::restartReloadedRow(int index, IndexPath path, int width) {
    Row& row = rows_[size_t(index)];
    const int height = row.height;
    setStartingHeight(row, path, width);
    if (!row.measured)
        row.height = height;
    if (row.height != height)
        invalidateTopsFrom(index + 1);
}

// Records a real height and returns whether it differs from the one in use. Only the tops after
// the row go out of date, as its own top does not depend on its height.
bool TableRowGeometry::measure(int index, int width, int height) {
    Row& row = rows_[size_t(index)];
    storeHeight(row.id, width, height);
    row.measured = true;
    if (height == row.height)
        return false;
    row.height = height;
    invalidateTopsFrom(index + 1);
    bandsStale_ = true;
    return true;
}

// ---- the rows ----------------------------------------------------------------------------------

void TableRowGeometry::clearRows() {
    rows_.clear();
    sectionStarts_.clear();
    indexOfId_.clear();
    invalidateTopsFrom(0);
}

void TableRowGeometry::reserveRows(int count) {
    rows_.reserve(size_t(count));
    indexOfId_.reserve(count);
}

// Adds the row at the end of the flat list without touching sectionStarts_. The id is made unique
// first, because the index and the remembered heights both use the final one.
void TableRowGeometry::appendRow(QString id, IndexPath path, int width) {
    if (indexOfId_.contains(id))
        id += QChar(0x1f) + QString::number(rows_.size()); // keep identifiers unique
    indexOfId_.insert(id, int(rows_.size()));
    Row entry{id, 0, false};
    setStartingHeight(entry, path, width);
    rows_.push_back(std::move(entry));
}

// Remembered heights outlive their rows, so a row that returns can start at its measured height.
// With 100 rows the sweep begins above 2200 ids. It keeps the ids found in indexOfId_, so the
// index must be up to date by then.
void TableRowGeometry::dropHeightsOfGoneRowsIfMany() {
    if (heightCache_.size() > 2 * qsizetype(rows_.size()) + 2000) {
        for (auto it = heightCache_.begin(); it != heightCache_.end();)
            it = indexOfId_.contains(it.key()) ? std::next(it) : heightCache_.erase(it);
    }
}

// Deletions are old indexes and insertions are new ones, both ascending, and the new rows are
// placed in section 0. Take rows A, B, C, D with deletion 1 and insertion 0: A moves from 0 to 1,
// a run with shift 1, while C and D stay at 2 and 3, a run with shift 0. The longer run sets the
// shared shift of 0, and A alone is shifted by 1.
void TableRowGeometry::spliceRows(const std::vector<int>& deletions, const std::vector<int>& insertions,
                                  const std::function<QString(IndexPath)>& identifierFor, int width) {
    const int newCount = int(rows_.size()) - int(deletions.size()) + int(insertions.size());
    // The rows that stay keep their order; each keeps its shift (new index less old) within a run
    // of rows between two changes. The id index moves the longest run by its shared shift and the
    // other rows one by one, so a page inserted on top costs the page, not the rows below it.
    struct Run {
        int newFirst = 0;
        int count = 0;
        int delta = 0;
    };
    std::vector<Run> runs;
    std::vector<Row> next;
    next.reserve(size_t(newCount));
    // Done while rows_ still holds the ids, and before the new rows are named, so an inserted row
    // may take over the id of a deleted one.
    for (int i : deletions)
        indexOfId_.remove(rows_[size_t(i)].id);
    size_t old = 0, del = 0, ins = 0;
    std::vector<int> inserted; // indexes in `next` of the new rows
    for (int i = 0; i < newCount; ++i) {
        if (ins < insertions.size() && insertions[ins] == i) {
            ++ins;
            inserted.push_back(i);
            next.push_back(Row{});
            continue;
        }
        // Skips deleted rows just before the next kept one is taken; several in a row are passed
        // in one go.
        while (del < deletions.size() && deletions[del] == int(old)) {
            ++del;
            ++old;
        }
        const int delta = i - int(old);
        // A run also ends where an inserted row interrupts it, even if the shift is the same on
        // both sides, as after replacing one row.
        if (runs.empty() || runs.back().delta != delta || runs.back().newFirst + runs.back().count != i)
            runs.push_back({i, 0, delta});
        ++runs.back().count;
        next.push_back(std::move(rows_[old++]));
    }
    rows_ = std::move(next);
    const auto longest =
        std::max_element(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.count < b.count; });
    // With no kept rows there is no run, and the index is already empty.
    const int sharedDelta = longest == runs.end() ? 0 : longest->delta;
    indexOfId_.shiftAll(sharedDelta);
    for (auto run = runs.begin(); run != runs.end(); ++run) {
        if (run == longest || run->delta == sharedDelta)
            continue;
        // The shared shift has already been applied to every id, so only the difference is added
        // here.
        for (int i = run->newFirst; i < run->newFirst + run->count; ++i)
            indexOfId_.shiftOne(rows_[size_t(i)].id, run->delta - sharedDelta);
    }
    // Identifiers of the new rows, unique among the rows that stay.
    QSet<QString> taken;
    for (int i : inserted) {
        const IndexPath path{0, i};
        QString id = identifierFor(path);
        if (indexOfId_.contains(id) || taken.contains(id))
            id += QChar(0x1f) + QString::number(i);
        taken.insert(id);
        Row& row = rows_[size_t(i)];
        row.id = id;
        setStartingHeight(row, path, width);
    }
    for (int i : inserted)
        indexOfId_.insert(rows_[size_t(i)].id, i);
    // Rows before the first change have the same index in the old and new numbering, so the two
    // lists can be compared directly: deletion 7 and insertion 4 give 4.
    const int firstChanged =
        std::min(deletions.empty() ? newCount : deletions.front(), insertions.empty() ? newCount : insertions.front());
    invalidateTopsFrom(firstChanged);
}

// ---- tops --------------------------------------------------------------------------------------

void TableRowGeometry::setSectionBands(std::vector<SectionBand> bands) {
    const bool any = std::any_of(bands.begin(), bands.end(),
                                 [](const SectionBand& band) { return band.header > 0 || band.footer > 0; });
    sectionBands_ = any ? std::move(bands) : std::vector<SectionBand>();
    invalidateTopsFrom(0);
}

void TableRowGeometry::readSectionBands(int viewportHeight) {
    // The sizing reads the rows' places without the old bands.
    setSectionBands({});
    setSectionBands(sizing_.askSectionBands());
    bandsStale_ = false;
    bandsViewportHeight_ = viewportHeight;
}

bool TableRowGeometry::refreshSectionBands(int viewportHeight) {
    // Cleared before asking, so a row measured with a new height during the call marks the bands
    // stale again.
    bandsStale_ = false;
    bandsViewportHeight_ = viewportHeight;
    std::vector<SectionBand> bands = sizing_.askSectionBands();
    if (std::none_of(bands.begin(), bands.end(),
                     [](const SectionBand& band) { return band.header > 0 || band.footer > 0; }))
        bands.clear();
    const auto same = [](const SectionBand& a, const SectionBand& b) {
        return a.header == b.header && a.footer == b.footer;
    };
    if (std::equal(bands.begin(), bands.end(), sectionBands_.begin(), sectionBands_.end(), same))
        return false;
    sectionBands_ = std::move(bands);
    invalidateTopsFrom(0);
    return true;
}

// Fills tops_ with one entry per row and a last one for the end of the content. topsFrom_ is the
// first entry out of date, and a value past the row count means nothing is. A changed number of
// rows starts over from 0.
void TableRowGeometry::ensureTops() const {
    if (tops_.size() != rows_.size() + 1)
        invalidateTopsFrom(0);
    if (topsFrom_ > int(rows_.size()))
        return;
    tops_.resize(rows_.size() + 1);
    qint64 y = 0;
    if (sectionBands_.empty()) {
        // Rows above the first changed one keep their tops.
        const size_t from = size_t(topsFrom_);
        // Relies on the rows before this one having kept their heights since the last pass.
        if (from > 0)
            y = tops_[from - 1] + rows_[from - 1].height;
        for (size_t i = from; i < rows_.size(); ++i) {
            tops_[i] = y;
            y += rows_[i].height;
        }
    } else {
        // Each section: its header band, its rows, its footer band.
        sectionTops_.resize(sectionStarts_.size());
        // With bands every top is computed again. A header of 20, two rows of 40 and a footer of
        // 10 put the rows at 20 and 60 and the next section at 110.
        for (size_t section = 0; section < sectionStarts_.size(); ++section) {
            sectionTops_[section] = y;
            y += sectionBands_[section].header;
            const size_t end = section + 1 < sectionStarts_.size() ? size_t(sectionStarts_[section + 1]) : rows_.size();
            for (size_t i = size_t(sectionStarts_[section]); i < end; ++i) {
                tops_[i] = y;
                y += rows_[i].height;
            }
            y += sectionBands_[section].footer;
        }
    }
    tops_[rows_.size()] = y;
    topsFrom_ = int(rows_.size()) + 1;
}

// Heights 40, 60 and 50 give tops 0, 40 and 100, so y = 40 finds row 1. A y above the first row
// gives row 0, one past the end gives the last row, and one in a band between rows gives the row
// above it. Without rows the result is -1.
int TableRowGeometry::rowIndexAtContentY(qint64 y) const {
    ensureTops();
    if (rows_.empty())
        return -1;
    const auto end = tops_.begin() + qsizetype(rows_.size());
    const auto it = std::upper_bound(tops_.begin(), end, y);
    return std::clamp(int(it - tops_.begin()) - 1, 0, int(rows_.size()) - 1);
}

qint64 TableRowGeometry::sectionHeaderTop(int section) const {
    ensureTops();
    return sectionTops_[size_t(section)];
}

// Counts back from the next section's top, or from the end of the content for the last section.
// Like sectionHeaderTop it needs bands to be set, since sectionTops_ is filled only then.
qint64 TableRowGeometry::sectionFooterTop(int section) const {
    ensureTops();
    const qint64 sectionEnd = section + 1 < int(sectionTops_.size()) ? sectionTops_[size_t(section) + 1] : tops_.back();
    return sectionEnd - sectionBands_[size_t(section)].footer;
}

qint64 TableRowGeometry::sectionContentTop(int section) const {
    ensureTops();
    // Without bands an empty last section starts at the row count, where tops_ holds the end of
    // the content.
    return sectionBands_.empty() ? tops_[size_t(sectionStarts_[size_t(section)])] : sectionTops_[size_t(section)];
}

// Asks the sizing once per width; for the same width the stored heights stand until
// headerFooterWidth_ changes.
void TableRowGeometry::readHeaderAndFooterHeights(int width) const {
    if (headerFooterWidth_ == width)
        return;
    std::tie(headerHeight_, footerHeight_) = sizing_.headerAndFooterHeights(width);
    headerFooterWidth_ = width;
}

} // namespace nuvra::kit
