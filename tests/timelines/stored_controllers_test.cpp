/*
 * Drives the stored timeline controllers against a real store while the test plays the updater. A
 * test writes statuses through the realm, builds a controller on the home timeline, and for most
 * cases calls load(), which starts observing the list and asks the updater for a first refresh.
 * The fake updaters hold each completion until the test runs it, so the order of a store delivery
 * and a refresh's end is the test's to choose. Store deliveries arrive asynchronously and are
 * awaited with waitFor; what the controller tells its view is read from the calls that view_
 * records.
 */
#include "RecordingView.h"
#include "TimelinesFixture.h"

#include "model/Account.h"
#include "timelines/PersistedTimelineController.h"
#include "timelines/SearchResultController.h"
#include "timelines/TimelineUpdaters.h"

#include <thread>

using namespace nuvra::api;

using namespace timelinestest;
using namespace nuvra;
using namespace nuvra::timelines;

namespace {

// Stands in for an updater: remembers what the controller asked and finishes when told.
class HeldUpdater final : public PersistedTimelineUpdater {
public:
    // Returning without running the completion keeps the refresh under way until the test calls
    // updates[n]().
    void update(bool force, std::function<void()> completion) override {
        forced.append(force);
        updates.append(std::move(completion));
    }
    // The number given to the completion is the size of the page: 0 stands for a page that brought
    // nothing.
    void loadMore(std::function<void(int)> completion) override { loadMores.append(std::move(completion)); }

    // Grows together with updates, so forced[n] tells how the refresh finished by updates[n] was
    // asked for.
    QList<bool> forced;
    QList<std::function<void()>> updates;
    QList<std::function<void(int)>> loadMores;
};

// Stands in for an updater that tells how each refresh ended: finishes when told, with the result given.
class ReportingUpdater final : public PersistedTimelineUpdater {
public:
    // Overriding refresh() instead of update() is what gives the test a completion with a result:
    // update()'s completion takes no argument and cannot say whether rows were stored.
    void refresh(bool, bool, RefreshCompletion completion) override { refreshes.append(std::move(completion)); }
    // Completions given to update() and loadMore() are dropped, so a test with this updater must
    // finish its work through refreshes.
    void update(bool, std::function<void()>) override {}
    void loadMore(std::function<void(int)>) override {}

    QList<RefreshCompletion> refreshes;
};

// Builds a status that is not in the store yet; it gets there when a write appends its object to a
// timeline's list.
model::Status status(const QString& id, const QString& text = QStringLiteral("text"),
                     const QString& author = QStringLiteral("Author"),
                     const QString& screenName = QStringLiteral("author")) {
    model::Status made = model::Status::make();
    made.setAccountId(kDemo);
    made.setId(id);
    made.setDisplayText(text);
    made.setText(text);
    model::User user = model::User::make();
    // The user's id comes from the status id, "100" giving "9100", so statuses with different ids
    // have different authors even when the default names are the same.
    user.setId(QStringLiteral("9") + id);
    user.setName(author);
    user.setScreenName(screenName);
    made.setUser(user);
    return made;
}

// The outer status has its own text and author, so a test can tell whether a value was taken from
// the retweet or from the status inside it.
model::Status retweet(const QString& id, const model::Status& original) {
    model::Status made = status(id, QStringLiteral("RT"), QStringLiteral("Retweeter"), QStringLiteral("retweeter"));
    made.setRetweetedStatus(original);
    return made;
}

// Each test gets a new fixture, so indexes into updater_->updates start at 0 again. The
// controllers are locals of the tests and hold a plain pointer to view_, which outlives them as a
// fixture member.
class StoredControllers : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(store_.realm());
        // safeWrite() gives back something that tests true on failure, hence ASSERT_FALSE around
        // each write. The home timeline stored here is the one home() finds later.
        ASSERT_FALSE(realm().safeWrite([&] { realm().add(model::HomeTimeline::make(kDemo).object()); }));
    }
    store::Realm& realm() { return *store_.realm(); }
    model::HomeTimeline home() { return model::HomeTimeline::find(realm(), kDemo); }

    // Stores the statuses as the timeline's list, newest first.
    void storeTimeline(const std::vector<model::Status>& statuses) {
        // Appends without clearing: a second call puts its statuses below those already stored, so
        // the caller keeps the newest-first order across calls.
        ASSERT_FALSE(realm().safeWrite([&] {
            store::List list = home().statuses().list();
            for (const model::Status& s : statuses)
                list.append(s.object());
        }));
    }
    // Does not load: a test that wants observing and a first refresh calls load() itself. The
    // stored rows can be read from the controller before that.
    std::shared_ptr<PersistedTimelineController> controller(std::optional<QString> marker = std::nullopt) {
        return PersistedTimelineController::create(account_, home(), updater_, &view_, QStringLiteral("Timeline"), true,
                                                   std::move(marker));
    }
    // Reads through the controller and not from the stored list, so the result shows the filters
    // and the removal of duplicates.
    static QStringList rowIds(const TimelineController& c) {
        QStringList ids;
        for (int i = 0; i < c.count(); ++i)
            ids.append(c.statusAt(i).id());
        return ids;
    }

    StoreFolder store_;
    nuvra::platform::ManualScheduler clock_;
    // Declared after clock_ because it refers to it; members are destroyed in reverse, so the
    // clock is uninstalled before it goes.
    nuvra::platform::ScopedScheduler installed_{clock_};
    TimelineAccount account_ = TimelineAccount::withCredentials(QStringLiteral("nuvra_demo"),
                                                                {kDemo, QStringLiteral("t"), QStringLiteral("s")});
    std::shared_ptr<HeldUpdater> updater_ = std::make_shared<HeldUpdater>();
    RecordingView view_;
};

TEST_F(StoredControllers, RowForStatusId) {
    storeTimeline({status("100"), status("90"), status("80"), status("70"), status("60")});
    auto rows = controller();
    struct Case {
        const char* id;
        std::optional<int> row;
    };
    // An id in the list gives its own row. An id that is missing gives the first row with a lower
    // id: "65" lies between "70" in row 3 and "60" in row 4, so the answer is 4, and "200" is
    // newer than all rows and gives 0. "50" is older than the last row and has none, as have the
    // texts that are no ids. Ids compare as numbers, since as text "90" would sort above "100".
    const Case cases[] = {{"abc", std::nullopt}, {"", std::nullopt}, {"70", 3},           {"65", 4}, {"200", 0},
                          {"50", std::nullopt},  {"100", 0},         {"-1", std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(rows->row(QString::fromLatin1(c.id)), c.row) << c.id;

    // With no rows at all, even an id that would be valid elsewhere has no row.
    auto empty =
        SearchResultController::create(account_, QStringLiteral("q"), TwitterClient::SearchResultType::recent, &view_);
    EXPECT_EQ(empty->row(QStringLiteral("70")), std::nullopt);
}

TEST_F(StoredControllers, AuthorCompactMapAndDefaults) {
    // The original's author differs from the retweeter, so author(0) proves that a retweet row
    // answers with the author of the status it repeats.
    const model::Status original = status("10", QStringLiteral("original"), QStringLiteral("Ada"));
    storeTimeline({retweet("30", original), status("20"), status("15")});
    auto rows = controller();
    EXPECT_EQ(rows->author(0).name(), QStringLiteral("Ada"));
    EXPECT_EQ(rows->author(1).name(), QStringLiteral("Author"));

    // Each row may give several values, one or none, and the results are joined in row order: "30"
    // gives a and b, "20" gives nothing, "15" gives c.
    const QList<QString> items = rows->compactMap<QString>([](const model::Status& s) {
        if (s.id() == QStringLiteral("30"))
            return QList<QString>{QStringLiteral("a"), QStringLiteral("b")};
        if (s.id() == QStringLiteral("20"))
            return QList<QString>{};
        return QList<QString>{QStringLiteral("c")};
    });
    EXPECT_EQ(items, (QList<QString>{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));

    auto search =
        SearchResultController::create(account_, QStringLiteral("q"), TwitterClient::SearchResultType::recent, &view_);
    // A search column takes neither the retweet switch nor a filter text: both setters leave the
    // values as they were.
    search->setShowRetweets(false);
    search->setSearchQuery(QStringLiteral("x"));
    EXPECT_TRUE(search->showRetweets());
    EXPECT_FALSE(search->searchQuery().has_value());
    EXPECT_FALSE(search->canToggleRetweets());
    EXPECT_EQ(search->tweetMarker(), nullptr);
    search->markPosition(QStringLiteral("30")); // no marker: nothing happens
}

// The rows for the retweet switch and the search text: "%" and "_" are plain characters of the
// text, matched without regard to case in the display text, author name and screen name.
TEST_F(StoredControllers, FilterPredicates) {
    const model::Status original = status("5", QStringLiteral("inner"), QStringLiteral("Inner"));
    // Row "40" is the counterexample for wildcards: if "%" or "_" matched any characters, "50%"
    // and "off_" would find "50 percent off now" too. The second "60" at the end has another text,
    // to show which copy is kept.
    storeTimeline({status("60", QStringLiteral("Sale: 50% OFF_now")), retweet("50", original),
                   status("40", QStringLiteral("50 percent off now")),
                   status("30", QStringLiteral("plain"), QStringLiteral("Zoë Writes"), QStringLiteral("zoe_writes")),
                   status("20", QStringLiteral("a_b")), status("60", QStringLiteral("second copy"))});
    auto rows = controller();
    EXPECT_EQ(rowIds(*rows), (QStringList{"60", "50", "40", "30", "20"})) << "distinct by id, first copy kept";

    struct Case {
        bool showRetweets;
        std::optional<QString> query;
        QStringList ids;
    };
    // "_" finds "60" and "20" by their text and "30" by its screen name zoe_writes. "RETWEETER"
    // finds row "50" by the outer author, but with retweets hidden both conditions must hold and
    // nothing is left. The last case lifts both filters and gets the full list back.
    const Case cases[] = {
        {false, std::nullopt, {"60", "40", "30", "20"}}, {true, QStringLiteral("50%"), {"60"}},
        {true, QStringLiteral("off_"), {"60"}},          {true, QStringLiteral("%"), {"60"}},
        {true, QStringLiteral("_"), {"60", "30", "20"}}, {true, QStringLiteral("ZOE_"), {"30"}},
        {true, QStringLiteral("RETWEETER"), {"50"}},     {false, QStringLiteral("RETWEETER"), {}},
        {true, QStringLiteral("SALE"), {"60"}},          {true, std::nullopt, {"60", "50", "40", "30", "20"}},
    };
    // All cases run on one controller, so each sets both filters and leaves nothing from the case
    // before. The ids are read right after the setters: filtering does not wait for a delivery.
    for (const Case& c : cases) {
        rows->setShowRetweets(c.showRetweets);
        rows->setSearchQuery(c.query);
        EXPECT_EQ(rowIds(*rows), c.ids) << c.showRetweets << " " << c.query.value_or(QStringLiteral("-")).toStdString();
    }
}

TEST_F(StoredControllers, LoadObservesAndFirstRefreshEndsWithReloadAnimated) {
    auto rows = controller();
    // Starts two things that end independently: the observation, whose first delivery is the
    // view's reload(initial), and an unforced refresh, which stays open until updates[0] is
    // called.
    rows->load();
    EXPECT_TRUE(rows->firstRefresh());
    ASSERT_EQ(updater_->updates.size(), 1);
    EXPECT_FALSE(updater_->forced[0]);
    ASSERT_TRUE(waitFor([&] { return view_.countOf(QStringLiteral("reload(initial)")) == 1; }));
    EXPECT_FALSE(rows->hasMore());

    // Stored while the first refresh is still open, so these rows reach the view as an ordinary
    // update with insertions at 0 and 1. That non-empty delivery also turns hasMore() on.
    storeTimeline({status("100"), status("90")});
    ASSERT_TRUE(waitFor([&] { return view_.countOf(QStringLiteral("update")) == 1; }));
    EXPECT_EQ(view_.lastInsertions, (QList<int>{0, 1}));
    EXPECT_TRUE(rows->hasMore());

    view_.calls.clear();
    // The end of the first refresh reloads the view even though the rows are already shown, and
    // the reload comes before endRefreshing.
    updater_->updates[0]();
    EXPECT_FALSE(rows->firstRefresh());
    EXPECT_EQ(view_.calls, (QStringList{"reloadAnimated", "endRefreshing"}));

    // A refresh that brings nothing into a non-empty timeline only ends the refreshing.
    view_.calls.clear();
    rows->refresh();
    updater_->updates[1]();
    EXPECT_EQ(view_.calls, QStringList{"endRefreshing"});

    // Switching retweets reloads the view in full from a new observation.
    view_.calls.clear();
    // The changed filter needs a new observation, which is why the view gets reload(initial) and
    // not an update with row changes.
    rows->setShowRetweets(false);
    ASSERT_TRUE(waitFor([&] { return view_.countOf(QStringLiteral("reload(initial)")) == 1; }));
    ASSERT_TRUE(rows->notificationTokens().has_value());
    rows->stopObserving();
    EXPECT_FALSE(rows->notificationTokens().has_value());
}

// A refresh that ends while the first rows are still being read leaves the column to their
// delivery: the handle is not moved (which would wait for that read) and nothing is counted or shown
// early; the delivery then brings the rows and what the column knows of them.
TEST_F(StoredControllers, ARefreshEndingBeforeTheFirstRowsLeavesTheColumnToTheirDelivery) {
    storeTimeline({status("100"), status("90")});
    auto rows = controller();
    rows->load();
    ASSERT_EQ(updater_->updates.size(), 1);
    // Runs directly after load() with no waitFor between them: waiting here could let the first
    // delivery in and lose the order under test.
    updater_->updates[0]();
    EXPECT_EQ(view_.calls, QStringList{"endRefreshing"});
    EXPECT_FALSE(rows->firstRefresh());
    // Two rows are stored, yet the column reports no more until their delivery has come.
    EXPECT_FALSE(rows->hasMore());

    ASSERT_TRUE(waitFor([&] { return view_.countOf(QStringLiteral("reload(initial)")) == 1; }));
    EXPECT_EQ(rowIds(*rows), (QStringList{"100", "90"}));
    EXPECT_TRUE(rows->hasMore());

    // Once the rows are shown, a refresh's end is handled in full again.
    view_.calls.clear();
    // The first refresh is already over, so this one adds no reloadAnimated.
    rows->refresh();
    updater_->updates[1]();
    EXPECT_EQ(view_.calls, QStringList{"endRefreshing"});
}

// A refresh that stored no rows (it failed, was skipped or found nothing new) leaves the handle
// where it is, so it waits for no other column's read: a commit of another thread meanwhile reaches
// the column with its own delivery. One that stored rows shows them at once.
TEST_F(StoredControllers, ARefreshThatStoredNoRowsLeavesTheHandleToTheNextDelivery) {
    struct Case {
        const char* name;
        bool storedRows;
        QStringList rowsAtTheEnd;
    };
    for (const Case& c : {Case{"stored no rows", false, {"100"}}, Case{"stored rows", true, {"110", "100"}}}) {
        // Both cases share one store, so the rows left by the previous case are removed before
        // "100" is stored anew.
        ASSERT_FALSE(realm().safeWrite([&] { realm().removeCascading(home().statuses().list().asResults()); }));
        storeTimeline({status("100")});
        auto updater = std::make_shared<ReportingUpdater>();
        view_.calls.clear();
        auto rows = PersistedTimelineController::create(account_, home(), updater, &view_, QStringLiteral("Timeline"),
                                                        true, std::nullopt);
        rows->load();
        ASSERT_TRUE(waitFor([&] { return view_.countOf(QStringLiteral("reload(initial)")) == 1; })) << c.name;
        // The commit comes from a thread that opens its own realm, and join() makes sure it is
        // done before the refresh ends. No waitFor runs in between, so the main thread's handle
        // still stands at the list with only "100".
        std::thread([] {
            const store::RealmRef elsewhere = store::Realm::openDefault();
            ASSERT_TRUE(elsewhere);
            ASSERT_FALSE(elsewhere->safeWrite([&] {
                store::List list = model::HomeTimeline::find(*elsewhere, kDemo).statuses().list();
                // Inserted at the front because the list is kept newest first.
                list.insert(0, status("110").object());
            }));
        }).join();
        view_.calls.clear();
        ASSERT_EQ(updater->refreshes.size(), 1) << c.name;
        // With storedRows false the handle stays and the column still reads "100" alone; with true
        // it moves forward at once and reads "110", "100".
        updater->refreshes[0]({.answered = true, .storedRows = c.storedRows});
        EXPECT_EQ(rowIds(*rows), c.rowsAtTheEnd) << c.name;
        EXPECT_EQ(view_.countOf(QStringLiteral("reloadAnimated")), 1) << c.name << ": the first refresh's end";
        EXPECT_EQ(view_.calls.value(view_.calls.size() - 1), QStringLiteral("endRefreshing")) << c.name;
        // Both cases end with the same rows: where the handle was left alone, the delivery of the
        // other thread's commit brings "110".
        ASSERT_TRUE(waitFor([&] { return rowIds(*rows) == (QStringList{"110", "100"}); })) << c.name;
    }
}

TEST_F(StoredControllers, HasMoreRules) {
    storeTimeline({status("100"), status("90")});
    auto rows = controller();
    // Stored rows alone do not count: hasMore() stays false until load() has brought a delivery.
    EXPECT_FALSE(rows->hasMore());
    bool called = false;
    rows->loadMore([&] { called = true; });
    EXPECT_TRUE(called) << "nothing known yet: completes at once";
    EXPECT_TRUE(updater_->loadMores.isEmpty());

    rows->load();
    ASSERT_TRUE(waitFor([&] { return rows->hasMore(); }));

    // While a search text is set, loadMore() runs its completion at once and asks the updater for
    // nothing, although the text matches both rows.
    rows->setSearchQuery(QStringLiteral("text"));
    called = false;
    rows->loadMore([&] { called = true; });
    EXPECT_TRUE(called) << "a filtered column never pages";
    EXPECT_TRUE(updater_->loadMores.isEmpty());
    // Lifting the filter does not bring hasMore() back by itself; the next delivery does, hence
    // the wait.
    rows->setSearchQuery(std::nullopt);
    ASSERT_TRUE(waitFor([&] { return rows->hasMore(); }));

    called = false;
    rows->loadMore([&] { called = true; });
    EXPECT_FALSE(rows->hasMore()) << "cleared while the page is under way";
    bool second = false;
    // hasMore() was cleared by the first call, so this one completes at once and the updater still
    // holds a single request.
    rows->loadMore([&] { second = true; });
    EXPECT_TRUE(second);
    ASSERT_EQ(updater_->loadMores.size(), 1);
    updater_->loadMores[0](0);
    EXPECT_TRUE(called);
    EXPECT_FALSE(rows->hasMore()) << "a page of nothing";

    // Goes below "100" and "90" as an older row would, and its delivery makes paging possible
    // again after the empty page.
    storeTimeline({status("80")});
    ASSERT_TRUE(waitFor([&] { return rows->hasMore(); })) << "the next non-empty notification";
}

TEST_F(StoredControllers, MarkerScrollsToTheAdoptedStatus) {
    storeTimeline({status("100"), status("90"), status("80")});
    auto rows = controller(QStringLiteral("timeline"));
    TweetMarkerUpdater* marker = rows->tweetMarker();
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->markerId(), kDemo + QStringLiteral("-timeline"));
    EXPECT_EQ(rows->tweetMarker(), marker) << "made once";
    // Neither id has a row: "abc" is no id, and "10" is older than the last row "80". The view is
    // not scrolled.
    for (const char* id : {"abc", "10"})
        marker->onUpdatedMarker(QString::fromLatin1(id));
    EXPECT_TRUE(view_.calls.isEmpty());
    // "95" is not in the list, so the marker goes to the next older status, "90" in row 1, by the
    // same rule as row().
    marker->onUpdatedMarker(QStringLiteral("95"));
    EXPECT_EQ(view_.calls, QStringList{"scrollToRow(1)"});
}

TEST_F(StoredControllers, ListControllerCreatesOneStoredTimeline) {
    model::Account account = model::Account::make();
    account.setId(kDemo);
    account.setScreenName(QStringLiteral("nuvra_demo"));
    ASSERT_FALSE(realm().safeWrite([&] { realm().add(account.object()); }));
    model::TwitterList list = model::TwitterList::make();
    list.setId(QStringLiteral("1600000000000000001"));
    list.setName(QStringLiteral("Qt folks"));
    // Refreshes first so that the count includes what the controllers have just committed.
    const auto count = [&] {
        realm().refresh();
        return realm().objects(QStringLiteral("TwitterListTimeline")).count();
    };
    auto first = TwitterListController::create(account, list, &view_);
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(first->title(), QStringLiteral("Qt folks"));
    EXPECT_TRUE(first->canToggleRetweets());
    EXPECT_EQ(first->tweetMarker()->collectionId(), QStringLiteral("list-1600000000000000001"));
    // Made while the first controller is still alive: it finds the timeline already stored for
    // this list and adds no second one.
    auto second = TwitterListController::create(account, list, &view_);
    EXPECT_EQ(count(), 1);
    // These controllers are created without the fixture's updater_, so the account's own updaters
    // are removed by hand.
    removeUpdaters(kDemo);
}

// A column built for an account removed meanwhile brings none of its stored timelines back.
TEST_F(StoredControllers, ColumnsOfARemovedAccountCreateNoTimelines) {
    model::Account stored = model::Account::make();
    stored.setId(kDemo);
    stored.setScreenName(QStringLiteral("nuvra_demo"));
    ASSERT_FALSE(realm().safeWrite([&] { realm().add(stored.object()); }));
    // A detached copy keeps the account's values after the stored row is gone, as a column still
    // holding the account would.
    const model::Account account(model::Account::find(realm(), kDemo).object().detached());
    // SetUp stored a home timeline, so it has to go too, or the count of HomeTimeline rows would
    // start at 1.
    ASSERT_FALSE(realm().safeWrite([&] {
        realm().remove(model::Account::find(realm(), kDemo).object());
        realm().removeCascading(home().object());
    }));
    model::TwitterList list = model::TwitterList::make();
    list.setId(QStringLiteral("1600000000000000001"));
    list.setName(QStringLiteral("Qt folks"));

    const auto rows = [&](const char* className) {
        realm().refresh();
        return realm().objects(QString::fromLatin1(className)).count();
    };
    auto home = HomeTimelineController::create(account, &view_);
    auto mentions = MentionController::create(account, &view_);
    auto likes = LikesController::create(account, &view_);
    auto inList = TwitterListController::create(account, list, &view_);
    for (const char* className : {"HomeTimeline", "MentionTimeline", "LikesTimeline", "TwitterListTimeline"})
        EXPECT_EQ(rows(className), 0) << className;
    // A controller without a stored timeline can still be asked for its rows and answers with
    // none.
    EXPECT_EQ(home->count(), 0);
    EXPECT_EQ(inList->count(), 0);
    removeUpdaters(kDemo);
}

} // namespace
