#pragma once

// The detail screens against the local service: the demo account stored and signed in, a shown
// navigation stack with a root screen, recorders for the routes and the screen's delegate, and the
// sample conversation's ids.
#include "timelines/TimelinesFixture.h"

#include "api/JSON.h"
#include "detail/LoadStatusDetailView.h"
#include "detail/StatusDetailView.h"
#include "kit/NavigationStack.h"
#include "status/ScreenRoutes.h"
#include "support/AnnouncedTexts.h"
#include "support/QuietScreenRoutes.h"
#include "support/RecordingRowRoutes.h"

#include <QJsonDocument>
#include <QMenu>
#include <QTest>

namespace detailtest {

using namespace nuvra;
using namespace timelinestest;

// The sample conversation: ada_lovelace's status, her self-replies and a reply chain below them.
inline const QString kRoot = QStringLiteral("1720000000000000000");
inline const QString kFirst = QStringLiteral("1720000000000001000");
inline const QString kSecond = QStringLiteral("1720000000000002000");
inline const QString kSide = QStringLiteral("1720000000000003000");
inline const QString kDeep1 = QStringLiteral("1720000000000004000");
inline const QString kDeep2 = QStringLiteral("1720000000000005000");
inline const QString kDeep3 = QStringLiteral("1720000000000006000");
// The demo account's reply to the root.
inline const QString kDemoReply = QStringLiteral("1720000000000007000");

// Records the requests of the detail screen; the other screen routes open nothing.
class RecordingScreenRoutes : public testsupport::QuietScreenRoutes {
public:
    void showRetweeters(const model::Status& status) override { retweeters.append(status.id()); }
    void shareText(const QString& text, QWidget*) override { shared.append(text); }
    void translate(const model::Status& status) override { translated.append(status.id()); }

    QStringList retweeters;
    QStringList shared;
    QStringList translated;
};

class DetailTest : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        if (HasFatalFailure())
            return;
        account_ = model::Account::find(realm(), kDemo);
        ASSERT_FALSE(account_.isNull());
        stack_ = new kit::NavigationStack;
        stack_->resize(420, 800);
        stack_->push(new QWidget, false);
        stack_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(stack_));
    }
    void TearDown() override {
        delete stack_;
        settle(50); // not an outcome: late replies of closed screens end before the next test; they come from
                    // the network, with nothing before them to wait for
    }

    detail::LoadStatusDetailView* open(const QString& statusId) {
        auto* screen = new detail::LoadStatusDetailView(statusId, account_);
        screen->setRoutes(&routes_);
        screen->setScreenRoutes(&screenRoutes_);
        stack_->push(screen, false);
        return screen;
    }
    // Opens the status and waits until its detail screen has both loads behind it.
    detail::StatusDetailView* openLoaded(const QString& statusId) {
        detail::LoadStatusDetailView* screen = open(statusId);
        const bool shown = waitFor([&] { return screen->detailView() && !screen->detailView()->isLoading(); });
        EXPECT_TRUE(shown) << statusId.toStdString();
        return shown ? screen->detailView() : nullptr;
    }
    static bool focusedShown(detail::StatusDetailView* view) {
        return view->focusedCell() && view->focusedCell()->isVisible();
    }

    // The status as the service gives it to the demo account, not stored.
    model::Status fetched(const QString& id) {
        std::optional<model::Status> status;
        serviceAccountClient(0)->fetchStatus(
            id, {}, std::nullopt,
            [&](const api::JSON& json, const api::HTTPResponse&) { status = model::Status::fromJson(json, kDemo); },
            [&](const api::RequestError&) { status = model::Status(); });
        EXPECT_TRUE(waitFor([&] { return status.has_value(); }));
        return status.value_or(model::Status());
    }
    // New tweets of the service, above every other; answering `inReplyTo` when given.
    QStringList addTweets(const QString& screenName, int count, const QString& inReplyTo = QString()) {
        QJsonObject body{{QStringLiteral("text"), QStringLiteral("Fresh reply")},
                         {QStringLiteral("screen_name"), screenName},
                         {QStringLiteral("count"), count}};
        if (!inReplyTo.isEmpty())
            body.insert(QStringLiteral("in_reply_to"), inReplyTo);
        QStringList ids;
        for (const QJsonValue& tweet : service->control("POST", QStringLiteral("/__control/tweets"), body).toArray())
            ids.append(tweet[QLatin1String("id_str")].toString());
        return ids;
    }
    // The logged requests to a path (a trailing "*" matches a prefix), oldest first.
    static QJsonArray logged(const QString& path) {
        QJsonArray out;
        const bool prefix = path.endsWith(QLatin1Char('*'));
        const QString stem = prefix ? path.chopped(1) : path;
        for (const QJsonValue& entry : service->requests()) {
            const QString p = entry[QLatin1String("path")].toString();
            if (prefix ? p.startsWith(stem) : p == stem)
                out.append(entry);
        }
        return out;
    }
    static QStringList titles(QMenu* menu) {
        QStringList out;
        // A sheet's title is its first section.
        for (QAction* action : menu->actions())
            if (!action->text().isEmpty())
                out.append(action->text());
        return out;
    }
    static void choose(QMenu* menu, const QString& title) {
        for (QAction* action : menu->actions())
            if (action->text() == title) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                return;
            }
        ADD_FAILURE() << "no " << title.toStdString();
    }
    static void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }

    model::Account account_;
    kit::NavigationStack* stack_ = nullptr;
    testsupport::RecordingRowRoutes routes_;
    RecordingScreenRoutes screenRoutes_;
    testsupport::AnnouncedTexts errors;
};

} // namespace detailtest
