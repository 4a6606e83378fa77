#pragma once

// Shared by the users tests: the demo account signed in against the local service with a real
// store, and a host that records what the screens ask for.
#include "timelines/TimelinesFixture.h"

#include "app/EventAlertView.h"
#include "model/Account.h"
#include "model/Announcements.h"
#include "platform/NotificationCenter.h"
#include "support/QuietScreenRoutes.h"
#include "support/RecordingRowRoutes.h"

#include <QMenu>
#include <QObject>
#include <QStringList>
#include <QTest>

namespace userstest {

using namespace nuvra;
using namespace timelinestest;

// Answers its rows' routes and the screen routes the users screens' tests ask about (the others
// open nothing) by writing down each request as "<request>:<argument>".
class RecordingHost : public QObject, public testsupport::QuietScreenRoutes, public testsupport::RecordingRowRoutes {
public:
    void showAvatar(const model::User& user) override { note("avatar", user.screenName()); }
    void showTweets(const model::User& user) override { note("tweets", user.screenName()); }
    void showMentions(const model::User& user) override { note("mentions", user.screenName()); }
    void showLikes(const model::User& user) override { note("likes", user.screenName()); }
    void showFollowers(const model::User& user) override { note("followers", user.screenName()); }
    void showFollowing(const model::User& user) override { note("following", user.screenName()); }
    void mention(const model::User& user) override { note("mention", user.screenName()); }
    void editProfile() override { note("edit", {}); }
};

// The banners shown while it lives, as "+message" (success) and "-message" (error): every
// announcement a banner shows, as it words it.
class BannerRecorder {
public:
    BannerRecorder() {
        auto& center = platform::NotificationCenter::defaultCenter();
        using model::Announcements;
        for (const QString& name :
             {Announcements::kStatusPosted, Announcements::kStatusUpdateError, Announcements::kMuteFilterCreated,
              Announcements::kMessageError, Announcements::kSuccessNotification, Announcements::kErrorNotification})
            tokens_.push_back(center.addObserver(name, nullptr, [this, name](const platform::Notification& n) {
                if (const auto shown = app::EventBannerListener::announcement(name, n.userInfo))
                    posted.append(QLatin1Char(shown->success ? '+' : '-') + shown->message);
            }));
    }
    QStringList posted;

private:
    std::vector<platform::NotificationToken> tokens_;
};

class UsersTest : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        if (HasFatalFailure())
            return;
        qputenv("NUVRA_REDUCED_MOTION", "1");
        account_ = model::Account::find(realm(), kDemo);
        ASSERT_FALSE(account_.isNull());
    }
    void TearDown() override {
        service->clearFaults();
        waitForQueuedWork(); // not an outcome: replies still queued end before the next test
    }
    // The widget shown in a window of a reasonable size, as a column shows it.
    template <class Screen>
    Screen* shown(Screen* screen) {
        screen->setRoutes(&host_);
        screen->resize(420, 800);
        screen->show();
        return screen;
    }
    static QJsonObject fault(const QString& route, int status, int errorCode = 0) {
        QJsonObject object{{QStringLiteral("route"), route}, {QStringLiteral("status"), status}};
        if (errorCode)
            object.insert(QStringLiteral("errorCode"), errorCode);
        return object;
    }

    model::Account account_;
    RecordingHost host_;
};

} // namespace userstest
