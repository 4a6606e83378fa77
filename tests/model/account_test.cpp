/*
 * Follows an account from the service's JSON into the store and out again: mapping, profile
 * updates, keeping tokens in the keychain, and purging statuses of a blocked user. The store tests
 * use the realm of StoreTest, while credentials go through the process-wide Keychain::shared().
 * Its backend outlives a single test, so a test that swaps it puts a memory backend back at its
 * end.
 */
#include "AccountsFixture.h"

#include "api/JSON.h"
#include "model/Blocking.h"

#include <atomic>
#include "platform/Keychain.h"
#include "platform/MemoryKeychainBackend.h"
#include "platform/SecretServiceKeychainBackend.h"

#include <QFile>

using namespace nuvra::api;

using namespace accountstest;

namespace {

JSON jsonOf(const char* text) {
    return JSON::fromData(QByteArray(text));
}

} // namespace

// Fields left out at the end of a row are value-initialized, so they expect false or no value. For
// rows with maps false, nothing after that flag is looked at.
TEST(AccountMapping, MapsTheServicesUserObject) {
    struct Case {
        const char* name;
        const char* json;
        bool maps;
        bool verified;
        std::optional<QString> desc;
        std::optional<QString> website;
        std::optional<QString> image;
        std::optional<QString> banner;
    };
    // The first row covers the derived values. The website is the display_url of the entry whose
    // url equals the profile's own, here the second, giving "site.example". Each "_normal" is
    // dropped from the image address, so "a_normal_normal.png" becomes "a.png", and "/ipad_retina"
    // is appended to the banner. Later rows show that verified has to be a JSON true, not 1, and
    // that a null url pairs with an entry lacking one.
    const Case cases[] = {
        {"full", R"({"id_str":"1","name":"N","screen_name":"s","verified":true,"description":"d","location":"L",
            "url":"https://t.co/x","entities":{"url":{"urls":[{"url":"https://t.co/y","display_url":"no"},
            {"url":"https://t.co/x","display_url":"site.example"}]}},
            "profile_image_url_https":"https://img/a_normal_normal.png","profile_banner_url":"https://b/1"})",
         true, true, QStringLiteral("d"), QStringLiteral("site.example"), QStringLiteral("https://img/a.png"),
         QStringLiteral("https://b/1/ipad_retina")},
        {"no screen name", R"({"id_str":"1","name":"N"})", false},
        {"numeric id", R"({"id_str":1,"name":"N","screen_name":"s"})", false},
        {"not an object", R"([1])", false},
        {"empty object", R"({})", false},
        {"verified as a number, null description", R"({"id_str":"1","name":"N","screen_name":"s","verified":1,
            "description":null,"profile_image_url_https":"https://img/plain.png"})",
         true, false, std::nullopt, std::nullopt, QStringLiteral("https://img/plain.png")},
        {"null url matches an element without url", R"({"id_str":"1","name":"N","screen_name":"s","url":null,
            "entities":{"url":{"urls":[{"display_url":"bare.example"}]}}})",
         true, false, std::nullopt, QStringLiteral("bare.example")},
        {"url with empty urls", R"({"id_str":"1","name":"N","screen_name":"s","url":"https://t.co/x",
            "entities":{"url":{"urls":[]}}})",
         true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Account> account =
            Account::fromJson(jsonOf(c.json), QStringLiteral("t"), QStringLiteral("s"));
        // Fatal, because a row that maps against expectation has no expected fields to compare,
        // and an unexpected gap leaves no account to read.
        ASSERT_EQ(account.has_value(), c.maps);
        if (!account)
            continue;
        EXPECT_EQ(account->verified(), c.verified);
        EXPECT_EQ(account->desc(), c.desc);
        EXPECT_EQ(account->website(), c.website);
        EXPECT_EQ(account->profileImageUrl(), c.image);
        EXPECT_EQ(account->profileBackgroundImageUrl(), c.banner);
        // The token comes from the argument, not from the JSON, and a freshly mapped account has
        // never been synced.
        EXPECT_EQ(account->accessToken(), QStringLiteral("t"));
        EXPECT_FALSE(account->lastSyncedAt());
    }
}

class AccountStoreTest : public StoreTest {};

TEST_F(AccountStoreTest, CopyProfileTakesTheProfileOnly) {
    QString error;
    Account account = makeAccount(QStringLiteral("5"));
    account.setWebsite(QStringLiteral("old.example"));
    account.setLastSyncedAt(QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC));
    Account stored = Account::addToStore(*realm, account, &error);
    ASSERT_FALSE(stored.isNull()) << error.toStdString();
    // Dereferencing is fine here because id_str, name and screen_name are all present as text. The
    // id and screen name differ from the stored account's on purpose, to show that they are not
    // copied.
    const Account profile = *Account::fromJson(
        jsonOf(R"({"id_str":"9","name":"New","screen_name":"other","verified":true,"location":"Here"})"), {}, {});
    // stored is an object of the realm, so its properties may change only inside a write.
    write([&] { stored.copyProfile(profile); });
    EXPECT_EQ(stored.name(), QStringLiteral("New"));
    EXPECT_TRUE(stored.verified());
    EXPECT_EQ(stored.location(), QStringLiteral("Here"));
    // The new profile has no website, so copying clears "old.example" instead of leaving it in
    // place.
    EXPECT_FALSE(stored.website());
    EXPECT_EQ(stored.id(), QStringLiteral("5"));
    EXPECT_EQ(stored.screenName(), QStringLiteral("account5"));
    EXPECT_TRUE(stored.lastSyncedAt());
    EXPECT_EQ(stored.accessToken(), QStringLiteral("tok-secret-value"));
}

// The tokens of a stored account are in its keychain item, never in the store file; against the
// real Secret Service when one runs (scripts/test starts one), else the in-memory keychain.
TEST_F(AccountStoreTest, StoredAccountsKeepTheirTokensInTheKeychainOnly) {
    const bool secretService = !qEnvironmentVariableIsEmpty("NUVRA_SECRET_SERVICE");
    if (secretService)
        nuvra::platform::Keychain::shared().setBackend(
            std::make_shared<nuvra::platform::SecretServiceKeychainBackend>());
    // The process id makes the values differ between runs, so an item left under account 77 by an
    // earlier run cannot pass for this one.
    const QString token = QStringLiteral("77-KeychainOnlyToken-%1").arg(QCoreApplication::applicationPid());
    const QString secret = QStringLiteral("KeychainOnlySecret-%1").arg(QCoreApplication::applicationPid());
    QString error;
    const Account stored = Account::addToStore(*realm, makeAccount(QStringLiteral("77"), token, secret), &error);
    ASSERT_FALSE(stored.isNull()) << error.toStdString();

    // The row's own token properties stay empty; the credentials below are looked up through a
    // freshly found account, so they do not come from the object built in this test.
    EXPECT_EQ(stored.object().string(QStringLiteral("accessToken")), QString());
    EXPECT_EQ(stored.object().string(QStringLiteral("accessTokenSecret")), QString());
    const std::optional<AccountCredentials> stored77 = Account::find(*realm, QStringLiteral("77")).credentials();
    ASSERT_TRUE(stored77);
    const AccountCredentials credentials = *stored77;
    EXPECT_EQ(credentials.accountId, QStringLiteral("77"));
    EXPECT_EQ(credentials.accessToken, token);
    EXPECT_EQ(credentials.accessTokenSecret, secret);
    // The home, mentions and likes timelines came with it.
    EXPECT_FALSE(HomeTimeline::find(*realm, QStringLiteral("77")).isNull());
    EXPECT_FALSE(MentionTimeline::find(*realm, QStringLiteral("77")).isNull());
    EXPECT_FALSE(LikesTimeline::find(*realm, QStringLiteral("77")).isNull());

    // The handle is released before the files are read as raw bytes. The -wal file is searched as
    // well, since written data can lie there before it reaches the main file, and it may be
    // absent.
    realm.reset();
    for (const QString& suffix : {QString(), QStringLiteral("-wal")}) {
        QFile file(storePath() + suffix);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        EXPECT_FALSE(bytes.contains(token.toUtf8())) << suffix.toStdString();
        EXPECT_FALSE(bytes.contains(secret.toUtf8())) << suffix.toStdString();
    }
    // Takes the item out again, which matters with a real Secret Service, where it would outlast
    // the test process.
    EXPECT_TRUE(Account::removeCredentials(QStringLiteral("77")));
    EXPECT_FALSE(Account::readCredentials(QStringLiteral("77")));
    if (secretService)
        nuvra::platform::Keychain::shared().setBackend(std::make_shared<nuvra::platform::MemoryKeychainBackend>());
}

TEST_F(AccountStoreTest, AnAccountIsNotStoredWhenItsKeychainItemCannotBeWritten) {
    // Answers each request at once through done with Unavailable, so the keychain fails in the
    // same way for reading, writing and removing.
    class RefusingBackend final : public nuvra::platform::KeychainBackend {
    public:
        void read(const nuvra::platform::KeychainKey&, Done done) override {
            done({nuvra::platform::KeychainResult::Status::Unavailable});
        }
        void write(const nuvra::platform::KeychainKey&, const QByteArray&, Done done) override {
            done({nuvra::platform::KeychainResult::Status::Unavailable});
        }
        void remove(const nuvra::platform::KeychainKey&, Done done) override {
            done({nuvra::platform::KeychainResult::Status::Unavailable});
        }
    };
    nuvra::platform::Keychain::shared().setBackend(std::make_shared<RefusingBackend>());
    QString error;
    EXPECT_TRUE(Account::addToStore(*realm, makeAccount(QStringLiteral("8")), &error).isNull());
    EXPECT_FALSE(error.isEmpty());
    // The refused keychain write must also keep the row out of the store, or there would be an
    // account without credentials.
    EXPECT_EQ(count(QStringLiteral("Account")), 0);
    nuvra::platform::Keychain::shared().setBackend(std::make_shared<nuvra::platform::MemoryKeychainBackend>());
}

// A new account whose store write fails leaves no keychain item behind; an account stored
// before keeps its item. (The write fails here because one of the handle's writes is running.)
TEST_F(AccountStoreTest, AFailedStoreWriteLeavesNoKeychainItemOfANewAccount) {
    // Account 10 is stored with its keychain item beforehand; account 9 is unknown until the loop.
    // Both then go through the same failing call.
    ASSERT_FALSE(Account::addToStore(*realm, makeAccount(QStringLiteral("10"))).isNull());
    for (const QString& id : {QStringLiteral("9"), QStringLiteral("10")}) {
        QString error;
        Account added;
        // The outer write itself has to succeed. The failure of the inner one shows only in the
        // null account and the error text.
        ASSERT_FALSE(realm->safeWrite([&] { added = Account::addToStore(*realm, makeAccount(id), &error); }));
        EXPECT_TRUE(added.isNull()) << id.toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
    // Undoing the failed add removes the item of 9 but must spare that of 10, whose row is still
    // in the store and needs it.
    EXPECT_FALSE(Account::readCredentials(QStringLiteral("9")));
    EXPECT_TRUE(Account::readCredentials(QStringLiteral("10")));
    EXPECT_EQ(count(QStringLiteral("Account")), 1);
}

TEST_F(AccountStoreTest, PurgeDeletesTheAccountsStatusesByOrQuotingTheUser) {
    // For user 9 and account 1, status 1 goes as the user's own, and 2 goes with the quoted 3.
    // Status 4 is by user 8 and only retweets 5, so 4 stays and 5 goes. Status 6 belongs to
    // account 2 and stays although user 9 wrote it.
    write([&] {
        realm->add(makeStatus(QStringLiteral("1"), 1, QStringLiteral("9")).object());
        Status quoting = makeStatus(QStringLiteral("1"), 2, QStringLiteral("8"));
        quoting.setQuotedStatus(makeStatus(QStringLiteral("1"), 3, QStringLiteral("9")));
        realm->add(quoting.object());
        Status retweet = makeStatus(QStringLiteral("1"), 4, QStringLiteral("8"));
        retweet.setRetweetedStatus(makeStatus(QStringLiteral("1"), 5, QStringLiteral("9")));
        realm->add(retweet.object());
        realm->add(makeStatus(QStringLiteral("2"), 6, QStringLiteral("9")).object());
    });
    // Atomic because the completion may run on another thread. It is captured by reference, so it
    // has to live until the callback has run.
    std::atomic<bool> done = false;
    Blocking::purgeStatuses(QStringLiteral("9"), QStringLiteral("1"), [&done] { done = true; });
    ASSERT_TRUE(waitFor([&] { return done.load(); }));
    // The retweet by another user stays without its nested status; the other account's is kept.
    QStringList left;
    for (const store::Object& object :
         realm->objects(QStringLiteral("Status")).sorted(QStringLiteral("idValue")).objects())
        left << Status(object).id();
    EXPECT_EQ(left, (QStringList{"4", "6"}));
    // The two users left are the authors of the remaining statuses: 8 for status 4 and 9 for
    // status 6.
    EXPECT_EQ(count(QStringLiteral("User")), 2);
}
