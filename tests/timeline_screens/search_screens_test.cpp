/*
 * Drives the search column's screens with real clicks and keys against the local service, and
 * checks what they ask for, show and store. The fixture gives the demo account working tokens and
 * resets the stored trends location and the position source, both of which are shared by the whole
 * process. A test puts a screen on a navigation stack, waits for its state or rows, then reads the
 * service's request log. The picker and the shortcuts list meet through the stored location:
 * choosing a town writes it, and the list loads that town's trends. The reply parsing is tested on
 * its own, without the service.
 */
#include "timelines/TimelinesFixture.h"

#include "model/Account.h"
#include "model/AccountRows.h"
#include "platform/NotificationCenter.h"
#include "settings/Default.h"
#include "kit/NavigationStack.h"
#include "status/SimpleTableViewCell.h"
#include "support/QuietScreenRoutes.h"
#include "timeline_screens/SearchNotifications.h"
#include "timeline_screens/SearchShortcutsViewController.h"
#include "timeline_screens/SearchView.h"
#include "timeline_screens/TrendReplies.h"
#include "timeline_screens/TrendsSettingsViewController.h"

#include <QGeoPositionInfoSource>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace timelinestest;
using namespace nuvra::timeline_screens;
using nuvra::settings::Location;

namespace {

// The same paths select entries in the request log and name the endpoint a fault is set on.
const QString kPlacePath = QStringLiteral("/1.1/trends/place.json");
const QString kClosestPath = QStringLiteral("/1.1/trends/closest.json");

// A position source that knows no position until asked, then answers with its position, or
// refuses as a desktop that denies location access does.
class FakePositionSource : public QGeoPositionInfoSource {
public:
    // An empty answer makes this a source that refuses; a coordinate makes it one that succeeds.
    FakePositionSource(QObject* parent, std::optional<QGeoCoordinate> answer)
        : QGeoPositionInfoSource(parent), answer_(answer) {}
    // Invalid until the first update has been delivered, so a screen can't skip the asking by
    // taking a last known position.
    QGeoPositionInfo lastKnownPosition(bool = false) const override { return known_; }
    PositioningMethods supportedPositioningMethods() const override { return AllPositioningMethods; }
    int minimumUpdateInterval() const override { return 0; }
    Error error() const override { return answer_ ? NoError : AccessError; }
    void startUpdates() override {}
    void stopUpdates() override {}
    void requestUpdate(int) override {
        // The answer comes from the event loop, not from inside requestUpdate, so the caller has
        // returned before either signal fires. With this object as the timer's context, a source
        // deleted in the meantime answers nothing.
        QTimer::singleShot(0, this, [this] {
            if (!answer_) {
                emit errorOccurred(AccessError);
                return;
            }
            // Stored before the signal goes out, so a slot that reads lastKnownPosition sees the
            // position it was just sent.
            known_ = QGeoPositionInfo(*answer_, QDateTime::currentDateTimeUtc());
            emit positionUpdated(known_);
        });
    }

private:
    std::optional<QGeoCoordinate> answer_;
    QGeoPositionInfo known_;
};

// Clicks the middle of a table row, as the window would deliver the click.
void clickRow(kit::TableView* table, int section, int row) {
    // A failed assertion here leaves clickRow alone, not the calling test: the failure is recorded
    // and the test runs on to its own checks. The table must already have a cell for the row, so
    // callers wait for it first.
    kit::TableViewCell* cell = table->cellForRow({section, row});
    ASSERT_TRUE(cell);
    const QPoint at = cell->rect().center();
    // QTest hands the click to exactly the widget it is given, without looking for a child under
    // the point. The child is therefore found here and the point mapped into its coordinates;
    // where no child covers the middle, the cell itself takes the click.
    QWidget* target = cell->childAt(at) ? cell->childAt(at) : cell;
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(cell, at));
}

QString rowText(kit::TableView* table, int section, int row) {
    // A row that has no cell yet, or a cell of another kind, reads as an empty string. That lets
    // waitFor poll this before the table has laid out its rows.
    auto* cell = dynamic_cast<status::SimpleTableViewCell*>(table->cellForRow({section, row}));
    return cell ? cell->textLabel()->text() : QString();
}

class SearchScreensTest : public ServiceTest {
protected:
    // A fatal failure in the base SetUp returns from that function only, so it has to be checked
    // before the service and realm are used.
    void SetUp() override {
        ServiceTest::SetUp();
        if (HasFatalFailure())
            return;
        const auto credentials = ServiceProcess::account(0);
        account_ = model::Account::find(realm(), kDemo);
        // The stored demo account takes the tokens of the service's first account, so the screens
        // make their requests as an account the service knows. A true result from safeWrite stops
        // the setup.
        ASSERT_FALSE(realm().safeWrite([&] {
            account_.setAccessToken(credentials.token);
            account_.setAccessTokenSecret(credentials.tokenSecret);
        }));
        // The stored place and the factory outlast a single test, so both start from none: unless
        // a test says otherwise, the trends are the world's.
        settings::Default::kTrendsLocation.set(std::nullopt);
        SearchShortcutsViewController::setPositionSourceFactory([](QObject*) { return nullptr; });
        // Comes last, so a test's log starts without the requests of the setup or of earlier
        // tests.
        ASSERT_TRUE(service->clearRequests());
    }
    void TearDown() override {
        // The screens go before the settings are reset, so none is left on the stack to react to
        // the change. Deleting null is fine for a test that showed nothing or has already cleared
        // the pointer.
        delete stack_;
        SearchShortcutsViewController::setPositionSourceFactory({});
        settings::Default::kTrendsLocation.set(std::nullopt);
        waitForQueuedWork(); // not an outcome: queued replies end before the next test
    }

    // The screen on a stack of its own, shown.
    template <class Screen>
    Screen* show(Screen* screen) {
        // The previous stack is not deleted here. A test that shows a second screen first deletes
        // stack_ and sets it to null.
        stack_ = new kit::NavigationStack;
        stack_->resize(420, 700);
        stack_->push(screen, false);
        stack_->show();
        // An expectation, not an assertion: the ASSERT macros return without a value and can't be
        // used in a function that returns one.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(stack_));
        return screen;
    }
    // A failed load counts as settled too, so tests that care about the outcome check the state
    // afterwards.
    static bool settled(SearchShortcutsViewController* shortcuts) {
        return shortcuts->trendsState() != SearchShortcutsViewController::TrendsState::loading;
    }
    // The ids keep the order of the log, so a comparison checks which places were asked for, how
    // often and in what sequence.
    static QStringList placeIds() {
        QStringList ids;
        for (const QUrlQuery& query : requestsTo(kPlacePath))
            ids.append(query.queryItemValue(QStringLiteral("id")));
        return ids;
    }

    model::Account account_;
    // Owned by the fixture and deleted in TearDown, with the screens pushed on it.
    kit::NavigationStack* stack_ = nullptr;
};

TEST_F(SearchScreensTest, TrendsComeFromTheStoredPlaceThenThePositionThenWorldwide) {
    const QStringList london{QStringLiteral("#math"), QStringLiteral("Ada Lovelace Day"), QStringLiteral("#tea")};
    const QStringList berlin{QStringLiteral("#Grüße"), QStringLiteral("Berlin"), QStringLiteral("#cpp")};
    const QStringList world{QStringLiteral("#nuvra"), QStringLiteral("#qt6"), QStringLiteral("Café"),
                            QStringLiteral("#emoji")};
    struct Case {
        const char* what;
        std::optional<Location> stored;
        // none: no position source; a source that answers with the coordinate, or refuses.
        std::optional<std::optional<QGeoCoordinate>> source;
        QStringList placeIds;
        bool asksForClosest;
        QStringList trends;
        QString header;
    };
    // The stored place wins even with a source that has a position: only 44418 is asked for. With
    // a position alone, the world (1) is loaded first, then the closest place, 638242. In the
    // source column, std::nullopt leaves the outer optional empty, meaning no source, while an
    // empty std::optional<QGeoCoordinate> fills the outer one with nothing inside, meaning a
    // source that refuses.
    const Case cases[] = {
        {"stored place",
         Location{QStringLiteral("London"), 44418, 23424975},
         QGeoCoordinate(52.5, 13.4),
         {QStringLiteral("44418")},
         false,
         london,
         QStringLiteral("Trends (London)")},
        {"position",
         std::nullopt,
         QGeoCoordinate(52.5, 13.4),
         {QStringLiteral("1"), QStringLiteral("638242")},
         true,
         berlin,
         QStringLiteral("Trends")},
        {"position refused",
         std::nullopt,
         std::optional<QGeoCoordinate>(),
         {QStringLiteral("1")},
         false,
         world,
         QStringLiteral("Trends")},
        {"no position source",
         std::nullopt,
         std::nullopt,
         {QStringLiteral("1")},
         false,
         world,
         QStringLiteral("Trends")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Place and factory are both set before the screen is made, so its first load already sees
        // them.
        settings::Default::kTrendsLocation.set(c.stored);
        // The case is captured by copy because the factory stays installed after this turn of the
        // loop, until the next turn or TearDown replaces it.
        SearchShortcutsViewController::setPositionSourceFactory([c](QObject* parent) -> QGeoPositionInfoSource* {
            if (!c.source)
                return nullptr;
            return new FakePositionSource(parent, *c.source);
        });
        ASSERT_TRUE(service->clearRequests());
        auto* shortcuts = show(new SearchShortcutsViewController(account_));
        // Being settled is not enough: in the position case the list can settle on the world's
        // trends before the second place is asked for. The number of place requests is awaited as
        // well, and then the trends themselves.
        ASSERT_TRUE(waitFor([&] { return settled(shortcuts) && placeIds().size() == c.placeIds.size(); }));
        ASSERT_TRUE(waitFor([&] { return shortcuts->shownTrends() == c.trends; }));
        EXPECT_EQ(placeIds(), c.placeIds);
        // The closest place is looked up once, and only when a position was given and no place is
        // stored.
        EXPECT_EQ(requestsTo(kClosestPath).size(), c.asksForClosest ? 1 : 0);
        EXPECT_EQ(shortcuts->trendsHeader(), c.header);
        // The table is checked apart from the list behind it, since its rows may follow later.
        // Section 1 holds the trends.
        ASSERT_TRUE(waitFor([&] { return rowText(shortcuts->tableView(), 1, 0) == c.trends.first(); }));
        // The next turn's show overwrites the pointer, so the stack is deleted here. Setting it to
        // null keeps TearDown from deleting it again if the next turn stops before it shows a
        // screen.
        delete stack_;
        stack_ = nullptr;
    }
}

TEST_F(SearchScreensTest, ChoosingARowHandsOnTheTrendOrTheSavedSearch) {
    // The saved search is stored before the screen is made, so it is there for the first display.
    model::AccountSavedSearches row = model::AccountSavedSearches::getOrCreate(realm(), kDemo);
    ASSERT_FALSE(realm().safeWrite([&] {
        model::TwitterSavedSearch saved = model::TwitterSavedSearch::make();
        saved.setId(QStringLiteral("77"));
        // Name and query differ in their capital letter, which tells apart what the row shows ("Qt
        // news") and what the callback receives ("qt news").
        saved.setName(QStringLiteral("Qt news"));
        saved.setQuery(QStringLiteral("qt news"));
        row.searches().append(saved);
    }));
    auto* shortcuts = show(new SearchShortcutsViewController(account_));
    QStringList trends;
    QStringList searches;
    shortcuts->didSelectTrend = [&](const QString& name) { trends.append(name); };
    shortcuts->didSelectSavedSearch = [&](const model::TwitterSavedSearch& s) { searches.append(s.query()); };
    // The world's trends are #nuvra, #qt6, Café and #emoji, so row 1 of section 1 is the second of
    // them.
    ASSERT_TRUE(waitFor([&] { return settled(shortcuts) && rowText(shortcuts->tableView(), 1, 1) == "#qt6"; }));
    EXPECT_EQ(rowText(shortcuts->tableView(), 0, 0), QStringLiteral("Qt news"));
    // Section 1 is clicked before section 0, and each list must end with exactly one entry: a
    // click reaches its own callback and not the other.
    clickRow(shortcuts->tableView(), 1, 1);
    clickRow(shortcuts->tableView(), 0, 0);
    EXPECT_EQ(trends, QStringList{QStringLiteral("#qt6")}) << "the second trend's name, hash sign and all";
    EXPECT_EQ(searches, QStringList{QStringLiteral("qt news")});
}

TEST_F(SearchScreensTest, AFailedOrEmptyTrendsReplyShowsItsStateAndAFailureCanBeTriedAgain) {
    // The fault has to be used up by the first request, because the retry below is expected to
    // load.
    ASSERT_TRUE(service->setFault(kPlacePath, 503, QString(), 1));
    auto* shortcuts = show(new SearchShortcutsViewController(account_));
    ASSERT_TRUE(waitFor([&] { return settled(shortcuts); }));
    EXPECT_EQ(shortcuts->trendsState(), SearchShortcutsViewController::TrendsState::failed);
    ASSERT_TRUE(waitFor([&] { return rowText(shortcuts->tableView(), 1, 0).contains("could not be loaded"); }));
    // The row with the failure text is itself the way to try again.
    clickRow(shortcuts->tableView(), 1, 0);
    ASSERT_TRUE(
        waitFor([&] { return shortcuts->trendsState() == SearchShortcutsViewController::TrendsState::loaded; }));
    // The retry brings the world's four trends.
    EXPECT_EQ(shortcuts->shownTrends().size(), 4);

    // A reply of another shape empties the list: the section says there are none.
    for (const QString& body : {QStringLiteral("empty"), QStringLiteral("malformed")}) {
        SCOPED_TRACE(body.toStdString());
        // Both replies come with status 200, so it is the body, not the status, that leaves the
        // list without trends.
        ASSERT_TRUE(service->setFault(kPlacePath, 200, body, 1));
        // Cleared before the notification is posted, so an entry in the log proves that the
        // notification caused a new request.
        ASSERT_TRUE(service->clearRequests());
        platform::NotificationCenter::defaultCenter().post(QString(kTrendsLocationUpdatedNotification));
        // The list is still settled from the load before, so that alone would pass at once. The
        // new request and the emptied list show that this reply has been handled.
        ASSERT_TRUE(waitFor([&] {
            return !requestsTo(kPlacePath).isEmpty() && settled(shortcuts) && shortcuts->shownTrends().isEmpty();
        }));
        ASSERT_TRUE(waitFor([&] {
            // Either text is accepted for both bodies; what matters is that the section says
            // something once the old trends are gone.
            const QString text = rowText(shortcuts->tableView(), 1, 0);
            return text == QStringLiteral("No trends") || text.contains(QStringLiteral("could not be loaded"));
        }));
    }
}

TEST_F(SearchScreensTest, ThePickerListsTheWorldFirstThenCountriesByNameWithTheirTownsOnlyUnderThem) {
    auto* picker = show(new TrendsSettingsViewController(account_));
    int dismissed = 0;
    // Counts the calls, so the check below sees a choice that dismisses twice as well as one that
    // doesn't dismiss.
    picker->dismiss = [&] { ++dismissed; };
    ASSERT_TRUE(waitFor([&] { return picker->state() == TrendsSettingsViewController::State::loaded; }));
    QStringList names;
    for (const Location& location : picker->locations())
        names.append(location.name);
    // Alphabetical order would put Worldwide last, so its first place is a rule of its own. The
    // towns are absent from this list and turn up under their country's id below.
    EXPECT_EQ(names, (QStringList{"Worldwide", "Germany", "Japan", "United Kingdom", "United States"}));
    const auto townsOf = [&](qint64 country) {
        QStringList towns;
        for (const Location& town : picker->subLocations().value(country))
            towns.append(town.name);
        return towns;
    };
    EXPECT_EQ(townsOf(23424829), (QStringList{"Berlin", "Hamburg"}));
    EXPECT_EQ(townsOf(23424977), (QStringList{"Chicago", "New York"}));
    EXPECT_EQ(townsOf(23424975), (QStringList{"London", "Manchester"}));
    EXPECT_FALSE(picker->subLocations().contains(1)) << "the world has no towns";

    // A shortcuts list follows the choice.
    auto* shortcuts = new SearchShortcutsViewController(account_);
    // This list is never put on the stack. Its own first load must be over before the log is
    // cleared, or the world's request could be counted with the one for the chosen town.
    ASSERT_TRUE(waitFor([&] { return settled(shortcuts); }));
    ASSERT_TRUE(service->clearRequests());

    // Row 0 is Worldwide, so Germany is row 1.
    ASSERT_TRUE(waitFor([&] { return rowText(picker->tableView(), 0, 1) == QStringLiteral("Germany"); }));
    clickRow(picker->tableView(), 0, 1);
    // A country with towns opens a second level; had the click chosen Germany outright, the cast
    // would give null.
    auto* towns = qobject_cast<TrendsSublocationViewController*>(stack_->topScreen());
    ASSERT_TRUE(towns);
    // Row 2 is the last one needed: 0 is Germany itself, 1 Berlin and 2 Hamburg.
    ASSERT_TRUE(waitFor([&] { return towns->isVisible() && towns->tableView()->cellForRow({0, 2}); }));
    EXPECT_EQ(rowText(towns->tableView(), 0, 0), QStringLiteral("Germany")) << "the country heads its towns";
    EXPECT_EQ(rowText(towns->tableView(), 0, 2), QStringLiteral("Hamburg"));
    clickRow(towns->tableView(), 0, 2);
    // The callback was set on the picker, yet the choice is made one level down, so the town list
    // has to pass it back.
    EXPECT_EQ(dismissed, 1);
    // A location holds its name, its own id and its parent's id; here the parent is Germany,
    // 23424829.
    EXPECT_EQ(settings::Default::kTrendsLocation.get(), (Location{QStringLiteral("Hamburg"), 656958, 23424829}));
    // The list keeps the trends it shows while the new place's are asked for: the service's log has
    // the request before its answer arrives, so the wait is for the answer shown.
    const QStringList hamburgs{QStringLiteral("#hafen"), QStringLiteral("Elbe")};
    EXPECT_TRUE(waitFor([&] { return settled(shortcuts) && shortcuts->shownTrends() == hamburgs; }));
    // One request in all: the choice causes a single load, for the town and not for its country.
    EXPECT_EQ(placeIds(), QStringList{QStringLiteral("656958")});
    EXPECT_EQ(shortcuts->trendsHeader(), QStringLiteral("Trends (Hamburg)"));
    EXPECT_EQ(shortcuts->shownTrends(), hamburgs);
    // It has no stack to delete it, so the test does.
    delete shortcuts;
}

TEST(TrendReplies, PlacesWithoutTheirFieldsAreSkippedAndNamesSortByCodePoints) {
    // An entry with parent 1 is a country, the one with id 1 is the world, and the others are
    // towns under their parent's id. The entries from "no id" on each break one rule: a missing
    // name or id, 1e20 and -1e300 outside the 64-bit range, 3.5 and 23424957.5 not whole numbers,
    // and a string where an object belongs.
    const api::JSON reply = api::JSON::fromData(R"([
        {"name": "Zürich", "woeid": 784794, "parentid": 23424957},
        {"name": "Switzerland", "woeid": 23424957, "parentid": 1},
        {"name": "Worldwide", "woeid": 1, "parentid": 0},
        {"name": "Österreich", "woeid": 23424750, "parentid": 1},
        {"name": "bern", "woeid": 784794, "parentid": 23424957},
        {"name": "Basel", "woeid": 784793, "parentid": 23424957},
        {"name": "no id", "parentid": 1},
        {"woeid": 5, "parentid": 1},
        {"name": "Too far", "woeid": 1e20, "parentid": 1},
        {"name": "Too low", "woeid": 6, "parentid": -1e300},
        {"name": "A half", "woeid": 3.5, "parentid": 1},
        {"name": "Half a parent", "woeid": 7, "parentid": 23424957.5},
        "text"
    ])");
    const TrendPlaces places = trendPlaces(reply);
    QStringList names;
    for (const Location& location : places.locations)
        names.append(location.name);
    // Ö is U+00D6 (214) and S is 83, so Österreich follows Switzerland; a sort by German rules
    // would put it first.
    EXPECT_EQ(names, (QStringList{"Worldwide", "Switzerland", "Österreich"})) << "code points: Ö after S";
    QStringList towns;
    for (const Location& town : places.subLocations.value(23424957))
        towns.append(town.name);
    // The first letters are 66, 90 and 98, so the lower-case name comes last. Zürich and bern
    // share an id and are both kept: towns are not merged by id.
    EXPECT_EQ(towns, (QStringList{"Basel", "Zürich", "bern"})) << "no case folding";
    // An object where the array of places belongs gives no places.
    EXPECT_TRUE(trendPlaces(api::JSON::fromData(R"({"name": "x"})")).locations.isEmpty());
    // The names are read from the trends of the array's first element, in their order, and an
    // entry without a name is left out.
    EXPECT_EQ(trendNames(api::JSON::fromData(R"([{"trends": [{"name": "#a"}, {"url": "x"}, {"name": "b"}]}])")),
              (QStringList{"#a", "b"}));
    // With no first element to read, the result is an empty list.
    EXPECT_TRUE(trendNames(api::JSON::fromData("[]")).isEmpty());
    EXPECT_TRUE(trendNames(api::JSON::fromData(R"({"trends": []})")).isEmpty());
}

// ---- the search screen ---------------------------------------------------------------------------

struct RecordingRoutes : nuvra::testsupport::QuietScreenRoutes {
    // Both routes write to one list, so a test sees their number and their order, and an
    // unexpected call shows up too.
    QStringList calls;
    void showSearch(const QString& query) override { calls.append("search:" + query); }
    void showMenu() override { calls.append(QStringLiteral("avatar")); }
};

TEST_F(SearchScreensTest, TheSearchScreenSearchesWhenEditingEndsAndOpensThePicker) {
    RecordingRoutes routes;
    // These flags give the undocked screen, with the avatar in its bar; the swapped pair further
    // down gives the docked one.
    auto* search = show(new SearchView(account_, true, false));
    search->setScreenRoutes(&routes);
    QLineEdit* field = search->searchBar()->lineEdit();
    ASSERT_TRUE(waitFor([&] { return field->hasFocus(); })) << "the first appearance focuses the field";
    // The outer spaces must be gone from the search, while the hash sign, ampersand and percent
    // sign must reach the route as typed, not encoded for a URL.
    QTest::keyClicks(field, QStringLiteral(" #cafe & 100% "));
    EXPECT_TRUE(routes.calls.isEmpty()) << "typing alone searches nothing";
    // Return and the loss of focus can both end an edit, so the two together must still give a
    // single search.
    QTest::keyClick(field, Qt::Key_Return);
    field->clearFocus();
    EXPECT_EQ(routes.calls, QStringList{QStringLiteral("search:#cafe & 100%")});
    // Back in the field, Return searches the same words again.
    QTest::mouseClick(field, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return field->hasFocus(); }));
    QTest::keyClick(field, Qt::Key_Return);
    field->clearFocus();
    // The words have not changed, but the second Return counts as a new search. Two entries, not
    // three or four, show that leaving the field adds none.
    EXPECT_EQ(routes.calls,
              (QStringList{QStringLiteral("search:#cafe & 100%"), QStringLiteral("search:#cafe & 100%")}));
    EXPECT_FALSE(search->focusSearchBar()) << "later appearances leave the focus alone";

    auto* avatar = stack_->bar()->findChild<QWidget*>(QStringLiteral("avatarButton"));
    ASSERT_TRUE(avatar) << "an undocked screen shows the account's avatar";
    QTest::mouseClick(avatar, Qt::LeftButton, Qt::NoModifier, avatar->rect().center());
    EXPECT_EQ(routes.calls.last(), QStringLiteral("avatar"));

    auto* button = qobject_cast<QToolButton*>(search->settingsButton());
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton);
    QWidget* picker = nullptr;
    ASSERT_TRUE(waitFor([&] {
        // The picker may open in a window of its own, outside stack_, so all top-level widgets are
        // looked through. The visibility check passes over a picker that is not on screen.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* found = top->findChild<TrendsSettingsViewController*>(); found && found->isVisible())
                picker = found;
        return picker != nullptr;
    }));
    // The Done button is looked up by object name in the whole window around the picker, since it
    // need not be a child of the picker itself.
    auto* done = picker->parentWidget()->window()->findChild<QToolButton*>(QStringLiteral("doneButton"));
    ASSERT_TRUE(done);
    QTest::mouseClick(done, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !picker->isVisible(); }));
    EXPECT_FALSE(settings::Default::kTrendsLocation.get()) << "Done stores nothing";

    // Deleted by hand because the next show puts a new stack in the pointer.
    delete stack_;
    stack_ = nullptr;
    auto* docked = show(new SearchView(account_, false, true));
    EXPECT_FALSE(stack_->bar()->findChild<QWidget*>(QStringLiteral("avatarButton"))) << "docked: no avatar";
    EXPECT_FALSE(docked->focusSearchBar());
}

TEST_F(SearchScreensTest, ThePickerOpensOnReturnAndIsWorkedByTheKeyboard) {
    auto* search = show(new SearchView(account_, false, true));
    stack_->resize(800, 700); // wide enough for a popover
    // Keys go to the focus widget, and Qt has one only while a window of the application is
    // active, so the test waits for the activation.
    stack_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(stack_));
    QWidget* button = search->settingsButton();
    // Focus is given as the Tab key would give it, so the button is reached and pressed without
    // the mouse.
    button->setFocus(Qt::TabFocusReason);
    QTest::keyClick(button, Qt::Key_Return);
    TrendsSettingsViewController* picker = nullptr;
    ASSERT_TRUE(waitFor([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* found = top->findChild<TrendsSettingsViewController*>(); found && found->isVisible())
                picker = found;
        return picker != nullptr;
    })) << "Return presses the bar's button as Space does";
    // The rows exist only after the places have loaded; arrow keys sent earlier would have nothing
    // to move through.
    ASSERT_TRUE(waitFor([&] { return picker->state() == TrendsSettingsViewController::State::loaded; }));
    EXPECT_TRUE(picker->window()->isAncestorOf(QApplication::focusWidget())) << "the popover has the keys";

    // The focus widget is looked up again for each key, so the presses follow the focus from the
    // country list to the town list.
    const auto press = [](Qt::Key key, int times = 1) {
        for (int i = 0; i < times; ++i)
            QTest::keyClick(QApplication::focusWidget(), key);
    };
    // No row is current at first: the first Down lands on row 0, the second on row 1.
    press(Qt::Key_Down, 2); // Worldwide, Germany
    press(Qt::Key_Return);
    TrendsSublocationViewController* towns = nullptr;
    ASSERT_TRUE(waitFor([&] {
        towns = picker->window()->findChild<TrendsSublocationViewController*>();
        // The focus is part of the wait because press sends its keys to whatever holds it; sent
        // too early, they would move the country list instead.
        return towns && towns->isVisible() && towns->tableView()->hasFocus();
    }));
    // Three presses from no current row end on row 2, Hamburg.
    press(Qt::Key_Down, 3); // Germany, Berlin, Hamburg
    press(Qt::Key_Return);
    // The keyboard must store the same location that the clicks do in the test before, parent id
    // included.
    EXPECT_EQ(settings::Default::kTrendsLocation.get(), (Location{QStringLiteral("Hamburg"), 656958, 23424829}));
    EXPECT_TRUE(waitFor([&] { return !picker->isVisible(); }));
}

} // namespace
