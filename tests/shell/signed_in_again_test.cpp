// An account whose session the service ended, signed in again from the window's alert: its home
// column fetches what came meanwhile at once, not at the next timer, although the refresh that
// failed as the session ended was just stamped.
#include "LaunchedShellTest.h"

#include "model/Account.h"
#include "model/StoreAccess.h"
#include "shell/LoginViewController.h"
#include "timelines/TimelineUpdaters.h"

#include <QAbstractButton>
#include <QJsonObject>
#include <QMessageBox>

using namespace nuvra;
using namespace nuvra::shell;

namespace {

const QString kDemoAccountId = QStringLiteral("1000000001");

class SignedInAgainTest : public shelltest::LaunchedShellTest {};

TEST_F(SignedInAgainTest, TheColumnsOfASessionSignedInAgainRefreshAtOnce) {
    ASSERT_TRUE(service->isRunning());
    ASSERT_TRUE(launched);
    MainSceneDelegate* scene = shell->sessions().keyMainScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(shelltest::signInThroughWelcomeScreen(scene));
    ASSERT_EQ(scene->accountId(), kDemoAccountId);
    ASSERT_TRUE(waitFor([&] {
        const timeline_screens::TimelineView* home = homeColumn(scene->window(), kDemoAccountId);
        return home && home->controller()->count() > 0;
    }));

    // The service ends the session; the next refresh of the home timeline, as its timer runs it,
    // is refused and stamped, and the window says so.
    const QString newToken = service
                                 ->control("POST", QStringLiteral("/__control/revoke"),
                                           {{QStringLiteral("screen_name"), QStringLiteral("nuvra_demo")}})
                                 .toObject()
                                 .value(QStringLiteral("token"))
                                 .toString();
    ASSERT_FALSE(newToken.isEmpty());
    const model::Account account = model::Account::find(*model::openStore(), kDemoAccountId);
    timelines::HomeTimelineUpdater::updater(account)->refresh(true, true, {});
    ASSERT_TRUE(waitFor([&] { return scene->sessionEndedAlert() && scene->sessionEndedAlert()->isVisible(); }));

    const QString fresh = QStringLiteral("Written while the session was over");
    ASSERT_EQ(service->addTweets(fresh, QStringLiteral("ada_lovelace")).size(), 1);
    QAbstractButton* again = nullptr;
    for (QAbstractButton* button : scene->sessionEndedAlert()->buttons())
        if (button->text() == QLatin1String("Sign In Again"))
            again = button;
    ASSERT_NE(again, nullptr);
    QTest::mouseClick(again, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] {
        const auto stored = model::Account::readCredentials(kDemoAccountId);
        return stored && stored->accessToken == newToken && scene->twitterLogin() &&
               !scene->twitterLogin()->isRunning();
    }));

    // The timer's next run is minutes away: what the column shows now came with the sign-in.
    EXPECT_TRUE(waitFor(
        [&] {
            const timeline_screens::TimelineView* home = homeColumn(scene->window(), kDemoAccountId);
            return home && home->controller()->count() > 0 &&
                   home->controller()->statusAt(0).displayText().contains(fresh);
        },
        20000))
        << "the home column still shows what it had before the session ended";
}

} // namespace
