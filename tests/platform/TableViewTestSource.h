#pragma once

#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewHeaderFooterView.h"

#include <QLabel>
#include <QSet>
#include <vector>

class FixedHeightCell : public platform::TableViewCell {
public:
    FixedHeightCell() : platform::TableViewCell(QStringLiteral("row")) {}
    int preferredHeight(int) const override { return height; }
    int height = 30;
};

// A section band the table recycles; counts how often it was handed out again.
class BandView : public platform::TableViewHeaderFooterView {
public:
    BandView() : platform::TableViewHeaderFooterView(QStringLiteral("band")) {}
    void prepareForReuse() override { ++reuses; }
    int reuses = 0;
};

// A table source of fixed-height rows in sections, with optional section bands and moves.
class SectionRowsSource : public platform::TableViewDataSource, public platform::TableViewDelegate {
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
    QList<platform::IndexPath> opened;
    QList<std::pair<platform::IndexPath, platform::IndexPath>> moves;
    QSet<QString> unselectable;

    void fill(int sectionCount, int rowsPerSection) {
        sections.clear();
        for (int s = 0; s < sectionCount; ++s) {
            sections.emplace_back();
            for (int r = 0; r < rowsPerSection; ++r)
                sections.back().push_back({QStringLiteral("s%1r%2").arg(s).arg(r), 30 + (r % 3) * 10});
        }
    }
    const Row& at(platform::IndexPath path) const { return sections[size_t(path.section)][size_t(path.row)]; }

    int numberOfSections(const platform::TableView&) const override { return int(sections.size()); }
    int numberOfRows(const platform::TableView&, int section) const override {
        return int(sections[size_t(section)].size());
    }
    QString identifierForRow(const platform::TableView&, platform::IndexPath path) const override {
        return at(path).id;
    }
    platform::TableViewCell* cellForRow(platform::TableView& table, platform::IndexPath path) override {
        auto* cell = static_cast<FixedHeightCell*>(table.dequeueReusableCell(QStringLiteral("row")));
        cell->height = at(path).height;
        cell->setObjectName(at(path).id);
        cell->setAccessibleName(at(path).id);
        return cell;
    }
    bool canMoveRow(const platform::TableView&, platform::IndexPath) const override { return rowsMovable; }
    void moveRow(platform::TableView&, platform::IndexPath from, platform::IndexPath to) override {
        moves.append({from, to});
        auto& rows = sections[size_t(from.section)];
        const Row row = rows[size_t(from.row)];
        rows.erase(rows.begin() + from.row);
        sections[size_t(to.section)].insert(sections[size_t(to.section)].begin() + to.row, row);
    }

    int heightForRow(const platform::TableView&, platform::IndexPath path) const override { return at(path).height; }
    bool shouldSelectRow(const platform::TableView&, platform::IndexPath path) const override {
        return !unselectable.contains(at(path).id);
    }
    void didSelectRow(platform::TableView&, platform::IndexPath path) override { opened.append(path); }
    int heightForHeaderInSection(const platform::TableView&, int) const override { return headerHeight; }
    int heightForFooterInSection(const platform::TableView&, int) const override { return footerHeight; }
    QWidget* viewForHeaderInSection(platform::TableView& table, int section) override {
        return bandView(table, QStringLiteral("Section %1").arg(section));
    }
    QWidget* viewForFooterInSection(platform::TableView& table, int section) override {
        return bandView(table, QStringLiteral("End of %1").arg(section));
    }
    QWidget* bandView(platform::TableView& table, const QString& text) {
        ++bandViewsMade;
        if (!reusableBands)
            return new QLabel(text);
        platform::TableViewHeaderFooterView* view = table.dequeueReusableHeaderFooterView(QStringLiteral("band"));
        view->setObjectName(text);
        return view;
    }
};
