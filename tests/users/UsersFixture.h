#pragma once

// Shared by the users tests: the demo account signed in against the local service with a real
// store, and a host that records what the screens ask for.
#include "timelines/TimelinesFixture.h"

#include "app/EventAlertView.h"
#include "model/Account.h"
#include "model/Announcements.h"
#include "platform/NotificationCenter.h"
#include "status/RowRoutes.h"
#include "support/QuietScreenRoutes.h"

#include <QMenu>
#include <QObject>
#include <QStringList>
#include <QTest>

namespace userstest {

using namespace nuvra;
using namespace timelinestest;

// Answers its rows' routes and the screen routes the users screens' tests ask about (the others
// open nothing) by writing down each request as "<request>:<argument>".
class RecordingHost : public QObject, public testsupport::QuietScreenRoutes, public status::RowRoutes {
public:
    QStringList asked;

    void showAvatar(const model::User& user) override { note("avatar", user.screenName()); }
    void showTweets(const model::User& user) override { note("tweets", user.screenName()); }
    void showMentions(const model::User& user) override { note("mentions", user.screenName()); }
    void showLikes(const model::User& user) override { note("likes", user.screenName()); }
    void showFollowers(const model::User& user) override { note("followers", user.screenName()); }
    void showFollowing(const model::User& user) override { note("following", user.screenName()); }
    void mention(const model::User& user) override { note("mention", user.screenName()); }
    void editProfile() override { note("edit", {}); }

    void didSelectStatus(const model::Status& status) override { note("status", status.id()); }
    void didSelectUser(const model::User& user) override { note("user", user.screenName()); }
    void didSelectConversationOf(const model::Status& status) override { note("conversation", status.id()); }
    void didSelectLink(const status::StatusLink& link) override { note("link", link.value); }
    QMenu* didLongPressLink(const status::StatusLink& link, QWidget*, const QPoint&) override {
        note("linkMenu", link.value);
        return nullptr;
    }
    void didSelectMedia(const model::MediaEntity& entity, const std::optional<model::Status>&) override {
        note("media", entity.mediaUrl());
    }
    void didSelectImage(int index, const QList<model::MediaEntity>&) override { note("image", QString::number(index)); }
    void perform(settings::StatusAction, const model::Status& status, QWidget*) override {
        note("action", status.id());
    }
    // With offerMenus set, a context menu ("contextMenu:<item kind>") holds "Copy", and its preview is
    // a widget named "hostPreview"; a committed preview is noted as "commit:<its name>".
    bool offerMenus = false;
    QMenu* contextMenu(const status::ContextMenuItem& item) override {
        if (!offerMenus)
            return nullptr;
        note("contextMenu", QString::number(item.value.index()));
        auto* menu = new QMenu;
        menu->addAction(QStringLiteral("Copy"));
        return menu;
    }
    QWidget* previewController(const status::ContextMenuItem&) override {
        if (!offerMenus)
            return nullptr;
        auto* preview = new QWidget;
        preview->setObjectName(QStringLiteral("hostPreview"));
        return preview;
    }
    void commitPreview(QWidget* preview) override {
        if (preview)
            note("commit", preview->objectName());
        delete preview;
    }

private:
    void note(const char* what, const QString& argument) {
        asked.append(QString::fromLatin1(what) + QLatin1Char(':') + argument);
    }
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
