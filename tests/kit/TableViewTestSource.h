/*
 * Serves a table view from nested vectors of rows and records what the table reports back, so a
 * test can set up the data and then inspect the outcome. One object acts as both data source and
 * delegate: counts, identifiers, heights and cells are read from `sections`, while selections,
 * menu requests and moves are appended to lists. Cells come from the table's "row" pool and, when
 * `reusableBands` is set, section bands from its "band" pool, so those identifiers must be
 * registered with the table before it asks for views.
 */
#pragma once

#include "kit/TableView.h"
#include "kit/TableViewCell.h"
#include "kit/TableViewHeaderFooterView.h"

#include <QLabel>
#include <QSet>
#include <vector>

class FixedHeightCell : public nuvra::kit::TableViewCell {
public:
    FixedHeightCell() : nuvra::kit::TableViewCell(QStringLiteral("row")) {}
    int preferredHeight(int) const override { return height; }
    int height = 30;
};

// A section band the table recycles; counts how often it was handed out again.
class BandView : public nuvra::kit::TableViewHeaderFooterView {
public:
    BandView() : nuvra::kit::TableViewHeaderFooterView(QStringLiteral("band")) {}
    void prepareForReuse() override { ++reuses; }
    int reuses = 0;
};

// A table source of fixed-height rows in sections, with optional section bands and moves.
class SectionRowsSource : public nuvra::kit::TableViewDataSource, public nuvra::kit::TableViewDelegate {
public:
    struct Row {
        QString id;
        int height = 30;
    };
    std::vector<std::vector<Row>> sections;
    int headerHeight = 0;
    int footerHeight = 0;
    int bandViewsMade = 0;
    bool rowsMovable = true;
    // Section bands come from the table's pool ("band", registered by the test) rather than new.
    bool reusableBands = false;
    QList<nuvra::kit::IndexPath> opened;
    QList<std::pair<nuvra::kit::IndexPath, QPoint>> menus; // the row and where its menu opens
    QList<std::pair<nuvra::kit::IndexPath, nuvra::kit::IndexPath>> moves;
    QSet<QString> unselectable;

    // Replaces the rows only: the recorded events, counters and `unselectable` keep their
    // contents, and no table is told about the change.
    void fill(int sectionCount, int rowsPerSection) {
        sections.clear();
        for (int s = 0; s < sectionCount; ++s) {
            sections.emplace_back();
            // Heights cycle through 30, 40 and 50 by row index, so four rows come to 30 + 40 + 50
            // + 30 = 150. The ids keep the original position, such as "s1r2", even after a move.
            for (int r = 0; r < rowsPerSection; ++r)
                sections.back().push_back({QStringLiteral("s%1r%2").arg(s).arg(r), 30 + (r % 3) * 10});
        }
    }
    // Indexes without a bounds check, so the path must name an existing section and row.
    const Row& at(nuvra::kit::IndexPath path) const { return sections[size_t(path.section)][size_t(path.row)]; }

    int numberOfSections(const nuvra::kit::TableView&) const override { return int(sections.size()); }
    int numberOfRows(const nuvra::kit::TableView&, int section) const override {
        return int(sections[size_t(section)].size());
    }
    QString identifierForRow(const nuvra::kit::TableView&, nuvra::kit::IndexPath path) const override {
        return at(path).id;
    }
    nuvra::kit::TableViewCell* cellForRow(nuvra::kit::TableView& table, nuvra::kit::IndexPath path) override {
        // The cast is unchecked: "row" has to be registered to produce `FixedHeightCell`. A
        // recycled cell still carries its previous row's height and names, so all three are
        // overwritten below.
        auto* cell = static_cast<FixedHeightCell*>(table.dequeueReusableCell(QStringLiteral("row")));
        cell->height = at(path).height;
        cell->setObjectName(at(path).id);
        cell->setAccessibleName(at(path).id);
        return cell;
    }
    bool canMoveRow(const nuvra::kit::TableView&, nuvra::kit::IndexPath) const override { return rowsMovable; }
    void moveRow(nuvra::kit::TableView&, nuvra::kit::IndexPath from, nuvra::kit::IndexPath to) override {
        moves.append({from, to});
        auto& rows = sections[size_t(from.section)];
        // Copied rather than referenced, because the erase below would leave a reference pointing
        // at another row or past the end.
        const Row row = rows[size_t(from.row)];
        rows.erase(rows.begin() + from.row);
        // `to.row` counts positions after the removal: within one section, moving row 0 to row 2
        // turns a, b, c into b, c, a.
        sections[size_t(to.section)].insert(sections[size_t(to.section)].begin() + to.row, row);
    }

    int heightForRow(const nuvra::kit::TableView&, nuvra::kit::IndexPath path) const override {
        return at(path).height;
    }
    // Matches by id rather than position, so a row stays unselectable after it moves.
    bool shouldSelectRow(const nuvra::kit::TableView&, nuvra::kit::IndexPath path) const override {
        return !unselectable.contains(at(path).id);
    }
    void didSelectRow(nuvra::kit::TableView&, nuvra::kit::IndexPath path) override { opened.append(path); }
    void contextMenuRequested(nuvra::kit::TableView&, nuvra::kit::IndexPath path, const QPoint& at) override {
        menus.append({path, at});
    }
    int heightForHeaderInSection(const nuvra::kit::TableView&, int) const override { return headerHeight; }
    int heightForFooterInSection(const nuvra::kit::TableView&, int) const override { return footerHeight; }
    QWidget* viewForHeaderInSection(nuvra::kit::TableView& table, int section) override {
        return bandView(table, QStringLiteral("Section %1").arg(section));
    }
    QWidget* viewForFooterInSection(nuvra::kit::TableView& table, int section) override {
        return bandView(table, QStringLiteral("End of %1").arg(section));
    }
    QWidget* bandView(nuvra::kit::TableView& table, const QString& text) {
        // Counts every request for a header or footer, including those answered with a recycled
        // view.
        ++bandViewsMade;
        if (!reusableBands)
            return new QLabel(text);
        nuvra::kit::TableViewHeaderFooterView* view = table.dequeueReusableHeaderFooterView(QStringLiteral("band"));
        // Headers and footers share the "band" pool, so the name is set each time to replace the
        // one from an earlier use.
        view->setObjectName(text);
        return view;
    }
};
