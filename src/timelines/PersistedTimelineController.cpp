#include "timelines/PersistedTimelineController.h"

#include "model/Account.h"
#include "platform/LogCategories.h"
#include "platform/MainThread.h"
#include "timelines/LikesTimelineUpdater.h"
#include "timelines/TimelineUpdaters.h"

namespace nuvra::timelines {

namespace {

// The account's stored home, mentions or likes timeline, made when missing.
template <class AccountTimelineType>
model::Timeline accountTimeline(const QString& accountId) {
    const store::RealmRef realm = store::Realm::openDefault();
    if (!realm)
        return {};
    return AccountTimelineType::ensure(*realm, accountId);
}

} // namespace

PersistedTimelineController::PersistedTimelineController(const TimelineAccount& account, model::Timeline timeline,
                                                         std::shared_ptr<PersistedTimelineUpdater> updater,
                                                         TimelineListView* view, const QString& title,
                                                         bool canToggleRetweets, std::optional<QString> tweetMarkerId)
    : title_(title),
      canToggleRetweets_(canToggleRetweets),
      timeline_(std::move(timeline)),
      account_(account),
      view_(view),
      updater_(std::move(updater)),
      realm_(store::Realm::openDefault()),
      tweetMarkerId_(std::move(tweetMarkerId)) {
    platform::assertMainThread("PersistedTimelineController");
    applyFilter();
    // The token goes with the controller: the handler never outlives `this`.
    if (updater_)
        refreshHealthObservation_ = updater_->refreshHealth().observe([this] {
            if (TimelineListView* view = view_.get())
                view->refreshTroubleDidChange();
        });
}

std::shared_ptr<PersistedTimelineController> PersistedTimelineController::create(
    const TimelineAccount& account, model::Timeline timeline, std::shared_ptr<PersistedTimelineUpdater> updater,
    TimelineListView* view, const QString& title, bool canToggleRetweets, std::optional<QString> tweetMarkerId) {
    return std::shared_ptr<PersistedTimelineController>(new PersistedTimelineController(
        account, std::move(timeline), std::move(updater), view, title, canToggleRetweets, std::move(tweetMarkerId)));
}

PersistedTimelineController::~PersistedTimelineController() {
    stopObserving();
}

bool PersistedTimelineController::firstRefresh() const {
    // First rows are delivered only for a result that reads without error; asking for its error
    // would read it whole.
    return firstRefresh_ || (!statuses_.isNull() && !firstRowsOnly_ && !statuses_.error().isEmpty());
}

int PersistedTimelineController::count() const {
    if (statuses_.isNull())
        return 0;
    return int(firstRowsOnly_ ? statuses_.rowIdsRead().size() : statuses_.count());
}

model::Status PersistedTimelineController::statusAt(int index) const {
    return model::Status(statuses_.at(index));
}

QString PersistedTimelineController::rowIdentifier(int index) const {
    const store::RowIds& ids = firstRowsOnly_ ? statuses_.rowIdsRead() : statuses_.rowIds();
    return index >= 0 && index < int(ids.size()) ? QString::number(ids[size_t(index)]) : QString();
}

std::pair<QString, QList<store::Arg>> PersistedTimelineController::rowPredicate(bool showRetweets,
                                                                                const std::optional<QString>& query) {
    static const QString kMatching =
        QStringLiteral("displayText CONTAINS[c] %@ || user.name CONTAINS[c] %@ || user.screenName CONTAINS[c] %@");
    if (showRetweets) {
        if (query)
            return {kMatching, {*query, *query, *query}};
        return {QStringLiteral("TRUEPREDICATE"), {}};
    }
    if (query)
        return {QStringLiteral("retweetedStatus = nil && (") + kMatching + u')', {*query, *query, *query}};
    return {QStringLiteral("retweetedStatus = nil"), {}};
}

bool PersistedTimelineController::hasValidTimeline() const {
    return !timeline_.isNull() && timeline_.object().isValid();
}

void PersistedTimelineController::applyFilter() {
    if (!hasValidTimeline()) {
        statuses_ = store::Results();
        return;
    }
    const auto [predicate, arguments] = rowPredicate(showRetweets_, searchQuery_);
    statuses_ = timeline_.statuses().list().filter(predicate, arguments).distinct({QStringLiteral("id")});
}

PersistedTimelineUpdater::RefreshCompletion PersistedTimelineController::refreshCompletion() {
    std::weak_ptr<PersistedTimelineController> weak = weak_from_this();
    return [weak](const PersistedTimelineUpdater::RefreshResult& result) {
        if (const auto self = weak.lock())
            self->refreshDidFinish(result);
    };
}

void PersistedTimelineController::load() {
    if (hasValidTimeline() && !timeline_.lastUpdate())
        firstRefresh_ = true;
    updater_->refresh(false, false, refreshCompletion());
    observe();
}

void PersistedTimelineController::observe() {
    stopObserving();
    if (statuses_.isNull())
        return;
    std::weak_ptr<PersistedTimelineController> weak = weak_from_this();
    // The first screen of a long timeline shows while a worker reads the rest.
    notificationToken_ = statuses_.observe(
        [weak](const store::CollectionChange& change) {
            if (const auto self = weak.lock())
                self->handleChange(change);
        },
        store::FirstDelivery::firstRowsAhead);
    awaitingRows_ = notificationToken_->isValid();
}

void PersistedTimelineController::handleChange(const store::CollectionChange& change) {
    TimelineListView* view = view_.get();
    if (!view)
        return;
    awaitingRows_ = change.firstRowsOnly;
    firstRowsOnly_ = change.firstRowsOnly;
    if (!hasValidTimeline())
        return;
    switch (change.kind) {
    case store::CollectionChange::Kind::Initial:
        // Older rows are loaded below the whole timeline, not below its first rows.
        hasMore_ = !firstRowsOnly_ && count() > 0;
        view->reload(true);
        break;
    case store::CollectionChange::Kind::Update:
        hasMore_ = count() > 0;
        view->update(change.deletions, change.insertions, change.modifications);
        break;
    case store::CollectionChange::Kind::Error:
        // No row changes to pass on; the rows stay as they are.
        qCWarning(lcTimelines) << title_ << "change notification failed:" << change.error;
        break;
    }
}

void PersistedTimelineController::refreshDidFinish(const PersistedTimelineUpdater::RefreshResult& result) {
    const bool wasFirst = firstRefresh_;
    firstRefresh_ = false;
    const bool failureChanged = result.failure != loadFailure_ && (result.answered || result.failure);
    if (result.answered)
        loadFailure_.reset();
    else if (result.failure)
        loadFailure_ = result.failure;
    if (awaitingRows_) {
        // The rows are still being read for the first delivery, which brings what this run stored
        // and shows the column's state with them: moving the handle now would wait for that read,
        // and counting would read the whole timeline a second time.
        if (TimelineListView* view = view_.get())
            view->endRefreshing();
        if (TweetMarkerUpdater* marker = tweetMarker())
            marker->sync();
        return;
    }
    // A run that stored no rows leaves the handle where it is: moving it would also wait for any
    // other column's first read still under way (at launch, the home column's).
    if (realm_ && result.storedRows)
        realm_->refresh();
    hasMore_ = count() > 0;
    if (TimelineListView* view = view_.get()) {
        if (wasFirst || count() == 0 || failureChanged)
            view->reloadAnimated();
        view->endRefreshing();
    }
    if (TweetMarkerUpdater* marker = tweetMarker())
        marker->sync();
}

std::optional<RefreshHealth::Trouble> PersistedTimelineController::refreshTrouble() const {
    return updater_ ? updater_->refreshHealth().trouble() : std::nullopt;
}

void PersistedTimelineController::refresh() {
    updater_->refresh(false, false, refreshCompletion());
}

void PersistedTimelineController::retry() {
    if (count() == 0)
        firstRefresh_ = true;
    if (TimelineListView* view = view_.get())
        view->reloadAnimated();
    updater_->refresh(true, true, refreshCompletion());
}

void PersistedTimelineController::loadMore(std::function<void()> completion) {
    if (!hasMore_ || searchQuery_) {
        if (completion)
            completion();
        return;
    }
    hasMore_ = false;
    std::weak_ptr<PersistedTimelineController> weak = weak_from_this();
    updater_->loadMore([weak, completion = std::move(completion)](int added) {
        if (const auto self = weak.lock())
            self->hasMore_ = added > 0;
        if (completion)
            completion();
    });
}

void PersistedTimelineController::setShowRetweets(bool show) {
    showRetweets_ = show;
    refilter();
}

void PersistedTimelineController::setSearchQuery(const std::optional<QString>& query) {
    searchQuery_ = query;
    refilter();
}

void PersistedTimelineController::refilter() {
    applyFilter();
    if (notificationToken_)
        observe();
}

void PersistedTimelineController::stopObserving() {
    if (notificationToken_)
        notificationToken_->invalidate();
    notificationToken_.reset();
    awaitingRows_ = false;
    firstRowsOnly_ = false;
}

std::optional<store::TokenList> PersistedTimelineController::notificationTokens() const {
    if (!notificationToken_)
        return std::nullopt;
    return store::TokenList{&*notificationToken_};
}

TweetMarkerUpdater* PersistedTimelineController::tweetMarker() {
    if (!tweetMarkerMade_) {
        tweetMarkerMade_ = true;
        if (tweetMarkerId_) {
            tweetMarker_ = std::make_unique<TweetMarkerUpdater>(*tweetMarkerId_, account_.id);
            std::weak_ptr<PersistedTimelineController> weak = weak_from_this();
            tweetMarker_->onUpdatedMarker = [weak](const QString& statusId) {
                if (const auto self = weak.lock())
                    self->scrollToMarker(statusId);
            };
        }
    }
    return tweetMarker_.get();
}

void PersistedTimelineController::scrollToMarker(const QString& statusId) {
    const std::optional<int> target = row(statusId);
    if (!target)
        return;
    if (TimelineListView* view = view_.get())
        view->scrollToRow(*target);
}

void PersistedTimelineController::forEachStatus(const std::function<void(const model::Status&)>& visit) const {
    // Every status, also while only the first rows were delivered.
    const int rows = statuses_.isNull() ? 0 : int(statuses_.count());
    for (int index = 0; index < rows; ++index)
        visit(statusAt(index));
}

// --- the four kinds

std::shared_ptr<PersistedTimelineController> HomeTimelineController::create(const model::Account& account,
                                                                            TimelineListView* view) {
    return PersistedTimelineController::create(
        TimelineAccount::of(account), accountTimeline<model::HomeTimeline>(account.id()),
        HomeTimelineUpdater::updater(account), view, QStringLiteral("Timeline"), true, QStringLiteral("timeline"));
}

std::shared_ptr<PersistedTimelineController> MentionController::create(const model::Account& account,
                                                                       TimelineListView* view) {
    return PersistedTimelineController::create(
        TimelineAccount::of(account), accountTimeline<model::MentionTimeline>(account.id()),
        MentionsUpdater::updater(account), view, QStringLiteral("Mentions"), false, QStringLiteral("mentions"));
}

std::shared_ptr<PersistedTimelineController>
TwitterListController::create(const model::Account& account, const model::TwitterList& list, TimelineListView* view) {
    model::Timeline timeline;
    if (const store::RealmRef realm = store::Realm::openDefault())
        timeline = model::TwitterListTimeline::ensure(*realm, account.id(), list.id());
    return PersistedTimelineController::create(TimelineAccount::of(account), timeline,
                                               TwitterListUpdater::updater(list, account), view, list.name(), true,
                                               QStringLiteral("list-") + list.id());
}

std::shared_ptr<PersistedTimelineController> LikesController::create(const model::Account& account,
                                                                     TimelineListView* view) {
    return PersistedTimelineController::create(
        TimelineAccount::of(account), accountTimeline<model::LikesTimeline>(account.id()),
        LikesTimelineUpdater::make(TimelineAccount::of(account)), view, QStringLiteral("Likes"), false, std::nullopt);
}

} // namespace nuvra::timelines
