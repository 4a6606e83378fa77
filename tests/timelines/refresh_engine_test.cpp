#include "TimelinesFixture.h"

#include "model/Account.h"
#include "platform/Keychain.h"
#include "settings/FilterMatcher.h"
#include "support/FaultyDisk.h"
#include "timelines/TimelineUpdaters.h"
#include "timelines/TimelineWrite.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

using namespace nuvra::settings;

using namespace timelinestest;
using namespace nuvra;
using namespace nuvra::timelines;

namespace {

class RefreshEngine : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        ASSERT_FALSE(realm().safeWrite([&] { realm().add(model::HomeTimeline::make(kDemo).object()); }));
        updater_ = HomeTimelineUpdater::make(demoAccount(), 0);
        updater_->setReachability(reachability_);
    }

    // One refresh; returns when its completion has run on the main thread.
    void refresh(bool force = false) {
        bool done = false;
        updater_->update(force, [&] { done = true; });
        ASSERT_TRUE(waitFor([&] { return done; }));
    }
    int loadMore() {
        int added = -1;
        updater_->loadMore([&](int n) { added = n; });
        EXPECT_TRUE(waitFor([&] { return added >= 0; }));
        return added;
    }

    model::HomeTimeline stored() {
        realm().refresh();
        return model::HomeTimeline::find(realm(), kDemo);
    }
    QStringList storedIds() {
        QStringList ids;
        for (const model::Status& status : stored().statuses())
            ids.append(status.id());
        return ids;
    }
    static bool strictlyNewestFirst(const QStringList& ids) {
        for (qsizetype i = 1; i < ids.size(); ++i)
            if (ids[i - 1].toLongLong() <= ids[i].toLongLong())
                return false;
        return true;
    }
    void addTweets(int count, const QString& screenName = QStringLiteral("ada_lovelace")) {
        ASSERT_EQ(service->addTweets(QStringLiteral("Fresh"), screenName, count).size(), count);
    }
    void later(int seconds) { clock_.advance(std::chrono::seconds(seconds)); }

    std::shared_ptr<FixedReachability> reachability_ = std::make_shared<FixedReachability>();
    std::shared_ptr<HomeTimelineUpdater> updater_;
};

TEST_F(RefreshEngine, FirstLoadAsksForFiftyOnceAndStoresThem) {
    refresh();
    const auto requests = requestsTo(kHomePath);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].queryItemValue(QStringLiteral("count")), QStringLiteral("50"));
    EXPECT_FALSE(requests[0].hasQueryItem(QStringLiteral("since_id")));
    EXPECT_FALSE(requests[0].hasQueryItem(QStringLiteral("max_id")));
    const QStringList ids = storedIds();
    EXPECT_EQ(ids.size(), 50);
    EXPECT_TRUE(strictlyNewestFirst(ids));
    EXPECT_EQ(stored().lastUpdate(), clock_.now());
}

TEST_F(RefreshEngine, NewTweetsGoOnTopInOneWriteAndOneInsertionChange) {
    refresh();
    const QString previousNewest = storedIds().first();
    QList<store::CollectionChange> changes;
    store::NotificationToken token = stored().statuses().list().asResults().observe(
        [&](const store::CollectionChange& change) { changes.append(change); });
    ASSERT_TRUE(waitFor([&] { return !changes.isEmpty(); })); // the initial delivery
    service->clearRequests();

    addTweets(5);
    later(61);
    refresh();
    ASSERT_TRUE(waitFor([&] { return changes.size() >= 2; }));
    waitForQueuedWork(); // nothing more must arrive: a second change set would be queued with the first

    ASSERT_EQ(changes.size(), 2) << "one write, one change set";
    EXPECT_EQ(changes[1].kind, store::CollectionChange::Kind::Update);
    EXPECT_EQ(changes[1].insertions, (QList<int>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(changes[1].deletions.isEmpty());
    const QStringList ids = storedIds();
    EXPECT_EQ(ids.size(), 55);
    EXPECT_EQ(ids[5], previousNewest);
    EXPECT_TRUE(strictlyNewestFirst(ids));

    // The first page brings the 5, the second (below the fifth) none and ends the paging.
    const auto requests = requestsTo(kHomePath);
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].queryItemValue(QStringLiteral("since_id")), previousNewest);
    EXPECT_EQ(requests[0].queryItemValue(QStringLiteral("count")), QStringLiteral("200"));
    EXPECT_EQ(requests[1].queryItemValue(QStringLiteral("since_id")), previousNewest);
    EXPECT_EQ(requests[1].queryItemValue(QStringLiteral("max_id")), QString::number(ids[4].toLongLong() - 1));
}

// What the refresh writes to the log, for the refresh below.
QStringList* refreshLog = nullptr;
void keepRefreshLine(QtMsgType, const QMessageLogContext& context, const QString& message) {
    if (refreshLog && context.category && QByteArray(context.category) == "nuvra.timelines")
        refreshLog->append(message);
}

TEST_F(RefreshEngine, AWriteThatFailsIsLoggedAsStoringNothing) {
    // The refresh writes on a worker's connection, opened after the disk turned faulty.
    faultydisk::install();
    faultydisk::set(faultydisk::Mode::full, QFileInfo(store_.path(QStringLiteral("default.realm"))).absolutePath());
    QStringList lines;
    refreshLog = &lines;
    const QtMessageHandler previous = qInstallMessageHandler(keepRefreshLine);
    refresh();
    qInstallMessageHandler(previous);
    refreshLog = nullptr;
    faultydisk::set(faultydisk::Mode::healthy);

    EXPECT_TRUE(storedIds().isEmpty());
    EXPECT_TRUE(lines.filter(QStringLiteral("refresh write failed")).size() == 1) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.filter(QStringLiteral("newer statuses"))
                    .filter(QRegularExpression(QStringLiteral("stored \\d")))
                    .isEmpty())
        << lines.join(u'\n').toStdString();
}

TEST_F(RefreshEngine, GapOf450IsPagedIn200s) {
    refresh();
    const QString previousNewest = storedIds().first();
    service->clearRequests();
    addTweets(450);
    later(61);
    refresh();

    const auto requests = requestsTo(kHomePath);
    ASSERT_EQ(requests.size(), 4); // 200, 200, 50, then an empty page
    for (const QUrlQuery& query : requests) {
        EXPECT_EQ(query.queryItemValue(QStringLiteral("count")), QStringLiteral("200"));
        EXPECT_EQ(query.queryItemValue(QStringLiteral("since_id")), previousNewest);
    }
    EXPECT_FALSE(requests[0].hasQueryItem(QStringLiteral("max_id")));
    const QStringList ids = storedIds();
    ASSERT_EQ(ids.size(), 500);
    EXPECT_EQ(ids[450], previousNewest);
    EXPECT_TRUE(strictlyNewestFirst(ids));
    EXPECT_EQ(requests[1].queryItemValue(QStringLiteral("max_id")), QString::number(ids[199].toLongLong() - 1));
    EXPECT_EQ(requests[2].queryItemValue(QStringLiteral("max_id")), QString::number(ids[399].toLongLong() - 1));
}

TEST_F(RefreshEngine, GapPagingStopsAtAThousand) {
    refresh();
    const QString previousNewest = storedIds().first();
    for (int i = 0; i < 3; ++i)
        addTweets(400);
    service->clearRequests();
    later(61);
    refresh();
    EXPECT_EQ(requestsTo(kHomePath).size(), 5);
    const QStringList ids = storedIds();
    ASSERT_EQ(ids.size(), 1050);
    EXPECT_EQ(ids[1000], previousNewest);
    EXPECT_TRUE(strictlyNewestFirst(ids));
}

TEST_F(RefreshEngine, LoadMoreAppendsOlderStatuses) {
    EXPECT_EQ(loadMore(), 0) << "nothing stored to page from";
    EXPECT_TRUE(requestsTo(kHomePath).isEmpty());

    refresh();
    const QString oldest = storedIds().last();
    service->clearRequests();
    EXPECT_EQ(loadMore(), 200);
    const auto requests = requestsTo(kHomePath);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].queryItemValue(QStringLiteral("max_id")), QString::number(oldest.toLongLong() - 1));
    EXPECT_EQ(requests[0].queryItemValue(QStringLiteral("count")), QStringLiteral("200"));
    const QStringList ids = storedIds();
    EXPECT_EQ(ids.size(), 250);
    EXPECT_EQ(ids[49], oldest);
    EXPECT_TRUE(strictlyNewestFirst(ids));
}

TEST_F(RefreshEngine, SixtySecondGateHoldsForcedRefreshesToo) {
    refresh();
    addTweets(3);
    service->clearRequests();

    later(30);
    refresh(true);
    EXPECT_TRUE(requestsTo(kHomePath).isEmpty()) << "30 seconds after the last update";
    // A load more sets lastUpdate as well.
    later(31);
    EXPECT_EQ(loadMore(), 200);
    service->clearRequests();
    refresh(true);
    EXPECT_TRUE(requestsTo(kHomePath).isEmpty()) << "right after a load more";

    later(61);
    refresh(true);
    EXPECT_EQ(requestsTo(kHomePath).size(), 2);
    EXPECT_EQ(storedIds().size(), 253);
}

TEST_F(RefreshEngine, BackToBackRefreshesRunInOrderAndTheSecondIsSkipped) {
    QList<int> order;
    updater_->update(false, [&] { order.append(1); });
    updater_->update(false, [&] { order.append(2); });
    ASSERT_TRUE(waitFor([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (QList<int>{1, 2}));
    EXPECT_EQ(requestsTo(kHomePath).size(), 1);
}

// Which refreshes go out on which connection: a timer refresh only over wifi, one somebody asked
// for over wifi or cellular, none without a connection.
TEST_F(RefreshEngine, ConnectionRules) {
    struct Case {
        NetworkConnection connection;
        bool timer;
        bool expectRequest;
    };
    const Case cases[] = {
        {NetworkConnection::wifi, true, true},          {NetworkConnection::cellular, true, false},
        {NetworkConnection::cellular, false, true},     {NetworkConnection::unavailable, true, false},
        {NetworkConnection::unavailable, false, false},
    };
    auto timed = HomeTimelineUpdater::make(demoAccount(), 3);
    timed->setReachability(reachability_);
    ASSERT_TRUE(timed->hasRefreshTimer());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "connection " << int(c.connection) << (c.timer ? " timer" : " asked"));
        service->clearRequests();
        reachability_->setConnection(c.connection);
        if (c.timer) {
            clock_.advance(std::chrono::minutes(3)); // the timer's tick, past the 60-second gate
            bool done = false;
            timed->afterQueuedWork([&] { done = true; });
            ASSERT_TRUE(waitFor([&] { return done; }));
        } else {
            later(61);
            bool done = false;
            timed->update(false, [&] { done = true; });
            ASSERT_TRUE(waitFor([&] { return done; }));
        }
        EXPECT_EQ(!requestsTo(kHomePath).isEmpty(), c.expectRequest);
    }
}

// The timer's refreshes of an updater with a three-minute timer, one tick at a time: each returns
// once the tick's run (if any) has ended.
class TimedRefreshes : public RefreshEngine {
protected:
    void SetUp() override {
        RefreshEngine::SetUp();
        timed_ = HomeTimelineUpdater::make(demoAccount(), 3);
        timed_->setReachability(reachability_);
    }
    void untilQueuedWorkEnds() {
        bool done = false;
        timed_->afterQueuedWork([&] { done = true; });
        ASSERT_TRUE(waitFor([&] { return done; })) << "a run still waits";
    }
    void nextTick() {
        clock_.advance(std::chrono::minutes(3));
        untilQueuedWorkEnds();
    }
    std::shared_ptr<HomeTimelineUpdater> timed_;
};

// An answer that trickles in ends at the request's time-out from its start, storing nothing, and
// the next tick asks again: the updater's queue waits on no request for longer.
TEST_F(TimedRefreshes, ADrippingAnswerEndsAtTheTimeOutAndTheNextTickAsksAgain) {
    const api::ApiSettings before = api::ApiSettings::current();
    api::ApiSettings shortTimeout = before;
    shortTimeout.requestTimeout = 0.5; // the body's bytes come every tenth of a second
    api::ApiSettings::setCurrent(shortTimeout);
    ASSERT_TRUE(service->setFault(QJsonObject{{"route", kHomePath}, {"dripBytesPerSecond", 50}, {"count", 1}}));
    nextTick();
    api::ApiSettings::setCurrent(before);
    EXPECT_EQ(requestsTo(kHomePath).size(), 1);
    EXPECT_TRUE(storedIds().isEmpty());

    nextTick();
    EXPECT_EQ(requestsTo(kHomePath).size(), 2);
    EXPECT_EQ(storedIds().size(), 50);
}

// An answer over the size bound fails the refresh and stores nothing of it; the next tick asks again.
TEST_F(TimedRefreshes, AnAnswerOverTheSizeBoundStoresNothing) {
    const api::ApiSettings before = api::ApiSettings::current();
    api::ApiSettings small = before;
    small.maxReplyBytes = 16 * 1024; // below the service's own first page of 50
    api::ApiSettings::setCurrent(small);
    ASSERT_TRUE(service->setFault(QJsonObject{{"route", kHomePath}, {"contentLength", false}, {"count", 1}}));
    nextTick();
    const QStringList afterTooLarge = storedIds();
    api::ApiSettings::setCurrent(before);
    EXPECT_EQ(requestsTo(kHomePath).size(), 1);
    EXPECT_TRUE(afterTooLarge.isEmpty());

    nextTick();
    EXPECT_EQ(requestsTo(kHomePath).size(), 2);
    EXPECT_EQ(storedIds().size(), 50);
}

// A 429 that names its reset holds the endpoint until then: the ticks before it send nothing, the
// first after it asks again.
TEST_F(TimedRefreshes, ARateLimitedEndpointIsNotAskedBeforeItsReset) {
    const QDateTime reset = clock_.now().addSecs(13 * 60);
    ASSERT_TRUE(service->setFault(QJsonObject{
        {"route", kHomePath}, {"status", 429}, {"rateLimitReset", double(reset.toSecsSinceEpoch())}, {"count", 1}}));
    nextTick(); // 3 minutes: the 429
    EXPECT_EQ(requestsTo(kHomePath).size(), 1);
    for (int tick = 0; tick < 3; ++tick) // 6, 9 and 12 minutes: before the reset
        nextTick();
    EXPECT_EQ(requestsTo(kHomePath).size(), 1);
    EXPECT_TRUE(storedIds().isEmpty());

    nextTick(); // 15 minutes: after it
    EXPECT_EQ(requestsTo(kHomePath).size(), 2);
    EXPECT_EQ(storedIds().size(), 50);
}

// A page that repeats its statuses stores each once, at its first place; a status the timeline
// holds already is not stored again, whatever page brings it.
TEST_F(RefreshEngine, EachStatusIsStoredOnceWhateverThePageRepeats) {
    ASSERT_TRUE(service->setFault(kHomePath, 0, QStringLiteral("repeated"), 1));
    refresh();
    const QStringList ids = storedIds();
    ASSERT_EQ(ids.size(), 50);
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), 50);
    EXPECT_TRUE(strictlyNewestFirst(ids));

    std::vector<model::Status> again;
    for (const model::Status& status : stored().statuses())
        again.push_back(model::Status(status.object().detached()));
    const TimelineWriteResult written = writeFetchedStatuses(
        kDemo, [](store::Realm& r) { return model::HomeTimeline::find(r, kDemo); }, std::move(again), Placement::top,
        clock_.now());
    EXPECT_TRUE(written.written);
    EXPECT_EQ(written.kept, 0);
    EXPECT_EQ(storedIds(), ids);
}

TEST_F(RefreshEngine, MutedUsersTweetsNeverReachTheStore) {
    ASSERT_FALSE(realm().safeWrite(
        [&] { realm().add(UserFilter::make(kDemo, kAda, QStringLiteral("ada_lovelace")).object()); }));
    addTweets(10); // ada's, on top of the first page
    refresh();
    const FilterMatcher matcher = FilterMatcher::matcher(kDemo);
    int stored = 0;
    for (const model::Status& status : this->stored().statuses()) {
        ++stored;
        EXPECT_FALSE(matcher.matches(status)) << status.id().toStdString();
        EXPECT_NE(status.user().id(), kAda);
    }
    EXPECT_LE(stored, 40);
    EXPECT_TRUE(this->stored().lastUpdate().has_value());
}

TEST_F(RefreshEngine, AllMutedStillStampsLastUpdate) {
    ASSERT_FALSE(realm().safeWrite([&] { realm().add(KeywordFilter::make(kDemo, QStringLiteral("e")).object()); }));
    refresh();
    EXPECT_EQ(storedIds().size(), 0);
    EXPECT_EQ(stored().lastUpdate(), clock_.now());
}

// A failure on the second page of a gap stores nothing of the refresh, so no hole is ever
// written; the attempt is stamped, so the gap is fetched again after the minute has passed, not
// by every refresh before it. Inside a gap, a 200 reply that is no list (an empty body, an
// object) is such a failure too, not the end of the gap.
struct PageFault {
    int status;
    const char* body;
};
class GapFailure : public RefreshEngine, public testing::WithParamInterface<PageFault> {};

TEST_P(GapFailure, SecondPageFailureStoresNothingAndWaitsAMinute) {
    refresh();
    const QStringList before = storedIds();
    addTweets(450);
    later(61);
    // The first page answers normally, the second fails (a 429 whose window starts again at once).
    ASSERT_TRUE(service->setFault(kHomePath, 0, QString(), 1, 0));
    ASSERT_TRUE(service->setFault(QJsonObject{{"route", kHomePath},
                                              {"status", GetParam().status},
                                              {"body", QString::fromLatin1(GetParam().body)},
                                              {"rateLimitReset", double(clock_.now().toSecsSinceEpoch())},
                                              {"count", 1}}));
    service->clearRequests();
    refresh();
    EXPECT_EQ(requestsTo(kHomePath).size(), 2);
    EXPECT_EQ(storedIds(), before);
    EXPECT_EQ(stored().lastUpdate(), clock_.now());

    service->clearRequests();
    later(30);
    refresh();
    EXPECT_TRUE(requestsTo(kHomePath).isEmpty());
    EXPECT_EQ(storedIds(), before);

    later(31);
    refresh();
    const QStringList after = storedIds();
    ASSERT_EQ(after.size(), 500);
    EXPECT_EQ(after[450], before.first());
    EXPECT_TRUE(strictlyNewestFirst(after));
}

INSTANTIATE_TEST_SUITE_P(Faults, GapFailure,
                         testing::Values(PageFault{500, ""}, PageFault{429, ""}, PageFault{200, "empty"},
                                         PageFault{200, "object"}));

TEST_F(RefreshEngine, FailureOfTheOnlyPageStampsLastUpdate) {
    ASSERT_TRUE(service->setFault(kHomePath, 500, QString(), 1, 0));
    refresh();
    EXPECT_EQ(storedIds().size(), 0);
    EXPECT_EQ(stored().lastUpdate(), clock_.now());
    service->clearRequests();
    later(30);
    refresh();
    EXPECT_TRUE(requestsTo(kHomePath).isEmpty());
}

// A keychain whose every operation fails, as a locked or broken Secret Service does.
class BrokenKeychain final : public nuvra::platform::KeychainBackend {
public:
    void read(const nuvra::platform::KeychainKey&, Done done) override { done(broken()); }
    void write(const nuvra::platform::KeychainKey&, const QByteArray&, Done done) override { done(broken()); }
    void remove(const nuvra::platform::KeychainKey&, Done done) override { done(broken()); }

private:
    static nuvra::platform::KeychainResult broken() {
        nuvra::platform::KeychainResult result;
        result.status = nuvra::platform::KeychainResult::Status::Failed;
        result.errorText = QStringLiteral("broken");
        return result;
    }
};

// Each run takes the account's tokens as they are then: tokens renewed after the updater was built
// reach its next refresh, load more included.
TEST_F(RefreshEngine, RenewedTokensReachTheNextRun) {
    const auto demo = ServiceProcess::account(0);
    ASSERT_TRUE(model::Account::storeCredentials(kDemo, QStringLiteral("stale-token"), QStringLiteral("stale-secret")));
    updater_ = HomeTimelineUpdater::make(demoAccount(), 0);
    updater_->setReachability(reachability_);
    refresh();
    EXPECT_TRUE(storedIds().isEmpty());

    ASSERT_TRUE(model::Account::storeCredentials(kDemo, demo.token, demo.tokenSecret));
    later(61);
    refresh();
    EXPECT_EQ(storedIds().size(), 50);

    ASSERT_TRUE(model::Account::storeCredentials(kDemo, QStringLiteral("stale-token"), QStringLiteral("stale-secret")));
    EXPECT_EQ(loadMore(), 0);
    ASSERT_TRUE(model::Account::storeCredentials(kDemo, demo.token, demo.tokenSecret));
    EXPECT_GT(loadMore(), 0);
}

// Tokens that cannot be read are not sent as empty ones, and an account removed meanwhile is not
// refreshed: the run ends without a request and stamps nothing.
TEST_F(RefreshEngine, NoRequestWithoutReadableTokensOrForARemovedAccount) {
    nuvra::platform::Keychain::shared().setBackend(std::make_shared<BrokenKeychain>());
    refresh();
    nuvra::platform::Keychain::shared().setBackend(
        nuvra::platform::Keychain::makeBackend(nuvra::platform::Keychain::BackendKind::Memory));
    EXPECT_TRUE(requestsTo(kHomePath).isEmpty());
    EXPECT_FALSE(stored().lastUpdate().has_value());

    storeAccount(0);
    ASSERT_FALSE(realm().safeWrite([&] { realm().remove(model::Account::find(realm(), kDemo).object()); }));
    refresh();
    EXPECT_TRUE(requestsTo(kHomePath).isEmpty());
}

TEST_F(RefreshEngine, RegistriesHandOutOneUpdaterPerAccountAndTimeline) {
    model::Account demo = model::Account::make();
    demo.setId(kDemo);
    demo.setScreenName(QStringLiteral("nuvra_demo"));
    model::Account ada = model::Account::make();
    ada.setId(kAda);
    ada.setScreenName(QStringLiteral("ada_lovelace"));
    model::TwitterList list = model::TwitterList::make();
    list.setId(QStringLiteral("77"));
    list.setName(QStringLiteral("Qt"));

    const auto home = HomeTimelineUpdater::updater(demo);
    EXPECT_EQ(HomeTimelineUpdater::updater(demo), home);
    EXPECT_NE(HomeTimelineUpdater::updater(ada), home);
    EXPECT_TRUE(home->hasRefreshTimer());
    EXPECT_EQ(home->name(), QStringLiteral("HomeTimelineUpdater-nuvra_demo-1000000001"));
    const auto demoList = TwitterListUpdater::updater(list, demo);
    EXPECT_NE(TwitterListUpdater::updater(list, ada), demoList);
    EXPECT_EQ(demoList->name(), QStringLiteral("TwitterListUpdater_Qt-nuvra_demo-1000000001"));

    removeUpdaters(kDemo);
    EXPECT_NE(HomeTimelineUpdater::updater(demo), home);
    EXPECT_NE(TwitterListUpdater::updater(list, demo), demoList);
    EXPECT_EQ(registeredTimelineUpdaters(kAda).size(), 2u);
    removeUpdaters(kAda);
    removeUpdaters(kDemo);
}

} // namespace
