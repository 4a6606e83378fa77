#include "timelines/MessagesUpdater.h"

#include "model/Account.h"
#include "model/User.h"
#include "platform/LogCategories.h"
#include "platform/MainThread.h"
#include "store/Realm.h"
#include "timelines/FinishRun.h"
#include "timelines/RefreshInterval.h"
#include "timelines/RefreshTimer.h"

#include <QSet>

#include <deque>
#include <map>

namespace nuvra::timelines {

namespace {

std::map<QString, std::shared_ptr<MessagesUpdater>>& registry() {
    static std::map<QString, std::shared_ptr<MessagesUpdater>> table;
    return table;
}

QString eventClassName() {
    return model::DirectMessageEvent::classRef()->name();
}

// Whether the account is still stored (inside a write: the answer holds until it commits).
bool accountStored(store::Realm& realm, const QString& accountId) {
    return !model::Account::find(realm, accountId).isNull();
}

// Records the sync (insert or replace by account id) in its own write, unless the account has been
// removed meanwhile.
void recordSync(const QString& accountId) {
    const store::RealmRef realm = store::Realm::openDefault();
    if (!realm)
        return;
    const store::MaybeError error = realm->safeWrite([&] {
        if (!accountStored(*realm, accountId))
            return;
        model::DirectMessageUpdate update = model::DirectMessageUpdate::make();
        update.setAccountId(accountId);
        update.setLastUpdate(platform::Scheduler::shared().now());
        realm->add(update.object(), store::UpdatePolicy::Modified);
    });
    if (error)
        qCWarning(lcTimelines) << "recording a message sync failed:" << error->message;
}

} // namespace

// One sync's walk over the pages of events, newest first.
struct MessagesUpdater::Fetch {
    std::shared_ptr<api::TwitterClient> client;
    std::function<void()> finishRecording;
    std::vector<model::DirectMessageEvent> fresh;
    QStringList userIds;
    QSet<QString> seenUsers;
    QSet<QString> seenEvents;
    int pages = 0;
    // The walks still to make after the newest pages: the gaps earlier syncs left at the bound.
    std::deque<QString> walks;
    // Where this sync's walks stopped at the bound, newest first: the next sync resumes there.
    QStringList gaps;
    // The cursor of the page being fetched (none: the newest page).
    std::optional<QString> cursor;

    // The walk being made and those not made yet are left for the next sync.
    void keepTheRest(const std::optional<QString>& from) {
        if (from)
            gaps.append(*from);
        for (const QString& walk : walks)
            gaps.append(walk);
        walks.clear();
    }
};

MessagesUpdater::MessagesUpdater(const TimelineAccount& account)
    : name_(QStringLiteral("MessagesUpdater-") + account.screenName + u'-' + account.id),
      account_(account),
      reachability_(NetworkReachability::shared()),
      workQueue_(std::make_unique<platform::SerialExecutor>(name_)),
      completionQueue_(platform::DispatchQueue::global(platform::QualityOfService::Default)) {}

std::shared_ptr<MessagesUpdater> MessagesUpdater::make(const TimelineAccount& account, bool withTimer) {
    std::shared_ptr<MessagesUpdater> updater(new MessagesUpdater(account));
    if (withTimer)
        updater->refreshTimer_ = startRefreshTimer(updater, std::chrono::seconds(kIntervalSeconds));
    return updater;
}

std::shared_ptr<MessagesUpdater> MessagesUpdater::updater(const model::Account& account) {
    platform::assertMainThread("MessagesUpdater::updater");
    auto& slot = registry()[account.id()];
    if (!slot)
        slot = make(TimelineAccount::of(account));
    return slot;
}

void MessagesUpdater::removeUpdater(const QString& accountId) {
    platform::assertMainThread("MessagesUpdater::removeUpdater");
    registry().erase(accountId);
}

void MessagesUpdater::setReachability(std::shared_ptr<const NetworkReachability> reachability) {
    reachability_ = std::move(reachability);
}

std::shared_ptr<MessagesUpdater> MessagesUpdater::registered(const QString& accountId) {
    platform::assertMainThread("MessagesUpdater::registered");
    const auto it = registry().find(accountId);
    return it == registry().end() ? nullptr : it->second;
}

void MessagesUpdater::update(bool force, std::function<void()> completion) {
    auto self = shared_from_this();
    workQueue_->submit([self, force, completion = std::move(completion)](platform::SerialExecutor::Completion done) {
        self->sync(force, false, completion, std::move(done));
    });
}

void MessagesUpdater::updateNow() {
    auto self = shared_from_this();
    workQueue_->submit(
        [self](platform::SerialExecutor::Completion done) { self->sync(true, true, {}, std::move(done)); });
}

void MessagesUpdater::sync(bool force, bool retry, std::function<void()> completion,
                           platform::SerialExecutor::Completion done) {
    const QString accountId = account_.id;
    const auto finishRecording = [accountId, completion, done] {
        recordSync(accountId);
        finishRun(completion, done);
    };

    if (!acceptsRefresh(reachability_->currentConnection(), force || bool(completion))) {
        finishRun(completion, done);
        return;
    }
    const store::RealmRef realm = store::Realm::openDefault();
    if (!realm) {
        finishRun(completion, done);
        return;
    }
    realm->refresh();
    const model::DirectMessageUpdate last(realm->object(model::DirectMessageUpdate::classRef()->name(), accountId));
    if (!last.isNull() && !retry) {
        if (isWithinInterval(last.lastUpdate(), platform::Scheduler::shared().now(), kMinimumIntervalSeconds)) {
            finishRun(completion, done);
            return;
        }
    }

    std::shared_ptr<api::TwitterClient> client = account_.currentClient();
    if (!client) {
        qCDebug(lcTimelines) << name_ << "skipped: the account's client is not available";
        finishRun(completion, done);
        return;
    }
    auto fetch = std::make_shared<Fetch>();
    fetch->client = std::move(client);
    fetch->finishRecording = finishRecording;
    fetch->walks.assign(gaps_.cbegin(), gaps_.cend());
    fetchPage(fetch, std::nullopt);
}

void MessagesUpdater::fetchPage(const std::shared_ptr<Fetch>& fetch, const std::optional<QString>& cursor) {
    ++fetch->pages;
    fetch->cursor = cursor;
    auto self = shared_from_this();
    fetch->client->fetchDirectMessageEvents(
        kEventCount, cursor, completionQueue_,
        [self, fetch](const api::JSON& reply, const api::HTTPResponse&) { self->handleEvents(fetch, reply); },
        [self, fetch](const api::RequestError& error) {
            qCDebug(lcTimelines) << "message events failed:" << error.description();
            // What the pages before brought is kept; the rest comes with a later sync.
            fetch->keepTheRest(fetch->cursor);
            self->fetchPartners(fetch);
        });
}

void MessagesUpdater::handleEvents(const std::shared_ptr<Fetch>& fetch, const api::JSON& reply) {
    const std::optional<api::JSON::Array> events = reply["events"].asArray();
    if (!events) {
        fetch->keepTheRest(fetch->cursor);
        fetchPartners(fetch);
        return;
    }
    const store::RealmRef realm = store::Realm::openDefault();
    if (!realm) {
        fetch->finishRecording();
        return;
    }
    realm->refresh();
    bool reachedStored = false;
    for (const api::JSON& element : *events) {
        std::optional<model::DirectMessageEvent> event = model::DirectMessageEvent::fromJson(element, account_.id);
        if (!event)
            continue;
        if (!realm->object(eventClassName(), event->accountEventKey()).isNull()) {
            reachedStored = true;
            continue;
        }
        if (fetch->seenEvents.contains(event->accountEventKey()))
            continue;
        fetch->seenEvents.insert(event->accountEventKey());
        if (!fetch->seenUsers.contains(event->userId())) {
            fetch->seenUsers.insert(event->userId());
            fetch->userIds.append(event->userId());
        }
        fetch->fresh.push_back(std::move(*event));
    }
    const std::optional<QString> next = reply["next_cursor"].asString();
    const bool walkGoesOn = !reachedStored && next && !next->isEmpty() && *next != QLatin1String("0");
    const bool pagesLeft = fetch->pages < kMaxPages;
    if (walkGoesOn && pagesLeft) {
        fetchPage(fetch, next);
        return;
    }
    if (walkGoesOn) {
        fetch->keepTheRest(next);
    } else if (!fetch->walks.empty() && pagesLeft) {
        // This walk met what is stored: on with the gap an earlier sync left.
        const QString gap = fetch->walks.front();
        fetch->walks.pop_front();
        fetchPage(fetch, gap);
        return;
    } else {
        fetch->keepTheRest(std::nullopt);
    }
    fetchPartners(fetch);
}

void MessagesUpdater::fetchPartners(const std::shared_ptr<Fetch>& fetch) {
    // The gaps change only once what the walks found is stored: until then the next sync walks
    // the same pages again.
    if (fetch->fresh.empty()) {
        gaps_ = fetch->gaps;
        fetch->finishRecording();
        return;
    }
    auto self = shared_from_this();
    auto pending = std::make_shared<std::vector<model::DirectMessageEvent>>(std::move(fetch->fresh));
    const std::function<void()> finishRecording = fetch->finishRecording;
    // The users reply comes on the main thread. The new messages and the sync's record are written
    // on the completion queue, where the events were read: each commit waits for the disk to flush
    // it, milliseconds to tens of them on a busy disk, which is no wait for a turn of the main thread.
    fetch->client->fetchUsers(
        fetch->userIds, std::nullopt,
        [self, pending, finishRecording, gaps = fetch->gaps](const api::JSON& users, const api::HTTPResponse&) {
            self->completionQueue_.async([self, pending, finishRecording, gaps, users] {
                if (self->storeEvents(users, std::move(*pending)))
                    self->gaps_ = gaps;
                finishRecording();
            });
        },
        [self, finishRecording](const api::RequestError& error) {
            qCDebug(lcTimelines) << "message partners failed:" << error.description();
            self->completionQueue_.async(finishRecording);
        });
}

bool MessagesUpdater::storeEvents(const api::JSON& users, std::vector<model::DirectMessageEvent> events) {
    const std::optional<api::JSON::Array> elements = users.asArray();
    if (!elements)
        return false;
    std::vector<model::User> mapped;
    for (const api::JSON& element : *elements)
        if (std::optional<model::User> user = model::User::fromJson(element))
            mapped.push_back(std::move(*user));
    const store::RealmRef realm = store::Realm::openDefault();
    if (!realm)
        return false;
    realm->refresh();
    const store::MaybeError error = realm->safeWrite([&] {
        // The account may have been removed while its partners were fetched; its data is gone then.
        if (!accountStored(*realm, account_.id))
            return;
        for (model::DirectMessageEvent& event : events) {
            if (!realm->object(eventClassName(), event.accountEventKey()).isNull())
                continue;
            for (const model::User& user : mapped) {
                if (user.id() == event.userId()) {
                    // Every message owns its own copy of its partner's profile.
                    event.setUser(model::User(user.object().detached()));
                    break;
                }
            }
            realm->add(event.object());
        }
    });
    if (error)
        qCWarning(lcTimelines) << "storing new messages failed:" << error->message;
    return !error;
}

} // namespace nuvra::timelines
