#pragma once

#include "model/Status.h"
#include "model/User.h"
#include "store/Notifications.h"
#include "timelines/RefreshHealth.h"
#include "timelines/TimelineListView.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace nuvra::timelines {

class TweetMarkerUpdater;

// The data source of every list of statuses, as its view reads it. Rows are ordered newest
// first. Every call comes on the main thread. The optional behaviour has defaults here; a data
// source overrides what it offers.
class TimelineController {
public:
    virtual ~TimelineController() = default;

    virtual QString title() const = 0;
    virtual int count() const = 0;
    // The status at row index (0 = top); index < count().
    virtual model::Status statusAt(int index) const = 0;
    // A stable identifier of the row at `index` for a table's row identifiers; the status's id by
    // default. A stored timeline answers without reading the row.
    virtual QString rowIdentifier(int index) const;
    // The very first fetch of a never-fetched timeline is under way.
    virtual bool firstRefresh() const { return false; }
    // Only the first rows (about a screen) are known yet: the whole timeline follows as another
    // initial reload. Meanwhile count() counts those rows and there is nothing more to load.
    virtual bool firstRowsOnly() const { return false; }
    // Start showing: first fetch and, for stored timelines, following the store.
    virtual void load() = 0;
    virtual void stopObserving() = 0;
    virtual void refresh() = 0;
    // Why the last refresh failed, while no later one has been answered; none when it was answered.
    virtual std::optional<QString> loadFailure() const { return std::nullopt; }
    // While the latest refresh that ran failed, the timer's too: what it said and when one was
    // last answered. The view hears of each change through refreshTroubleDidChange().
    virtual std::optional<RefreshHealth::Trouble> refreshTrouble() const { return std::nullopt; }
    // The user asks again after a failed load.
    virtual void retry() { refresh(); }
    // Older statuses may be loaded.
    virtual bool hasMore() const { return false; }
    // Fetch older statuses; the completion is called exactly once.
    virtual void loadMore(std::function<void()> completion) = 0;
    // The store notification tokens of the result set, for writes that must not notify it.
    virtual std::optional<store::TokenList> notificationTokens() const { return std::nullopt; }
    virtual TweetMarkerUpdater* tweetMarker() { return nullptr; }
    virtual bool canToggleRetweets() const { return false; }
    virtual bool showRetweets() const { return true; }
    virtual void setShowRetweets(bool) {}
    virtual std::optional<QString> searchQuery() const { return std::nullopt; }
    virtual void setSearchQuery(const std::optional<QString>&) {}

    // Visits every status the data source holds, in row order (for the media grid). Only the
    // data sources that can feed the media grid offer it; calling it on another is a programming
    // error that stops the program.
    virtual void forEachStatus(const std::function<void(const model::Status&)>& visit) const;

    // The concatenation, in row order, of transform applied to every status held.
    template <class T>
    QList<T> compactMap(const std::function<QList<T>(const model::Status&)>& transform) const {
        QList<T> out;
        forEachStatus([&](const model::Status& status) { out.append(transform(status)); });
        return out;
    }

    // The row of the status with that id or, when it is gone, of the next older one; absent when
    // the id is no number or every row is newer.
    std::optional<int> row(const QString& statusId) const;
    // The author to show for the row: the retweeted status's author for a retweet.
    model::User author(int row) const;
    // Records the reading position when the data source has a marker.
    void markPosition(const QString& statusId);
};

// Stops the program: the operation is not offered by this data source.
[[noreturn]] void notImplemented();

} // namespace nuvra::timelines
