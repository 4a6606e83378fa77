/*
 * Drives the search screens with key strokes and clicks against a test service, and checks both
 * what they show and what the service was asked. A query goes in through the search field or the
 * host's showSearch, which puts a results screen on top; its segments switch between recent,
 * popular and people. Results arrive asynchronously, so the tests poll until a view has loaded
 * before they read it. The service's request log and faults carry over from step to step, so they
 * are cleared before a check that depends on them.
 */
#include "HostFixture.h"

#include "app/ColumnNotifications.h"
#include "layout/ColumnViewControllerFactory.h"
#include "layout/ColumnWindowScene.h"
#include "support/QStringPrinter.h"
#include "users/UserListView.h"
#include "model/Column.h"
#include "kit/EmptyStateView.h"
#include "support/AnnouncedTexts.h"
#include "platform/NotificationCenter.h"
#include "status/StatusTableViewCell.h"
#include "timelines/SearchResultController.h"
#include "timelines/TimelineUpdaters.h"
#include "timeline_screens/SearchResultView.h"
#include "timeline_screens/SearchView.h"
#include "timeline_screens/TimelineView.h"

#include <QApplication>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

using namespace layouttest;
using timeline_screens::SearchResultView;
using timeline_screens::TimelineView;

namespace {

// Recent and popular both use this path and differ only in result_type; people has a path of its
// own. The same strings select logged requests and place faults.
const QString kSearchPath = QStringLiteral("/1.1/search/tweets.json");
const QString kPeoplePath = QStringLiteral("/1.1/users/search.json");

// A search counts as loaded once its spinner is hidden and no update is running; for another
// controller the spinner alone decides. A failed search is loaded too, so callers that need rows
// also check the count.
bool loaded(TimelineView* view) {
    const auto* search = dynamic_cast<timelines::SearchResultController*>(view->controller());
    return view->loadingView()->isHidden() && (!search || !search->isUpdating());
}

// Clicks the middle of a segment of the results' control.
void chooseSegment(SearchResultView* results, int index) {
    // The click goes through the control's own mouse handling, so the test covers the switch a
    // user makes.
    kit::SegmentedControl* filters = results->filters();
    QTest::mouseClick(filters, Qt::LeftButton, Qt::NoModifier, filters->segmentRect(index).center());
}

class SearchTest : public HostTest {
protected:
    // Drops the demo account's updaters while the base fixture is still up, so that none is left
    // for the next test.
    void TearDown() override {
        timelines::removeUpdaters(kDemo);
        HostTest::TearDown();
    }
    // Null when another kind of screen is on top, which is how a test sees that no search was
    // opened.
    SearchResultView* topResults() const { return qobject_cast<SearchResultView*>(host_->topScreen()); }
    // The texts of the statuses the timeline holds.
    static QStringList texts(TimelineView* view) {
        // Takes the display text rather than the stored one: a stored "&amp;" reads as "&" here.
        QStringList out;
        for (int i = 0; i < view->controller()->count(); ++i)
            out.append(view->controller()->statusAt(i).displayText());
        return out;
    }
};

TEST_F(SearchTest, ASearchRunsWhenEditingEndsAndShowsRecentPopularAndPeople) {
    auto* search = qobject_cast<timeline_screens::SearchView*>(makeColumnViewController(
        *host_, model::ColumnType::plain(model::ColumnType::Kind::search), std::nullopt, account_));
    ASSERT_TRUE(search);
    host_->push(search);
    ASSERT_TRUE(waitFor([&] { return search->isVisible(); }));
    // Forgets what was requested before the search, so the loop at the end sees this test's
    // queries alone.
    ASSERT_TRUE(service->clearRequests());
    QLineEdit* field = search->searchBar()->lineEdit();
    field->setFocus();
    // Two blanks before the word and one after it; the query checked below is the bare word.
    QTest::keyClicks(field, QStringLiteral("  nuvra "));
    EXPECT_EQ(host_->topScreen(), search) << "typing alone searches nothing";
    QTest::keyClick(field, Qt::Key_Return);
    SearchResultView* results = topResults();
    ASSERT_TRUE(results);
    EXPECT_EQ(results->query(), QStringLiteral("nuvra")) << "the blanks around the query are dropped";
    const int screens = host_->count();
    // A QLineEdit can report the end of editing on Return and again when the focus leaves. The
    // unchanged screen count shows that this makes one search, not two.
    field->clearFocus();
    EXPECT_EQ(host_->count(), screens) << "the focus leaving after Return does not search again";

    // Recent: the statuses of the word, newest first.
    TimelineView* recent = results->recentViewController();
    ASSERT_EQ(results->currentViewController(), recent);
    ASSERT_TRUE(waitFor([&] { return loaded(recent) && recent->controller()->count() > 0; }));
    // The controller can hold statuses before the table has built a cell for them, so the first
    // row gets a wait of its own.
    ASSERT_TRUE(waitFor([&] { return recent->tableView()->cellForRow({0, 0}) != nullptr; }));

    chooseSegment(results, SearchResultView::popular);
    TimelineView* popular = results->popularViewController();
    EXPECT_EQ(results->currentViewController(), popular);
    // Only the end of the load is awaited; the popular results may be empty.
    ASSERT_TRUE(waitFor([&] { return loaded(popular); }));

    chooseSegment(results, SearchResultView::people);
    auto* people = qobject_cast<users::UserListView*>(results->currentViewController());
    ASSERT_TRUE(people);
    ASSERT_TRUE(waitFor([&] { return people->controller()->count() > 0; }));
    EXPECT_EQ(people->controller()->userAt(0).screenName(), QStringLiteral("nuvra_demo"));

    chooseSegment(results, SearchResultView::recent);
    EXPECT_EQ(results->currentViewController(), recent) << "the recent results are kept, not rebuilt";

    QSet<QString> types;
    for (const QUrlQuery& query : requestsTo(kSearchPath)) {
        // Decoded fully because the default form of queryItemValue may leave some characters
        // percent-encoded.
        EXPECT_EQ(query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded), QStringLiteral("nuvra"));
        types.insert(query.queryItemValue(QStringLiteral("result_type")));
    }
    // A set, so further requests of the same type do not matter. The people search went to its own
    // path and is not among these.
    EXPECT_EQ(types, (QSet<QString>{QStringLiteral("recent"), QStringLiteral("popular")}));
}

// A search runs when the user asks, once: words left in the field are not searched when the focus
// leaves it (Tab, a click elsewhere), and Return in the results' own filter field opens nothing.
TEST_F(SearchTest, OnlyReturnSearchesAndTheResultsFilterOpensNoSecondResults) {
    auto* search = qobject_cast<timeline_screens::SearchView*>(makeColumnViewController(
        *host_, model::ColumnType::plain(model::ColumnType::Kind::search), std::nullopt, account_));
    ASSERT_TRUE(search);
    host_->push(search);
    ASSERT_TRUE(waitFor([&] { return search->isVisible(); }));
    host_->activateWindow();
    // A widget has the keyboard focus only in the active window, and without it the focus checks
    // below would prove nothing.
    QApplication::setActiveWindow(host_);
    QLineEdit* field = search->searchBar()->lineEdit();
    field->setFocus();
    ASSERT_TRUE(waitFor([&] { return field->hasFocus(); }));
    QTest::keyClicks(field, QStringLiteral("zebra"));
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_FALSE(field->hasFocus()) << "Tab leaves the field";
    EXPECT_EQ(host_->topScreen(), search) << "Tab searched the words left in the field";
    // The second way to leave the field: the focus is dropped without a key, with "zebra" still in
    // it.
    field->setFocus();
    field->clearFocus();
    EXPECT_EQ(host_->topScreen(), search) << "the focus leaving searched the words left in the field";

    field->setFocus();
    // The word typed earlier is still in the field, so Return alone searches it.
    QTest::keyClick(field, Qt::Key_Return);
    SearchResultView* results = topResults();
    ASSERT_TRUE(results);
    EXPECT_EQ(results->query(), QStringLiteral("zebra"));
    const int screens = host_->count();
    TimelineView* recent = results->recentViewController();
    ASSERT_TRUE(waitFor([&] { return loaded(recent); }));
    // This is the filter field inside the results, not the search field. Return in it and the
    // focus leaving it must both keep the screen count as it was.
    QLineEdit* filter = recent->searchField();
    filter->setFocus();
    ASSERT_TRUE(waitFor([&] { return filter->hasFocus(); }));
    QTest::keyClicks(filter, QStringLiteral("x"));
    QTest::keyClick(filter, Qt::Key_Return);
    filter->clearFocus();
    EXPECT_EQ(host_->count(), screens) << "Return in the results' filter opened more results";
    EXPECT_EQ(host_->topScreen(), results);
}

TEST_F(SearchTest, AnEmptyFieldSearchesNothing) {
    auto* search = new timeline_screens::SearchView(account_, false, true);
    // This screen is built directly and not by the factory, so the test names the host as its
    // routes itself. A search that did run would then show up as the host's new top screen.
    search->setScreenRoutes(host_);
    host_->push(search);
    QLineEdit* field = search->searchBar()->lineEdit();
    field->setFocus();
    // Two ways to have nothing to search: blanks followed by Return, then a letter typed and
    // deleted before the focus leaves.
    QTest::keyClicks(field, QStringLiteral("   "));
    QTest::keyClick(field, Qt::Key_Return);
    QTest::keyClicks(field, QStringLiteral("x"));
    QTest::keyClick(field, Qt::Key_Backspace);
    field->clearFocus();
    EXPECT_EQ(host_->topScreen(), search);
}

TEST_F(SearchTest, HostileQueriesReachTheServiceAsTyped) {
    // Each query holds characters that an URL treats specially or has to encode: &, #, %, +, =, ?,
    // / and ;, an accented letter and an emoji. A plus sent unescaped, for example, is commonly
    // read as a blank.
    const QStringList queries = {QStringLiteral("Tom & Jerry"), QStringLiteral("#café"),
                                 QStringLiteral("100% race"),   QStringLiteral("c++ +1"),
                                 QStringLiteral("😀 timelines"), QStringLiteral("a=b?c/d;e")};
    for (const QString& query : queries) {
        SCOPED_TRACE(query.toStdString());
        // Cleared for each query, so that the first logged people request below is this query's.
        ASSERT_TRUE(service->clearRequests());
        host_->showSearch(query);
        SearchResultView* results = topResults();
        ASSERT_TRUE(results);
        ASSERT_TRUE(waitFor([&] { return loaded(results->recentViewController()); }));
        chooseSegment(results, SearchResultView::people);
        // The people search is sent once its segment is chosen, so the request is awaited here
        // before it is read.
        ASSERT_TRUE(waitFor([&] { return !requestsTo(kPeoplePath).isEmpty(); }));
        const QList<QUrlQuery> tweets = requestsTo(kSearchPath);
        ASSERT_FALSE(tweets.isEmpty());
        for (const QUrlQuery& sent : tweets)
            EXPECT_EQ(sent.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded), query);
        EXPECT_EQ(requestsTo(kPeoplePath)[0].queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded), query);
        // Takes the results off again, so that the next pass cannot mistake them for its own.
        host_->pop(false);
    }
    // "Tom & Jerry" is in the sample's texts (stored with the entity the service writes).
    host_->showSearch(queries[0]);
    TimelineView* recent = topResults()->recentViewController();
    ASSERT_TRUE(waitFor([&] { return loaded(recent) && recent->controller()->count() > 0; }));
    EXPECT_TRUE(texts(recent).first().contains(QStringLiteral("Tom & Jerry")));
}

TEST_F(SearchTest, AFailedSearchSaysSoAndLeavesNoSpinnerTurning) {
    // Has to exist before the search starts, since it collects what is announced from here on.
    const testsupport::AnnouncedTexts errors;
    ASSERT_TRUE(service->setFault(kSearchPath, 503));
    ASSERT_TRUE(service->setFault(kPeoplePath, 503));
    host_->showSearch(QStringLiteral("nuvra"));
    SearchResultView* results = topResults();
    ASSERT_TRUE(results);
    TimelineView* recent = results->recentViewController();
    // Waits for both the message and the end of the load, because either may come first.
    ASSERT_TRUE(waitFor([&] { return !errors.isEmpty() && loaded(recent); }));
    EXPECT_EQ(errors.texts().first(), QStringLiteral("The search could not be loaded."));
    chooseSegment(results, SearchResultView::people);
    // One announcement for each failed search: the tweets' is the first, the people's the second.
    ASSERT_TRUE(waitFor([&] { return errors.texts().size() == 2; }));
    EXPECT_EQ(errors.texts().last(), QStringLiteral("The people search could not be loaded."));
    // These faults were set without a count, so they are taken back here by hand.
    ASSERT_TRUE(service->clearFaults());
}

// A failed search is no empty result: it says it failed and why, and "Try Again" asks again.
TEST_F(SearchTest, AFailedSearchSaysItFailedAndTryAgainBringsTheResults) {
    // One way for a request to fail: the status and body the service answers with, and a part of
    // the message the user should read.
    struct Case {
        const char* what;
        int status;
        QString body;
        QString says;
    };
    // The last case answers 200 with an unusable body: a good status alone is no success, and the
    // user reads the same message as for a connection problem.
    const Case cases[] = {
        {"rate limited", 429, QString(), QStringLiteral("Rate limit exceeded")},
        {"server error", 500, QString(), QStringLiteral("Cannot load tweets")},
        {"cut off", 200, QStringLiteral("truncated"), QStringLiteral("The service could not be reached.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(service->clearFaults());
        // A 429 whose reset has passed: an endpoint waits out a reset still to come, Try Again too.
        QJsonObject fault{{"route", kSearchPath}, {"status", c.status}, {"count", 1}, {"rateLimitReset", 1}};
        if (!c.body.isEmpty())
            fault.insert(QStringLiteral("body"), c.body);
        // The count of 1 uses the fault up on the first load, so the request made by Try Again
        // gets the real results.
        ASSERT_TRUE(service->setFault(fault));
        host_->showSearch(QStringLiteral("Tom & Jerry"));
        SearchResultView* results = topResults();
        ASSERT_TRUE(results);
        TimelineView* recent = results->recentViewController();
        // The spinner's end and the state view are awaited together, since the view has its final
        // message only after the load.
        ASSERT_TRUE(waitFor([&] { return loaded(recent) && recent->emptyView()->isVisible(); }));
        kit::EmptyStateView* state = recent->emptyView();
        EXPECT_TRUE(state->isError()) << state->message().toStdString();
        // "No tweets" is the text of a search that worked and found nothing, which a failure must
        // not claim.
        EXPECT_NE(state->message(), QStringLiteral("No tweets"));
        EXPECT_TRUE(state->message().contains(c.says)) << state->message().toStdString();
        ASSERT_TRUE(state->tryAgainButton()->isVisible());
        QTest::mouseClick(state->tryAgainButton(), Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return loaded(recent) && recent->controller()->count() > 0; }));
        EXPECT_FALSE(recent->emptyView()->isVisible());
        host_->pop(false);
    }

    // People: the same.
    ASSERT_TRUE(service->clearFaults());
    host_->showSearch(QStringLiteral("nuvra"));
    SearchResultView* results = topResults();
    ASSERT_TRUE(results);
    ASSERT_TRUE(waitFor([&] { return loaded(results->recentViewController()); }));
    // Set after the recent results have loaded and before the segment is chosen, for one request:
    // the first people search fails and the retry succeeds.
    ASSERT_TRUE(service->setFault(kPeoplePath, 503, QString(), 1));
    chooseSegment(results, SearchResultView::people);
    auto* people = qobject_cast<users::UserListView*>(results->currentViewController());
    ASSERT_TRUE(people);
    ASSERT_TRUE(waitFor([&] { return people->stateView()->isVisible(); }));
    EXPECT_TRUE(people->stateView()->isError()) << people->stateView()->message().toStdString();
    QTest::mouseClick(people->stateView()->tryAgainButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return people->controller()->count() > 0; }));
    EXPECT_FALSE(people->stateView()->isVisible());
}

TEST_F(SearchTest, AddAsColumnTwiceGivesTwoColumnsThatEachShowTheirOwnResultsAfterARestart) {
    // Works on the account as stored, because the columns added below are read back from the store
    // after the host is gone.
    const model::Account stored = model::Account::find(realm(), kDemo);
    ASSERT_FALSE(stored.isNull());
    int announcements = 0;
    const platform::NotificationToken token = platform::NotificationCenter::defaultCenter().addObserver(
        QString(app::kColumnsUpdatedNotification), [&](const platform::Notification&) { ++announcements; });
    // A host apart from the fixture's, so that it can be deleted halfway through to stand for the
    // end of a run.
    auto* host = new DesktopColumnNavigationController(stored, true);
    host->resize(400, 700);
    // A plain widget as the root screen, so that the results have something to lie on.
    host->push(new QWidget);
    host->QWidget::show();
    for (const QString& query : {QStringLiteral("conference"), QStringLiteral("benchmarks")}) {
        host->showSearch(query);
        auto* results = qobject_cast<SearchResultView*>(host->topScreen());
        ASSERT_TRUE(results);
        ASSERT_TRUE(results->moreButton());
        QTest::mouseClick(results->moreButton(), Qt::LeftButton);
        auto* menu = results->findChild<QMenu*>(QStringLiteral("moreMenu"));
        ASSERT_TRUE(menu);
        ASSERT_TRUE(waitFor([&] { return menu->isVisible(); }));
        // value(0) gives null for a menu without actions, which the next check catches; at(0)
        // would not be allowed there.
        QAction* add = menu->actions().value(0);
        ASSERT_TRUE(add);
        EXPECT_EQ(add->text(), QStringLiteral("Add as Column"));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(add).center());
        EXPECT_FALSE(results->moreButton()) << "the more button is gone for good";
    }
    // One notification for each added column.
    EXPECT_EQ(announcements, 2);
    host->showSearch(QStringLiteral("CONFERENCE"));
    EXPECT_FALSE(qobject_cast<SearchResultView*>(host->topScreen())->moreButton())
        << "a query with a saved-search column, letter case aside, offers no more button";
    // With the host and the updaters gone, whatever is shown from here on has to come from the
    // store.
    delete host;
    timelines::removeUpdaters(kDemo);

    // After a restart: the stored columns, each with its own id, window and results.
    const model::Account again = model::Account::find(realm(), kDemo);
    QList<model::Column> columns;
    // Picks out the columns with type id 6, whose saved searches are read below, from among the
    // account's other columns.
    for (const model::Column& column : again.columns())
        if (column.typeId() == 6)
            columns.append(column);
    ASSERT_EQ(columns.size(), 2);
    const QString firstId = columns[0].twitterSavedSearch().id();
    const QString secondId = columns[1].twitterSavedSearch().id();
    EXPECT_FALSE(firstId.isEmpty());
    // Ids have to differ because a window is found by its search id: a shared one would open the
    // same column twice.
    EXPECT_NE(firstId, secondId);
    const QStringList words = {QStringLiteral("conference"), QStringLiteral("benchmarks")};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(columns[i].twitterSavedSearch().query(), words[i]);
        // Only the account and search ids are given, as for a window being restored; the query has
        // to be found through them.
        const std::optional<ColumnWindowTarget> window =
            resolveColumnWindow({{app::ActivityKeys::kAccountId, kDemo},
                                 {app::ActivityKeys::kSearchId, columns[i].twitterSavedSearch().id()}});
        ASSERT_TRUE(window);
        EXPECT_EQ(window->type.savedSearch().query(), words[i]);
        // Owned here, so one column's screen is destroyed before the next is built.
        std::unique_ptr<QWidget> root(makeColumnViewController(*host_, *columns[i].columnType(), columns[i], again));
        auto* view = qobject_cast<TimelineView*>(root.get());
        ASSERT_TRUE(view);
        root->resize(400, 700);
        root->show();
        ASSERT_TRUE(waitFor([&] { return view->controller()->count() > 0; }));
        // Every text has to hold the column's own word, so results mixed up between the two
        // columns would fail.
        for (const QString& text : texts(view))
            EXPECT_TRUE(text.contains(words[i], Qt::CaseInsensitive)) << text.toStdString();
    }
}

} // namespace
