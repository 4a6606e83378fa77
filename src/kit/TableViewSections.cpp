// Section header and footer bands of TableView: their heights join the cumulative row tops, and
// their views exist only while the band is in sight, and dequeued views are recycled.
#include "kit/TableView.h"
#include "kit/TableViewHeaderFooterView.h"

#include <QWidget>

namespace nuvra::kit {

void TableView::registerHeaderFooterView(const QString& reuseIdentifier, HeaderFooterFactory factory) {
    cells_.registerHeaderFooterView(reuseIdentifier, std::move(factory));
}

TableViewHeaderFooterView* TableView::dequeueReusableHeaderFooterView(const QString& reuseIdentifier) {
    return cells_.dequeueHeaderFooterView(reuseIdentifier);
}

int TableView::headerFooterPoolSize() const {
    return cells_.headerFooterPoolSize();
}

std::vector<TableRowGeometry::SectionBand> TableView::askSectionBands() const {
    if (!delegate_)
        return {};
    std::vector<TableRowGeometry::SectionBand> bands(size_t(geometry_.numberOfSections()));
    for (size_t section = 0; section < bands.size(); ++section) {
        bands[section].header = std::max(0, delegate_->heightForHeaderInSection(*this, int(section)));
        bands[section].footer = std::max(0, delegate_->heightForFooterInSection(*this, int(section)));
    }
    return bands;
}

void TableView::dropSectionViews() {
    for (const QPointer<QWidget>& view : std::as_const(sectionHeaderViews_))
        cells_.release(view.data());
    for (const QPointer<QWidget>& view : std::as_const(sectionFooterViews_))
        cells_.release(view.data());
    sectionHeaderViews_.clear();
    sectionFooterViews_.clear();
}

QRect TableView::rectForHeaderInSection(int section) const {
    if (section < 0 || section >= geometry_.sectionBandCount() || geometry_.sectionBand(section).header <= 0)
        return {};
    return QRect(0, int(headerHeight() + geometry_.sectionHeaderTop(section) - scrollY_), viewportWidth(),
                 geometry_.sectionBand(section).header);
}

QRect TableView::rectForFooterInSection(int section) const {
    if (section < 0 || section >= geometry_.sectionBandCount() || geometry_.sectionBand(section).footer <= 0)
        return {};
    return QRect(0, int(headerHeight() + geometry_.sectionFooterTop(section) - scrollY_), viewportWidth(),
                 geometry_.sectionBand(section).footer);
}

void TableView::placeSectionViews(qint64 contentY, int viewportHeight, int width) {
    const qint64 top = contentY - headerHeight();
    const qint64 bottom = top + viewportHeight;
    const auto place = [&](QHash<int, QPointer<QWidget>>& views, int section, qint64 bandTop, int height, bool header) {
        const bool inSight = height > 0 && bandTop < bottom && bandTop + height > top;
        QPointer<QWidget> view = views.value(section);
        if (!inSight) {
            if (view)
                cells_.release(view.data());
            views.remove(section);
            return;
        }
        if (!views.contains(section)) {
            view = header ? delegate_->viewForHeaderInSection(*this, section)
                          : delegate_->viewForFooterInSection(*this, section);
            if (view)
                view->setParent(viewport());
            views.insert(section, view); // a null entry: asked, and the band stays empty
        }
        if (view) {
            view->setGeometry(0, int(bandTop - top), width, height);
            view->show();
        }
    };
    for (int section = 0; section < geometry_.sectionBandCount(); ++section) {
        const TableRowGeometry::SectionBand& band = geometry_.sectionBand(section);
        if (!delegate_)
            break;
        place(sectionHeaderViews_, section, geometry_.sectionHeaderTop(section), band.header, true);
        place(sectionFooterViews_, section, geometry_.sectionFooterTop(section), band.footer, false);
    }
}

} // namespace nuvra::kit
