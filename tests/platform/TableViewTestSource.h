#pragma once

#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewHeaderFooterView.h"

#include <QLabel>
#include <QSet>
#include <vector>

class FixedHeightCell : public nuvra::platform::ui::TableViewCell {
public:
    FixedHeightCell() : nuvra::platform::ui::TableViewCell(QStringLiteral("row")) {}
    int preferredHeight(int) const override { return height; }
    int height = 30;
};

// A section band the table recycles; counts how often it was handed out again.
class BandView : public nuvra::platform::ui::TableViewHeaderFooterView {
public:
    BandView() : nuvra::platform::ui::TableViewHeaderFooterView(QStringLiteral("band")) {}
    void prepareForReuse() override { ++reuses; }
    int reuses = 0;
};

// A table source of fixed-height rows in sections, with optional section bands and moves.
class SectionRowsSource : public nuvra::platform::ui::TableViewDataSource,
                          public nuvra::platform::ui::TableViewDelegate {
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
    QList<nuvra::platform::ui::IndexPath> opened;
    QList<std::pair<nuvra::platform::ui::IndexPath, nuvra::platform::ui::IndexPath>> moves;
    QSet<QString> unselectable;

    void fill(int sectionCount, int rowsPerSection) {
        sections.clear();
        for (int s = 0; s < sectionCount; ++s) {
            sections.emplace_back();
            for (int r = 0; r < rowsPerSection; ++r)
                sections.back().push_back({QStringLiteral("s%1r%2").arg(s).arg(r), 30 + (r % 3) * 10});
        }
    }
    const Row& at(nuvra::platform::ui::IndexPath path) const {
        return sections[size_t(path.section)][size_t(path.row)];
    }

    int numberOfSections(const nuvra::platform::ui::TableView&) const override { return int(sections.size()); }
    int numberOfRows(const nuvra::platform::ui::TableView&, int section) const override {
        return int(sections[size_t(section)].size());
    }
    QString identifierForRow(const nuvra::platform::ui::TableView&,
                             nuvra::platform::ui::IndexPath path) const override {
        return at(path).id;
    }
    nuvra::platform::ui::TableViewCell* cellForRow(nuvra::platform::ui::TableView& table,
                                                   nuvra::platform::ui::IndexPath path) override {
        auto* cell = static_cast<FixedHeightCell*>(table.dequeueReusableCell(QStringLiteral("row")));
        cell->height = at(path).height;
        cell->setObjectName(at(path).id);
        cell->setAccessibleName(at(path).id);
        return cell;
    }
    bool canMoveRow(const nuvra::platform::ui::TableView&, nuvra::platform::ui::IndexPath) const override {
        return rowsMovable;
    }
    void moveRow(nuvra::platform::ui::TableView&, nuvra::platform::ui::IndexPath from,
                 nuvra::platform::ui::IndexPath to) override {
        moves.append({from, to});
        auto& rows = sections[size_t(from.section)];
        const Row row = rows[size_t(from.row)];
        rows.erase(rows.begin() + from.row);
        sections[size_t(to.section)].insert(sections[size_t(to.section)].begin() + to.row, row);
    }

    int heightForRow(const nuvra::platform::ui::TableView&, nuvra::platform::ui::IndexPath path) const override {
        return at(path).height;
    }
    bool shouldSelectRow(const nuvra::platform::ui::TableView&, nuvra::platform::ui::IndexPath path) const override {
        return !unselectable.contains(at(path).id);
    }
    void didSelectRow(nuvra::platform::ui::TableView&, nuvra::platform::ui::IndexPath path) override {
        opened.append(path);
    }
    int heightForHeaderInSection(const nuvra::platform::ui::TableView&, int) const override { return headerHeight; }
    int heightForFooterInSection(const nuvra::platform::ui::TableView&, int) const override { return footerHeight; }
    QWidget* viewForHeaderInSection(nuvra::platform::ui::TableView& table, int section) override {
        return bandView(table, QStringLiteral("Section %1").arg(section));
    }
    QWidget* viewForFooterInSection(nuvra::platform::ui::TableView& table, int section) override {
        return bandView(table, QStringLiteral("End of %1").arg(section));
    }
    QWidget* bandView(nuvra::platform::ui::TableView& table, const QString& text) {
        ++bandViewsMade;
        if (!reusableBands)
            return new QLabel(text);
        nuvra::platform::ui::TableViewHeaderFooterView* view =
            table.dequeueReusableHeaderFooterView(QStringLiteral("band"));
        view->setObjectName(text);
        return view;
    }
};
