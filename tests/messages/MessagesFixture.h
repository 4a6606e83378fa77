#pragma once

// The messages screens against the local service: a stored demo account whose client signs with
// the service's tokens, a store of its own, and a navigation stack to show screens in.
#include "timelines/TimelinesFixture.h"
#include "support/AnnouncedTexts.h"

#include "app/EventAlertView.h"
#include "kit/NavigationStack.h"
#include "messages/ConversationViewController.h"
#include "messages/MessagesController.h"
#include "messages/MessagesView.h"
#include "model/Account.h"
#include "model/DirectMessageEvent.h"
#include "timelines/MessagesUpdater.h"
#include "timelines/TimelineUpdaters.h"

#include <QImage>
#include <QTest>

#include <memory>

namespace messagestest {

using namespace nuvra;
using namespace timelinestest;

inline const QString kGrace = QStringLiteral("1000000003");
inline const QString kZoe = QStringLiteral("1000000004");
inline const QString kNewEventPath = QStringLiteral("/1.1/direct_messages/events/new.json");
inline const QString kUploadPath = QStringLiteral("/1.1/media/upload.json");

class MessagesTest : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        if (HasFatalFailure())
            return;
        const auto credentials = ServiceProcess::account(0);
        model::Account made = model::Account::make();
        made.setId(kDemo);
        made.setName(QStringLiteral("Nuvra Demo"));
        made.setScreenName(credentials.screenName);
        made.setAccessToken(credentials.token);
        made.setAccessTokenSecret(credentials.tokenSecret);
        account_ = model::Account::addToStore(realm(), made);
        ASSERT_FALSE(account_.isNull());
    }
    void TearDown() override {
        // A list's sync still under way ends here: its answer would store this test's messages in
        // the next test's store.
        if (stack_)
            for (messages::MessagesView* view : stack_->findChildren<messages::MessagesView*>())
                if (view->controller()) {
                    auto synced = std::make_shared<bool>(false);
                    view->controller()->updater()->update(false, [synced] { *synced = true; });
                    EXPECT_TRUE(waitFor([&] { return *synced; }));
                }
        delete stack_;
        stack_ = nullptr;
        timelines::removeUpdaters(kDemo);
        // Not an outcome: the screens' queued work ends before the next test, and so does a sync's
        // answer still on its way, which no queued work stands for (a late one stored the last
        // test's messages into the next test's account under load).
        waitForQueuedWork();
        settle(50);
    }

    // Brings the account's messages into the store, as a sync does.
    void syncMessages() {
        auto updater = timelines::MessagesUpdater::make(demoAccount(), false);
        bool done = false;
        updater->update(true, [&] { done = true; });
        ASSERT_TRUE(waitFor([&] { return done; }));
        clock_.advance(std::chrono::seconds(121));
    }
    std::vector<model::DirectMessageEvent> stored(const QString& partner = QString()) {
        realm().refresh();
        std::vector<model::DirectMessageEvent> out;
        const store::Results all =
            partner.isEmpty() ? realm()
                                    .objects(QStringLiteral("DirectMessageEvent"))
                                    .filter(QStringLiteral("accountId == %@"), {kDemo})
                              : realm()
                                    .objects(QStringLiteral("DirectMessageEvent"))
                                    .filter(QStringLiteral("accountId == %@ AND userId == %@"), {kDemo, partner});
        for (const store::Object& o : all.sorted(QStringLiteral("timestamp"), true))
            out.emplace_back(o);
        return out;
    }
    model::User storedUser(const QString& id) {
        const auto messages = stored(id);
        return messages.empty() ? model::User() : messages.front().user();
    }
    void show(QWidget* screen) {
        stack_ = new kit::NavigationStack;
        stack_->resize(480, 760);
        stack_->push(screen, false);
        stack_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(stack_));
    }
    // A picture file of our own to attach.
    QString pictureFile(const QString& name = QStringLiteral("picture.png")) {
        QImage image(320, 200, QImage::Format_RGB32);
        image.fill(QColor(40, 120, 200));
        const QString path = store_.path(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }
    // Messages from another account, as the service's control adds them.
    QJsonArray addMessages(int count, const QString& from = QStringLiteral("grace_hopper"),
                           const QString& text = QStringLiteral("Hello there"), bool media = false) {
        return service
            ->control("POST", QStringLiteral("/__control/messages"),
                      QJsonObject{{QStringLiteral("from"), from},
                                  {QStringLiteral("count"), count},
                                  {QStringLiteral("text"), text},
                                  {QStringLiteral("media"), media}})
            .toArray();
    }
    static int requestCount(const QString& path) { return int(requestsTo(path).size()); }

    model::Account account_;
    kit::NavigationStack* stack_ = nullptr;
    // The banners of messages that failed, as they say it.
    testsupport::AnnouncedTexts messageErrors_{model::Announcements::kMessageError, QStringLiteral("text")};
};

} // namespace messagestest
