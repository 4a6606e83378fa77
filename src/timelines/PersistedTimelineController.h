#pragma once

#include "model/Timelines.h"
#include "model/TwitterList.h"
#include "store/Realm.h"
#include "timelines/PersistedTimelineUpdater.h"
#include "timelines/TimelineAccount.h"
#include "timelines/TimelineController.h"
#include "timelines/TweetMarkerUpdater.h"

#include <memory>
#include <optional>

namespace nuvra::model {
class Account;
}

namespace nuvra::timelines {

// The data source of a column whose statuses live in the store (home, mentions, a list, likes).
// It shows the stored timeline's statuses through a live result set, filtered by the retweet
// switch and the search text and made distinct by status id, forwards the store's change
// notifications to its view as row changes, and asks its updater for newer or older statuses.
// It never talks to the service and never changes the view from a fetch: the view follows the
// store. Main thread; build it with create() and hold it by shared pointer.
class PersistedTimelineController : public TimelineController,
                                    public std::enable_shared_from_this<PersistedTimelineController> {
public:
    // timeline: a stored timeline on the main thread's handle.
    static std::shared_ptr<PersistedTimelineController>
    create(const TimelineAccount& account, model::Timeline timeline, std::shared_ptr<PersistedTimelineUpdater> updater,
           TimelineListView* view, const QString& title, bool canToggleRetweets, std::optional<QString> tweetMarkerId);
    ~PersistedTimelineController() override;

    QString title() const override { return title_; }
    int count() const override;
    model::Status statusAt(int index) const override;
    // The store row id of the row's status (the result's ids, no row read).
    QString rowIdentifier(int index) const override;
    // Also while the store cannot read the timeline: its rows are not known, and an empty column
    // would say there are none (the application asks about the store meanwhile).
    bool firstRefresh() const override;
    bool firstRowsOnly() const override { return firstRowsOnly_; }
    void load() override;
    void stopObserving() override;
    void refresh() override;
    std::optional<QString> loadFailure() const override { return loadFailure_; }
    std::optional<RefreshHealth::Trouble> refreshTrouble() const override;
    void retry() override;
    bool hasMore() const override { return hasMore_; }
    void loadMore(std::function<void()> completion) override;
    std::optional<store::TokenList> notificationTokens() const override;
    TweetMarkerUpdater* tweetMarker() override;
    bool canToggleRetweets() const override { return canToggleRetweets_; }
    bool showRetweets() const override { return showRetweets_; }
    void setShowRetweets(bool show) override;
    std::optional<QString> searchQuery() const override { return searchQuery_; }
    void setSearchQuery(const std::optional<QString>& query) override;
    void forEachStatus(const std::function<void(const model::Status&)>& visit) const override;

    const store::Results& statuses() const { return statuses_; }
    const std::shared_ptr<PersistedTimelineUpdater>& updater() const { return updater_; }
    const model::Timeline& timeline() const { return timeline_; }
    void setView(TimelineListView* view) { view_ = TimelineViewRef(view); }

    // The predicate of the rows for the retweet switch and the search text, and its arguments.
    static std::pair<QString, QList<store::Arg>> rowPredicate(bool showRetweets, const std::optional<QString>& query);

protected:
    PersistedTimelineController(const TimelineAccount& account, model::Timeline timeline,
                                std::shared_ptr<PersistedTimelineUpdater> updater, TimelineListView* view,
                                const QString& title, bool canToggleRetweets, std::optional<QString> tweetMarkerId);

private:
    // The timeline is there and still stored (not deleted under the controller).
    bool hasValidTimeline() const;
    void applyFilter();
    void refilter();
    void observe();
    void handleChange(const store::CollectionChange& change);
    void refreshDidFinish(const PersistedTimelineUpdater::RefreshResult& result);
    void scrollToMarker(const QString& statusId);
    PersistedTimelineUpdater::RefreshCompletion refreshCompletion();

    QString title_;
    bool canToggleRetweets_ = false;
    model::Timeline timeline_;
    store::Results statuses_;
    TimelineAccount account_;
    TimelineViewRef view_;
    std::shared_ptr<PersistedTimelineUpdater> updater_;
    store::RealmRef realm_;
    std::optional<store::NotificationToken> notificationToken_;
    // The observation's first delivery (of the whole timeline) is still to come: its rows are being
    // read.
    bool awaitingRows_ = false;
    // Its first rows were delivered ahead of the whole.
    bool firstRowsOnly_ = false;
    bool firstRefresh_ = false;
    std::optional<QString> loadFailure_;
    bool hasMore_ = false;
    bool showRetweets_ = true;
    std::optional<QString> searchQuery_;
    std::optional<QString> tweetMarkerId_;
    bool tweetMarkerMade_ = false;
    std::unique_ptr<TweetMarkerUpdater> tweetMarker_;
    std::shared_ptr<void> refreshHealthObservation_;
};

// The account's home timeline: title "Timeline", retweet switch, marker "timeline".
class HomeTimelineController final : public PersistedTimelineController {
public:
    static std::shared_ptr<PersistedTimelineController> create(const model::Account& account, TimelineListView* view);
};

// The account's mentions: title "Mentions", marker "mentions".
class MentionController final : public PersistedTimelineController {
public:
    static std::shared_ptr<PersistedTimelineController> create(const model::Account& account, TimelineListView* view);
};

// One list: titled by the list, retweet switch, marker "list-<id>". Creates the list's stored
// timeline when the account has none yet.
class TwitterListController final : public PersistedTimelineController {
public:
    static std::shared_ptr<PersistedTimelineController> create(const model::Account& account,
                                                               const model::TwitterList& list, TimelineListView* view);
};

// The account's likes: title "Likes", with its own likes updater.
class LikesController final : public PersistedTimelineController {
public:
    static std::shared_ptr<PersistedTimelineController> create(const model::Account& account, TimelineListView* view);
};

} // namespace nuvra::timelines
