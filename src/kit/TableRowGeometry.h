#pragma once

#include "kit/TableViewRowIndex.h"
#include "kit/TableViewTypes.h"

#include <QHash>
#include <QString>
#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace nuvra::kit {

// Where a table's rows lie: their ids and heights in sections, the section bands between them, the
// header above and the footer below, and the heights measured before. Heights add up to each row's
// top below the header, kept as cumulative tops that are brought up to date from the first stale
// row when next read; a row is found at a height by binary search over them. Arithmetic only: the
// table asks its delegate and its views through `Sizing`, and measures the cells itself.
class TableRowGeometry {
public:
    struct Row {
        QString id;
        int height = 0;
        bool measured = false;
    };
    struct SectionBand {
        int header = 0;
        int footer = 0;
    };
    // What the geometry asks of the table it lays out; by default nothing is fixed, every estimate
    // is the geometry's and there is neither header nor footer.
    class Sizing {
    public:
        virtual ~Sizing() = default;
        // A fixed height for the row, or -1.
        virtual int fixedHeight(IndexPath) const { return -1; }
        // The guess for the row until it is measured, or -1 for the estimated row height.
        virtual int estimatedHeight(IndexPath) const { return -1; }
        // The heights of the views above the first and below the last row, at `width`.
        virtual std::pair<int, int> headerAndFooterHeights(int /*width*/) const { return {0, 0}; }
        // The header and footer band of each section; empty for none.
        virtual std::vector<SectionBand> askSectionBands() const { return {}; }
    };

    explicit TableRowGeometry(const Sizing& sizing) : sizing_(sizing) {}

    void setEstimatedRowHeight(int height) { estimatedRowHeight_ = std::max(1, height); }
    int estimatedRowHeight() const { return estimatedRowHeight_; }
    // A fixed height for every row; 0 asks the sizing.
    void setFixedRowHeight(int height) { fixedRowHeight_ = std::max(0, height); }
    int fixedRowHeight() const { return fixedRowHeight_; }

    int rowCount() const { return int(rows_.size()); }
    bool isEmpty() const { return rows_.empty(); }
    const Row& row(int index) const { return rows_[size_t(index)]; }
    const QString& idAt(int index) const { return rows_[size_t(index)].id; }
    // -1 for an id that is not a row.
    int indexOf(const QString& id) const { return indexOfId_.indexOf(id); }
    bool contains(const QString& id) const { return indexOfId_.contains(id); }

    int numberOfSections() const { return int(sectionStarts_.size()); }
    int numberOfRows(int section) const;
    int sectionStart(int section) const { return sectionStarts_[size_t(section)]; }
    // -1 for a path that is not a row.
    int flatIndex(IndexPath path) const;
    IndexPath pathForIndex(int index) const;

    // Reading the rows anew: clearRows(), then for each section startSection() and its rows.
    void clearRows();
    void startSection() { sectionStarts_.push_back(int(rows_.size())); }
    void reserveRows(int count);
    // A row with the id (made unique among the rows before it), at its starting height for `width`.
    void appendRow(QString id, IndexPath path, int width);
    // The ids of rows no longer in the table lose their measured heights once they outnumber the
    // rows the table has.
    void dropHeightsOfGoneRowsIfMany();

    // Every row starts again at `width` (see startingHeight); the section bands are then stale.
    void restartHeightsAt(int width);
    // Unmeasured rows take their estimate again.
    void reestimateUnmeasuredRows();
    // A reloaded row forgets its measured heights; until it is measured again it keeps the height it
    // had, unless its height is fixed.
    void restartReloadedRow(int index, IndexPath path, int width);
    // Records the height the row measured at `width`; true if its height changed, and then the
    // section bands are stale.
    bool measure(int index, int width, int height);
    void forgetMeasuredHeights() { heightCache_.clear(); }
    void forgetMeasuredHeights(const QString& id) { heightCache_.remove(id); }
    std::optional<int> cachedHeight(const QString& id, int width) const;
    int estimateFor(IndexPath path) const;

    // Rows deleted (old indexes) and inserted (new indexes) in a table of one section, both sorted,
    // unique and in range; the rows that stay keep their ids and heights, and the new ones take
    // `identifierFor`'s ids (made unique) at their starting heights for `width`.
    void spliceRows(const std::vector<int>& deletions, const std::vector<int>& insertions,
                    const std::function<QString(IndexPath)>& identifierFor, int width);

    // Section bands; empty when no section has one. They are read from the sizing with the rows,
    // and asked again once rows were measured, the width changed or the viewport's height did,
    // since a band may be sized by them.
    void setSectionBands(std::vector<SectionBand> bands);
    void readSectionBands(int viewportHeight);
    bool sectionBandsStale(int viewportHeight) const { return bandsStale_ || viewportHeight != bandsViewportHeight_; }
    // Asks the sizing again; true when a band changed.
    bool refreshSectionBands(int viewportHeight);
    bool hasSectionBands() const { return !sectionBands_.empty(); }
    int sectionBandCount() const { return int(sectionBands_.size()); }
    const SectionBand& sectionBand(int section) const { return sectionBands_[size_t(section)]; }

    // Heights below the header: the top of a row, of a section's header and footer bands, and of
    // its content (its header band, else its first row).
    qint64 rowTop(int index) const {
        ensureTops();
        return tops_[size_t(index)];
    }
    qint64 rowsHeight() const {
        ensureTops();
        return tops_.back();
    }
    // Brings the tops up to date; knownRowTop() then reads a row's top as it was then, though rows
    // above it have been measured since (a layout pass that goes on with the tops it began with).
    void ensureTops() const;
    qint64 knownRowTop(int index) const { return tops_[size_t(index)]; }
    qint64 sectionHeaderTop(int section) const;
    qint64 sectionFooterTop(int section) const;
    qint64 sectionContentTop(int section) const;
    // The row at height `y` below the header (the first or the last beyond the ends); -1 without
    // rows.
    int rowIndexAtContentY(qint64 y) const;

    // The header's and footer's heights at `width`, asked of the sizing once per width until
    // forgotten.
    int headerHeight(int width) const {
        readHeaderAndFooterHeights(width);
        return headerHeight_;
    }
    int footerHeight(int width) const {
        readHeaderAndFooterHeights(width);
        return footerHeight_;
    }
    void forgetHeaderAndFooterHeights() { headerFooterWidth_ = -1; }

private:
    // A row's height before it shows at `width`: the fixed height, else the height it was measured
    // at for this width, else its estimate.
    void setStartingHeight(Row& row, IndexPath path, int width) const;
    void storeHeight(const QString& id, int width, int height);
    // Tops of rows from `index` on are stale (a height above them or the rows from there changed).
    void invalidateTopsFrom(int index) const { topsFrom_ = std::min(topsFrom_, std::max(0, index)); }
    void readHeaderAndFooterHeights(int width) const;

    const Sizing& sizing_;
    std::vector<Row> rows_;
    std::vector<int> sectionStarts_;
    TableViewRowIndex indexOfId_;
    mutable std::vector<qint64> tops_; // tops_[i]: top of row i below the header; tops_[n]: total
    // The first row whose top is stale; past the last row when every top is known.
    mutable int topsFrom_ = 0;
    // Measured heights per row id, for the last few widths the row was measured at.
    QHash<QString, std::vector<std::pair<int, int>>> heightCache_;
    std::vector<SectionBand> sectionBands_;
    bool bandsStale_ = false;                 // a row's height changed since the bands were read
    int bandsViewportHeight_ = -1;            // the viewport's height when they were read
    mutable std::vector<qint64> sectionTops_; // top of each section's header band, with tops_
    int estimatedRowHeight_ = 44;
    int fixedRowHeight_ = 0;
    mutable int headerHeight_ = 0;
    mutable int footerHeight_ = 0;
    mutable int headerFooterWidth_ = -1; // the width they were read at; -1: read them again
};

} // namespace nuvra::kit
