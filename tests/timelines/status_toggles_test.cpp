#include "TimelinesFixture.h"

#include "api/ApiSettings.h"
#include "model/ConfirmedMarks.h"
#include "timelines/StatusToggles.h"
#include "timelines/TimelineUpdaters.h"
#include "timelines/TimelineWrite.h"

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

// The pages of a gap are read one after another and written together: a like confirmed between the
// read of a page and the write holds too.
TEST_F(StatusTogglesTest, ALikeConfirmedBetweenAPagesReadAndItsWriteHolds) {
    std::optional<std::vector<model::Status>> page;
    demoAccount().clientOrUnavailable()->fetchHomeTimeline(
        {}, std::nullopt,
        [&](const api::JSON& json, const api::HTTPResponse&) { page = model::Status::fromJsonArray(json, kDemo); },
        [&](const api::RequestError&) { page.emplace(); });
    ASSERT_TRUE(waitFor([&] { return page.has_value(); }));
    ASSERT_GE(page->size(), 2u);
    const model::Status liked = page->at(1).shownStatus();
    ASSERT_FALSE(liked.likedByMe());
    model::ConfirmedMarks::confirm(kDemo, liked.id(), model::ConfirmedMarks::Mark::liked, true);

    ASSERT_FALSE(realm().safeWrite([&] { realm().add(model::HomeTimeline::make(kDemo).object()); }));
    const TimelineWriteResult written = writeFetchedStatuses(
        kDemo, [](store::Realm& r) { return model::HomeTimeline::find(r, kDemo); }, std::move(*page), Placement::top,
        QDateTime::currentDateTimeUtc());
    ASSERT_TRUE(written.written);
    const QList<model::Status> copies = storedCopies(liked.id());
    ASSERT_FALSE(copies.isEmpty());
    for (const model::Status& copy : copies)
        EXPECT_TRUE(copy.likedByMe());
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
        // The like's answer comes after the unlike's.
        settle(1800);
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
    QThread::msleep(80);
    EXPECT_EQ(model::ConfirmedMarks::held(kDemo, QStringLiteral("7"), model::ConfirmedMarks::Mark::liked),
              std::nullopt);
}

} // namespace
