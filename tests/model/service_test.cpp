// End to end against the local stand-in service: sign-in, account sync, blocking, and where the
// credentials end up.

#include "AccountsFixture.h"

#include "api/TwitterClient.h"
#include "model/AppGroupExport.h"
#include "model/AccountSync.h"
#include "model/Blocking.h"
#include "model/Announcements.h"
#include "platform/Keychain.h"
#include "platform/LogSink.h"
#include "platform/ManualScheduler.h"
#include "platform/MemoryKeychainBackend.h"
#include "platform/SecretServiceKeychainBackend.h"
#include "platform/UserDefaults.h"
#include "support/AnnouncedTexts.h"
#include "support/LaterAnswer.h"
#include "support/ServiceClientSetup.h"

#include <QDirIterator>
#include <QLoggingCategory>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardPaths>

using namespace nuvra::api;

using namespace accountstest;
using namespace std::chrono_literals;

namespace {

// The totals are 235, 46 and 26, and the request counts the tests expect (2, 3 and 2) follow from
// them and the page sizes. Changing one of these numbers can change those counts.
constexpr int kExtraFollowed = 230;                                 // with the sample's 5: two pages of 200
constexpr int kExtraBlocked = 45;                                   // with the sample's 1: three pages of 20
constexpr int kExtraMuted = 25;                                     // with the sample's 1: two pages of 20
const QString kMathematics = QStringLiteral("1600000000000000004"); // owned by ada, followed by the demo account

// The sample data with many more users that the demo account follows, blocks and mutes.
QString writeDataFile(const QString& folder) {
    // Gives the path of the written copy, or a null string when the sample cannot be read or the
    // copy cannot be opened.
    QFile sample(ServiceProcess::sampleDataPath());
    if (!sample.open(QIODevice::ReadOnly))
        return QString();
    QJsonObject root = QJsonDocument::fromJson(sample.readAll()).object();
    QJsonArray users = root.value(QLatin1String("users")).toArray();
    QJsonObject demo = users.at(0).toObject();
    QJsonArray following = demo.value(QLatin1String("following")).toArray();
    QJsonArray blocked = demo.value(QLatin1String("blocked")).toArray();
    QJsonArray muted = demo.value(QLatin1String("muted")).toArray();
    // One index runs over all three groups: 0 to 229 are followed, 230 to 274 blocked and 275 to
    // 299 muted. The ids therefore never overlap, and extra_195 is the followed user with index
    // 195.
    for (int i = 0; i < kExtraFollowed + kExtraBlocked + kExtraMuted; ++i) {
        const QString id = QString::number(2000000000LL + i);
        users.append(QJsonObject{{"id_str", id},
                                 {"name", QStringLiteral("Extra %1").arg(i)},
                                 {"screen_name", QStringLiteral("extra_%1").arg(i)},
                                 {"created_at", "Mon Nov 20 02:40:00 +0000 2023"},
                                 {"profile_image_url_https", "{{base}}/media/avatar-extra_normal.png"},
                                 {"description", "extra"},
                                 {"protected", false},
                                 {"verified", false}});
        if (i < kExtraFollowed)
            following.append(id);
        else if (i < kExtraFollowed + kExtraBlocked)
            blocked.append(id);
        else
            muted.append(id);
    }
    // Qt's JSON values are copies, so a changed array reaches the document only when it is put
    // back at each level: the arrays into the user, the user into the list, the list into the
    // root.
    demo.insert(QLatin1String("following"), following);
    demo.insert(QLatin1String("blocked"), blocked);
    demo.insert(QLatin1String("muted"), muted);
    users.replace(0, demo);
    root.insert(QLatin1String("users"), users);
    const QString path = folder + QStringLiteral("/accounts-sample.json");
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return QString();
    // The file is closed when `out` goes out of scope, so the data is complete on disk before the
    // service is started with the path.
    out.write(QJsonDocument(root).toJson(QJsonDocument::Compact));
    return path;
}

// The service and its data folder are shared by the tests of the suite, while the network manager
// and the list of sign-ins belong to one test. A test that changes the service's configuration or
// faults must therefore put them back.
class ServiceTest : public StoreTest {
protected:
    static void SetUpTestSuite() {
        dataDir = new QTemporaryDir();
        service = startServiceForClient(writeDataFile(dataDir->path()));
    }
    static void TearDownTestSuite() {
        // The service goes before the folder that holds its data file.
        delete service;
        delete dataDir;
        service = nullptr;
        dataDir = nullptr;
    }
    void SetUp() override {
        // A failed ASSERT in SetUp keeps GoogleTest from running the test body.
        ASSERT_TRUE(service->readyForTest());
        // The real Secret Service where one runs (scripts/test starts one).
        if (!qEnvironmentVariableIsEmpty("NUVRA_SECRET_SERVICE"))
            nuvra::platform::Keychain::shared().setBackend(
                std::make_shared<nuvra::platform::SecretServiceKeychainBackend>());
        StoreTest::SetUp();
        // The authorize page answers with a redirect to the application's own URL scheme, which a
        // network manager cannot fetch. With the manual policy the reply finishes and its Location
        // header can be read.
        manager_.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        // Stands in for the desktop's browser: opens the authorize page and hands its redirect back.
        TwitterClient::setAuthorizePageOpener([this](const QUrl& page) {
            QNetworkReply* reply = manager_.get(QNetworkRequest(page));
            QObject::connect(reply, &QNetworkReply::finished, reply, [reply] {
                // deleteLater only queues the deletion for the event loop, so the header can still
                // be read on the next line.
                reply->deleteLater();
                TwitterClient::postAuthCallback(QUrl(QString::fromUtf8(reply->rawHeader("Location"))));
            });
            return true;
        });
    }
    void TearDown() override {
        // The opener captured this fixture, so it must be gone before the fixture is destroyed.
        TwitterClient::setAuthorizePageOpener(nullptr);
        // The credentials have to be removed while the backend that holds them is still in place.
        // After the swap below, the removal would reach the new memory backend and leave the items
        // in the Secret Service.
        for (const QString& id : signedIn_)
            Account::removeCredentials(id);
        nuvra::platform::Keychain::shared().setBackend(std::make_shared<nuvra::platform::MemoryKeychainBackend>());
        StoreTest::TearDown();
    }

    // The sign-in as the application runs it: authorize page, access token, verified account,
    // stored account.
    QString signIn(int index) {
        // Chooses which of the service's accounts the authorize page signs in, so that no one has
        // to fill in a form.
        EXPECT_TRUE(service->setAuthorization(ServiceProcess::account(index).screenName));
        const std::shared_ptr<TwitterClient> client = TwitterClient::sharedSignInClient();
        std::optional<OAuthAccessToken> token;
        bool done = false;
        client->beginSignIn(
            QUrl(QStringLiteral("nuvra-auth://")),
            [&](const OAuthAccessToken& accessToken, const HTTPResponse&) {
                token = accessToken;
                done = true;
            },
            [&](const RequestError&) { done = true; });
        // Both callbacks set `done`, so a refusal ends the wait as well. The missing token then
        // tells the two apart, and the sign-in returns a null id.
        EXPECT_TRUE(waitFor([&] { return done; }));
        if (!token)
            return QString();
        std::optional<Account> account;
        // The flag is used again for the second request and must be reset, or the wait below would
        // end before the answer.
        done = false;
        client->fetchVerifiedAccount(
            {.includeEntities = true, .skipStatus = true},
            [&](const JSON& json, const HTTPResponse&) {
                // The service's JSON describes the account, and the key and secret come from the
                // token of the first step.
                account = Account::fromJson(json, token->key, token->secret);
                done = true;
            },
            [&](const RequestError&) { done = true; });
        EXPECT_TRUE(waitFor([&] { return done; }));
        if (!account)
            return QString();
        QString error;
        const Account stored = Account::addToStore(*realm, *account, &error);
        EXPECT_FALSE(stored.isNull()) << error.toStdString();
        // Remembered so that TearDown can remove this account's credentials.
        signedIn_ << stored.id();
        return stored.id();
    }

    // Counts in the service's own request log, so a count starts from the last clearRequests. With
    // a parameter name, only requests that carry it count, which is how later pages are told from
    // the first.
    int requestsTo(const QString& path, const QString& withParameter = QString()) {
        int n = 0;
        for (const QJsonValue& entry : service->requests())
            if (entry[QLatin1String("path")].toString() == path &&
                (withParameter.isEmpty() || entry[QLatin1String("params")].toObject().contains(withParameter)))
                ++n;
        return n;
    }

    // Stores a column whose list has the right id but an outdated name, so a sync that refreshes
    // the list can be seen by the name it leaves.
    void addListColumn(const QString& accountId) {
        TwitterList list = TwitterList::make();
        list.setId(kMathematics);
        list.setName(QStringLiteral("Old name"));
        write([&] {
            auto columns = Account::find(*realm, accountId).columns();
            columns.append(Column::make(ColumnType::ofList(list)));
        });
    }
    TwitterList columnList(const QString& accountId) {
        // The sync writes on a worker, so this realm has to be refreshed to see it. The list
        // column must be the account's first, since index 0 is read.
        realm->refresh();
        return Account::find(*realm, accountId).columns().at(0).twitterList();
    }

    // The stored time of the account's last sync (written on a worker).
    std::optional<QDateTime> syncedAt(const QString& accountId) {
        realm->refresh();
        return Account::find(*realm, accountId).lastSyncedAt();
    }

    // True once the account has exactly these numbers of rows, so a sync that has stored only some
    // pages does not pass. The two per-account rows are looked up and not created, because a poll
    // that made them would hide that the sync had not.
    bool syncStored(const QString& accountId, int following, int blocked, int muted, int lists) {
        realm->refresh();
        const store::Object followingRow = realm->object(QStringLiteral("AccountFollowing"), accountId);
        const store::Object listsRow = realm->object(QStringLiteral("AccountLists"), accountId);
        return !followingRow.isNull() && followingRow.list(QStringLiteral("following")).count() == following &&
               count(QStringLiteral("BlockedUser"), QStringLiteral("accountId == %@"), {accountId}) == blocked &&
               count(QStringLiteral("UserFilter"), QStringLiteral("accountId == %@"), {accountId}) == muted &&
               !listsRow.isNull() && listsRow.list(QStringLiteral("lists")).count() == lists;
    }

    static QTemporaryDir* dataDir;
    static ServiceProcess* service;

private:
    QNetworkAccessManager manager_;
    QStringList signedIn_;
};

QTemporaryDir* ServiceTest::dataDir = nullptr;
ServiceProcess* ServiceTest::service = nullptr;

} // namespace

// A service that answers a cursor it was already asked for is not asked for that page again.
TEST_F(ServiceTest, SyncPagingEndsWhenTheServiceRepeatsACursor) {
    // This clock only moves when a test sets it. It is declared before the object that installs
    // it, so it is destroyed after that object has let go of it.
    nuvra::platform::ManualScheduler clock(QDateTime::currentDateTimeUtc());
    nuvra::platform::ScopedScheduler useClock(clock);
    const QString demo = signIn(0);
    ASSERT_TRUE(service->setConfig(QJsonObject{{QStringLiteral("repeatedCursor"), QStringLiteral("1")}}));
    // Works as a scope guard: a shared_ptr built with a deleter calls it even for a null pointer.
    // The setting is undone when a failed ASSERT leaves the test early too, so later tests do not
    // meet it.
    const std::shared_ptr<void> restore(nullptr, [](void*) {
        service->setConfig(QJsonObject{{QStringLiteral("repeatedCursor"), QString()}});
    });
    // Drops the sign-in's requests, so the counts below belong to the sync.
    ASSERT_TRUE(service->clearRequests());
    AccountSync::sync(demo);
    const QStringList paged = {QStringLiteral("/1.1/friends/list.json"), QStringLiteral("/1.1/blocks/list.json"),
                               QStringLiteral("/1.1/mutes/users/list.json")};
    // Waits for at least two and not exactly two. If the sync asks too often, the wait still ends
    // and the comparison below reports the real number.
    ASSERT_TRUE(waitFor([&] {
        return std::all_of(paged.begin(), paged.end(), [&](const QString& path) { return requestsTo(path) >= 2; });
    }));
    // Nothing more must be sent: the pages' answers are in once a later request's is, and a page they
    // asked for would have reached the service before the answer to one after that.
    ASSERT_TRUE(waitForALaterRequestsAnswer());
    ASSERT_TRUE(waitForALaterRequestsAnswer());
    for (const QString& path : paged)
        EXPECT_EQ(requestsTo(path), 2) << path.toStdString() << ": the first page, and the one its cursor named";
}

TEST_F(ServiceTest, SyncFillsTheAccountsDataFromEveryPageAndRestsForAnHour) {
    nuvra::platform::ManualScheduler clock(QDateTime::currentDateTimeUtc());
    nuvra::platform::ScopedScheduler useClock(clock);
    const QString demo = signIn(0);
    const QString ada = signIn(1);
    ASSERT_EQ(demo, ServiceProcess::account(0).userId);
    ASSERT_EQ(ada, ServiceProcess::account(1).userId);
    // Both accounts hold the same list, so one account's sync can be checked for what it changes
    // in the other's copy.
    addListColumn(demo);
    addListColumn(ada);
    // The name is made wrong on purpose, so finding the right one later shows that the sync
    // rewrote the account.
    write([&] { Account::find(*realm, demo).setName(QStringLiteral("Stale name")); });
    ASSERT_TRUE(service->clearRequests());

    AccountSync::sync(demo);
    // The sync time is waited for separately, since rows being complete does not mean that the
    // time has reached the store.
    ASSERT_TRUE(waitFor(
        [&] { return syncStored(demo, 5 + kExtraFollowed, 1 + kExtraBlocked, 1 + kExtraMuted, 4) && syncedAt(demo); }));
    const Account account = Account::find(*realm, demo);
    EXPECT_EQ(account.name(), QStringLiteral("Nuvra Demo"));
    // An exact comparison is possible because the clock has not moved since the sync started.
    EXPECT_EQ(account.lastSyncedAt(), clock.now());
    EXPECT_EQ(AccountSavedSearches::getOrCreate(*realm, demo).searches().count(), 2);
    const AccountFollowing following = AccountFollowing::getOrCreate(*realm, demo);
    EXPECT_EQ(following.following().at(0).id(), QStringLiteral("1000000002"));
    // Index 200 is the first entry of the second page: the sample's 5 users and extra_0 to
    // extra_194 fill the first 200 places. This shows that the pages were joined in order with
    // none missing.
    EXPECT_EQ(following.following().at(200).screenName(), QStringLiteral("extra_195"));
    // Every page was asked for, the later ones by cursor, and the muted user reads back as a filter.
    EXPECT_EQ(requestsTo(QStringLiteral("/1.1/friends/list.json")), 2);
    // Only the second of the two requests carries a cursor, as the first page is asked for without
    // one.
    EXPECT_EQ(requestsTo(QStringLiteral("/1.1/friends/list.json"), QStringLiteral("cursor")), 1);
    EXPECT_EQ(requestsTo(QStringLiteral("/1.1/blocks/list.json")), 3);
    EXPECT_EQ(requestsTo(QStringLiteral("/1.1/mutes/users/list.json")), 2);
    EXPECT_EQ(count(QStringLiteral("UserFilter"), QStringLiteral("accountId == %@ AND userScreenName == 'reader_four'"),
                    {demo}),
              1);

    // The list's own fields reach every copy; "following" is the demo account's and stays with it.
    EXPECT_EQ(columnList(demo).name(), QStringLiteral("Mathematics"));
    EXPECT_TRUE(columnList(demo).following());
    EXPECT_EQ(columnList(ada).name(), QStringLiteral("Mathematics"));
    EXPECT_FALSE(columnList(ada).following());
    // Syncing the second account refreshes the shared list again, and the checks after it show
    // that neither account's `following` flag spreads to the other's copy.
    AccountSync::sync(ada);
    ASSERT_TRUE(waitFor([&] { return syncStored(ada, 3, 0, 0, 1); }))
        << "ada's data: " << count(QStringLiteral("BlockedUser"), QStringLiteral("accountId == %@"), {ada});
    EXPECT_TRUE(columnList(demo).following());
    EXPECT_FALSE(columnList(ada).following());
    // The count is the first account's two requests plus one for this account. Waiting for it
    // keeps a late request from falling into the log after it is cleared below.
    ASSERT_TRUE(waitFor([&] { return requestsTo(QStringLiteral("/1.1/mutes/users/list.json")) == 3; }));

    // Within the hour (either way) nothing is sent; after it, the sync runs again.
    for (const auto offset : {30min, -50min}) {
        ASSERT_TRUE(service->clearRequests());
        // The negative offset puts the clock 50 minutes before the stored sync time, so a time
        // that seems to lie in the future also counts as recent.
        clock.setNow(account.lastSyncedAt()->addSecs(std::chrono::duration_cast<std::chrono::seconds>(offset).count()));
        AccountSync::sync(demo);
        ASSERT_TRUE(waitForALaterRequestsAnswer()); // nothing must be sent: the sync's would come before
        EXPECT_EQ(service->requests().size(), 1) << "the later request alone";
    }
    // An unknown account sends nothing either.
    ASSERT_TRUE(service->clearRequests());
    // No stored account has this id, so the sync has no credentials to work with and must end
    // before it sends anything.
    AccountSync::sync(QStringLiteral("999"));
    ASSERT_TRUE(waitForALaterRequestsAnswer());
    EXPECT_EQ(service->requests().size(), 1) << "the later request alone";

    // After the hour, or with a per-account row missing, the sync runs again; called again at once,
    // while its time is still on the way to the store, it sends nothing more.
    clock.setNow(account.lastSyncedAt()->addSecs(2 * 3600));
    AccountSync::sync(demo);
    // The second call comes before the first has stored its time, so the stored time alone cannot
    // hold it back.
    AccountSync::sync(demo);
    EXPECT_TRUE(waitFor([&] { return requestsTo(QStringLiteral("/1.1/account/verify_credentials.json")) == 1; }));
    EXPECT_TRUE(waitFor([&] { return syncedAt(demo) == clock.now(); }));
    // Once the last pages of blocks and mutes have been asked for, the run is well past its first
    // request. A second run would have shown up by then, so the single verify_credentials request
    // is checked again below.
    ASSERT_TRUE(waitFor([&] { return requestsTo(QStringLiteral("/1.1/blocks/list.json")) == 3; }));
    ASSERT_TRUE(waitFor([&] { return requestsTo(QStringLiteral("/1.1/mutes/users/list.json")) == 2; }));
    EXPECT_EQ(requestsTo(QStringLiteral("/1.1/account/verify_credentials.json")), 1);
    // The row is removed and the clock moved on by only 60 seconds, which is still within the
    // hour. The missing row is then the only reason for the sync to run.
    write([&] { realm->removeCascading(realm->object(QStringLiteral("AccountSavedSearches"), demo)); });
    clock.setNow(clock.now().addSecs(60));
    AccountSync::sync(demo);
    EXPECT_TRUE(waitFor([&] { return requestsTo(QStringLiteral("/1.1/account/verify_credentials.json")) == 2; }));
    EXPECT_TRUE(waitFor([&] { return AccountSavedSearches::getOrCreate(*realm, demo).searches().count() == 2; }));
    // Three pages from the earlier run and three from this one. This lets the last run's block
    // pages go out before the test ends, and its result is not checked.
    waitFor([&] { return requestsTo(QStringLiteral("/1.1/blocks/list.json")) == 6; });
}

TEST_F(ServiceTest, BlockingPurgesTheUsersStatusesOfThatAccountAndShowsTheBanner) {
    const QString demo = signIn(0);
    const QString ada = signIn(1);
    const QString adaId = ServiceProcess::account(1).userId;
    // Both accounts' home timelines as a refresh stores them.
    for (const QString& accountId : {demo, ada}) {
        // Stays empty until an answer comes. An error stores a blank JSON value, so the wait ends
        // and the check for statuses below fails instead of the wait running out.
        std::optional<JSON> page;
        TwitterClient::client(Account::find(*realm, accountId).credentials().value())
            ->fetchHomeTimeline(
                {.page = TwitterPage{std::nullopt, std::nullopt, 200}, .includeEntities = true}, std::nullopt,
                [&](const JSON& json, const HTTPResponse&) { page = json; },
                [&](const RequestError&) { page = JSON(); });
        ASSERT_TRUE(waitFor([&] { return page.has_value(); }));
        // The statuses are read for one account at a time, so a status that both timelines show is
        // stored once for each account and can be deleted for one alone.
        const std::vector<Status> statuses = Status::fromJsonArray(*page, accountId);
        ASSERT_FALSE(statuses.empty());
        write([&] {
            auto timeline = HomeTimeline::find(*realm, accountId).statuses();
            for (const Status& status : statuses)
                timeline.append(status);
        });
    }
    // Matches a status written by the blocked user as well as one that quotes them, so the user's
    // id is passed twice after the account's.
    const QString byOrQuotingAda = QStringLiteral("accountId == %@ AND (user.id == %@ OR quotedStatus.user.id == %@)");
    const qsizetype demoMatches = count(QStringLiteral("Status"), byOrQuotingAda, {demo, adaId, adaId});
    const qsizetype adaMatches = count(QStringLiteral("Status"), byOrQuotingAda, {ada, adaId, adaId});
    // Without any match to begin with, the later wait for zero would pass even if nothing had been
    // purged.
    ASSERT_GT(demoMatches, 0);
    ASSERT_GT(adaMatches, 0);
    const qsizetype statusesBefore = count(QStringLiteral("Status"));
    const qsizetype usersBefore = count(QStringLiteral("User"));

    // Set up before the block, because it can only collect texts announced while it exists.
    const testsupport::AnnouncedTexts banners(Announcements::kSuccessNotification);
    bool completed = false;
    Blocking::block(adaId, QStringLiteral("ada_lovelace"), Account::find(*realm, demo), [&] { completed = true; });
    ASSERT_TRUE(waitFor([&] { return completed; }));
    EXPECT_EQ(banners.texts(), QStringList{QStringLiteral("@ada_lovelace blocked")});
    EXPECT_TRUE(Blocking::isBlocked(adaId, demo, *realm));
    // A block belongs to the account that made it, so the other signed-in account must not see it.
    EXPECT_FALSE(Blocking::isBlocked(adaId, ada, *realm));

    // The purge is waited for on its own, as the completion callback does not tell that it has
    // finished.
    ASSERT_TRUE(waitFor([&] { return count(QStringLiteral("Status"), byOrQuotingAda, {demo, adaId, adaId}) == 0; }));
    // Only that account's statuses went, each with its author (nested statuses included).
    EXPECT_EQ(count(QStringLiteral("Status"), byOrQuotingAda, {ada, adaId, adaId}), adaMatches);
    // At least the matching statuses must go, but there can be more: a deleted status takes its
    // quoted status along, and that one need not match. Each stored status has an author row of
    // its own, so as many users as statuses must disappear.
    const qsizetype statusesGone = statusesBefore - count(QStringLiteral("Status"));
    EXPECT_GE(statusesGone, demoMatches);
    EXPECT_EQ(usersBefore - count(QStringLiteral("User")), statusesGone);

    // A refused block changes nothing and shows the red banner.
    const testsupport::AnnouncedTexts errors;
    // The service now answers this path with status 500, and clearFaults below lifts it again for
    // the tests that follow.
    ASSERT_TRUE(service->setFault(QStringLiteral("/1.1/blocks/create.json"), 500));
    completed = false;
    Blocking::block(QStringLiteral("1000000003"), QStringLiteral("grace_hopper"), Account::find(*realm, demo),
                    [&] { completed = true; });
    ASSERT_TRUE(waitFor([&] { return !errors.isEmpty(); }));
    EXPECT_EQ(errors.texts(), QStringList{QStringLiteral("Cannot block @grace_hopper")});
    // The callback runs on success only, so a caller has to learn of a failure from the banner.
    EXPECT_FALSE(completed);
    EXPECT_FALSE(Blocking::isBlocked(QStringLiteral("1000000003"), demo, *realm));
    ASSERT_TRUE(service->clearFaults());

    // Unblocking deletes every row of the pair.
    write([&] { realm->add(BlockedUser::make(demo, adaId).object()); });
    // The pair now has two rows, one from the block above and one added by hand. isBlocked turns
    // false only if both are deleted. didUnblock is called directly, so this part tests the local
    // clean-up and not the request.
    Blocking::didUnblock(QStringLiteral("ada_lovelace"), adaId, demo, {});
    EXPECT_FALSE(Blocking::isBlocked(adaId, demo, *realm));
    EXPECT_EQ(banners.texts().last(), QStringLiteral("@ada_lovelace unblocked"));
}

TEST_F(ServiceTest, NoTokenOrSecretReachesTheStoreTheSettingsOrTheLog) {
    // Every category at every level, so whatever any layer would write is seen.
    QLoggingCategory::setFilterRules(QStringLiteral("nuvra.*=true"));
    // The capture starts before the sign-in, so it covers the steps in which the tokens first
    // arrive.
    nuvra::platform::LogCapture log;
    const QString demo = signIn(0);
    // Puts something into the settings file, so that there is one to search.
    nuvra::platform::UserDefaults::standard().setValue(QStringLiteral("currentAccount"), demo);
    AccountSync::sync(demo);
    // The search below is only worth something after the whole sync, when each kind of row has
    // been written and the last page requested.
    ASSERT_TRUE(waitFor([&] { return syncStored(demo, 5 + kExtraFollowed, 1 + kExtraBlocked, 1 + kExtraMuted, 4); }));
    ASSERT_TRUE(waitFor([&] { return requestsTo(QStringLiteral("/1.1/mutes/users/list.json")) == 2; }));
    // An entry left by an earlier export would satisfy the wait below at once, so it is removed
    // first.
    nuvra::platform::UserDefaults::suite(AppGroupExport::kSuiteName).remove(QStringLiteral("accounts"));
    AppGroupExport::exportAccountsToAppGroup();
    ASSERT_TRUE(waitFor([&] {
        return nuvra::platform::UserDefaults::suite(AppGroupExport::kSuiteName).contains(QStringLiteral("accounts"));
    }));
    // The client still signs with the account's credentials from the keychain.
    EXPECT_EQ(Account::find(*realm, demo).accessToken(), ServiceProcess::account(0).token);

    // The application's own consumer secret is searched for along with the account's token and
    // token secret.
    const ServiceProcess::Credentials credentials = ServiceProcess::account(0);
    const QList<QByteArray> secrets{credentials.token.toUtf8(), credentials.tokenSecret.toUtf8(),
                                    ServiceProcess::consumerSecret().toUtf8()};
    // The test's own handle is released before the files are read.
    realm.reset();
    // In SQLite's write-ahead mode, committed data can sit in the -wal file before it reaches the
    // main one, so both are read.
    QStringList files{storePath(), storePath() + QStringLiteral("-wal"),
                      nuvra::platform::UserDefaults::standard().filePath(),
                      nuvra::platform::UserDefaults::suite(AppGroupExport::kSuiteName).filePath()};
    // The whole configuration and data folders are searched as well, which finds files the list
    // above does not name. A file listed twice is only read twice.
    for (const auto location : {QStandardPaths::GenericConfigLocation, QStandardPaths::GenericDataLocation}) {
        QDirIterator it(QStandardPaths::writableLocation(location), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
    }
    int read = 0;
    for (const QString& path : std::as_const(files)) {
        QFile file(path);
        // Some of the named files need not exist, such as a -wal file that SQLite has already
        // folded in and deleted.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        ++read;
        const QByteArray bytes = file.readAll();
        for (const QByteArray& secret : secrets)
            EXPECT_FALSE(bytes.contains(secret)) << path.toStdString();
    }
    // Keeps the test from passing because nothing could be opened. The log check below has the
    // same purpose.
    EXPECT_GE(read, 4);
    QLoggingCategory::setFilterRules(QString());
    EXPECT_GT(log.records().size(), 10);
    for (const nuvra::platform::LogRecord& record : log.records())
        for (const QByteArray& secret : secrets)
            EXPECT_FALSE(record.message.contains(QString::fromUtf8(secret))) << record.message.toStdString();
}

// Tokens that cannot be read are never sent as empty ones: blocking and unblocking then send
// nothing, show the red banner, and leave the account's client as it was.
TEST_F(ServiceTest, BlockingWithUnreadableTokensSendsNothing) {
    // Each operation reports failure straight away, from within the call, so the code under test
    // sees a keychain that answers but cannot deliver.
    class BrokenKeychain final : public nuvra::platform::KeychainBackend {
    public:
        void read(const nuvra::platform::KeychainKey&, Done done) override {
            done({nuvra::platform::KeychainResult::Status::Failed});
        }
        void write(const nuvra::platform::KeychainKey&, const QByteArray&, Done done) override {
            done({nuvra::platform::KeychainResult::Status::Failed});
        }
        void remove(const nuvra::platform::KeychainKey&, Done done) override {
            done({nuvra::platform::KeychainResult::Status::Failed});
        }
    };
    const QString demo = signIn(0);
    const auto demoCredentials = ServiceProcess::account(0);
    // Kept for the comparison at the end. Holding it also keeps the client alive, so its address
    // cannot be reused by a new one.
    const std::shared_ptr<TwitterClient> before =
        TwitterClient::client({demo, demoCredentials.token, demoCredentials.tokenSecret});
    const testsupport::AnnouncedTexts errors;

    // The backend is changed after the sign-in, which needs a working keychain to store the
    // tokens.
    nuvra::platform::Keychain::shared().setBackend(std::make_shared<BrokenKeychain>());
    User grace = User::make();
    grace.setId(QStringLiteral("1000000003"));
    grace.setScreenName(QStringLiteral("grace_hopper"));
    Blocking::block(grace, Account::find(*realm, demo), {});
    Blocking::unblock(grace, Account::find(*realm, demo), {});
    // Each of the two calls must announce its own failure, so two texts are awaited before their
    // wording and order are compared.
    EXPECT_TRUE(waitFor([&] { return errors.texts().size() == 2; }));
    nuvra::platform::Keychain::shared().setBackend(std::make_shared<nuvra::platform::MemoryKeychainBackend>());

    EXPECT_EQ(errors.texts(), (QStringList{QStringLiteral("Cannot block @grace_hopper"),
                                           QStringLiteral("Cannot unblock @grace_hopper")}));
    EXPECT_EQ(requestsTo(QStringLiteral("/1.1/blocks/create.json")), 0);
    EXPECT_EQ(requestsTo(QStringLiteral("/1.1/blocks/destroy.json")), 0);
    // The same credentials must still lead to the same client object. Had the failed reads put a
    // client with blank tokens in its place, the pointers would differ.
    EXPECT_EQ(TwitterClient::client({demo, demoCredentials.token, demoCredentials.tokenSecret}), before);
}
