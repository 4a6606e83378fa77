#include "TimelinesFixture.h"
#include "support/FaultyDisk.h"

#include "model/DirectMessageEvent.h"
#include "timelines/LikesTimelineUpdater.h"
#include "timelines/MessagesUpdater.h"

#include <QFileInfo>

#include <algorithm>
#include <thread>

using namespace timelinestest;
using namespace nuvra;
using namespace nuvra::timelines;

namespace {

// Every connection of this program goes through the wrapper, which notes the flushes' threads.
[[maybe_unused]] const bool kMessagesDiskWrapped = [] {
    faultydisk::install();
    return true;
}();

const QString kLikesPath = QStringLiteral("/1.1/favorites/list.json");
const QString kEventsPath = QStringLiteral("/1.1/direct_messages/events/list.json");
const QString kUsersPath = QStringLiteral("/1.1/users/lookup.json");

class Likes : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        ASSERT_FALSE(realm().safeWrite([&] {
            model::LikesTimeline timeline = model::LikesTimeline::make(kDemo);
            store::List list = timeline.statuses().list();
            for (const char* id : {"11", "10"}) {
                model::Status old = model::Status::make();
                old.setAccountId(kDemo);
                old.setId(QString::fromLatin1(id));
                model::User author = model::User::make();
                author.setId(QStringLiteral("old-author"));
                old.setUser(author);
                list.append(old.object());
            }
            realm().add(timeline.object());
        }));
        updater_ = LikesTimelineUpdater::make(demoAccount());
    }
    QStringList likedIds() {
        realm().refresh();
        QStringList ids;
        for (const model::Status& s : model::LikesTimeline::find(realm(), kDemo).statuses())
            ids.append(s.id());
        return ids;
    }
    std::optional<QDateTime> lastUpdate() {
        realm().refresh();
        return model::LikesTimeline::find(realm(), kDemo).lastUpdate();
    }
    qsizetype rows(const QString& className, const QString& predicate, const QString& value) {
        realm().refresh();
        return realm().objects(className).filter(predicate, {value}).count();
    }
    int loadMore() {
        int added = -1;
        updater_->loadMore([&](int n) { added = n; });
        EXPECT_TRUE(waitFor([&] { return added >= 0; }));
        return added;
    }

    std::shared_ptr<LikesTimelineUpdater> updater_;
};

// Every refresh replaces the stored likes with the newest page; the replaced statuses go with
// everything they own, and the completion comes once the write is in the store.
TEST_F(Likes, RefreshReplacesStoredLikesAndCompletesAfterTheWrite) {
    QStringList seenInCompletion;
    bool done = false;
    updater_->update(false, [&] {
        seenInCompletion = likedIds();
        done = true;
    });
    ASSERT_TRUE(waitFor([&] { return done; }));
    EXPECT_EQ(seenInCompletion.size(), 20);
    EXPECT_FALSE(seenInCompletion.contains(QStringLiteral("11")));
    EXPECT_EQ(rows(QStringLiteral("Status"), QStringLiteral("id == %@"), QStringLiteral("11")), 0);
    EXPECT_EQ(rows(QStringLiteral("User"), QStringLiteral("id == %@"), QStringLiteral("old-author")), 0);
    const auto requests = requestsTo(kLikesPath);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_FALSE(requests[0].hasQueryItem(QStringLiteral("count")));
    EXPECT_FALSE(requests[0].hasQueryItem(QStringLiteral("user_id")));

    EXPECT_EQ(lastUpdate(), clock_.now());

    // Load more appends the older page below the last stored like and stamps the timeline again.
    service->clearRequests();
    clock_.advance(std::chrono::seconds(60));
    EXPECT_EQ(loadMore(), 14);
    const QStringList all = likedIds();
    EXPECT_EQ(all.size(), 34);
    EXPECT_EQ(all.mid(0, 20), seenInCompletion);
    EXPECT_EQ(lastUpdate(), clock_.now());
    const auto more = requestsTo(kLikesPath);
    ASSERT_EQ(more.size(), 1);
    EXPECT_EQ(more[0].queryItemValue(QStringLiteral("max_id")),
              QString::number(seenInCompletion.last().toLongLong() - 1));
    EXPECT_EQ(more[0].queryItemValue(QStringLiteral("count")), QStringLiteral("200"));
}

TEST_F(Likes, FailuresAndOddRepliesChangeNothingButStillComplete) {
    ASSERT_TRUE(service->setFault(kLikesPath, 500, QString(), 1, 0));
    bool done = false;
    updater_->update(true, [&] { done = true; });
    ASSERT_TRUE(waitFor([&] { return done; }));
    EXPECT_EQ(likedIds(), (QStringList{"11", "10"}));
    EXPECT_EQ(lastUpdate(), std::nullopt);

    ASSERT_TRUE(service->setFault(kLikesPath, 200, QStringLiteral("empty"), 1, 0)); // not an array
    EXPECT_EQ(loadMore(), 0);
    EXPECT_EQ(likedIds(), (QStringList{"11", "10"}));
    EXPECT_EQ(lastUpdate(), std::nullopt) << "a reply that is not an array stamps nothing";
    EXPECT_EQ(requestsTo(kLikesPath).last().queryItemValue(QStringLiteral("max_id")), QStringLiteral("9"));

    // Nothing stored to page from: 0 at once, no request.
    ASSERT_FALSE(realm().safeWrite([&] {
        store::List list = model::LikesTimeline::find(realm(), kDemo).statuses().list();
        list.removeAll();
    }));
    service->clearRequests();
    int added = -1;
    updater_->loadMore([&](int n) { added = n; });
    EXPECT_EQ(added, 0);
    EXPECT_TRUE(requestsTo(kLikesPath).isEmpty());
}

class Messages : public ServiceTest {
protected:
    void sync(bool force = true) {
        bool done = false;
        updater_->update(force, [&] { done = true; });
        ASSERT_TRUE(waitFor([&] { return done; }));
    }
    std::vector<model::DirectMessageEvent> stored() {
        realm().refresh();
        std::vector<model::DirectMessageEvent> out;
        for (const store::Object& o :
             realm().objects(QStringLiteral("DirectMessageEvent")).filter(QStringLiteral("accountId == %@"), {kDemo}))
            out.emplace_back(o);
        return out;
    }
    std::optional<QDateTime> lastSync() {
        realm().refresh();
        return model::DirectMessageUpdate(realm().object(QStringLiteral("DirectMessageUpdate"), kDemo)).lastUpdate();
    }
    void later(int seconds) { clock_.advance(std::chrono::seconds(seconds)); }

    std::shared_ptr<MessagesUpdater> updater_ = MessagesUpdater::make(demoAccount(), false);
};

TEST_F(Messages, StoresNewEventsWithTheirPartnersAndRecordsTheSync) {
    sync();
    const auto events = requestsTo(kEventsPath);
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].queryItemValue(QStringLiteral("count")), QStringLiteral("50"));
    EXPECT_FALSE(events[0].hasQueryItem(QStringLiteral("cursor")));
    const auto stored = this->stored();
    ASSERT_FALSE(stored.empty());
    QSet<QString> partners;
    for (const model::DirectMessageEvent& event : stored) {
        partners.insert(event.userId());
        ASSERT_FALSE(event.user().isNull()) << event.id().toStdString();
        EXPECT_EQ(event.user().id(), event.userId());
    }
    const auto users = requestsTo(kUsersPath);
    ASSERT_EQ(users.size(), 1);
    const QStringList asked = users[0].queryItemValue(QStringLiteral("user_id")).split(u',');
    EXPECT_EQ(QSet<QString>(asked.begin(), asked.end()), partners);
    EXPECT_EQ(lastSync(), clock_.now());

    // Within 120 seconds nothing is asked; after it, only the events (all stored: no users).
    service->clearRequests();
    later(100);
    sync();
    EXPECT_TRUE(service->requests().isEmpty());
    later(21);
    sync();
    EXPECT_EQ(requestsTo(kEventsPath).size(), 1);
    EXPECT_TRUE(requestsTo(kUsersPath).isEmpty());
    EXPECT_EQ(lastSync(), clock_.now());

    // A message missing from the store comes back after one users request.
    ASSERT_FALSE(realm().safeWrite([&] { realm().removeCascading(stored.front().object()); }));
    const qsizetype before = this->stored().size();
    later(121);
    service->clearRequests();
    sync();
    EXPECT_EQ(requestsTo(kUsersPath).size(), 1);
    EXPECT_EQ(this->stored().size(), before + 1);
}

// More new messages than one page holds: the sync follows the cursor until it reaches a message
// already stored, so none in between is skipped; a burst beyond the page bound stops at the bound,
// and the next sync resumes where it stopped.
TEST_F(Messages, FollowsTheCursorUntilAStoredMessageSoNoneIsSkipped) {
    sync();
    const qsizetype initial = stored().size();
    const QJsonValue added =
        service->control("POST", QStringLiteral("/__control/messages"), QJsonObject{{QStringLiteral("count"), 120}});
    ASSERT_EQ(added.toArray().size(), 120);
    service->clearRequests();
    later(121);
    sync();
    EXPECT_EQ(stored().size(), initial + 120);
    const auto pages = requestsTo(kEventsPath);
    ASSERT_EQ(pages.size(), 3) << "50 + 50 + the page that reaches the stored messages";
    EXPECT_FALSE(pages[0].hasQueryItem(QStringLiteral("cursor")));
    EXPECT_TRUE(pages[1].hasQueryItem(QStringLiteral("cursor")));

    // Beyond the bound: the sync takes the newest pages and stops there.
    const int burst = MessagesUpdater::kEventCount * MessagesUpdater::kMaxPages + 30;
    ASSERT_EQ(
        service->control("POST", QStringLiteral("/__control/messages"), QJsonObject{{QStringLiteral("count"), burst}})
            .toArray()
            .size(),
        burst);
    service->clearRequests();
    later(121);
    sync();
    EXPECT_EQ(requestsTo(kEventsPath).size(), MessagesUpdater::kMaxPages);
    EXPECT_EQ(stored().size(), initial + 120 + MessagesUpdater::kEventCount * MessagesUpdater::kMaxPages);

    // The next sync takes what arrived since, then goes on from where the last one stopped until
    // it meets a stored message: the burst's oldest 30 arrive too.
    ASSERT_EQ(service->control("POST", QStringLiteral("/__control/messages"), QJsonObject{{QStringLiteral("count"), 5}})
                  .toArray()
                  .size(),
              5);
    service->clearRequests();
    later(121);
    sync();
    EXPECT_EQ(stored().size(), initial + 120 + burst + 5);
    const auto resumed = requestsTo(kEventsPath);
    ASSERT_GE(resumed.size(), 2);
    EXPECT_FALSE(resumed[0].hasQueryItem(QStringLiteral("cursor"))) << "the newest page first";
    // (The service's cursors count events from the newest.)
    EXPECT_EQ(resumed[1].queryItemValue(QStringLiteral("cursor")),
              QString::number(MessagesUpdater::kEventCount * MessagesUpdater::kMaxPages))
        << "then where the bound stopped the last sync";

    // Nothing is left over: a later sync reads the newest page and stops.
    service->clearRequests();
    later(121);
    sync();
    EXPECT_EQ(requestsTo(kEventsPath).size(), 1);
    EXPECT_EQ(stored().size(), initial + 120 + burst + 5);
}

// The new messages and the sync's record are committed, each waiting for the disk to flush it, on
// a worker: the users reply comes on the main thread, whose turn must not wait for the disk.
TEST_F(Messages, ASyncThatStoresNewMessagesFlushesThemOffTheMainThread) {
    faultydisk::noteFlushesUnder(QFileInfo(store_.path(QStringLiteral("default.realm"))).absolutePath());
    sync();
    ASSERT_FALSE(stored().empty());
    EXPECT_EQ(requestsTo(kUsersPath).size(), 1);
    const std::vector<std::thread::id> flushes = faultydisk::takeFlushingThreads();
    EXPECT_GE(flushes.size(), 2u) << "the messages and the sync's record were written";
    EXPECT_EQ(std::count(flushes.begin(), flushes.end(), std::this_thread::get_id()), 0)
        << "flushed in a turn of the main thread";
}

TEST_F(Messages, FailedUsersRequestStoresNothingButRecordsTheSync) {
    ASSERT_TRUE(service->setFault(kUsersPath, 500, QString(), 1, 0));
    sync();
    EXPECT_TRUE(stored().empty());
    EXPECT_EQ(lastSync(), clock_.now());
    later(121);
    sync();
    EXPECT_FALSE(stored().empty()) << "the next sync stores them";
}

// An account removed while its partners' profiles were on the way gets no messages and no sync
// record written back.
TEST_F(Messages, NothingIsWrittenForAnAccountRemovedDuringTheSync) {
    ASSERT_TRUE(service->setFault(kUsersPath, 0, QString(), 1, 1500));
    bool done = false;
    updater_->update(true, [&] { done = true; });
    ASSERT_TRUE(waitFor([&] { return !requestsTo(kEventsPath).isEmpty(); }));
    ASSERT_FALSE(realm().safeWrite([&] { realm().remove(model::Account::find(realm(), kDemo).object()); }));
    ASSERT_TRUE(waitFor([&] { return done; }));
    EXPECT_EQ(requestsTo(kUsersPath).size(), 1);
    EXPECT_TRUE(stored().empty());
    EXPECT_TRUE(realm().object(QStringLiteral("DirectMessageUpdate"), kDemo).isNull());
}

} // namespace
