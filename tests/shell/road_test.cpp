// The road from launch to a second start: the real application, in-process, against the local
// service in a temporary home, walked in one run with real input on its windows. It signs in
// through the real flow (the authorize page, the callback handed over through the single-instance
// socket) and reads the home column; likes its top status there and in its detail screen; answers
// it with a picture from a compose window; quotes it, and posts a text of the limit with a long link
// and an emoji; reads a failed post's banner whole; follows its author from the profile; finds a
// word of it in a search window opened from the sidebar; sends a message with a picture, seen in
// the compose bar first; opens a status's pictures in a media window that pages; turns the columns
// dark in the settings window; adds a column from the sidebar and opens a list in a column window
// of its own; adds a second account, switches to it and back, and removes it; places and sizes the
// main window and leaves a search window with results; then quits from the File menu and starts
// again on the same home, finding the windows at their places and sizes, their columns, the
// search's results and the home column's reading position as they were. Each step checks its outcome at the service and in the store or on screen.
//
// Besides the road: a revoked token is repaired by signing in again; an account removed in one of
// two windows leaves both.
#include "LaunchedShellTest.h"

#include "app/EventAlertView.h"
#include "app/SingleInstance.h"
#include "shell/ColumnSceneDelegate.h"
#include "shell/LoginViewController.h"
#include "model/Account.h"
#include "model/AccountClient.h"
#include "model/AccountRows.h"
#include "model/Column.h"
#include "model/DirectMessageEvent.h"
#include "model/StoreAccess.h"
#include "model/Timelines.h"
#include "kit/Popover.h"
#include "kit/TableView.h"
#include "layout/AccountSelectorViewController.h"
#include "layout/AccountView.h"
#include "layout/DesktopColumnLayoutViewController.h"
#include "layout/DesktopColumnNavigationController.h"
#include "layout/ExtendedSidebarViewController.h"
#include "layout/SidebarCells.h"
#include "messages/ConversationViewController.h"
#include "messages/MessageTableViewCell.h"
#include "messages/MessagesView.h"
#include "platform/SettingsKeys.h"
#include "platform/UserDefaults.h"
#include "status/StatusTableViewCell.h"
#include "timelines/PersistedTimelineController.h"
#include "timeline_screens/TimelineView.h"

#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include "compose_screens/ComposeTextField.h"
#include "compose_screens/ComposeViewController.h"
#include "detail/LoadStatusDetailView.h"
#include "kit/NavigationStack.h"
#include "media/ImageGalleryViewController.h"
#include "media/ImageViewController.h"
#include "shell/ComposeSceneDelegate.h"
#include "status/StatusMediaView.h"
#include "users/LoadUserProfileView.h"
#include "shell/SettingsSceneDelegate.h"
#include "settings_screens/GeneralSettings.h"
#include "kit/FormValueRow.h"
#include "settings_screens/SettingsForm.h"
#include "app/Theme.h"
#include "timeline_screens/SearchResultView.h"
#include "timeline_screens/SearchView.h"
#include <QLineEdit>

using namespace nuvra::api;
using namespace nuvra::app;

using namespace nuvra;
using namespace nuvra::shell;

namespace {

const QString kDemoId = QStringLiteral("1000000001");
const QString kAdaId = QStringLiteral("1000000002");

class ShellRoadTest : public shelltest::LaunchedShellTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(service->isRunning()) << service->errorString().toStdString();
        ASSERT_TRUE(launched);
        // The road likes from the rows' own buttons, which "Show tweet actions in timeline" shows.
        platform::UserDefaults::standard().setValue(QString(platform::SettingsKeys::kShowTweetActions), true);
    }

    static MainSceneDelegate* firstMainScene() {
        const auto mains = shell->sessions().mainScenes();
        return mains.isEmpty() ? nullptr : mains.first();
    }

    // Clicks "Sign in" on the scene's welcome screen and waits until the window shows an account.
    static store::RealmRef realm() { return model::openStore(); }

    // The requests to a path the service logged as answered with success, oldest first.
    static QList<QJsonObject> answeredRequests(const QString& path) {
        QList<QJsonObject> found;
        for (const QJsonValue& entry : service->requests())
            if (entry[QLatin1String("path")].toString() == path && entry[QLatin1String("status")].toInt() / 100 == 2)
                found.append(entry.toObject());
        return found;
    }

    // The kinds of the stored columns of the account, in order.
    static QList<qint64> storedColumnTypes(const QString& accountId) {
        QList<qint64> types;
        const model::Account account = model::Account::find(*realm(), accountId);
        for (qsizetype i = 0; !account.isNull() && i < account.columns().count(); ++i)
            types << account.columns().at(i).typeId();
        return types;
    }

    // The kinds the window's column strip shows, in order.
    static QList<model::ColumnType::Kind> shownColumnKinds(QWidget* window) {
        QList<model::ColumnType::Kind> kinds;
        if (auto* strip = window->findChild<layout::DesktopColumnLayoutViewController*>())
            for (const model::ColumnType& type : strip->columnTypes())
                kinds << type.kind();
        return kinds;
    }

    static QList<ColumnSceneDelegate*> columnScenes() {
        QList<ColumnSceneDelegate*> found;
        for (SceneDelegate* scene : shell->sessions().scenes())
            if (auto* column = qobject_cast<ColumnSceneDelegate*>(scene))
                found << column;
        return found;
    }

    // The id of the list each column window shows.
    static QStringList listWindows() {
        QStringList ids;
        for (ColumnSceneDelegate* column : columnScenes()) {
            auto* container =
                column->window() ? column->window()->findChild<layout::DesktopColumnNavigationController*>() : nullptr;
            if (container && container->columnType() &&
                container->columnType()->kind() == model::ColumnType::Kind::list && column->window()->isVisible())
                ids << container->columnType()->list().id();
        }
        return ids;
    }

    // The window made the active one, as a click on it would.
    static bool activate(QWidget* window) {
        window->activateWindow();
        QApplication::setActiveWindow(window);
        return waitFor([&] { return window->isActiveWindow(); }, 3000);
    }

    // The sidebar of the scene's window once it shows the account's header.
    static layout::ExtendedSidebarViewController* sidebarOf(MainSceneDelegate* scene) {
        layout::ExtendedSidebarViewController* sidebar = nullptr;
        waitFor([&] {
            return (sidebar = scene->window()->findChild<layout::ExtendedSidebarViewController*>()) &&
                   sidebar->accountView()->isVisible();
        });
        return sidebar;
    }

    // The sidebar's row of that label once the rows of the latest change are in place.
    static layout::SidebarAddCell* sidebarRow(layout::ExtendedSidebarViewController* sidebar, const QString& label) {
        layout::SidebarAddCell* row = nullptr;
        waitFor([&] {
            waitForQueuedWork(); // between looks: the rebuild each change of the columns queues has run
            return (row = sidebar->cell(label)) && row->isVisible();
        });
        return row;
    }

    // Clicks the sidebar's account header and returns the selector it opened.
    static layout::AccountSelectorViewController* openAccountSelector(MainSceneDelegate* scene) {
        layout::ExtendedSidebarViewController* sidebar = sidebarOf(scene);
        if (!sidebar)
            return nullptr;
        QTest::mouseClick(sidebar->accountView(), Qt::LeftButton);
        kit::Popover* popover = nullptr;
        if (!waitFor([&] { return (popover = scene->window()->findChild<kit::Popover*>()) && popover->isVisible(); },
                     5000))
            return nullptr;
        return qobject_cast<layout::AccountSelectorViewController*>(popover->content());
    }

    // The selector's row of the account.
    static layout::AccountSelectorView* selectorRow(layout::AccountSelectorViewController* selector,
                                                    const QString& screenName) {
        for (layout::AccountSelectorView* row : selector->rows())
            if (row->nameLabel()->text() == QLatin1Char('@') + screenName)
                return row;
        return nullptr;
    }

    // ---- the road's steps, each on what the ones before left on screen ----

    void signIn();
    void readHome();
    void likeAndOpenTheTopStatus();
    void replyWithAPicture();
    void quoteAndPostALongLinkWithAnEmoji();
    void readAFailedPostsBannerWhole();
    void followTheAuthor();
    void search();
    void sendAMessage();
    void openAPictureAndPage();
    void changeTheTheme();
    void addAColumnAndOpenAListInItsWindow();
    void addSwitchAndRemoveASecondAccount();
    void placeTheWindowsAndLeaveASearchOpen();
    void quitAndStartAgain();
    void findEverythingAsItWas();

    MainSceneDelegate* scene_ = nullptr;
    timeline_screens::TimelineView* home_ = nullptr;
    kit::NavigationStack* column_ = nullptr;
    model::Status top_;
    QString listId_;
    QString readingId_;
    QString searchedWord_;
};

// Sign in through the welcome screen: the callback comes through the single-instance socket; the
// account, its columns, timelines and token are stored.
void ShellRoadTest::signIn() {
    scene_ = firstMainScene();
    ASSERT_NE(scene_, nullptr);
    ASSERT_TRUE(scene_->showsSignIn()) << "a fresh home starts at the welcome screen";

    SingleInstance* instance = shell->singleInstance();
    ASSERT_NE(instance, nullptr);
    QSignalSpy handedOver(instance, &SingleInstance::urlsReceived);
    ASSERT_TRUE(shelltest::signInThroughWelcomeScreen(scene_));

    // The callback came through the single-instance socket, as the desktop's scheme handler sends it.
    ASSERT_GE(handedOver.count(), 1);
    EXPECT_EQ(handedOver.first().first().value<QList<QUrl>>().first().scheme(), QStringLiteral("nuvra-auth"));
    EXPECT_EQ(answeredRequests(QStringLiteral("/oauth/access_token")).size(), 1);

    EXPECT_EQ(scene_->accountId(), kDemoId);
    const model::Account account = model::Account::find(*realm(), kDemoId);
    ASSERT_FALSE(account.isNull());
    EXPECT_EQ(account.screenName(), QStringLiteral("nuvra_demo"));
    EXPECT_EQ(storedColumnTypes(kDemoId), (QList<qint64>{0, 1, 2, 4}));
    for (const char* timeline :
         {model::HomeTimeline::kClassName, model::MentionTimeline::kClassName, model::LikesTimeline::kClassName})
        EXPECT_FALSE(realm()->object(QString::fromLatin1(timeline), kDemoId).isNull()) << timeline;
    EXPECT_EQ(model::Account::readCredentials(kDemoId)->accessToken, ServiceProcess::account(0).token);
}

// Read home: the newest status of the service's home timeline is the top row of the window's home
// column, painted where it can be seen.
void ShellRoadTest::readHome() {
    QString newestId;
    serviceAccountClient(0)->fetchHomeTimeline(
        {.page = TwitterPage{std::nullopt, std::nullopt, 1}}, std::nullopt,
        [&](const JSON& json, const HTTPResponse&) {
            newestId = json[0][QStringLiteral("id_str")].asString().value_or(QString());
        },
        [](const RequestError&) {});
    ASSERT_TRUE(waitFor([&] { return !newestId.isEmpty(); }));
    ASSERT_TRUE(waitFor([&] { return (home_ = homeColumn(scene_->window(), kDemoId)) != nullptr; }))
        << "the window has no home column";
    ASSERT_TRUE(waitFor([&] { return home_->controller()->count() > 0; })) << "the home column shows nothing";
    EXPECT_EQ(home_->controller()->statusAt(0).id(), newestId);
    status::StatusTableViewCell* cell = nullptr;
    ASSERT_TRUE(waitFor([&] {
        cell = qobject_cast<status::StatusTableViewCell*>(home_->tableView()->cellForRow({0, 0}));
        return cell && cell->isVisible() && home_->isVisible() && !home_->loadingView()->isVisible();
    })) << "the top row is not shown";
    EXPECT_TRUE(home_->tableView()->viewport()->rect().intersects(cell->geometry()));
    EXPECT_FALSE(scene_->window()->grab().isNull());
    EXPECT_FALSE(answeredRequests(QStringLiteral("/1.1/statuses/home_timeline.json")).isEmpty());
    top_ = home_->controller()->statusAt(0);
    for (QWidget* parent = home_->parentWidget(); parent && !column_; parent = parent->parentWidget())
        column_ = qobject_cast<kit::NavigationStack*>(parent);
    ASSERT_NE(column_, nullptr);
}

// A like from the top row reaches the service and every stored copy; the status opened shows the
// like, and its own like button takes it back and gives it again; Escape goes back to the column.
void ShellRoadTest::likeAndOpenTheTopStatus() {
    auto* cell = qobject_cast<status::StatusTableViewCell*>(home_->tableView()->cellForRow({0, 0}));
    ASSERT_NE(cell, nullptr);
    // A retweet's row likes the status it carries.
    const QString likedId = top_.retweetedStatus().isNull() ? top_.id() : top_.retweetedStatus().id();
    ASSERT_EQ(serviceStatus(likedId)[QStringLiteral("favorited")].asBool(), false)
        << "the newest home status starts unliked";
    QTest::mouseClick(cell->likeButton()->button(), Qt::LeftButton);
    EXPECT_TRUE(cell->likeButton()->isActive());
    ASSERT_TRUE(waitFor([&] {
        const store::RealmRef stored = realm();
        const store::Results copies = stored->objects(QStringLiteral("Status"))
                                          .filter(QStringLiteral("id == %@ AND accountId == %@"), {likedId, kDemoId});
        if (copies.isEmpty())
            return false;
        for (const store::Object& copy : copies.objects())
            if (!model::Status(copy).likedByMe())
                return false;
        return true;
    })) << "the store does not hold the like";
    EXPECT_EQ(serviceStatus(likedId)[QStringLiteral("favorited")].asBool(), true);
    // The row, drawn anew from the store, still shows the like.
    auto* shown = qobject_cast<status::StatusTableViewCell*>(home_->tableView()->cellForRow({0, 0}));
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->likeButton()->isActive());

    QTest::mouseClick(shown->name(), Qt::LeftButton, {}, QPoint(4, shown->name()->height() / 2));
    detail::LoadStatusDetailView* opened = nullptr;
    ASSERT_TRUE(waitFor([&] {
        opened = qobject_cast<detail::LoadStatusDetailView*>(column_->topScreen());
        return opened && opened->detailView() && opened->detailView()->focusedCell() &&
               opened->detailView()->focusedCell()->isVisible() && !column_->isTransitioning();
    })) << "the detail screen does not show the status";
    EXPECT_EQ(opened->statusId(), top_.id());
    const auto detailLike = [&] { return opened->detailView()->focusedCell()->likeButton(); };
    EXPECT_TRUE(detailLike()->isHighlighted());
    for (const bool liked : {false, true}) {
        QTest::mouseClick(detailLike()->button(), Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] {
            return serviceStatus(likedId)[QStringLiteral("favorited")].asBool() == liked &&
                   detailLike()->isHighlighted() == liked;
        })) << "liked "
            << liked;
    }
    QTest::keyClick(opened, Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return column_->topScreen() == home_ && !column_->isTransitioning(); }));
}

// A reply with a picture from the top row: the composer opens in a window of its own, the picture
// goes up in chunks, Ctrl+Return posts the reply with its media id, and after a refresh the column
// shows the reply with its picture.
void ShellRoadTest::replyWithAPicture() {
    auto* shown = qobject_cast<status::StatusTableViewCell*>(home_->tableView()->cellForRow({0, 0}));
    ASSERT_NE(shown, nullptr);
    const QString repliedId = top_.shownStatus().id();
    QTest::mouseClick(shown->replyButton()->button(), Qt::LeftButton);
    compose_screens::ComposeViewController* composer = nullptr;
    ASSERT_TRUE(waitFor([&] {
        for (SceneDelegate* candidate : shell->sessions().scenes())
            if (auto* compose = qobject_cast<ComposeSceneDelegate*>(candidate))
                composer = compose->composer();
        return composer && composer->isVisible();
    })) << "no compose window opened";
    EXPECT_EQ(composer->inReplyTo().id(), repliedId);
    QImage picture(320, 240, QImage::Format_RGB32);
    picture.fill(QColor(40, 120, 230));
    const QString file = QDir(home->path()).filePath(QStringLiteral("road-reply.png"));
    ASSERT_TRUE(picture.save(file));
    // What the file picker hands over once the user has chosen the file.
    composer->addPickedFile(file);
    ASSERT_EQ(composer->attachments().size(), 1);
    QApplication::setActiveWindow(composer->window());
    composer->composeField()->setFocus();
    QTest::keyClicks(composer->composeField(), QStringLiteral("Replying from the road"));
    QTest::keyClick(composer->composeField(), Qt::Key_Return, Qt::ControlModifier);
    QJsonObject posted;
    ASSERT_TRUE(waitFor([&] {
        for (const QJsonObject& entry : answeredRequests(QStringLiteral("/1.1/statuses/update.json")))
            if (entry[QLatin1String("params")][QLatin1String("in_reply_to_status_id")].toString() == repliedId)
                posted = entry;
        return !posted.isEmpty();
    })) << "the service got no reply";
    QStringList commands;
    QString uploadedId;
    for (const QJsonObject& entry : answeredRequests(QStringLiteral("/1.1/media/upload.json"))) {
        QJsonObject params = entry[QLatin1String("params")].toObject();
        const QJsonObject fields = entry[QLatin1String("multipart")][QLatin1String("fields")].toObject();
        for (auto it = fields.begin(); it != fields.end(); ++it)
            params.insert(it.key(), it.value());
        commands << params[QLatin1String("command")].toString();
        if (params.contains(QLatin1String("media_id")))
            uploadedId = params[QLatin1String("media_id")].toString();
    }
    EXPECT_EQ(commands.first(), QStringLiteral("INIT"));
    EXPECT_TRUE(commands.contains(QStringLiteral("APPEND")));
    EXPECT_TRUE(commands.contains(QStringLiteral("FINALIZE")));
    EXPECT_EQ(posted[QLatin1String("params")][QLatin1String("media_ids")].toString(), uploadedId);
    EXPECT_FALSE(uploadedId.isEmpty());

    // A refresh within a minute of the last one is skipped: the test's stored stamp is made older.
    const store::RealmRef stored = realm();
    ASSERT_FALSE(stored->safeWrite([&] {
        model::HomeTimeline::find(*stored, kDemoId).setLastUpdate(QDateTime::currentDateTimeUtc().addSecs(-120));
    }));
    home_->refresh();
    model::Status reply;
    ASSERT_TRUE(waitFor([&] {
        const int count = home_->controller()->count();
        for (int i = 0; i < std::min(count, 5); ++i)
            if (home_->controller()->statusAt(i).shownStatus().text().contains(
                    QStringLiteral("Replying from the road")))
                reply = home_->controller()->statusAt(i).shownStatus();
        return !reply.isNull();
    })) << "the column does not show the reply after a refresh";
    EXPECT_EQ(reply.inReplyToStatusId().value_or(QString()), repliedId);
    EXPECT_EQ(reply.mediaEntities().count(), 1) << "the reply carries its picture";
}

// The quote button of the top row opens a composer quoting its status, and Ctrl+Return posts the
// quote; the sidebar's compose button opens another, where a text of exactly the limit (a long link
// counts 23, an emoji 2) posts too. The service takes both.
void ShellRoadTest::quoteAndPostALongLinkWithAnEmoji() {
    const auto openedComposer = [](const QList<compose_screens::ComposeViewController*>& before) {
        compose_screens::ComposeViewController* composer = nullptr;
        waitFor([&] {
            for (SceneDelegate* candidate : shell->sessions().scenes())
                if (auto* compose = qobject_cast<ComposeSceneDelegate*>(candidate))
                    if (compose->composer() && !before.contains(compose->composer()))
                        composer = compose->composer();
            return composer && composer->isVisible();
        });
        return composer;
    };
    const auto composers = [] {
        QList<compose_screens::ComposeViewController*> all;
        for (SceneDelegate* candidate : shell->sessions().scenes())
            if (auto* compose = qobject_cast<ComposeSceneDelegate*>(candidate))
                all << compose->composer();
        return all;
    };
    const auto posted = [](const std::function<bool(const QJsonObject&)>& matches) {
        return waitFor([&] {
            for (const QJsonObject& entry : answeredRequests(QStringLiteral("/1.1/statuses/update.json")))
                if (matches(entry[QLatin1String("params")].toObject()))
                    return true;
            return false;
        });
    };

    auto* shown = qobject_cast<status::StatusTableViewCell*>(home_->tableView()->cellForRow({0, 0}));
    ASSERT_NE(shown, nullptr);
    const model::Status quoted = home_->controller()->statusAt(0).shownStatus();
    QTest::mouseClick(shown->quoteButton()->button(), Qt::LeftButton);
    compose_screens::ComposeViewController* composer = openedComposer({});
    ASSERT_NE(composer, nullptr) << "no compose window opened";
    EXPECT_EQ(composer->quoting().id(), quoted.id());
    QApplication::setActiveWindow(composer->window());
    composer->composeField()->setFocus();
    QTest::keyClicks(composer->composeField(), QStringLiteral("Quoting from the road"));
    QTest::keyClick(composer->composeField(), Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(posted([&](const QJsonObject& params) {
        return params[QLatin1String("attachment_url")].toString().endsWith(QStringLiteral("/status/") + quoted.id());
    })) << "the service took no quote";

    const QString link = QStringLiteral("https://example.com/a/very/long/path/that/is/much/longer/than/twenty-three");
    const QString atTheLimit = QString(253, QLatin1Char('z')) + QLatin1Char(' ') + link + QStringLiteral(" 😀");
    layout::ExtendedSidebarViewController* sidebar = sidebarOf(scene_);
    ASSERT_NE(sidebar, nullptr);
    ASSERT_TRUE(activate(scene_->window()));
    const QList<compose_screens::ComposeViewController*> before = composers();
    QTest::mouseClick(sidebar->composeButton(), Qt::LeftButton);
    composer = openedComposer(before);
    ASSERT_NE(composer, nullptr) << "the compose button opened no window";
    QApplication::clipboard()->setText(atTheLimit);
    QApplication::setActiveWindow(composer->window());
    composer->composeField()->setFocus();
    QTest::keyClick(composer->composeField(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(composer->charCounter()->text(), QStringLiteral("0"));
    QTest::keyClick(composer->composeField(), Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(posted([&](const QJsonObject& params) { return params[QLatin1String("status")] == atTheLimit; }))
        << "the service refused a text the composer allows";
}

// A post the service fails is said in the main window's banner, its reason and "It is kept in
// Drafts." read whole on as many lines as they take, each line inside the banner.
void ShellRoadTest::readAFailedPostsBannerWhole() {
    ASSERT_TRUE(service->setFault(
        QJsonObject{{"route", "/1.1/statuses/update.json"}, {"method", "POST"}, {"status", 500}, {"count", 1}}));
    layout::ExtendedSidebarViewController* sidebar = sidebarOf(scene_);
    ASSERT_NE(sidebar, nullptr);
    ASSERT_TRUE(activate(scene_->window()));
    QTest::mouseClick(sidebar->composeButton(), Qt::LeftButton);
    compose_screens::ComposeViewController* composer = nullptr;
    ASSERT_TRUE(waitFor([&] {
        for (SceneDelegate* candidate : shell->sessions().scenes())
            if (auto* compose = qobject_cast<ComposeSceneDelegate*>(candidate))
                composer = compose->composer();
        return composer && composer->isVisible() && composer->text().isEmpty();
    })) << "the compose button opened no window";
    QApplication::setActiveWindow(composer->window());
    composer->composeField()->setFocus();
    QTest::keyClicks(composer->composeField(), QStringLiteral("Posted into a failing service"));
    QTest::keyClick(composer->composeField(), Qt::Key_Return, Qt::ControlModifier);
    app::EventAlertView* banner = nullptr;
    ASSERT_TRUE(waitFor([&] {
        for (auto* shown : scene_->window()->findChildren<app::EventAlertView*>())
            if (shown->isVisible() && shown->text().startsWith(QStringLiteral("Cannot post tweet")))
                banner = shown;
        return banner != nullptr;
    })) << "no banner says the post failed";
    const QString text = banner->text();
    EXPECT_TRUE(text.endsWith(QStringLiteral("It is kept in Drafts."))) << text.toStdString();
    const QStringList lines = banner->textLines();
    const QFontMetrics metrics(banner->font());
    for (const QString& line : lines)
        EXPECT_LE(metrics.horizontalAdvance(line), banner->textRect().width()) << line.toStdString();
    EXPECT_EQ(lines.join(QString()).remove(QLatin1Char(' ')), QString(text).remove(QLatin1Char(' ')))
        << "the banner cuts " << text.toStdString();
    EXPECT_LE(int(lines.size()) * metrics.height(), banner->height());
}

// A click on the avatar of a home row by someone else opens their profile in the column; its
// button unfollows and follows them again at the service; Escape goes back to the column.
void ShellRoadTest::followTheAuthor() {
    int row = -1;
    for (int i = 0; i < home_->controller()->count() && row < 0; ++i)
        if (home_->controller()->author(i).id() != kDemoId && home_->tableView()->cellForRow({0, i}))
            row = i;
    ASSERT_GE(row, 0) << "no visible home row by another user";
    const model::User author = home_->controller()->author(row);
    auto* authorCell = qobject_cast<status::StatusTableViewCell*>(home_->tableView()->cellForRow({0, row}));
    QTest::mouseClick(authorCell->avatar(), Qt::LeftButton, Qt::NoModifier, authorCell->avatar()->rect().center());
    users::LoadUserProfileView* profile = nullptr;
    ASSERT_TRUE(waitFor([&] {
        const auto opened = scene_->window()->findChildren<users::LoadUserProfileView*>();
        profile = opened.isEmpty() ? nullptr : opened.first();
        return profile && profile->isVisible() && profile->childView() &&
               profile->childView()->followButton()->isVisible();
    })) << "the profile did not open";
    EXPECT_EQ(profile->screenName(), author.screenName());
    QPushButton* follow = profile->childView()->followButton();
    EXPECT_EQ(follow->text(), QStringLiteral("Following")) << "home rows are by followed users";
    const auto followsAtService = [&] {
        std::optional<bool> follows;
        serviceAccountClient(0)->fetchFriendshipConnections(
            author.id(),
            [&](const JSON& json, const HTTPResponse&) {
                follows = false;
                if (const auto connections = json[0][QStringLiteral("connections")].asArray())
                    for (const JSON& connection : *connections)
                        if (connection.asString() == QLatin1String("following"))
                            follows = true;
            },
            [&](const RequestError&) { follows = false; });
        waitFor([&] { return follows.has_value(); });
        return follows.value_or(false);
    };
    QTest::mouseClick(follow, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return follow->text() == QLatin1String("Follow") && follow->isEnabled(); }));
    EXPECT_FALSE(followsAtService());
    QTest::mouseClick(follow, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return follow->text() == QLatin1String("Following") && follow->isEnabled(); }));
    EXPECT_TRUE(followsAtService());
    QTest::keyClick(profile, Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return column_->topScreen() == home_ && !column_->isTransitioning(); }));
}

// The sidebar's "Search" row, which is no column of the strip, opens a search window; a word of the
// top status typed there and sent with Return goes to the service and finds the status under
// Recent; the window closes.
void ShellRoadTest::search() {
    const model::Status searched = top_.retweetedStatus().isNull() ? top_ : top_.retweetedStatus();
    QString word;
    for (const QString& candidate : searched.displayText().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (candidate.size() >= 4 &&
            std::all_of(candidate.begin(), candidate.end(), [](QChar c) { return c.isLetter(); })) {
            word = candidate;
            break;
        }
    }
    ASSERT_FALSE(word.isEmpty()) << searched.displayText().toStdString();
    searchedWord_ = word;
    layout::ExtendedSidebarViewController* sidebar = sidebarOf(scene_);
    ASSERT_NE(sidebar, nullptr);
    layout::SidebarAddCell* row = sidebarRow(sidebar, QStringLiteral("Search"));
    ASSERT_NE(row, nullptr);
    const int windows = int(shell->sessions().scenes().size());
    QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    QWidget* window = nullptr;
    timeline_screens::SearchView* search = nullptr;
    ASSERT_TRUE(waitFor([&] {
        for (ColumnSceneDelegate* column : columnScenes())
            if (column->window() && (search = column->window()->findChild<timeline_screens::SearchView*>()))
                window = column->window();
        return search && search->isVisible();
    })) << "no search window opened";
    EXPECT_EQ(shownColumnKinds(scene_->window()).size(), 4) << "the strip keeps its columns";
    ASSERT_TRUE(activate(window));
    QLineEdit* field = search->searchBar()->lineEdit();
    field->setFocus();
    QTest::keyClicks(field, word);
    QTest::keyClick(field, Qt::Key_Return);
    timeline_screens::SearchResultView* results = nullptr;
    ASSERT_TRUE(waitFor([&] {
        for (auto* found : window->findChildren<timeline_screens::SearchResultView*>())
            if (found->query() == word && found->isVisible())
                results = found;
        return results != nullptr;
    }));
    timeline_screens::TimelineView* recent = results->recentViewController();
    ASSERT_TRUE(waitFor([&] {
        for (int i = 0; i < recent->controller()->count(); ++i)
            if (recent->controller()->statusAt(i).id() == searched.id())
                return true;
        return false;
    })) << "no recent result is the status of "
        << word.toStdString();
    bool asked = false;
    for (const QJsonObject& entry : answeredRequests(QStringLiteral("/1.1/search/tweets.json")))
        asked = asked || entry[QLatin1String("query")][QLatin1String("q")].toString() == word;
    EXPECT_TRUE(asked) << "the service was asked for " << word.toStdString();
    window->close();
    ASSERT_TRUE(waitFor([&] { return int(shell->sessions().scenes().size()) == windows; }))
        << "the search window closes";
}

// The messages column: a click on a conversation opens it on the column's stack, and a message
// sent there with a picture reaches the service and becomes its newest bubble, stored once.
void ShellRoadTest::sendAMessage() {
    messages::MessagesView* list = nullptr;
    ASSERT_TRUE(waitFor([&] {
        for (auto* view : scene_->window()->findChildren<messages::MessagesView*>())
            if (view->account().id() == kDemoId)
                list = view;
        return list && list->isVisible() && !list->controller()->conversations().empty() &&
               list->tableView()->cellForRow({0, 0});
    })) << "the window shows no conversations";
    const QString partner = list->controller()->conversations().front().userId();
    const QRect row = list->tableView()->rectForRow({0, 0});
    QTest::mouseClick(list->tableView()->viewport(), Qt::LeftButton, {}, row.center() + QPoint(60, 0));
    messages::ConversationViewController* conversation = nullptr;
    ASSERT_TRUE(waitFor([&] {
        const auto screens = scene_->window()->findChildren<messages::ConversationViewController*>();
        conversation = screens.isEmpty() ? nullptr : screens.first();
        return conversation && conversation->isVisible();
    })) << "the conversation did not open";
    EXPECT_EQ(conversation->user().id(), partner);

    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(QColor(230, 120, 40));
    const QString file = QDir(home->path()).filePath(QStringLiteral("road-picture.png"));
    ASSERT_TRUE(picture.save(file));
    conversation->attachFile(file);
    ASSERT_TRUE(conversation->currentAttachment());
    // The picture waiting to be sent shows in the compose bar, read from its file.
    EXPECT_TRUE(waitFor([&] {
        const QImage shown = conversation->attachmentView()->image()->pixmap().toImage();
        return !shown.isNull() && shown.pixelColor(shown.rect().center()) == picture.pixelColor(0, 0);
    })) << "the compose bar shows a blank tile for the picture";
    conversation->composeView()->setFocus();
    QTest::keyClicks(conversation->composeView(), QStringLiteral("A picture from the road"));
    QTest::mouseClick(conversation->sendButton(), Qt::LeftButton);
    messages::MessageTableViewCell* newest = nullptr;
    ASSERT_TRUE(waitFor([&] {
        const int last = conversation->tableView()->totalRowCount() - 1;
        newest = last < 0
                     ? nullptr
                     : qobject_cast<messages::MessageTableViewCell*>(conversation->tableView()->cellForRow({0, last}));
        return conversation->pendingSends() == 0 && newest && !newest->isFailed() && !newest->incoming() &&
               newest->textView()->text().startsWith(QStringLiteral("A picture from the road"));
    })) << "the sent message is not the newest bubble";
    EXPECT_TRUE(newest->mediaPreview()->isVisible());
    EXPECT_TRUE(conversation->failedSends().isEmpty());
    EXPECT_EQ(answeredRequests(QStringLiteral("/1.1/direct_messages/events/new.json")).size(), 1);
    const store::Results sent = realm()
                                    ->objects(QStringLiteral("DirectMessageEvent"))
                                    .filter(QStringLiteral("accountId == %@ AND userId == %@ AND text BEGINSWITH %@"),
                                            {kDemoId, partner, QStringLiteral("A picture from the road")});
    ASSERT_EQ(sent.count(), 1);
    EXPECT_EQ(model::DirectMessageEvent(sent.first()).mediaEntities().size(), 1);
}

// The pictures of a home status: the column scrolls to it, a click on the first picture opens them
// in a media window of their own, the arrow key pages to the next, the close button closes it.
void ShellRoadTest::openAPictureAndPage() {
    int row = -1;
    for (int i = 0; i < home_->controller()->count() && row < 0; ++i) {
        const model::Status shown = home_->controller()->statusAt(i).shownStatus();
        int photos = 0;
        for (const model::MediaEntity& entity : shown.mediaEntities())
            photos += entity.type() == model::MediaEntity::Type::photo;
        if (photos >= 2 && photos == shown.mediaEntities().count())
            row = i;
    }
    ASSERT_GE(row, 0) << "no home status with pictures";
    home_->tableView()->scrollToRow({0, row});
    status::StatusTableViewCell* cell = nullptr;
    ASSERT_TRUE(waitFor([&] {
        cell = qobject_cast<status::StatusTableViewCell*>(home_->tableView()->cellForRow({0, row}));
        return cell && cell->isVisible() && cell->mediaView()->isVisible() &&
               !cell->mediaView()->tileFrame(0).isEmpty();
    }));
    const QPoint first = cell->mediaView()->tileFrame(0).center().toPoint();
    QWidget* tile = cell->mediaView()->childAt(first);
    ASSERT_NE(tile, nullptr);
    const int windows = int(shell->sessions().scenes().size());
    QTest::mouseClick(tile, Qt::LeftButton, {}, tile->mapFrom(cell->mediaView(), first));

    media::ImageGalleryViewController* pictures = nullptr;
    ASSERT_TRUE(waitFor([&] {
        for (SceneDelegate* opened : shell->sessions().scenes())
            if (opened->window() && (pictures = opened->window()->findChild<media::ImageGalleryViewController*>()))
                return true;
        return false;
    })) << "no media window opened";
    EXPECT_EQ(pictures->currentIndex(), 0);
    ASSERT_TRUE(waitFor([&] { return pictures->currentPage() && !pictures->currentPage()->image().isNull(); }))
        << "the first picture is shown";
    QTest::keyClick(pictures->pager(), Qt::Key_Right);
    EXPECT_EQ(pictures->currentIndex(), 1);
    ASSERT_TRUE(waitFor([&] { return pictures->currentPage() && !pictures->currentPage()->image().isNull(); }))
        << "the second picture is shown";
    QTest::mouseClick(pictures->closeButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return shell->sessions().scenes().size() == windows; })) << "the media window closes";
}

// Ctrl+, opens the settings window; its "Dark" theme row turns the columns dark at once; the
// window closes.
void ShellRoadTest::changeTheTheme() {
    DesktopWindow* window = scene_->window();
    ASSERT_TRUE(activate(window));
    const int scenesBefore = int(shell->sessions().scenes().size());
    QTest::keyClick(window, Qt::Key_Comma, Qt::ControlModifier);
    auto* settingsScene = qobject_cast<SettingsSceneDelegate*>(shell->sessions().scenes().last());
    ASSERT_NE(settingsScene, nullptr) << "Ctrl+, opens the settings window";
    auto* general = qobject_cast<settings_screens::GeneralSettings*>(settingsScene->stack()->rootScreen());
    ASSERT_NE(general, nullptr);
    kit::FormValueRow* dark = general->themeRows()[2];
    general->form()->ensureWidgetVisible(dark);
    QTest::mouseClick(dark, Qt::LeftButton, {}, QPoint(20, dark->height() / 2));
    const QColor darkBackground = app::Theme::resolver().darkTheme->secondaryBackground();
    EXPECT_EQ(home_->tableView()->viewport()->palette().color(QPalette::Window), darkBackground)
        << "the column turned dark";
    settingsScene->window()->close();
    ASSERT_TRUE(waitFor([&] { return int(shell->sessions().scenes().size()) == scenesBefore; }));
    app::Theme::setStyle(true, app::ThemeStyle::Light);
}

// The sidebar's add button of a kind the strip does not show adds its column at the end of the
// strip and of the stored columns; a click on a list's row, which is no column, opens the list in a
// column window of its own that reads the list at the service.
void ShellRoadTest::addAColumnAndOpenAListInItsWindow() {
    layout::ExtendedSidebarViewController* sidebar = sidebarOf(scene_);
    ASSERT_NE(sidebar, nullptr);
    layout::SidebarAddCell* bookmarks = sidebarRow(sidebar, QStringLiteral("Bookmarks"));
    ASSERT_NE(bookmarks, nullptr);
    QTest::mouseMove(bookmarks, bookmarks->rect().center());
    // The pointer entering the row shows its add button.
    QEnterEvent enter(QPointF(bookmarks->rect().center()),
                      QPointF(bookmarks->mapTo(bookmarks->window(), bookmarks->rect().center())),
                      QPointF(bookmarks->mapToGlobal(bookmarks->rect().center())));
    QApplication::sendEvent(bookmarks, &enter);
    ASSERT_TRUE(bookmarks->addButton()->isVisible());
    QTest::mouseClick(bookmarks->addButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return shownColumnKinds(scene_->window()).size() == 5; }));
    EXPECT_EQ(shownColumnKinds(scene_->window()).last(), model::ColumnType::Kind::bookmarks);
    EXPECT_EQ(storedColumnTypes(kDemoId), (QList<qint64>{0, 1, 2, 4, 9}));

    // The account's lists, once the sidebar's sync has stored them.
    ASSERT_TRUE(waitFor([&] {
        store::RealmRef store = realm();
        store->refresh();
        return model::AccountLists::getOrCreate(*store, kDemoId).lists().count() > 0;
    }));
    const model::TwitterList list = [&] {
        store::RealmRef store = realm();
        return model::AccountLists::getOrCreate(*store, kDemoId).lists().at(0);
    }();
    listId_ = list.id();
    layout::SidebarAddCell* listRow = sidebarRow(sidebar, list.name());
    ASSERT_NE(listRow, nullptr);
    QTest::mouseClick(listRow, Qt::LeftButton, {}, listRow->rect().center());
    ASSERT_TRUE(waitFor([&] { return listWindows() == QStringList{listId_}; })) << "no window of the list opened";
    ASSERT_TRUE(waitFor([&] {
        for (const QJsonObject& entry : answeredRequests(QStringLiteral("/1.1/lists/statuses.json")))
            if (entry[QLatin1String("query")][QLatin1String("list_id")].toString() == listId_)
                return true;
        return false;
    })) << "the list's window did not read it";
    EXPECT_EQ(shownColumnKinds(scene_->window()).size(), 5) << "the strip keeps its columns";
}

// "Add account" in the account selector signs in a second account, which the window then shows;
// its row switches back; its remove button, confirmed, removes it from the store and its token
// from the keychain while the window stays on the first account.
void ShellRoadTest::addSwitchAndRemoveASecondAccount() {
    ASSERT_TRUE(service->setAuthorization(QStringLiteral("ada_lovelace")));
    layout::AccountSelectorViewController* selector = openAccountSelector(scene_);
    ASSERT_NE(selector, nullptr);
    QTest::mouseClick(selector->addAccountButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return scene_->accountId() == kAdaId; })) << "the window does not show the new account";
    EXPECT_EQ(answeredRequests(QStringLiteral("/oauth/access_token")).size(), 2);
    ASSERT_TRUE(service->setAuthorization(QStringLiteral("nuvra_demo"))) << "later sign-ins approve the demo account";
    EXPECT_EQ(model::Account::readCredentials(kAdaId)->accessToken, ServiceProcess::account(1).token);
    ASSERT_TRUE(waitFor([&] { return homeColumn(scene_->window(), kAdaId) != nullptr; }));
    home_ = nullptr; // the demo account's columns went with the switch
    column_ = nullptr;

    selector = openAccountSelector(scene_);
    ASSERT_NE(selector, nullptr);
    ASSERT_EQ(selector->rows().size(), 2);
    layout::AccountSelectorView* demo = selectorRow(selector, QStringLiteral("nuvra_demo"));
    ASSERT_NE(demo, nullptr);
    QTest::mouseClick(demo, Qt::LeftButton, {}, demo->rect().center());
    ASSERT_TRUE(waitFor([&] { return scene_->accountId() == kDemoId; }));
    ASSERT_TRUE(waitFor([&] { return (home_ = homeColumn(scene_->window(), kDemoId)) != nullptr; }));
    EXPECT_EQ(shownColumnKinds(scene_->window()).size(), 5) << "the demo account's columns are back";

    selector = openAccountSelector(scene_);
    ASSERT_NE(selector, nullptr);
    layout::AccountSelectorView* ada = selectorRow(selector, QStringLiteral("ada_lovelace"));
    ASSERT_NE(ada, nullptr);
    QTest::mouseClick(ada->removeButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return scene_->removalAlert() != nullptr; }, 5000));
    QMessageBox* alert = scene_->removalAlert();
    EXPECT_EQ(alert->text(), QStringLiteral("Remove @ada_lovelace?"));
    QAbstractButton* remove = nullptr;
    for (QAbstractButton* button : alert->buttons())
        if (button->text() == QStringLiteral("Remove account"))
            remove = button;
    ASSERT_NE(remove, nullptr);
    QTest::mouseClick(remove, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return model::Account::find(*realm(), kAdaId).isNull(); }, 10000));
    EXPECT_TRUE(waitFor([&] { return !model::Account::readCredentials(kAdaId); })) << "the token stays in the keychain";
    EXPECT_EQ(scene_->accountId(), kDemoId);
    EXPECT_EQ(homeColumn(scene_->window(), kDemoId), home_) << "the window stays on the first account";
}

// The main window placed and sized by the user, and a search window, opened from the sidebar, left
// showing the results of a query at a place and size of its own.
void ShellRoadTest::placeTheWindowsAndLeaveASearchOpen() {
    scene_->window()->resize(1300, 820);
    scene_->window()->move(60, 40);
    layout::ExtendedSidebarViewController* sidebar = sidebarOf(scene_);
    ASSERT_NE(sidebar, nullptr);
    layout::SidebarAddCell* row = sidebarRow(sidebar, QStringLiteral("Search"));
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    QWidget* window = nullptr;
    timeline_screens::SearchView* search = nullptr;
    ASSERT_TRUE(waitFor([&] {
        for (ColumnSceneDelegate* column : columnScenes())
            if (column->window() && (search = column->window()->findChild<timeline_screens::SearchView*>()))
                window = column->window();
        return search && search->isVisible();
    })) << "no search window opened";
    ASSERT_TRUE(activate(window));
    QLineEdit* field = search->searchBar()->lineEdit();
    field->setFocus();
    QTest::keyClicks(field, searchedWord_);
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] {
        for (auto* found : window->findChildren<timeline_screens::SearchResultView*>())
            if (found->query() == searchedWord_ && found->isVisible())
                return true;
        return false;
    }));
    window->resize(760, 720);
    window->move(30, 20);
}

// The home column scrolled to a row below the top, then "Quit" chosen from the window's File menu
// quits as the user does: inside the application's event loop, which returns. The application
// then starts again on the same home.
void ShellRoadTest::quitAndStartAgain() {
    ASSERT_TRUE(waitFor([&] { return home_->controller()->count() > 6 && !home_->loadingView()->isVisible(); }));
    const int row = 4;
    home_->tableView()->scrollToRow({0, row});
    readingId_ = home_->controller()->statusAt(row).id();
    ASSERT_TRUE(waitFor([&] { return home_->scrollState() && home_->scrollState()->cellId == readingId_; }));

    DesktopWindow* window = scene_->window();
    ASSERT_TRUE(activate(window));
    QMenuBar* bar = window->menuBar();
    QAction* fileMenu = nullptr;
    for (QAction* action : bar->actions())
        if (action->text() == QLatin1String("File"))
            fileMenu = action;
    ASSERT_TRUE(fileMenu && fileMenu->menu());
    QAction* quit = nullptr;
    for (QAction* action : fileMenu->menu()->actions())
        if (action->text() == QLatin1String("Quit"))
            quit = action;
    ASSERT_NE(quit, nullptr);
    QTimer::singleShot(0, window, [bar, fileMenu, quit] {
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(fileMenu).center());
        QMenu* menu = fileMenu->menu();
        if (waitFor([&] { return menu->isVisible(); }, 5000))
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(quit).center());
    });
    // Only keeps a broken quit from hanging the run.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(2); });
    guard.start(20000);
    const int exitCode = QCoreApplication::exec();
    guard.stop();
    ASSERT_EQ(exitCode, 0) << "Quit did not quit";

    delete shell;
    shell = nullptr;
    scene_ = nullptr;
    home_ = nullptr;
    column_ = nullptr;
    launch();
    ASSERT_TRUE(launched);
}

// After the start: the main window of the account with its five columns, the list's window, and
// the home column at the row it was left at, stored and on screen.
void ShellRoadTest::findEverythingAsItWas() {
    scene_ = firstMainScene();
    ASSERT_NE(scene_, nullptr);
    EXPECT_EQ(shell->sessions().mainScenes().size(), 1);
    EXPECT_EQ(scene_->accountId(), kDemoId);
    EXPECT_FALSE(scene_->showsSignIn());
    ASSERT_TRUE(waitFor([&] { return scene_->window()->isVisible(); }));
    EXPECT_EQ(storedColumnTypes(kDemoId), (QList<qint64>{0, 1, 2, 4, 9}));
    ASSERT_TRUE(waitFor([&] { return shownColumnKinds(scene_->window()).size() == 5; }));
    EXPECT_EQ(shownColumnKinds(scene_->window()),
              (QList<model::ColumnType::Kind>{model::ColumnType::Kind::hometimeline, model::ColumnType::Kind::mentions,
                                              model::ColumnType::Kind::messages, model::ColumnType::Kind::likes,
                                              model::ColumnType::Kind::bookmarks}));
    ASSERT_TRUE(waitFor([&] { return listWindows() == QStringList{listId_}; })) << "the list's window is not back";
    EXPECT_EQ(shell->sessions().scenes().size(), 3) << "the main window, the list's and the search's, nothing more";
    EXPECT_EQ(scene_->window()->size(), QSize(1300, 820)) << "the main window is not as large as it was";
    EXPECT_EQ(scene_->window()->pos(), QPoint(60, 40)) << "the main window is not where it was";
    timeline_screens::SearchResultView* results = nullptr;
    for (ColumnSceneDelegate* column : columnScenes()) {
        auto* container =
            column->window() ? column->window()->findChild<layout::DesktopColumnNavigationController*>() : nullptr;
        if (auto* shown =
                container ? dynamic_cast<timeline_screens::SearchResultView*>(container->topScreen()) : nullptr) {
            results = shown;
            EXPECT_EQ(column->window()->size(), QSize(760, 720)) << "the search window is not as large as it was";
            EXPECT_EQ(column->window()->pos(), QPoint(30, 20)) << "the search window is not where it was";
        }
    }
    ASSERT_NE(results, nullptr) << "the search window is not back with its results";
    EXPECT_EQ(results->query(), searchedWord_);

    const model::Account account = model::Account::find(*realm(), kDemoId);
    ASSERT_FALSE(account.isNull());
    EXPECT_EQ(account.columns().at(0).scrollId().value_or(QString()), readingId_) << "the stored reading position";
    ASSERT_TRUE(waitFor([&] { return (home_ = homeColumn(scene_->window(), kDemoId)) != nullptr; }));
    ASSERT_TRUE(waitFor([&] {
        return home_->isVisible() && !home_->loadingView()->isVisible() && home_->scrollState() &&
               home_->scrollState()->cellId == readingId_;
    })) << "the home column is not back at the row it was left at";
}

TEST_F(ShellRoadTest, WalksTheWholeRoadAndFindsItAgainAfterARestart) {
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(readHome());
    ASSERT_NO_FATAL_FAILURE(likeAndOpenTheTopStatus());
    ASSERT_NO_FATAL_FAILURE(replyWithAPicture());
    ASSERT_NO_FATAL_FAILURE(quoteAndPostALongLinkWithAnEmoji());
    ASSERT_NO_FATAL_FAILURE(readAFailedPostsBannerWhole());
    ASSERT_NO_FATAL_FAILURE(followTheAuthor());
    ASSERT_NO_FATAL_FAILURE(search());
    ASSERT_NO_FATAL_FAILURE(sendAMessage());
    ASSERT_NO_FATAL_FAILURE(openAPictureAndPage());
    ASSERT_NO_FATAL_FAILURE(changeTheTheme());
    ASSERT_NO_FATAL_FAILURE(addAColumnAndOpenAListInItsWindow());
    ASSERT_NO_FATAL_FAILURE(addSwitchAndRemoveASecondAccount());
    ASSERT_NO_FATAL_FAILURE(placeTheWindowsAndLeaveASearchOpen());
    ASSERT_NO_FATAL_FAILURE(quitAndStartAgain());
    ASSERT_NO_FATAL_FAILURE(findEverythingAsItWas());
}

TEST_F(ShellRoadTest, SigningInAgainRepairsARevokedToken) {
    MainSceneDelegate* scene = firstMainScene();
    ASSERT_NE(scene, nullptr);
    if (scene->showsSignIn()) {
        ASSERT_TRUE(shelltest::signInThroughWelcomeScreen(scene));
    }
    ASSERT_EQ(scene->accountId(), kDemoId);

    const QJsonObject revoked = service
                                    ->control("POST", QStringLiteral("/__control/revoke"),
                                              {{QStringLiteral("screen_name"), QStringLiteral("nuvra_demo")}})
                                    .toObject();
    const QString newToken = revoked.value(QStringLiteral("token")).toString();
    ASSERT_FALSE(newToken.isEmpty());

    // The stored token no longer works.
    std::optional<bool> oldTokenWorks;
    const model::Account before = model::Account::find(*realm(), kDemoId);
    const std::optional<AccountCredentials> oldCredentials = before.credentials();
    ASSERT_TRUE(oldCredentials);
    TwitterClient::client(*oldCredentials)
        ->fetchVerifiedAccount(
            {.skipStatus = true}, [&](const JSON&, const HTTPResponse&) { oldTokenWorks = true; },
            [&](const RequestError&) { oldTokenWorks = false; });
    ASSERT_TRUE(waitFor([&] { return oldTokenWorks.has_value(); }));
    EXPECT_FALSE(*oldTokenWorks);

    scene->addAccount();
    ASSERT_TRUE(waitFor([&] {
        const auto stored = model::Account::readCredentials(kDemoId);
        return stored && stored->accessToken == newToken && scene->twitterLogin() &&
               !scene->twitterLogin()->isRunning();
    }));
    EXPECT_EQ(scene->accountId(), kDemoId);
    EXPECT_EQ(realm()->objects(QString::fromLatin1(model::Account::kClassName)).count(), 1);

    std::optional<bool> repairedWorks;
    const std::optional<AccountCredentials> repaired = model::Account::find(*realm(), kDemoId).credentials();
    ASSERT_TRUE(repaired);
    TwitterClient::client(*repaired)->fetchVerifiedAccount(
        {.skipStatus = true}, [&](const JSON&, const HTTPResponse&) { repairedWorks = true; },
        [&](const RequestError&) { repairedWorks = false; });
    ASSERT_TRUE(waitFor([&] { return repairedWorks.has_value(); }));
    EXPECT_TRUE(*repairedWorks);
}

// A token the service revoked is said at once: a like in the home column brings the window's alert
// naming the account, the account's requests stop reaching the service, and the alert's "Sign In
// Again" repairs it.
TEST_F(ShellRoadTest, ARevokedSessionIsSaidAndTheAlertSignsInAgain) {
    MainSceneDelegate* scene = firstMainScene();
    ASSERT_NE(scene, nullptr);
    if (scene->showsSignIn()) {
        ASSERT_TRUE(shelltest::signInThroughWelcomeScreen(scene));
    }
    ASSERT_EQ(scene->accountId(), kDemoId);
    timeline_screens::TimelineView* home = nullptr;
    status::StatusTableViewCell* cell = nullptr;
    // A row the column shows, wherever the road left its reading position.
    ASSERT_TRUE(waitFor([&] {
        home = homeColumn(scene->window(), kDemoId);
        cell = nullptr;
        for (kit::TableViewCell* shown : home ? home->tableView()->visibleCells() : QList<kit::TableViewCell*>())
            if (auto* row = qobject_cast<status::StatusTableViewCell*>(shown); row && !cell && row->isVisible())
                cell = row;
        return cell != nullptr;
    }));
    const QString newToken = service
                                 ->control("POST", QStringLiteral("/__control/revoke"),
                                           {{QStringLiteral("screen_name"), QStringLiteral("nuvra_demo")}})
                                 .toObject()
                                 .value(QStringLiteral("token"))
                                 .toString();
    ASSERT_FALSE(newToken.isEmpty());
    EXPECT_EQ(scene->sessionEndedAlert(), nullptr);

    QTest::mouseClick(cell->likeButton()->button(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return scene->sessionEndedAlert() && scene->sessionEndedAlert()->isVisible(); }));
    QMessageBox* alert = scene->sessionEndedAlert();
    EXPECT_EQ(alert->text(), QStringLiteral("Sign in again as @nuvra_demo"));
    EXPECT_EQ(alert->windowModality(), Qt::WindowModal);

    // Meanwhile the account's requests (its updaters') are not sent.
    ASSERT_TRUE(service->clearRequests());
    std::optional<RequestError> refused;
    model::storedAccountClient(kDemoId)->fetchHomeTimeline(
        {}, std::nullopt, [&](const JSON&, const HTTPResponse&) {}, [&](const RequestError& e) { refused = e; });
    ASSERT_TRUE(waitFor([&] { return refused.has_value(); }));
    EXPECT_NE(refused->refusal(), nullptr) << refused->description().toStdString();
    EXPECT_TRUE(service->requests().isEmpty());

    QAbstractButton* again = nullptr;
    for (QAbstractButton* button : alert->buttons())
        if (button->text() == QLatin1String("Sign In Again"))
            again = button;
    ASSERT_NE(again, nullptr);
    QTest::mouseClick(again, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] {
        const auto stored = model::Account::readCredentials(kDemoId);
        return stored && stored->accessToken == newToken && scene->twitterLogin() &&
               !scene->twitterLogin()->isRunning();
    }));
    EXPECT_EQ(scene->accountId(), kDemoId);
    EXPECT_TRUE(waitFor([&] { return scene->sessionEndedAlert() == nullptr; }));
    std::optional<bool> works;
    model::storedAccountClient(kDemoId)->fetchHomeTimeline(
        {}, std::nullopt, [&](const JSON&, const HTTPResponse&) { works = true; },
        [&](const RequestError&) { works = false; });
    ASSERT_TRUE(waitFor([&] { return works.has_value(); }));
    EXPECT_TRUE(*works);
}

TEST_F(ShellRoadTest, RemovingAnAccountInOneWindowMovesEveryWindowOffIt) {
    MainSceneDelegate* first = firstMainScene();
    ASSERT_NE(first, nullptr);
    if (first->showsSignIn()) {
        ASSERT_TRUE(shelltest::signInThroughWelcomeScreen(first));
    }
    // A second account, added in the first window, then the demo account shown in both windows.
    ASSERT_TRUE(service->setAuthorization(QStringLiteral("ada_lovelace")));
    first->addAccount();
    ASSERT_TRUE(waitFor([&] { return first->accountId() == kAdaId; }));
    first->switchToAccount(kDemoId);
    auto* second = qobject_cast<MainSceneDelegate*>(shell->sessions().activate(std::nullopt));
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(second->accountId(), kDemoId);

    first->removeAccount(model::Account::find(*realm(), kDemoId));
    QMessageBox* alert = first->removalAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), QStringLiteral("Remove @nuvra_demo?"));
    QAbstractButton* remove = nullptr;
    for (QAbstractButton* button : alert->buttons())
        if (button->text() == QStringLiteral("Remove account"))
            remove = button;
    ASSERT_NE(remove, nullptr);
    QTest::mouseClick(remove, Qt::LeftButton);

    EXPECT_EQ(first->accountId(), kAdaId);
    EXPECT_EQ(second->accountId(), kAdaId);
    ASSERT_TRUE(waitFor([&] { return model::Account::find(*realm(), kDemoId).isNull(); }, 10000));
    waitForQueuedWork(); // nothing must change now: a switch would be posted with the removal's notices
    EXPECT_EQ(first->accountId(), kAdaId);
    EXPECT_EQ(second->accountId(), kAdaId);
    EXPECT_NE(homeColumn(second->window(), kAdaId), nullptr);

    // Removing the last account shows the welcome screen in both windows.
    first->completeAccountRemoval(kAdaId);
    EXPECT_TRUE(first->showsSignIn());
    EXPECT_TRUE(second->showsSignIn());
    ASSERT_TRUE(waitFor([&] { return model::Account::find(*realm(), kAdaId).isNull(); }, 10000));
}

} // namespace
