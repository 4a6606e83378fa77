#include "TimelinesFixture.h"

#include "api/ApiSettings.h"
#include "model/ConfirmedMarks.h"
#include "api/FailureMessage.h"
#include "timelines/StatusToggles.h"
#include "timelines/TimelineUpdaters.h"
#include "timelines/TimelineWrite.h"
#include "support/LaterAnswer.h"

#include <QThread>

using namespace timelinestest;
using namespace nuvra;
using namespace nuvra::timelines;

namespace {

class StatusTogglesTest : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        model::ConfirmedMarks::clear();
    }
    void TearDown() override { model::ConfirmedMarks::clear(); }

    QList<model::Status> storedCopies(const QString& id) {
        realm().refresh();
        QList<model::Status> copies;
        for (const store::Object& copy : realm()
                                             .objects(QStringLiteral("Status"))
                                             .filter(QStringLiteral("id == %@ AND accountId == %@"), {id, kDemo})
                                             .objects())
            copies.append(model::Status(copy));
        return copies;
    }
    // The home timeline's first page, parsed, as the service holds it now.
    std::vector<model::Status> homePage() {
        std::optional<std::vector<model::Status>> page;
        demoAccount().clientOrUnavailable()->fetchHomeTimeline(
            {}, std::nullopt,
            [&](const api::JSON& json, const api::HTTPResponse&) { page = model::Status::fromJsonArray(json, kDemo); },
            [&](const api::RequestError&) { page.emplace(); });
        EXPECT_TRUE(waitFor([&] { return page.has_value(); }));
        return page.value_or(std::vector<model::Status>());
    }
    // The home timeline's first page, as the service holds it now.
    QString firstHomeStatusId() {
        std::optional<QString> id;
        demoAccount().clientOrUnavailable()->fetchHomeTimeline(
            {}, std::nullopt,
            [&](const api::JSON& json, const api::HTTPResponse&) {
                id = json[0]["id_str"].asString().value_or(QString());
            },
            [&](const api::RequestError&) { id = QString(); });
        EXPECT_TRUE(waitFor([&] { return id.has_value(); }));
        return id.value_or(QString());
    }
};

// A page the service answered before a like, arriving after the like's answer, carries the status
// as not liked: storing that would take back a like the user saw confirmed. The home's newest status
// is a retweet, which the service likes through its original and answers with that: the retweet's
// own stored copies follow too.
TEST_F(StatusTogglesTest, APageAnsweredBeforeALikeDoesNotUndoItOrAnUnlike) {
    const QString id = firstHomeStatusId();
    ASSERT_FALSE(id.isEmpty());
    bool isRetweet = false;
    for (const bool like : {true, false}) {
        SCOPED_TRACE(like ? "like" : "unlike");
        ASSERT_FALSE(realm().safeWrite(
            [&] { realm().add(model::HomeTimeline::make(kDemo).object(), store::UpdatePolicy::All); }));
        ASSERT_TRUE(service->clearRequests());
        // The page is answered at once and delivered late.
        ASSERT_TRUE(service->setFault(kHomePath, 0, QString(), 1, 1500));
        bool refreshed = false;
        const auto updater = HomeTimelineUpdater::make(demoAccount(), 0);
        updater->update(true, [&] { refreshed = true; });
        ASSERT_TRUE(waitFor([&] { return requestsTo(kHomePath).size() == 1; }));

        model::Status shown = model::Status::make();
        shown.setAccountId(kDemo);
        shown.setId(id);
        shown.setLikedByMe(!like);
        std::optional<bool> confirmed;
        toggleLike(
            shown, demoAccount(), [&](bool state, const std::optional<model::Status>&) { confirmed = state; },
            [&](const api::RequestError&) { confirmed = !like; });
        ASSERT_TRUE(waitFor([&] { return confirmed.has_value(); }));
        ASSERT_EQ(*confirmed, like);
        ASSERT_FALSE(refreshed) << "the page came before the like's answer: nothing was shown";

        ASSERT_TRUE(waitFor([&] { return refreshed; }));
        const QList<model::Status> copies = storedCopies(id);
        ASSERT_FALSE(copies.isEmpty());
        for (const model::Status& copy : copies) {
            EXPECT_EQ(copy.likedByMe(), like);
            isRetweet = isRetweet || !copy.retweetedStatus().isNull();
        }
    }
    EXPECT_TRUE(isRetweet) << "the sample's newest home status is no longer a retweet";
}

// The pages of a gap are read one after another, each taking up to the request timeout, and written
// together: a like confirmed after the first page was asked for holds in the write, even once its
// hold over parsed pages has passed; after that hold, pages asked for after the like are the
// service's word.
TEST_F(StatusTogglesTest, ALikeConfirmedAfterThePagesWereAskedForHoldsInTheirWrite) {
    struct Case {
        const char* name;
        bool holdOver;
        bool confirmedBeforeAsking;
        bool stored;
    };
    const Case cases[] = {
        {"confirmed between the read and the write", false, false, true},
        {"confirmed after asking, written after the hold", true, false, true},
        {"confirmed before asking, written after the hold", true, true, false},
    };
    ASSERT_FALSE(realm().safeWrite([&] { realm().add(model::HomeTimeline::make(kDemo).object()); }));
    const api::ApiSettings before = api::ApiSettings::current();
    api::ApiSettings shortTimeout = before;
    shortTimeout.requestTimeout = 0.05;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(realm().safeWrite([&] { realm().remove(realm().objects(QStringLiteral("Status"))); }));
        model::ConfirmedMarks::clear();
        const auto confirm = [&](const QString& id) {
            if (c.holdOver)
                api::ApiSettings::setCurrent(shortTimeout);
            model::ConfirmedMarks::confirm(kDemo, id, model::ConfirmedMarks::Mark::liked, true);
            api::ApiSettings::setCurrent(before);
        };
        // The service never hears of the like: its pages carry the status as not liked.
        const std::vector<model::Status> first = homePage();
        ASSERT_GE(first.size(), 2u);
        const QString likedId = first.at(1).shownStatus().id();
        const auto holdPassed = [&] {
            return waitFor([&] {
                return !model::ConfirmedMarks::held(kDemo, likedId, model::ConfirmedMarks::Mark::liked).has_value();
            });
        };
        if (c.confirmedBeforeAsking) {
            confirm(likedId);
            ASSERT_TRUE(holdPassed());
        }
        const model::ConfirmedMarks::Clock::time_point asked = model::ConfirmedMarks::Clock::now();
        std::vector<model::Status> page = homePage();
        ASSERT_GE(page.size(), 2u);
        ASSERT_FALSE(page.at(1).shownStatus().likedByMe());
        if (!c.confirmedBeforeAsking) {
            confirm(likedId);
            if (c.holdOver) {
                ASSERT_TRUE(holdPassed());
            }
        }

        const TimelineWriteResult written = writeFetchedStatuses(
            kDemo, [](store::Realm& r) { return model::HomeTimeline::find(r, kDemo); }, std::move(page), Placement::top,
            QDateTime::currentDateTimeUtc(), /*filter=*/true, asked);
        ASSERT_TRUE(written.written);
        const QList<model::Status> copies = storedCopies(likedId);
        ASSERT_FALSE(copies.isEmpty());
        for (const model::Status& copy : copies)
            EXPECT_EQ(copy.likedByMe(), c.stored);
    }
}

// A like answered slowly and an unlike sent after it: the service did both in that order, so the
// status ends unliked, whichever answer comes last; when the unlike fails, the like holds.
TEST_F(StatusTogglesTest, TheNewestToggleDecidesWhateverOrderTheAnswersComeIn) {
    const QString id = firstHomeStatusId();
    ASSERT_FALSE(id.isEmpty());
    struct Case {
        const char* name;
        int unlikeStatus; // 0: the service's own answer
        bool likedAfter;
    };
    const Case cases[] = {{"unlike answered", 0, false}, {"unlike refused", 500, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(realm().safeWrite([&] { realm().remove(realm().objects(QStringLiteral("Status"))); }));
        model::ConfirmedMarks::clear();
        ASSERT_TRUE(service->reset());
        ASSERT_FALSE(realm().safeWrite(
            [&] { realm().add(model::HomeTimeline::make(kDemo).object(), store::UpdatePolicy::All); }));
        bool refreshed = false;
        HomeTimelineUpdater::make(demoAccount(), 0)->update(true, [&] { refreshed = true; });
        ASSERT_TRUE(waitFor([&] { return refreshed; }));
        ASSERT_FALSE(storedCopies(id).isEmpty());

        ASSERT_TRUE(service->setFault(QStringLiteral("/1.1/favorites/create.json"), 0, QString(), 1, 1200));
        if (c.unlikeStatus) {
            ASSERT_TRUE(service->setFault(QStringLiteral("/1.1/favorites/destroy.json"), c.unlikeStatus, QString(), 1));
        }
        model::Status shown = model::Status::make();
        shown.setAccountId(kDemo);
        shown.setId(id);
        toggleLike(shown, demoAccount(), nullptr);
        ASSERT_TRUE(shown.likedByMe()) << "a status outside the store shows the like at once";
        ASSERT_TRUE(waitFor([&] { return requestsTo(QStringLiteral("/1.1/favorites/create.json")).size() == 1; }));
        bool unlikeDone = false;
        toggleLike(
            shown, demoAccount(), [&](bool, const std::optional<model::Status>&) { unlikeDone = true; },
            [&](const api::RequestError&) { unlikeDone = true; });
        ASSERT_TRUE(waitFor([&] { return unlikeDone; }));
        // The like's answer comes after the unlike's: it changes nothing and calls no one. The service
        // holds it 1.2 s, and a request sent after it and held as long is answered after it.
        ASSERT_TRUE(service->setFault(QStringLiteral("/1.1/statuses/show.json"), 0, QString(), 1, 1200));
        ASSERT_TRUE(waitForALaterRequestsAnswer());
        ASSERT_TRUE(waitForPoolWork());
        for (const model::Status& copy : storedCopies(id))
            EXPECT_EQ(copy.likedByMe(), c.likedAfter);
        EXPECT_EQ(shown.likedByMe(), c.likedAfter);
    }
}

// The mark is held for as long as a request may take, no longer: later pages are the service's word.
TEST_F(StatusTogglesTest, AConfirmedMarkIsHeldForTheRequestTimeoutOnly) {
    const api::ApiSettings before = api::ApiSettings::current();
    api::ApiSettings shortTimeout = before;
    shortTimeout.requestTimeout = 0.05;
    api::ApiSettings::setCurrent(shortTimeout);
    model::ConfirmedMarks::confirm(kDemo, QStringLiteral("7"), model::ConfirmedMarks::Mark::liked, true);
    api::ApiSettings::setCurrent(before);

    EXPECT_EQ(model::ConfirmedMarks::held(kDemo, QStringLiteral("7"), model::ConfirmedMarks::Mark::liked), true);
    EXPECT_EQ(model::ConfirmedMarks::held(kDemo, QStringLiteral("7"), model::ConfirmedMarks::Mark::retweeted),
              std::nullopt);
    EXPECT_EQ(
        model::ConfirmedMarks::held(QStringLiteral("other"), QStringLiteral("7"), model::ConfirmedMarks::Mark::liked),
        std::nullopt);
    QThread::msleep(80); // past the request timeout: the time is the case, not a wait for it
    EXPECT_EQ(model::ConfirmedMarks::held(kDemo, QStringLiteral("7"), model::ConfirmedMarks::Mark::liked),
              std::nullopt);
}

// A like that hits the service's rate limit says how long to wait, and while the wait lasts the next
// one says what is left of it, sent to no one.
TEST_F(StatusTogglesTest, ALikeThatHitsTheRateLimitSaysWhenToTryAgain) {
    const QString likes = QStringLiteral("/1.1/favorites/create.json");
    ASSERT_TRUE(
        service->setFault(QJsonObject{{"route", likes},
                                      {"status", 429},
                                      {"rateLimitReset", double(clock_.now().addSecs(10 * 60).toSecsSinceEpoch())},
                                      {"count", 1}}));
    model::Status shown = model::Status::make();
    shown.setAccountId(kDemo);
    shown.setId(firstHomeStatusId());
    const auto like = [&] {
        std::optional<QString> reason;
        toggleLike(
            shown, demoAccount(), [&](bool, const std::optional<model::Status>&) { reason = QString(); },
            [&](const api::RequestError& error) { reason = api::failureMessage(error); });
        EXPECT_TRUE(waitFor([&] { return reason.has_value(); }));
        return reason.value_or(QString());
    };
    EXPECT_EQ(like(), QStringLiteral("Rate limit exceeded. Try again in 10 minutes."));
    clock_.advance(std::chrono::seconds(9 * 60 + 30));
    EXPECT_EQ(like(), QStringLiteral("Rate limit exceeded. Try again in 1 minute."));
    EXPECT_EQ(requestsTo(likes).size(), 1);

    clock_.advance(std::chrono::seconds(31));
    EXPECT_EQ(like(), QString()) << "liked once the wait is over";
    EXPECT_EQ(requestsTo(likes).size(), 2);
}

} // namespace
