#include "timelines/LikesTimelineUpdater.h"

#include "model/Status.h"
#include "model/Timelines.h"
#include "platform/LogCategories.h"
#include "store/Realm.h"
#include "timelines/RefreshTimer.h"
#include "timelines/StatusIds.h"
#include "timelines/TimelineWrite.h"

namespace nuvra::timelines {

namespace {

void onMain(const std::function<void()>& work) {
    if (work)
        platform::DispatchQueue::main().async(work);
}

} // namespace

LikesTimelineUpdater::LikesTimelineUpdater(const TimelineAccount& account)
    : accountId_(account.id),
      account_(account),
      workQueue_(platform::DispatchQueue::serial(QStringLiteral("LikesTimelineUpdater-") + account.screenName)) {}

std::shared_ptr<LikesTimelineUpdater> LikesTimelineUpdater::make(const TimelineAccount& account) {
    std::shared_ptr<LikesTimelineUpdater> updater(new LikesTimelineUpdater(account));
    updater->refreshTimer_ = startRefreshTimer(updater, std::chrono::seconds(kIntervalSeconds));
    return updater;
}

void LikesTimelineUpdater::refresh(bool, bool, RefreshCompletion completion) {
    // The client (and with it the account's keychain item) is read on the work queue.
    workQueue_.async([account = account_, queue = workQueue_, completion] {
        const auto finish = [completion](bool stored) {
            if (completion)
                onMain([completion, stored] { completion(RefreshResult{.storedRows = stored}); });
        };
        if (const std::shared_ptr<api::TwitterClient> client = account.currentClient())
            fetchNewest(*client, account.id, queue, finish);
        else
            finish(false);
    });
}

void LikesTimelineUpdater::update(bool force, std::function<void()> completion) {
    refresh(force, false, [completion](const RefreshResult&) {
        if (completion)
            completion();
    });
}

void LikesTimelineUpdater::fetchNewest(api::TwitterClient& client, const QString& accountId,
                                       const platform::DispatchQueue& workQueue,
                                       std::function<void(bool stored)> completion) {
    const model::ConfirmedMarks::Clock::time_point sent = model::ConfirmedMarks::Clock::now();
    client.fetchFavorites(
        {}, workQueue,
        [accountId, completion, sent](const api::JSON& reply, const api::HTTPResponse&) {
            const store::RealmRef realm = store::Realm::openDefault();
            if (!realm || !reply.asArray()) {
                completion(false);
                return;
            }
            realm->refresh();
            std::vector<model::Status> statuses = model::Status::fromJsonArray(reply, accountId);
            std::vector<store::Object> objects;
            objects.reserve(statuses.size());
            for (const model::Status& status : statuses)
                objects.push_back(status.object());
            bool stored = false;
            const store::MaybeError error = realm->safeWrite([&] {
                model::LikesTimeline timeline = model::LikesTimeline::find(*realm, accountId);
                if (timeline.isNull())
                    return;
                store::List list = timeline.statuses().list();
                // The replaced likes go with their authors, entities, media and nested statuses.
                for (const store::Object& old : list.objects())
                    realm->removeCascading(old);
                list.removeAll();
                for (const model::Status& status : statuses)
                    takeConfirmedMarks(status, accountId, sent);
                list.append(objects);
                timeline.setLastUpdate(platform::Scheduler::shared().now());
                stored = true;
            });
            if (error)
                qCWarning(lcTimelines) << "storing likes failed:" << error->message;
            completion(stored && !error);
        },
        [completion](const api::RequestError& error) {
            qCDebug(lcTimelines) << "likes refresh failed:" << error.description();
            completion(false);
        });
}

void LikesTimelineUpdater::loadMore(std::function<void(int)> completion) {
    const auto complete = [completion](int added) {
        if (completion)
            platform::DispatchQueue::main().async([completion, added] { completion(added); });
    };
    std::optional<QString> lastId;
    if (const store::RealmRef realm = store::Realm::openDefault()) {
        realm->refresh();
        const model::LikesTimeline timeline = model::LikesTimeline::find(*realm, accountId_);
        if (!timeline.isNull() && !timeline.statuses().isEmpty())
            lastId = timeline.statuses().at(timeline.statuses().count() - 1).id();
    }
    if (!lastId) {
        if (completion)
            completion(0);
        return;
    }
    api::TwitterPage page;
    page.count = kPageCount;
    page.maxId = maxIdBelow(lastId);
    workQueue_.async([account = account_, queue = workQueue_, page, complete] {
        const std::shared_ptr<api::TwitterClient> client = account.currentClient();
        if (!client) {
            complete(0);
            return;
        }
        fetchOlder(*client, account.id, page, queue, complete);
    });
}

void LikesTimelineUpdater::fetchOlder(api::TwitterClient& client, const QString& accountId,
                                      const api::TwitterPage& page, const platform::DispatchQueue& workQueue,
                                      std::function<void(int)> complete) {
    const model::ConfirmedMarks::Clock::time_point sent = model::ConfirmedMarks::Clock::now();
    client.fetchFavorites(
        {.page = page}, workQueue,
        [accountId, complete, sent](const api::JSON& reply, const api::HTTPResponse&) {
            // A reply that is not an array is ignored: no write, so lastUpdate stays as it was.
            if (!reply.asArray()) {
                complete(0);
                return;
            }
            const TimelineLocator likes = [accountId](store::Realm& realm) {
                return model::Timeline(model::LikesTimeline::find(realm, accountId));
            };
            const TimelineWriteResult result =
                writeFetchedStatuses(accountId, likes, model::Status::fromJsonArray(reply, accountId),
                                     Placement::bottom, platform::Scheduler::shared().now(), /*filter=*/false, sent);
            complete(result.written ? result.kept : 0);
        },
        [complete](const api::RequestError& error) {
            qCInfo(lcTimelines) << "loading older likes failed:" << error.description();
            complete(0);
        });
}

} // namespace nuvra::timelines
