/*
 * Checks that names coming from the service are shown literally and never acted on as markup. The
 * suite setup writes a changed copy of the sample data, with markup in selected names, and starts
 * the service on it. The single test then runs a table of cases: each opens a screen or sheet,
 * waits until enough labels hold the expected string, paints it, and checks the labels' text,
 * their format and the probe for the picture that string names. The cases share one host and run
 * in order, so each one is taken down before the next opens.
 */
#include "HostFixture.h"

#include "api/TwitterClient.h"
#include "layout/ColumnViewControllerFactory.h"
#include "model/AccountSync.h"
#include "model/ColumnType.h"
#include "model/Status.h"
#include "model/TwitterList.h"
#include "model/User.h"
#include "support/OutsideText.h"
#include "timeline_screens/SearchShortcutsViewController.h"
#include "timeline_screens/TrendsSettingsViewController.h"
#include "users/ManageUserListsViewController.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace layouttest;

namespace {

// The service's sample data with markup in every kind of name a screen shows: each kind names a
// picture file of its own, so a case sees what its screen read.
class OutsideTextTest : public HostTest {
protected:
    // One probe per kind of text, so a failing case tells which string was acted on. A user has
    // two, because the name and the location are shown by different labels.
    struct Probes {
        FileOpenProbe name{QStringLiteral("name.png")};
        FileOpenProbe location{QStringLiteral("location.png")};
        FileOpenProbe list{QStringLiteral("list.png")};
        FileOpenProbe search{QStringLiteral("search.png")};
        FileOpenProbe trend{QStringLiteral("trend.png")};
        FileOpenProbe place{QStringLiteral("place.png")};
    };

    // Runs once for the suite. The probes must exist before any edit, since the replacement
    // strings are made from them. If the sample can't be opened, this returns before the service
    // is started.
    static void SetUpTestSuite() {
        probes = new Probes;
        data = new QTemporaryDir;
        QFile sample(ServiceProcess::sampleDataPath());
        if (!sample.open(QIODevice::ReadOnly))
            return;
        QJsonObject root = QJsonDocument::fromJson(sample.readAll()).object();
        // Qt's JSON containers are values, so items and item are copies: the changed item has to
        // go back into the array and the array back into the root, or the edit is lost. For
        // example, edit("lists", 0, "name", x) changes only the name of the first list and keeps
        // its other keys.
        const auto edit = [&](const char* array, int index, const char* key, const QJsonValue& value) {
            QJsonArray items = root[QLatin1String(array)].toArray();
            QJsonObject item = items[index].toObject();
            item[QLatin1String(key)] = value;
            items[index] = item;
            root[QLatin1String(array)] = items;
        };
        const QJsonArray users = root[QLatin1String("users")].toArray();
        // Ada is found by screen name, not by a fixed position. The screen name itself stays
        // unedited, so the test can still ask for her by it.
        for (int i = 0; i < users.size(); ++i)
            if (users[i][QLatin1String("screen_name")].toString() == QLatin1String("ada_lovelace")) {
                edit("users", i, "name", adaName());
                edit("users", i, "location", probes->location.markup(QStringLiteral("London")));
            }
        edit("lists", 0, "name", listName());
        edit("saved_searches", 0, "name", searchName());
        // The trends sit two levels down, inside the first place, so the inner array is changed
        // here and then put back as that place's whole "trends" value.
        QJsonArray trends = root[QLatin1String("trend_places")][0][QLatin1String("trends")].toArray();
        trends[0] = trendName();
        edit("trend_places", 0, "trends", trends);
        edit("trend_places", 1, "name", placeName());
        QFile out(data->filePath(QStringLiteral("sample.json")));
        if (out.open(QIODevice::WriteOnly))
            out.write(QJsonDocument(root).toJson());
        // Closing flushes the buffered JSON, so the service finds the complete file when it
        // starts.
        out.close();
        service = startServiceForClient(out.fileName());
    }
    static void TearDownTestSuite() {
        // The base class's teardown goes first, while the sample file and the probes still exist.
        HostTest::TearDownTestSuite();
        delete data;
        delete probes;
    }

    // These helpers give both the text written into the sample and the text expected on screen, so
    // the two can't drift apart. They need the probes to be set.
    static QString adaName() { return probes->name.markup(QStringLiteral("Ada")); }
    static QString listName() { return probes->list.markup(QStringLiteral("Qt folks")); }
    static QString searchName() { return probes->search.markup(QStringLiteral("#nuvra")); }
    static QString trendName() { return probes->trend.markup(QStringLiteral("#trend")); }
    static QString placeName() { return probes->place.markup(QStringLiteral("United States")); }

    // One answer of the service, as the demo account asks it.
    template <typename Call>
    static api::JSON fetched(Call call) {
        std::optional<api::JSON> answer;
        const std::shared_ptr<api::TwitterClient> client = serviceAccountClient(0);
        call(
            *client, [&](const api::JSON& json, const api::HTTPResponse&) { answer = json; },
            [&](const api::RequestError&) { answer = api::JSON(); });
        waitFor([&] { return answer.has_value(); });
        return answer.value_or(api::JSON());
    }
    static model::User ada() {
        return *model::User::fromJson(fetched(
            [](api::TwitterClient& client, api::TwitterClient::Success done, api::TwitterClient::Failure failed) {
                client.fetchUserByScreenName(QStringLiteral("ada_lovelace"), std::nullopt, done, failed);
            }));
    }

    static inline Probes* probes = nullptr;
    static inline QTemporaryDir* data = nullptr;
};

TEST_F(OutsideTextTest, EveryScreenShowsTheServicesNamesAsTheyAreAndLoadsNothingTheyName) {
    // No position here: the trends are the stored place's.
    timeline_screens::SearchShortcutsViewController::setPositionSourceFactory([](QObject*) { return nullptr; });
    // A probe that isn't watching would report no opening whatever the screen did, and the test
    // would pass without proving anything.
    for (FileOpenProbe* probe :
         {&probes->name, &probes->location, &probes->list, &probes->search, &probes->trend, &probes->place})
        ASSERT_TRUE(probe->watching());
    // The widget that open returns is both where labels are searched and what decides the cleanup:
    // the host is popped, anything else is closed.
    struct Case {
        const char* what;
        FileOpenProbe* probe;
        QString shown;
        // A minimum, not an exact count: the profile case with 2 goes on waiting while only the
        // header or only the title shows the name.
        int labels; // how many labels show it
        std::function<QWidget*()> open;
    };
    const model::User user = ada();
    // Confirms that the edited sample reached the client with its markup unchanged; otherwise the
    // cases would fail later, as slow timeouts.
    ASSERT_EQ(user.name(), adaName());
    const Case cases[] = {
        {"the profile's header and its title", &probes->name, adaName(), 2,
         [&] {
             host_->showUser(QStringLiteral("ada_lovelace"));
             return host_;
         }},
        {"the profile's location", &probes->location, probes->location.markup(QStringLiteral("London")), 1,
         [&] {
             host_->showUser(user);
             return host_;
         }},
        {"a conversation's title", &probes->name, adaName(), 1,
         [&] {
             host_->showConversation(user);
             return host_;
         }},
        {"a thread's header", &probes->name, adaName(), 1,
         [&] {
             const std::optional<model::Status> status = model::Status::fromJson(
                 fetched([](api::TwitterClient& client, api::TwitterClient::Success done,
                            api::TwitterClient::Failure failed) {
                     client.fetchStatus(QStringLiteral("1720000000000000000"), {}, std::nullopt, done, failed);
                 }),
                 kDemo);
             // An ASSERT macro returns without a value, which a lambda returning a widget doesn't
             // allow, so EXPECT records the failure here.
             EXPECT_TRUE(status);
             host_->showThread(*status);
             return host_;
         }},
        {"a list column's title", &probes->list, listName(), 1,
         [&] {
             const std::optional<api::JSON::Array> lists =
                 fetched([](api::TwitterClient& client, api::TwitterClient::Success done,
                            api::TwitterClient::Failure failed) {
                     client.fetchLists(false, std::nullopt, done, failed);
                 }).asArray();
             std::optional<model::TwitterList> list;
             // The list is picked by its edited name, so the order in which the service answers
             // doesn't matter. An answer that is no array counts as an empty one.
             for (const api::JSON& json : lists.value_or(api::JSON::Array()))
                 if (const std::optional<model::TwitterList> made = model::TwitterList::fromJson(json);
                     made && made->name() == listName())
                     list = made;
             EXPECT_TRUE(list);
             host_->push(makeColumnViewController(*host_, model::ColumnType::ofList(*list), std::nullopt, account_));
             return host_;
         }},
        {"a user's lists sheet", &probes->name, adaName(), 1,
         [&] {
             auto* sheet = new users::ManageUserListsViewController(account_, user);
             // The sheet has no owner here, so closing it at the end of the case is what schedules
             // its deletion.
             sheet->setAttribute(Qt::WA_DeleteOnClose);
             sheet->show();
             return sheet;
         }},
        {"a list on that sheet", &probes->list, listName(), 1,
         [&] {
             auto* sheet = new users::ManageUserListsViewController(account_, user);
             sheet->setAttribute(Qt::WA_DeleteOnClose);
             sheet->resize(400, 600);
             sheet->show();
             return sheet;
         }},
        {"a saved search", &probes->search, searchName(), 1,
         [&] {
             // The saved searches are fetched and stored before the screen is pushed, so it has
             // them to show.
             model::AccountSync::storeSavedSearches(
                 fetched(
                     [](api::TwitterClient& client, api::TwitterClient::Success done,
                        api::TwitterClient::Failure failed) { client.fetchSavedSearches(std::nullopt, done, failed); }),
                 kDemo);
             host_->push(new timeline_screens::SearchShortcutsViewController(account_));
             return host_;
         }},
        {"a trend", &probes->trend, trendName(), 1,
         [&] {
             host_->push(new timeline_screens::SearchShortcutsViewController(account_));
             return host_;
         }},
        {"a trends place", &probes->place, placeName(), 1,
         [&] {
             host_->push(new timeline_screens::TrendsSettingsViewController(account_));
             return host_;
         }},
    };
    for (const Case& c : cases) {
        QWidget* shown = c.open();
        // Screens fill in asynchronously, hence the wait of up to 20 seconds. The message counts
        // the labels again, telling a screen that showed too few from one that showed none.
        ASSERT_TRUE(waitFor([&] { return labelsHolding(shown, c.shown).size() >= c.labels; }, 20000))
            << c.what << ": " << labelsHolding(shown, c.shown).size() << " labels show it";
        // Painting makes the labels lay out and draw their text, so a picture named by markup
        // would be asked for before the probe is read.
        shown->grab();
        for (QLabel* label : labelsHolding(shown, c.shown)) {
            // Equality means the tags are still there as characters and nothing was added around
            // them. The format is checked as well because a QLabel's default, Qt::AutoText, would
            // take such a string for rich text.
            EXPECT_EQ(label->text(), c.shown) << c.what;
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << c.what;
        }
        EXPECT_FALSE(c.probe->opened()) << c.what << " read " << c.probe->path().toStdString();
        if (shown == host_)
            host_->pop(false);
        else
            shown->close();
        // Deferred deletions normally wait for the event loop. Carrying them out now destroys
        // widgets already due for deletion, so labels left from this case can't satisfy the next,
        // which may look for the same name.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The factory is static and outlives this test, so the one that gives no position is taken out
    // again for the tests that follow.
    timeline_screens::SearchShortcutsViewController::setPositionSourceFactory({});
}

} // namespace
