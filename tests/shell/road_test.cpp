// The road from launch to reading: the real application, in-process, against the local service,
// signs in through the real flow (the authorize page, the callback handed over through the
// single-instance socket) and shows the account's home timeline in the window's home column, whose
// top row likes its status at the service and in the store, opens in its detail screen, is answered
// from a compose window (a reply the column shows after a refresh), and whose author's profile
// follows and unfollows; whose settings window turns the columns dark, and a word of which a search
// finds under Recent; whose pictures open in a
// media window that pages and closes; a revoked token is repaired by signing in again; an account
// removed in one of two windows leaves both.
#include "ShellFixture.h"

#include "app/SingleInstance.h"
#include "shell/LoginViewController.h"
#include "model/Account.h"
#include "model/Column.h"
#include "model/DirectMessageEvent.h"
#include "model/StoreAccess.h"
#include "model/Timelines.h"
#include "kit/TableView.h"
#include "messages/ConversationViewController.h"
#include "messages/MessageTableViewCell.h"
#include "messages/MessagesView.h"
#include "status/StatusTableViewCell.h"
#include "timelines/PersistedTimelineController.h"
#include "timeline_screens/TimelineView.h"

#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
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
#include "settings_screens/SettingRow.h"
#include "settings_screens/SettingsForm.h"
#include "app/Theme.h"
#include "layout/ColumnViewControllerFactory.h"
#include "layout/NavigationHost.h"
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

class ShellRoadTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        home = shelltest::makeTemporaryHome();
        service = new ServiceProcess();
        if (service->isRunning())
            pointClientAtService(*service);
        ShellApplication::Options options;
        options.launch.pluginPath = shelltest::pluginPath();
        options.instanceServerName = QDir(home->path()).filePath(QStringLiteral("runtime/nuvra-instance"));
        shell = new ShellApplication(options);
        launched = shell->launch();
    }
    static void TearDownTestSuite() {
        delete shell;
        delete service;
        delete home;
    }
    void SetUp() override {
        ASSERT_TRUE(service->isRunning()) << service->errorString().toStdString();
        ASSERT_TRUE(launched);
    }

    static MainSceneDelegate* firstMainScene() {
        const auto mains = shell->sessions().mainScenes();
        return mains.isEmpty() ? nullptr : mains.first();
    }

    // Clicks "Sign in" on the scene's welcome screen and waits until the window shows an account.
    static bool signInThroughWelcomeScreen(MainSceneDelegate* scene) {
        auto* login = qobject_cast<LoginViewController*>(scene->window()->rootViewController());
        if (!login)
            return false;
        if (!waitFor([&] { return login->signInButton()->isVisible(); }))
            return false;
        QTest::mouseClick(login->signInButton(), Qt::LeftButton);
        return waitFor([&] { return !scene->accountId().isEmpty(); });
    }

    static store::RealmRef realm() { return model::openStore(); }

    // The window's column of the account's home timeline: the timeline screen whose controller
    // reads the account's stored home timeline.
    static timeline_screens::TimelineView* homeColumn(QWidget* window, const QString& accountId) {
        for (auto* view : window->findChildren<timeline_screens::TimelineView*>()) {
            const auto* stored = dynamic_cast<const timelines::PersistedTimelineController*>(view->controller());
            if (stored && !stored->timeline().isNull() &&
                stored->timeline().object().className() == QLatin1String(model::HomeTimeline::className) &&
                view->account().id() == accountId)
                return view;
        }
        return nullptr;
    }

    // The status as the service has it now, seen by the first sample account.
    static JSON serviceStatus(const QString& id) {
        std::optional<JSON> fetched;
        serviceAccountClient(0)->fetchStatus(
            id, {}, std::nullopt, [&](const JSON& json, const HTTPResponse&) { fetched = json; },
            [&](const RequestError&) { fetched = JSON(); });
        waitFor([&] { return fetched.has_value(); });
        return fetched.value_or(JSON());
    }

    static inline QTemporaryDir* home = nullptr;
    static inline ServiceProcess* service = nullptr;
    static inline ShellApplication* shell = nullptr;
    static inline bool launched = false;
};

TEST_F(ShellRoadTest, SignsInThroughTheRealFlowAndShowsTheNewestHomeStatus) {
    MainSceneDelegate* scene = firstMainScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->showsSignIn()) << "a fresh home starts at the welcome screen";

    SingleInstance* instance = shell->singleInstance();
    ASSERT_NE(instance, nullptr);
    QSignalSpy handedOver(instance, &SingleInstance::urlsReceived);
    ASSERT_TRUE(signInThroughWelcomeScreen(scene));

    // The callback came through the single-instance socket, as the desktop's scheme handler sends it.
    ASSERT_GE(handedOver.count(), 1);
    EXPECT_EQ(handedOver.first().first().value<QList<QUrl>>().first().scheme(), QStringLiteral("nuvra-auth"));

    EXPECT_EQ(scene->accountId(), kDemoId);
    const model::Account account = model::Account::find(*realm(), kDemoId);
    ASSERT_FALSE(account.isNull());
    EXPECT_EQ(account.screenName(), QStringLiteral("nuvra_demo"));
    QList<qint64> columnTypes;
    for (qsizetype i = 0; i < account.columns().count(); ++i)
        columnTypes << account.columns().at(i).typeId();
    EXPECT_EQ(columnTypes, (QList<qint64>{0, 1, 2, 4}));
    for (const char* timeline :
         {model::HomeTimeline::className, model::MentionTimeline::className, model::LikesTimeline::className})
        EXPECT_FALSE(realm()->object(QString::fromLatin1(timeline), kDemoId).isNull()) << timeline;
    EXPECT_EQ(model::Account::readCredentials(kDemoId)->accessToken, ServiceProcess::account(0).token);

    // The newest status of the service's home timeline is the top row of the window's home column,
    // painted where it can be seen.
    QString newestId;
    serviceAccountClient(0)->fetchHomeTimeline(
        {.page = TwitterPage{std::nullopt, std::nullopt, 1}}, std::nullopt,
        [&](const JSON& json, const HTTPResponse&) {
            newestId = json[0][QStringLiteral("id_str")].asString().value_or(QString());
        },
        [](const RequestError&) {});
    ASSERT_TRUE(waitFor([&] { return !newestId.isEmpty(); }));
    timeline_screens::TimelineView* home = nullptr;
    ASSERT_TRUE(waitFor([&] { return (home = homeColumn(scene->window(), kDemoId)) != nullptr; }))
        << "the window has no home column";
    ASSERT_TRUE(waitFor([&] { return home->controller()->count() > 0; })) << "the home column shows nothing";
    EXPECT_EQ(home->controller()->statusAt(0).id(), newestId);
    status::StatusTableViewCell* cell = nullptr;
    ASSERT_TRUE(waitFor([&] {
        cell = qobject_cast<status::StatusTableViewCell*>(home->tableView()->cellForRow({0, 0}));
        return cell && cell->isVisible() && home->isVisible() && !home->loadingView()->isVisible();
    })) << "the top row is not shown";
    EXPECT_TRUE(home->tableView()->viewport()->rect().intersects(cell->geometry()));
    EXPECT_FALSE(scene->window()->grab().isNull());

    // A like from that row: a click on its like button reaches the service and the store. A
    // retweet's row likes the status it carries.
    const model::Status top = home->controller()->statusAt(0);
    const QString likedId = top.retweetedStatus().isNull() ? top.id() : top.retweetedStatus().id();
    ASSERT_EQ(serviceStatus(likedId)[QStringLiteral("favorited")].asBool(), false)
        << "the newest home status starts unliked";
    QTest::mouseClick(cell->likeButton()->button(), Qt::LeftButton);
    EXPECT_TRUE(cell->likeButton()->isActive());
    // Every stored copy of the status for the account carries the like.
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
    auto* shown = qobject_cast<status::StatusTableViewCell*>(home->tableView()->cellForRow({0, 0}));
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->likeButton()->isActive());

    // The top status opened: its detail screen on the column's stack shows the like, its like
    // button takes it back and gives it again at the service, and Escape goes back to the column.
    kit::NavigationStack* column = nullptr;
    for (QWidget* parent = home->parentWidget(); parent && !column; parent = parent->parentWidget())
        column = qobject_cast<kit::NavigationStack*>(parent);
    ASSERT_NE(column, nullptr);
    QTest::mouseClick(shown->name(), Qt::LeftButton, {}, QPoint(4, shown->name()->height() / 2));
    detail::LoadStatusDetailView* opened = nullptr;
    ASSERT_TRUE(waitFor([&] {
        opened = qobject_cast<detail::LoadStatusDetailView*>(column->topScreen());
        return opened && opened->detailView() && opened->detailView()->focusedCell() &&
               opened->detailView()->focusedCell()->isVisible() && !column->isTransitioning();
    })) << "the detail screen does not show the status";
    EXPECT_EQ(opened->statusId(), top.id());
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
    ASSERT_TRUE(waitFor([&] { return column->topScreen() == home && !column->isTransitioning(); }));

    // A reply from the top row: the composer opens in a window of its own, Ctrl+Return sends the
    // reply to the service, and after a refresh the column shows it.
    const QString repliedId = top.shownStatus().id();
    QTest::mouseClick(shown->replyButton()->button(), Qt::LeftButton);
    compose_screens::ComposeViewController* composer = nullptr;
    ASSERT_TRUE(waitFor([&] {
        for (SceneDelegate* candidate : shell->sessions().scenes())
            if (auto* compose = qobject_cast<ComposeSceneDelegate*>(candidate))
                composer = compose->composer();
        return composer && composer->isVisible();
    })) << "no compose window opened";
    EXPECT_EQ(composer->inReplyTo().id(), repliedId);
    QApplication::setActiveWindow(composer->window());
    composer->composeField()->setFocus();
    QTest::keyClicks(composer->composeField(), QStringLiteral("Replying from the road"));
    QTest::keyClick(composer->composeField(), Qt::Key_Return, Qt::ControlModifier);
    QString replyId;
    ASSERT_TRUE(waitFor([&] {
        for (const QJsonValue& entry : service->requests())
            if (entry[QLatin1String("path")].toString() == QLatin1String("/1.1/statuses/update.json") &&
                entry[QLatin1String("status")].toInt() == 200)
                return entry[QLatin1String("params")][QLatin1String("in_reply_to_status_id")].toString() == repliedId;
        return false;
    })) << "the service got no reply";
    // A refresh within a minute of the last one is skipped: the test's stored stamp is made older.
    const store::RealmRef stored = realm();
    ASSERT_FALSE(stored->safeWrite([&] {
        model::HomeTimeline::find(*stored, kDemoId).setLastUpdate(QDateTime::currentDateTimeUtc().addSecs(-120));
    }));
    home->refresh();
    ASSERT_TRUE(waitFor([&] {
        const int count = home->controller()->count();
        for (int i = 0; i < std::min(count, 5); ++i)
            if (home->controller()->statusAt(i).shownStatus().text().contains(QStringLiteral("Replying from the road")))
                return true;
        return false;
    })) << "the column does not show the reply after a refresh";

    // A click on the avatar of a home row by someone else opens their profile in the column; its
    // button follows and unfollows them at the service.
    int row = -1;
    for (int i = 0; i < home->controller()->count() && row < 0; ++i)
        if (home->controller()->author(i).id() != kDemoId && home->tableView()->cellForRow({0, i}))
            row = i;
    ASSERT_GE(row, 0) << "no visible home row by another user";
    const model::User author = home->controller()->author(row);
    auto* authorCell = qobject_cast<status::StatusTableViewCell*>(home->tableView()->cellForRow({0, row}));
    QTest::mouseClick(authorCell->avatar(), Qt::LeftButton, Qt::NoModifier, authorCell->avatar()->rect().center());
    users::LoadUserProfileView* profile = nullptr;
    ASSERT_TRUE(waitFor([&] {
        const auto opened = scene->window()->findChildren<users::LoadUserProfileView*>();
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
    // Escape goes back to the column.
    QTest::keyClick(profile, Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return column->topScreen() == home && !column->isTransitioning(); }));

    // Ctrl+, opens the settings window; its "Dark" theme row turns the columns dark at once; the
    // window closes.
    DesktopWindow* window = scene->window();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(waitFor([&] { return window->isActiveWindow(); }, 3000));
    const int scenesBefore = int(shell->sessions().scenes().size());
    QTest::keyClick(window, Qt::Key_Comma, Qt::ControlModifier);
    auto* settingsScene = qobject_cast<SettingsSceneDelegate*>(shell->sessions().scenes().last());
    ASSERT_NE(settingsScene, nullptr) << "Ctrl+, opens the settings window";
    auto* general = qobject_cast<settings_screens::GeneralSettings*>(settingsScene->stack()->rootScreen());
    ASSERT_NE(general, nullptr);
    settings_screens::SettingRow* dark = general->themeRows()[2];
    general->form()->ensureWidgetVisible(dark);
    QTest::mouseClick(dark, Qt::LeftButton, {}, QPoint(20, dark->height() / 2));
    const QColor darkBackground = app::Theme::resolver().darkTheme->secondaryBackground();
    EXPECT_EQ(home->tableView()->viewport()->palette().color(QPalette::Window), darkBackground)
        << "the column turned dark";
    settingsScene->window()->close();
    ASSERT_TRUE(waitFor([&] { return int(shell->sessions().scenes().size()) == scenesBefore; }));
    app::Theme::setStyle(true, app::ThemeStyle::Light);

    // A word of that status, typed into a search screen of the column, finds it under Recent.
    const model::Status searched = top.retweetedStatus().isNull() ? top : top.retweetedStatus();
    QString word;
    for (const QString& candidate : searched.displayText().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (candidate.size() >= 4 &&
            std::all_of(candidate.begin(), candidate.end(), [](QChar c) { return c.isLetter(); })) {
            word = candidate;
            break;
        }
    }
    ASSERT_FALSE(word.isEmpty()) << searched.displayText().toStdString();
    layout::NavigationHost* host = nullptr;
    for (QWidget* widget = home; widget && !host; widget = widget->parentWidget())
        host = dynamic_cast<layout::NavigationHost*>(widget);
    ASSERT_NE(host, nullptr) << "the home column has no navigation host";
    auto* search = qobject_cast<timeline_screens::SearchView*>(layout::makeColumnViewController(
        *host, model::ColumnType::plain(model::ColumnType::Kind::search), std::nullopt, account));
    ASSERT_NE(search, nullptr);
    host->push(search);
    ASSERT_TRUE(waitFor([&] { return search->isVisible(); }));
    QLineEdit* field = search->searchBar()->lineEdit();
    field->setFocus();
    QTest::keyClicks(field, word);
    QTest::keyClick(field, Qt::Key_Return);
    timeline_screens::SearchResultView* results = nullptr;
    ASSERT_TRUE(waitFor([&] {
        for (auto* found : scene->window()->findChildren<timeline_screens::SearchResultView*>())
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
    column->popToRoot(false);
    ASSERT_TRUE(waitFor([&] { return column->topScreen() == home && home->isVisible(); }));
}

// The pictures of a home status: a click on the first opens them in a media window of their own,
// the arrow key pages to the next, the close button closes the window.
TEST_F(ShellRoadTest, OpensTheFirstPictureOfAHomeStatusPagesToTheNextAndCloses) {
    MainSceneDelegate* scene = firstMainScene();
    ASSERT_NE(scene, nullptr);
    timeline_screens::TimelineView* home = homeColumn(scene->window(), kDemoId);
    ASSERT_NE(home, nullptr) << "signed in by the test before";
    int row = -1;
    for (int i = 0; i < home->controller()->count() && row < 0; ++i) {
        const model::Status shown = home->controller()->statusAt(i).shownStatus();
        int photos = 0;
        for (const model::MediaEntity& entity : shown.mediaEntities())
            photos += entity.type() == model::MediaEntity::Type::photo;
        if (photos >= 2 && photos == shown.mediaEntities().count())
            row = i;
    }
    ASSERT_GE(row, 0) << "no home status with pictures";
    home->tableView()->scrollToRow({0, row});
    status::StatusTableViewCell* cell = nullptr;
    ASSERT_TRUE(waitFor([&] {
        cell = qobject_cast<status::StatusTableViewCell*>(home->tableView()->cellForRow({0, row}));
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
    EXPECT_TRUE(waitFor([&] { return shell->sessions().scenes().size() == windows; })) << "the media window closes";
}

// The messages column of the signed-in window: a click on a conversation opens it on the column's
// stack, and a message sent there with a picture becomes its newest bubble, stored once.
TEST_F(ShellRoadTest, SendsAMessageWithAPictureFromTheMessagesColumn) {
    MainSceneDelegate* scene = firstMainScene();
    ASSERT_NE(scene, nullptr);
    if (scene->accountId().isEmpty()) {
        ASSERT_TRUE(signInThroughWelcomeScreen(scene));
    }
    messages::MessagesView* list = nullptr;
    ASSERT_TRUE(waitFor([&] {
        for (auto* view : scene->window()->findChildren<messages::MessagesView*>())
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
        const auto screens = scene->window()->findChildren<messages::ConversationViewController*>();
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
    const store::Results sent = realm()
                                    ->objects(QStringLiteral("DirectMessageEvent"))
                                    .filter(QStringLiteral("accountId == %@ AND userId == %@ AND text BEGINSWITH %@"),
                                            {kDemoId, partner, QStringLiteral("A picture from the road")});
    ASSERT_EQ(sent.count(), 1);
    EXPECT_EQ(model::DirectMessageEvent(sent.first()).mediaEntities().size(), 1);
}

TEST_F(ShellRoadTest, SigningInAgainRepairsARevokedToken) {
    MainSceneDelegate* scene = firstMainScene();
    ASSERT_NE(scene, nullptr);
    if (scene->showsSignIn()) {
        ASSERT_TRUE(signInThroughWelcomeScreen(scene));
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
    EXPECT_EQ(realm()->objects(QString::fromLatin1(model::Account::className)).count(), 1);

    std::optional<bool> repairedWorks;
    const std::optional<AccountCredentials> repaired = model::Account::find(*realm(), kDemoId).credentials();
    ASSERT_TRUE(repaired);
    TwitterClient::client(*repaired)->fetchVerifiedAccount(
        {.skipStatus = true}, [&](const JSON&, const HTTPResponse&) { repairedWorks = true; },
        [&](const RequestError&) { repairedWorks = false; });
    ASSERT_TRUE(waitFor([&] { return repairedWorks.has_value(); }));
    EXPECT_TRUE(*repairedWorks);
}

TEST_F(ShellRoadTest, RemovingAnAccountInOneWindowMovesEveryWindowOffIt) {
    MainSceneDelegate* first = firstMainScene();
    ASSERT_NE(first, nullptr);
    if (first->showsSignIn()) {
        ASSERT_TRUE(signInThroughWelcomeScreen(first));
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
    QTest::qWait(50); // nothing must change now: a while to see the windows stay on Ada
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
