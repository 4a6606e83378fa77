#include "settings/FilterMatcher.h"
#include "settings/MuteActions.h"
#include "settings/MuteFilters.h"
#include "settings/StoreClasses.h"

#include "StatusBuilder.h"
#include "model/Bookmark.h"
#include "model/StatusUpdateDraft.h"
#include "platform/NotificationCenter.h"
#include "platform/ThreadPools.h"
#include "store/Realm.h"

#include <QTemporaryDir>
#include <QThreadPool>
#include <gtest/gtest.h>
#include <functional>
#include <mutex>
#include <thread>

using namespace nuvra::settings;

using namespace settingstest;
using nuvra::model::Status;
using nuvra::store::Object;
using nuvra::store::Realm;
using nuvra::store::RealmRef;

namespace {

const QString kA = QStringLiteral("1");
const QString kB = QStringLiteral("2");

class MuteActionsTest : public testing::Test {
protected:
    void SetUp() override {
        // A new file for every test, all kept until the process ends, since handles on worker
        // threads may outlive a test.
        static QTemporaryDir dir;
        static int counter = 0;
        nuvra::store::Configuration configuration;
        configuration.path = dir.filePath(QStringLiteral("default-%1.realm").arg(++counter));
        configuration.schemaVersion = 16;
        configuration.classes = applicationStoreClasses();
        Realm::setDefaultConfiguration(configuration);
        realm_ = Realm::openDefault();
        ASSERT_TRUE(realm_);
    }

    void add(const Status& status) {
        ASSERT_FALSE(realm_->safeWrite([&] { realm_->add(status.object()); }));
    }
    void bookmark(const Status& status) {
        ASSERT_FALSE(realm_->safeWrite(
            [&] { realm_->add(nuvra::model::Bookmark::ofStatus(status.accountId(), status).object()); }));
    }
    void draftReplyingTo(const Status& status) {
        ASSERT_FALSE(realm_->safeWrite([&] {
            realm_->add(nuvra::model::StatusUpdateDraft::make(status.accountId(), QStringLiteral("draft"), status,
                                                              Status(), {}, std::nullopt)
                            .object());
        }));
    }
    // Ids of the top-level statuses of an account (not nested in another status).
    QStringList statusIds(const QString& accountId) {
        realm_->refresh();
        QStringList ids;
        for (const Object& object :
             realm_->objects(QStringLiteral("Status")).filter(QStringLiteral("accountId == %@"), {accountId}))
            ids.append(Status(object).id());
        ids.sort();
        return ids;
    }
    qsizetype count(const QString& className) {
        realm_->refresh();
        return realm_->objects(className).count();
    }

    RealmRef realm_;
};

TEST_F(MuteActionsTest, KeywordPurgesOnlyTheMutingAccountAndSparesSavedCopies) {
    add(makeStatus({.accountId = kA, .id = QStringLiteral("1"), .text = QStringLiteral("about #Tag here")}));
    add(makeStatus({.accountId = kA, .id = QStringLiteral("2"), .text = QStringLiteral("nothing")}));
    add(makeStatus({.accountId = kB, .id = QStringLiteral("3"), .text = QStringLiteral("also #tag")}));
    bookmark(makeStatus({.accountId = kA, .id = QStringLiteral("4"), .text = QStringLiteral("saved #tag")}));
    draftReplyingTo(makeStatus({.accountId = kA, .id = QStringLiteral("5"), .text = QStringLiteral("reply to #tag")}));
    const qsizetype usersBefore = count(QStringLiteral("User"));

    ASSERT_FALSE(MuteActions::storeKeywordMute(kA, QStringLiteral("#tag")));

    EXPECT_EQ(statusIds(kA), (QStringList{"2", "4", "5"}));
    EXPECT_EQ(statusIds(kB), QStringList{"3"});
    EXPECT_EQ(count(QStringLiteral("User")), usersBefore - 1) << "the author goes with the status";
    const auto filters = realm_->objects(QStringLiteral("KeywordFilter"));
    ASSERT_EQ(filters.count(), 1);
    EXPECT_EQ(KeywordFilter(filters.at(0)).keyword(), QLatin1String("#tag"));
    EXPECT_EQ(KeywordFilter(filters.at(0)).accountId(), kA);
}

TEST_F(MuteActionsTest, KeywordWithRegexCharactersPurgesLiterally) {
    add(makeStatus({.accountId = kA, .id = QStringLiteral("1"), .text = QStringLiteral("I write C++")}));
    add(makeStatus({.accountId = kA, .id = QStringLiteral("2"), .text = QStringLiteral("I write C")}));
    ASSERT_FALSE(MuteActions::storeKeywordMute(kA, QStringLiteral("c++")));
    EXPECT_EQ(statusIds(kA), QStringList{"2"});
}

TEST_F(MuteActionsTest, UserPurgeTakesTheirStatusesQuotesAndMentionsOfThatAccount) {
    const QString muted = QStringLiteral("9");
    add(makeStatus({.accountId = kA, .id = QStringLiteral("1"), .authorId = muted, .text = QStringLiteral("by")}));
    add(withQuoted(makeStatus({.accountId = kA, .id = QStringLiteral("2"), .text = QStringLiteral("quoting")}),
                   makeStatus({.accountId = kA, .id = QStringLiteral("20"), .authorId = muted})));
    add(makeStatus({.accountId = kA, .id = QStringLiteral("3"), .text = QStringLiteral("hi"), .mentionIds = {muted}}));
    add(makeStatus({.accountId = kA, .id = QStringLiteral("4"), .text = QStringLiteral("unrelated")}));
    add(makeStatus({.accountId = kB, .id = QStringLiteral("5"), .authorId = muted}));
    bookmark(makeStatus({.accountId = kA, .id = QStringLiteral("6"), .authorId = muted}));
    draftReplyingTo(makeStatus({.accountId = kA, .id = QStringLiteral("7"), .authorId = muted}));

    ASSERT_FALSE(MuteActions::storeUserMute(kA, muted, QStringLiteral("loud")));

    EXPECT_EQ(statusIds(kA), (QStringList{"4", "6", "7"}));
    EXPECT_EQ(statusIds(kB), QStringList{"5"});
    ASSERT_FALSE(MuteActions::storeUserMute(kA, muted, QStringLiteral("loud")));
    EXPECT_EQ(count(QStringLiteral("UserFilter")), 2) << "the same user muted twice gives two rows";
}

TEST_F(MuteActionsTest, ClientPurgeTakesOwnRetweetedAndQuotedSources) {
    const QString app = QStringLiteral("<a href=\"https://spam.example\">Spam</a>");
    add(makeStatus({.accountId = kA, .id = QStringLiteral("1"), .source = app}));
    add(withRetweeted(makeStatus({.accountId = kA, .id = QStringLiteral("2")}),
                      makeStatus({.accountId = kA, .id = QStringLiteral("21"), .source = app})));
    add(withQuoted(makeStatus({.accountId = kA, .id = QStringLiteral("3")}),
                   makeStatus({.accountId = kA, .id = QStringLiteral("31"), .source = app})));
    add(makeStatus({.accountId = kA, .id = QStringLiteral("4")}));
    add(makeStatus({.accountId = kB, .id = QStringLiteral("5"), .source = app}));
    bookmark(makeStatus({.accountId = kA, .id = QStringLiteral("6"), .source = app}));

    ASSERT_FALSE(MuteActions::storeClientMute(kA, app));

    EXPECT_EQ(statusIds(kA), (QStringList{"4", "6"}));
    EXPECT_EQ(statusIds(kB), QStringList{"5"});
}

// A retweet whose retweeted status matches goes as a whole, as the refresh filter would have
// dropped it: no retweet is left behind without the status it retweets. One row per mute kind.
TEST_F(MuteActionsTest, RetweetOfAMatchGoesWithItsRetweetedStatus) {
    const QString muted = QStringLiteral("9");
    const QString app = QStringLiteral("<a href=\"https://spam.example\">Spam</a>");
    struct Case {
        const char* what;
        StatusSpec retweeted;
        std::function<nuvra::store::MaybeError()> mute;
    };
    const Case cases[] = {
        {"user",
         {.accountId = kA, .id = QStringLiteral("21"), .authorId = muted},
         [&] { return MuteActions::storeUserMute(kA, muted, QStringLiteral("loud")); }},
        {"mention",
         {.accountId = kA, .id = QStringLiteral("21"), .text = QStringLiteral("hey"), .mentionIds = {muted}},
         [&] { return MuteActions::storeUserMute(kA, muted, QStringLiteral("loud")); }},
        {"keyword",
         {.accountId = kA, .id = QStringLiteral("21"), .text = QStringLiteral("spoilers ahead")},
         [&] { return MuteActions::storeKeywordMute(kA, QStringLiteral("spoilers")); }},
        {"client",
         {.accountId = kA, .id = QStringLiteral("21"), .source = app},
         [&] { return MuteActions::storeClientMute(kA, app); }},
    };
    for (const Case& c : cases) {
        SetUp();
        add(withRetweeted(makeStatus({.accountId = kA, .id = QStringLiteral("2"), .text = QStringLiteral("RT")}),
                          makeStatus(c.retweeted)));
        add(withQuoted(makeStatus({.accountId = kA, .id = QStringLiteral("3"), .text = QStringLiteral("RT")}),
                       makeStatus(c.retweeted)));
        add(makeStatus({.accountId = kA, .id = QStringLiteral("4"), .text = QStringLiteral("unrelated")}));
        ASSERT_FALSE(c.mute()) << c.what;
        EXPECT_EQ(statusIds(kA), QStringList{"4"}) << c.what;
    }
}

TEST_F(MuteActionsTest, MatcherReadsTheAccountsStoredFilters) {
    ASSERT_FALSE(realm_->safeWrite([&] {
        realm_->add(KeywordFilter::make(kA, QStringLiteral("word")).object());
        realm_->add(KeywordFilter::make(kB, QStringLiteral("other")).object());
        realm_->add(UserFilter::make(kA, QStringLiteral("9"), QStringLiteral("nine")).object());
        realm_->add(ClientFilter::make(kA, QStringLiteral("app")).object());
    }));
    const FilterMatcher matcher = FilterMatcher::matcher(kA);
    EXPECT_TRUE(matcher.matches(makeStatus({.text = QStringLiteral("a word")})));
    EXPECT_FALSE(matcher.matches(makeStatus({.text = QStringLiteral("other")})));
    EXPECT_TRUE(matcher.matches(makeStatus({.authorId = QStringLiteral("9"), .text = QStringLiteral("x")})));
    EXPECT_TRUE(matcher.matches(makeStatus({.text = QStringLiteral("x"), .source = QStringLiteral("app")})));
    EXPECT_FALSE(FilterMatcher::matcher(QStringLiteral("3")).matches(makeStatus({.text = QStringLiteral("a word")})));
}

// A refresh asks for the matcher with every page it receives and is given the one kept since the
// filters last changed; a filter added, changed or removed, on this thread or another, decides
// the very next page.
TEST_F(MuteActionsTest, KeptMatcherFollowsEveryChangeOfTheFilters) {
    const auto muted = [](const QString& text, const QString& authorId) {
        return FilterMatcher::matcher(kA).matches(makeStatus({.authorId = authorId, .text = text}));
    };
    const auto mutedOnAWorker = [&](const QString& text, const QString& authorId) {
        bool result = false;
        std::thread([&] { result = muted(text, authorId); }).join();
        return result;
    };
    const QString word = QStringLiteral("a word"), other = QStringLiteral("other"), plain = QStringLiteral("x");
    EXPECT_FALSE(muted(word, QStringLiteral("9")));
    EXPECT_FALSE(muted(word, QStringLiteral("9")));

    Object keyword;
    ASSERT_FALSE(
        realm_->safeWrite([&] { keyword = realm_->add(KeywordFilter::make(kA, QStringLiteral("word")).object()); }));
    EXPECT_TRUE(muted(word, QStringLiteral("10")));
    EXPECT_TRUE(mutedOnAWorker(word, QStringLiteral("10")));

    std::thread([] {
        const RealmRef realm = Realm::openDefault();
        ASSERT_FALSE(realm->safeWrite(
            [&] { realm->add(UserFilter::make(kA, QStringLiteral("9"), QStringLiteral("nine")).object()); }));
    }).join();
    EXPECT_TRUE(muted(plain, QStringLiteral("9")));
    EXPECT_FALSE(muted(plain, QStringLiteral("10")));

    ASSERT_FALSE(realm_->safeWrite([&] { keyword.setValue(KeywordFilter::Prop::keyword, other); }));
    EXPECT_FALSE(muted(word, QStringLiteral("10")));
    EXPECT_TRUE(mutedOnAWorker(other, QStringLiteral("10")));

    ASSERT_FALSE(realm_->safeWrite([&] { realm_->remove(realm_->objects(QStringLiteral("UserFilter"))); }));
    EXPECT_FALSE(mutedOnAWorker(plain, QStringLiteral("9")));
    EXPECT_TRUE(muted(other, QStringLiteral("9")));
}

// The actions as the screens call them: work in the background, then the announcement. The
// test reads the store only once the background work is over.
TEST_F(MuteActionsTest, ActionsAnnounceWhatWasMuted) {
    std::mutex mutex;
    std::vector<QVariantMap> posted;
    auto token = nuvra::platform::NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("MuteFilterCreated"), [&](const nuvra::platform::Notification& n) {
            std::lock_guard lock(mutex);
            EXPECT_EQ(n.object, nullptr);
            posted.push_back(n.userInfo);
        });
    bool askedService = false;
    MuteActions::muteUser(kA, QStringLiteral("9"), QStringLiteral("nine"), [&] { askedService = true; });
    EXPECT_TRUE(askedService) << "asked on the calling thread, at once";
    MuteActions::muteHashtag(kA, QStringLiteral("tag"));
    MuteActions::muteKeyword(kA, QStringLiteral("word"));
    MuteActions::muteClient(kA, QStringLiteral("app"));
    ASSERT_TRUE(nuvra::platform::threadPool(nuvra::platform::QualityOfService::UserInitiated).waitForDone(30000));

    std::lock_guard lock(mutex);
    ASSERT_EQ(posted.size(), 3u) << "muting a client posts nothing";
    const auto wasPosted = [&](const QVariantMap& userInfo) {
        return std::find(posted.begin(), posted.end(), userInfo) != posted.end();
    };
    EXPECT_TRUE(wasPosted({{QStringLiteral("user"), QStringLiteral("nine")}}));
    EXPECT_TRUE(wasPosted({{QStringLiteral("hashtag"), QStringLiteral("tag")}}));
    EXPECT_TRUE(wasPosted({{QStringLiteral("keyword"), QStringLiteral("word")}}));
    realm_->refresh();
    QStringList keywords;
    for (const Object& object : realm_->objects(QStringLiteral("KeywordFilter")))
        keywords.append(KeywordFilter(object).keyword());
    keywords.sort();
    EXPECT_EQ(keywords, (QStringList{"#tag", "word"}));
    EXPECT_EQ(count(QStringLiteral("UserFilter")), 1);
    EXPECT_EQ(count(QStringLiteral("ClientFilter")), 1);
}

} // namespace
