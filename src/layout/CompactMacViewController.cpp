/*
 * Keeps a window's single content column in step with the sidebar, opening on the home timeline.
 * Each selection is turned into a column type for showColumn(), which acts on the column already
 * shown, brings back a cached one or builds a new one.
 */
#include "layout/CompactMacViewController.h"

#include "layout/MacColumns.h"

namespace nuvra::layout {

using model::ColumnType;

CompactMacViewController::CompactMacViewController(const model::Account& account, QWidget* parent)
    : MacWindowLayout(account, false, parent) {
    showColumn(ColumnType::plain(ColumnType::Kind::hometimeline));
}

void CompactMacViewController::showColumn(const ColumnType& type) {
    if (contentViewController_ && contentType_ && *contentType_ == type) {
        if (!popMacColumnToRoot(contentViewController_))
            scrollMacColumnToLastUnread(contentViewController_);
        return;
    }
    // The second test matters because a cached QPointer is null once its container has been
    // destroyed; a fresh container then takes over that key.
    if (const auto cached = contentCache_.constFind(type); cached != contentCache_.constEnd() && *cached) {
        showContent(*cached, type);
        return;
    }
    QWidget* container = makeMacColumn(account_, true, type, std::nullopt);
    contentCache_.insert(type, container);
    showContent(container, type);
}

// The shown widget and its type are updated as a pair, since showColumn() checks both to recognise
// a repeated selection.
void CompactMacViewController::showContent(QWidget* controller, const ColumnType& type) {
    QPointer<QWidget> previous = contentViewController_;
    contentViewController_ = controller;
    contentType_ = type;
    if (previous && previous != controller)
        previous->hide(); // it stays in the cache, parented here
    controller->setParent(this);
    // Needed even for a cached container, which was hidden when another replaced it.
    controller->show();
    layoutChildren();
}

void CompactMacViewController::layoutContent(const QRect& area) {
    if (contentViewController_)
        contentViewController_->setGeometry(area);
}

void CompactMacViewController::didSelectColumnType(QWidget*, const ColumnType& type) {
    showColumn(type);
}

void CompactMacViewController::didSelectList(QWidget*, const model::TwitterList& list) {
    showColumn(ColumnType::ofList(list));
}

void CompactMacViewController::didSelectSavedSearch(QWidget*, const model::TwitterSavedSearch& search) {
    showColumn(ColumnType::ofSavedSearch(search));
}

} // namespace nuvra::layout
