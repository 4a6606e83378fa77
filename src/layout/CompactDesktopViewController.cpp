/*
 * Fills a window's content area with one column at a time, starting on the home timeline. The
 * sidebar's selection callbacks all lead to showColumn(), which reuses a container from
 * contentCache_ or makes one, and showContent() then swaps it in.
 */
#include "layout/CompactDesktopViewController.h"

#include "layout/DesktopColumns.h"

namespace nuvra::layout {

using model::ColumnType;

CompactDesktopViewController::CompactDesktopViewController(const model::Account& account, QWidget* parent)
    : DesktopWindowLayout(account, false, parent) {
    showColumn(ColumnType::plain(ColumnType::Kind::hometimeline));
}

void CompactDesktopViewController::showColumn(const ColumnType& type) {
    if (contentViewController_ && contentType_ && *contentType_ == type) {
        if (!popDesktopColumnToRoot(contentViewController_))
            scrollDesktopColumnToLastUnread(contentViewController_);
        return;
    }
    // A QPointer in the cache turns null if its container was destroyed. The lookup then counts as
    // a miss, and the insert below replaces the dead entry.
    if (const auto cached = contentCache_.constFind(type); cached != contentCache_.constEnd() && *cached) {
        showContent(*cached, type);
        return;
    }
    QWidget* container = makeDesktopColumn(account_, true, type, std::nullopt);
    contentCache_.insert(type, container);
    showContent(container, type);
}

// contentViewController_ and contentType_ must change together, as showColumn() compares against
// both.
void CompactDesktopViewController::showContent(QWidget* controller, const ColumnType& type) {
    QPointer<QWidget> previous = contentViewController_;
    contentViewController_ = controller;
    contentType_ = type;
    if (previous && previous != controller)
        previous->hide(); // it stays in the cache, parented here
    controller->setParent(this);
    // setParent() hides a widget, so it has to be shown again afterwards.
    controller->show();
    layoutChildren();
}

void CompactDesktopViewController::layoutContent(const QRect& area) {
    if (contentViewController_)
        contentViewController_->setGeometry(area);
}

void CompactDesktopViewController::didSelectColumnType(QWidget*, const ColumnType& type) {
    showColumn(type);
}

void CompactDesktopViewController::didSelectList(QWidget*, const model::TwitterList& list) {
    showColumn(ColumnType::ofList(list));
}

void CompactDesktopViewController::didSelectSavedSearch(QWidget*, const model::TwitterSavedSearch& search) {
    showColumn(ColumnType::ofSavedSearch(search));
}

} // namespace nuvra::layout
