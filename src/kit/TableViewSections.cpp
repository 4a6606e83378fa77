// Section header and footer bands of TableView: their heights join the cumulative row tops, and
// their views exist only while the band is in sight, and dequeued views are recycled.
#include "platform/LogCategories.h"
#include "kit/TableView.h"
#include "kit/TableViewHeaderFooterView.h"

#include <QWidget>

namespace nuvra::kit {

// Registering an identifier again deletes its pooled views, so the next dequeue uses the new
// factory. Views of the old factory still in sight are left alone and enter the pool later under
// the same identifier.
void TableView::registerHeaderFooterView(const QString& reuseIdentifier, HeaderFooterFactory factory) {
    const bool replacing = headerFooterFactories_.contains(reuseIdentifier);
    headerFooterFactories_.insert(reuseIdentifier, std::move(factory));
    if (replacing)
        for (TableViewHeaderFooterView* view : headerFooterPool_.take(reuseIdentifier))
            delete view;
}

// Takes the view pooled last and prepares it for reuse; only with an empty pool does the factory
// run, and a new view gets no prepareForReuse call. Callers must expect nullptr for an unknown
// identifier or a factory that returns none.
TableViewHeaderFooterView* TableView::dequeueReusableHeaderFooterView(const QString& reuseIdentifier) {
    auto pool = headerFooterPool_.find(reuseIdentifier);
    if (pool != headerFooterPool_.end() && !pool->empty()) {
        TableViewHeaderFooterView* view = pool->back();
        pool->pop_back();
        view->prepareForReuse();
        return view;
    }
    const auto factory = headerFooterFactories_.constFind(reuseIdentifier);
    if (factory == headerFooterFactories_.constEnd()) {
        qCWarning(lcPlatform) << "TableView: no header or footer view registered for" << reuseIdentifier;
        return nullptr;
    }
    TableViewHeaderFooterView* view = (*factory)();
    if (!view)
        return nullptr;
    // As a child of the viewport the view is owned by it, and stays hidden until placeSectionViews
    // gives it a place.
    view->setParent(viewport());
    view->hide();
    view->ensurePolished();
    return view;
}

int TableView::headerFooterPoolSize() const {
    int size = 0;
    for (const auto& pool : headerFooterPool_)
        size += int(pool.size());
    return size;
}

// Takes the view out of use, so the caller must also drop its entry from the section's view table.
// A pooled view stays a hidden child of the viewport.
void TableView::releaseSectionView(QWidget* view) {
    if (!view)
        return;
    auto* reusable = qobject_cast<TableViewHeaderFooterView*>(view);
    // Only views of a registered identifier go back; a view the delegate made itself is deleted.
    if (!reusable || !headerFooterFactories_.contains(reusable->reuseIdentifier())) {
        delete view;
        return;
    }
    view->hide();
    // A delegate may return one view for two sections; pooled twice, it would later be handed out
    // for two bands at once.
    auto& pool = headerFooterPool_[reusable->reuseIdentifier()];
    if (std::find(pool.begin(), pool.end(), reusable) == pool.end())
        pool.push_back(reusable);
}

// The old bands go before the delegate is asked, so positions it queries from its height callbacks
// do not use bands that may not match the current sections. Tops computed during those callbacks
// lack the new bands, hence the second invalidation.
void TableView::readSectionBands() {
    sectionBands_.clear();
    invalidateTopsFrom(0);
    sectionBands_ = askSectionBands();
    invalidateTopsFrom(0);
    bandsStale_ = false;
    bandsViewportHeight_ = viewport()->height();
}

// Either empty or one entry per section: a single positive height is enough for the full list, and
// none at all gives the empty one that other code tests for. Negative heights count as 0.
std::vector<TableView::SectionBand> TableView::askSectionBands() const {
    if (!delegate_)
        return {};
    bool any = false;
    std::vector<SectionBand> bands(sectionStarts_.size());
    for (size_t section = 0; section < bands.size(); ++section) {
        bands[section].header = std::max(0, delegate_->heightForHeaderInSection(*this, int(section)));
        bands[section].footer = std::max(0, delegate_->heightForFooterInSection(*this, int(section)));
        any = any || bands[section].header > 0 || bands[section].footer > 0;
    }
    if (!any)
        return {};
    return bands;
}

// Returns whether any height changed, and leaves the tops valid if not. Unlike readSectionBands,
// it keeps the old bands in place while the delegate answers.
bool TableView::refreshSectionBands() {
    bandsStale_ = false;
    bandsViewportHeight_ = viewport()->height();
    std::vector<SectionBand> bands = askSectionBands();
    const auto same = [](const SectionBand& a, const SectionBand& b) {
        return a.header == b.header && a.footer == b.footer;
    };
    // The four-iterator form also compares lengths, so a changed section count is a difference.
    if (std::equal(bands.begin(), bands.end(), sectionBands_.begin(), sectionBands_.end(), same))
        return false;
    sectionBands_ = std::move(bands);
    invalidateTopsFrom(0);
    return true;
}

void TableView::dropSectionViews() {
    for (const QPointer<QWidget>& view : std::as_const(sectionHeaderViews_))
        releaseSectionView(view.data());
    for (const QPointer<QWidget>& view : std::as_const(sectionFooterViews_))
        releaseSectionView(view.data());
    // This also forgets the null entries, so the delegate is asked again for bands it gave no
    // view.
    sectionHeaderViews_.clear();
    sectionFooterViews_.clear();
}

qint64 TableView::sectionHeaderTop(int section) const {
    ensureTops();
    return sectionTops_[size_t(section)];
}

// Measured back from the section's end, which is the next section's top or, for the last section,
// the end of all rows: an end at 300 with a 30-pixel footer gives 270.
qint64 TableView::sectionFooterTop(int section) const {
    ensureTops();
    const qint64 sectionEnd = section + 1 < int(sectionTops_.size()) ? sectionTops_[size_t(section) + 1] : tops_.back();
    return sectionEnd - sectionBands_[size_t(section)].footer;
}

// Null for a section out of range or without a header; a band scrolled out of sight still has its
// rect.
QRect TableView::rectForHeaderInSection(int section) const {
    if (section < 0 || section >= int(sectionBands_.size()) || sectionBands_[size_t(section)].header <= 0)
        return {};
    return QRect(0, int(headerHeight() + sectionHeaderTop(section) - scrollY_), viewportWidth(),
                 sectionBands_[size_t(section)].header);
}

QRect TableView::rectForFooterInSection(int section) const {
    if (section < 0 || section >= int(sectionBands_.size()) || sectionBands_[size_t(section)].footer <= 0)
        return {};
    return QRect(0, int(headerHeight() + sectionFooterTop(section) - scrollY_), viewportWidth(),
                 sectionBands_[size_t(section)].footer);
}

void TableView::placeSectionViews(qint64 contentY, int viewportHeight, int width) {
    const qint64 top = contentY - headerHeight();
    const qint64 bottom = top + viewportHeight;
    const auto place = [&](QHash<int, QPointer<QWidget>>& views, int section, qint64 bandTop, int height, bool header) {
        // Touching an edge is not enough: with the viewport showing 0 to 400, a band starting at
        // 400 or ending at 0 is out of sight.
        const bool inSight = height > 0 && bandTop < bottom && bandTop + height > top;
        QPointer<QWidget> view = views.value(section);
        if (!inSight) {
            if (view)
                releaseSectionView(view.data());
            views.remove(section);
            return;
        }
        // Tests for the entry, not the view, so a delegate that returned no view is asked once per
        // appearance of the band and not on every layout.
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
    for (int section = 0; section < int(sectionBands_.size()); ++section) {
        const SectionBand& band = sectionBands_[size_t(section)];
        // `place` calls the delegate unchecked, so this test has to come before both calls.
        if (!delegate_)
            break;
        place(sectionHeaderViews_, section, sectionHeaderTop(section), band.header, true);
        place(sectionFooterViews_, section, sectionFooterTop(section), band.footer, false);
    }
}

} // namespace nuvra::kit
