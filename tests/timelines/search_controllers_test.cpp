#include "RecordingView.h"
#include "TimelinesFixture.h"

#include "timelines/RetweetersController.h"
#include "timelines/SearchResultController.h"
#include "timelines/TwitterSavedSearchController.h"
#include "timelines/UserSearchController.h"
#include "timelines/UserTimelineControllers.h"

using namespace nuvra::api;
using namespace nuvra::settings;

using namespace timelinestest;
using namespace nuvra;
using namespace nuvra::timelines;

namespace {

// Saved searches, search results and a user's mentions all send their requests here, so tests that
// mix them must look at the right entry of the log.
const QString kSearchPath = QStringLiteral("/1.1/search/tweets.json");

class SearchControllers : public ServiceTest {
protected:
    // A failed ASSERT leaves just this helper, not the test that called it; the same goes for the
    // waiting helpers below.
    void addTweets(const QString& text, int count, const QString& by = QStringLiteral("ada_lovelace")) {
        ASSERT_EQ(service->addTweets(text, by, count).size(), count);
    }
    // The count is taken before the refresh because the view keeps its earlier calls and a refresh
    // held back by the gate may end the indicator at once. Returning from here therefore doesn't
    // prove that a request was sent; callers check the log for that.
    template <class Controller>
    void refreshAndWait(Controller& controller) {
        const int before = view_.countOf(QStringLiteral("endRefreshing"));
        controller.refresh();
        ASSERT_TRUE(waitFor([&] { return view_.countOf(QStringLiteral("endRefreshing")) > before; }));
    }
    // Works whether the completion runs inside loadMore, as it does when nothing is held, or after
    // an answer arrives.
    static void loadMoreAndWait(TimelineController& controller) {
        bool done = false;
        controller.loadMore([&] { done = true; });
        ASSERT_TRUE(waitFor([&] { return done; }));
    }
    void later(int seconds) { clock_.advance(std::chrono::seconds(seconds)); }

    // Shared by all controllers of one test, so its counts add up across them.
    RecordingView view_;
};

TEST_F(SearchControllers, SavedSearchRefreshGateAndPagingBound) {
    addTweets(QStringLiteral("Zebra sighting"), 5);
    auto column = TwitterSavedSearchController::create(demoAccount(), QStringLiteral("7"), QStringLiteral("Zebras"),
                                                       QStringLiteral("Zebra"), &view_);
    EXPECT_EQ(column->title(), QStringLiteral("Zebras"));
    refreshAndWait(*column); // the first load: one page, no since_id, no further pages
    auto requests = requestsTo(kSearchPath);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_FALSE(requests[0].hasQueryItem(QStringLiteral("since_id")));
    EXPECT_EQ(requests[0].queryItemValue(QStringLiteral("result_type")), QStringLiteral("recent"));
    EXPECT_EQ(requests[0].queryItemValue(QStringLiteral("count")), QStringLiteral("200"));
    ASSERT_EQ(column->count(), 5);
    // Five rows are far fewer than the 200 asked for, yet paging stays open: a short first page
    // isn't taken as the end.
    EXPECT_TRUE(column->hasMore());
    // Read before more tweets are added, since this id must come back as the since_id of the next
    // refresh.
    const QString newest = column->statusAt(0).id();

    addTweets(QStringLiteral("Zebra herd"), 350);
    later(30);
    service->clearRequests();
    refreshAndWait(*column);
    EXPECT_TRUE(requestsTo(kSearchPath).isEmpty()) << "30 seconds after the last refresh";

    // 30 + 31 makes 61 seconds since the first load, which is past the gate; the skipped refresh
    // in between sent nothing.
    later(31);
    refreshAndWait(*column);
    requests = requestsTo(kSearchPath);
    // The stand-in answers at most 100 a page: 100 + 100 keep paging, the third page brings the
    // collection past 299 and ends it.
    ASSERT_EQ(requests.size(), 3);
    // The lower bound stays the same on each page; max_id is what moves the pages down.
    for (const QUrlQuery& query : requests)
        EXPECT_EQ(query.queryItemValue(QStringLiteral("since_id")), newest);
    // max_id includes the id it names, so the second page starts one below the 100th row, index
    // 99, to avoid fetching that row twice.
    EXPECT_EQ(requests[1].queryItemValue(QStringLiteral("max_id")),
              QString::number(column->statusAt(99).idValue() - 1));
    // Three pages of 100 on top of the 5 rows held make 305. The other 50 of the 350 new tweets
    // stay unfetched, and the former newest row moves to index 300.
    EXPECT_EQ(column->count(), 305);
    EXPECT_EQ(column->statusAt(300).id(), newest);
    // The indicator ends before the rows are reloaded, and the order is part of the check.
    EXPECT_EQ(view_.calls.mid(view_.calls.size() - 2), (QStringList{"endRefreshing", "reload"}));

    // Load more: one older page without since_id; afterwards no further page until a refresh.
    service->clearRequests();
    // The oldest of the first five tweets. The service has no match below it, so the page brings
    // nothing and closes paging.
    const qint64 oldest = column->statusAt(column->count() - 1).idValue();
    loadMoreAndWait(*column);
    requests = requestsTo(kSearchPath);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_FALSE(requests[0].hasQueryItem(QStringLiteral("since_id")));
    EXPECT_EQ(requests[0].queryItemValue(QStringLiteral("max_id")), QString::number(oldest - 1));
    EXPECT_FALSE(column->hasMore());
    // The completion still runs although no request goes out; otherwise this wait would fail.
    loadMoreAndWait(*column);
    EXPECT_EQ(requestsTo(kSearchPath).size(), 1);
}

TEST_F(SearchControllers, SavedSearchDropsMutedAndFiltersByQuery) {
    // safeWrite gives a true value on failure, hence ASSERT_FALSE. The filter is stored before the
    // first load so that it applies to the fetched page.
    ASSERT_FALSE(realm().safeWrite(
        [&] { realm().add(UserFilter::make(kDemo, kAda, QStringLiteral("ada_lovelace")).object()); }));
    addTweets(QStringLiteral("Zebra café"), 3, QStringLiteral("grace_hopper"));
    addTweets(QStringLiteral("Zebra muted"), 3, QStringLiteral("ada_lovelace"));
    auto column = TwitterSavedSearchController::create(demoAccount(), QStringLiteral("7"), QStringLiteral("Zebras"),
                                                       QStringLiteral("Zebra"), &view_);
    // Checked right after the call without a wait: with no rows held, loadMore must run the
    // completion before it returns.
    bool none = false;
    column->loadMore([&] { none = true; });
    EXPECT_TRUE(none) << "nothing held: no request";
    EXPECT_TRUE(requestsTo(kSearchPath).isEmpty());

    refreshAndWait(*column);
    // Six tweets match on the service, three from each author; the muted author's three are
    // dropped.
    ASSERT_EQ(column->count(), 3);
    for (int i = 0; i < column->count(); ++i)
        EXPECT_NE(column->statusAt(i).user().id(), kAda);

    // All three texts share their words, so it is the 2 that narrows the result to one row.
    column->setSearchQuery(QStringLiteral("CAFE 2"));
    EXPECT_EQ(column->count(), 1) << "case and accents ignored in the text";
    column->setSearchQuery(QStringLiteral("GRACE_hop"));
    EXPECT_EQ(column->count(), 3) << "screen name, case ignored";
    // Clearing the query brings all three rows back without a refresh, so filtering must hide rows
    // and not discard them.
    column->setSearchQuery(std::nullopt);
    EXPECT_EQ(column->count(), 3);
    QList<QString> ids = column->compactMap<QString>([](const model::Status& s) { return QList<QString>{s.id()}; });
    EXPECT_EQ(ids.size(), 3);
}

TEST_F(SearchControllers, SearchResultsGateInFlightAndPaging) {
    addTweets(QStringLiteral("Quokka"), 4);
    auto results = SearchResultController::create(demoAccount(), QStringLiteral("Quokka"),
                                                  TwitterClient::SearchResultType::recent, &view_);
    EXPECT_EQ(results->title(), QStringLiteral("Quokka"));
    results->load();
    results->refresh(); // in flight: only ends the indicator
    ASSERT_TRUE(waitFor([&] { return !results->isUpdating(); }));
    EXPECT_EQ(requestsTo(kSearchPath).size(), 1);
    ASSERT_EQ(results->count(), 4);
    EXPECT_TRUE(results->hasMore());

    addTweets(QStringLiteral("Quokka again"), 2);
    later(30);
    refreshAndWait(*results);
    EXPECT_EQ(requestsTo(kSearchPath).size(), 1);
    later(31);
    // Taken before the refresh, which puts the two new tweets above this row.
    const QString newest = results->statusAt(0).id();
    refreshAndWait(*results);
    auto requests = requestsTo(kSearchPath);
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[1].queryItemValue(QStringLiteral("since_id")), newest);
    EXPECT_EQ(results->count(), 6);

    // A failed refresh keeps the rows; a minute later a refresh asks again.
    ASSERT_TRUE(service->setFault(kSearchPath, 500, QString(), 1, 0));
    later(61);
    refreshAndWait(*results);
    EXPECT_EQ(results->count(), 6);
    // Counted from the failed refresh, so exactly 60 seconds is enough to ask again.
    later(60);
    refreshAndWait(*results);
    // The load, the refresh that brought two rows, the failed one and this one make four; the
    // refresh after 30 seconds sent none.
    EXPECT_EQ(requestsTo(kSearchPath).size(), 4);

    // Load more below the oldest: a page of nothing older stops paging.
    service->clearRequests();
    // Index 5 is the last of the six rows.
    const qint64 oldest = results->statusAt(5).idValue();
    loadMoreAndWait(*results);
    requests = requestsTo(kSearchPath);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].queryItemValue(QStringLiteral("max_id")), QString::number(oldest - 1));
    EXPECT_FALSE(requests[0].hasQueryItem(QStringLiteral("since_id")));
    EXPECT_FALSE(results->hasMore());
}

TEST_F(SearchControllers, PeopleSearchPages) {
    auto people = UserSearchController::create(demoAccount(), QStringLiteral("a"), &view_);
    people->load();
    // Each landed page reloads the view once, so the reload count tells which page has arrived.
    // The second page must not be asked for before the first is in.
    ASSERT_TRUE(waitFor([&] { return view_.countOf(QStringLiteral("reload")) == 1; }));
    people->loadMore();
    ASSERT_TRUE(waitFor([&] { return view_.countOf(QStringLiteral("reload")) == 2; })) << "the second page landed";
    const auto requests = requestsTo(QStringLiteral("/1.1/users/search.json"));
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].queryItemValue(QStringLiteral("page")), QStringLiteral("1"));
    EXPECT_EQ(requests[0].queryItemValue(QStringLiteral("count")), QStringLiteral("20"));
    EXPECT_EQ(requests[1].queryItemValue(QStringLiteral("page")), QStringLiteral("2"));
    EXPECT_FALSE(people->hasMore()) << "ten users fit on the first page";
    EXPECT_GT(people->count(), 0);
}

TEST_F(SearchControllers, UserTimelines) {
    // Built by hand with just the two fields the requests need: the id for the tweets and likes,
    // the screen name for the mentions search.
    model::User ada = model::User::make();
    ada.setId(kAda);
    ada.setScreenName(QStringLiteral("ada_lovelace"));

    auto tweets = UserHomeTimelineController::create(demoAccount(), ada, &view_);
    tweets->load();
    ASSERT_TRUE(waitFor([&] { return tweets->count() > 0; }));
    auto requests = requestsTo(QStringLiteral("/1.1/statuses/user_timeline.json"));
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].queryItemValue(QStringLiteral("user_id")), kAda);
    EXPECT_EQ(requests[0].queryItemValue(QStringLiteral("count")), QStringLiteral("100"));
    // Ends when a page clears hasMore; a controller that left it set would keep this loop going.
    while (tweets->hasMore())
        loadMoreAndWait(*tweets); // pages down to the end, then stops
    const int all = tweets->count();
    loadMoreAndWait(*tweets);
    EXPECT_EQ(tweets->count(), all);
    requests = requestsTo(QStringLiteral("/1.1/statuses/user_timeline.json"));
    // The last request asked below the final row held, so the page that ended paging added no row.
    EXPECT_EQ(requests.last().queryItemValue(QStringLiteral("max_id")),
              QString::number(tweets->statusAt(all - 1).idValue() - 1));

    addTweets(QStringLiteral("hello @ada_lovelace"), 2, QStringLiteral("grace_hopper"));
    auto mentions = UserMentionsTimelineController::create(demoAccount(), ada, &view_);
    mentions->load();
    ASSERT_TRUE(waitFor([&] { return mentions->count() > 0; }));
    EXPECT_FALSE(mentions->hasMore());
    // The wait above guarantees at least one row, so the loop does check something.
    for (int i = 0; i < mentions->count(); ++i)
        EXPECT_TRUE(mentions->statusAt(i).retweetedStatus().isNull());
    EXPECT_EQ(requestsTo(kSearchPath).last().queryItemValue(QStringLiteral("q")), QStringLiteral("@ada_lovelace"));

    auto likes = UserLikesTimelineController::create(demoAccount(), ada, &view_);
    likes->load();
    likes->load(); // in flight: only ends the indicator
    ASSERT_TRUE(waitFor([&] { return !likes->isUpdating(); }));
    // Nothing more must be sent: both loads were asked at once, and the first one's answer is in.
    waitForQueuedWork();
    requests = requestsTo(QStringLiteral("/1.1/favorites/list.json"));
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].queryItemValue(QStringLiteral("user_id")), kAda);
    // The refresh takes its since_id from the first row, so the check needs a liked tweet in the
    // service's data. The clock isn't moved before it: likes refresh without the minute's wait
    // that searches have.
    if (likes->count() > 0) {
        likes->refresh();
        ASSERT_TRUE(waitFor([&] { return requestsTo(QStringLiteral("/1.1/favorites/list.json")).size() == 2; }));
        EXPECT_EQ(requestsTo(QStringLiteral("/1.1/favorites/list.json"))[1].queryItemValue(QStringLiteral("since_id")),
                  likes->statusAt(0).id());
    }
}

TEST_F(SearchControllers, RetweetersOfARetweetListTheOriginal) {
    model::Status original = model::Status::make();
    original.setId(QStringLiteral("1234"));
    model::Status retweet = model::Status::make();
    retweet.setId(QStringLiteral("5678"));
    // The retweet has its own id, 5678, but the controller must take the id of the status inside
    // it, 1234, for both statusId and the request path.
    retweet.setRetweetedStatus(original);
    auto retweeters = RetweetersController::create(demoAccount(), retweet, &view_);
    EXPECT_EQ(retweeters->title(), QStringLiteral("Recent Retweets"));
    EXPECT_EQ(retweeters->statusId(), QStringLiteral("1234"));
    retweeters->load();
    // Waits for the request to be logged, not for its answer; the checks below don't depend on any
    // rows.
    ASSERT_TRUE(waitFor([&] { return requestsTo(QStringLiteral("/1.1/statuses/retweets/1234.json")).size() == 1; }));
    EXPECT_EQ(requestsTo(QStringLiteral("/1.1/statuses/retweets/1234.json"))[0].queryItemValue(QStringLiteral("count")),
              QStringLiteral("100"));
    EXPECT_FALSE(retweeters->hasMore());
}

} // namespace
