#pragma once

#include "timelines/ViewRef.h"

#include <QList>
#include <QString>

namespace nuvra::timelines {

// What a timeline data source asks of the view that shows it. Every call comes on the main
// thread. Data sources refer to their view weakly (ViewRef), so a view may go at any time.
class TimelineListView {
public:
    TimelineListView() : anchor_(this) {}
    virtual ~TimelineListView() = default;

    // Redraw every row; initial: the data source's result set has just been set up.
    virtual void reload(bool initial) = 0;
    // Row changes as the store reports them: deletions and modifications at positions before the
    // change, insertions at positions after it.
    virtual void update(const QList<int>& deletions, const QList<int>& insertions, const QList<int>& modifications) = 0;
    // Bring the loading and empty state up to date (animated), without reloading the rows.
    virtual void reloadAnimated() = 0;
    // The fetch the view asked for has ended.
    virtual void endRefreshing() = 0;
    // Bring the row to the top.
    virtual void scrollToRow(int row) = 0;
    // Scroll to the last unread row; false when there was nothing to scroll to.
    virtual bool scrollToLastUnread() = 0;
    // A fetch failed; message says why. Views that show no error state ignore it.
    virtual void loadFailed(const QString& message) { (void)message; }
    // The data source's refreshTrouble() changed. Views that show no such mark ignore it.
    virtual void refreshTroubleDidChange() {}

    std::weak_ptr<TimelineListView*> anchor() const { return anchor_.weak(); }

private:
    ViewAnchor<TimelineListView> anchor_;
};

using TimelineViewRef = ViewRef<TimelineListView>;

} // namespace nuvra::timelines
