// The application with its real window layouts, in-process against the local service: the event
// banner of the main window rests where the layout puts it (beside the sidebar's compose button),
// in the column strip and in the compact window; a column window comes back after a quit and a new
// launch, and one whose list is gone since does not.
#include "ShellFixture.h"

#include "app/EventAlertView.h"
#include "app/EventBannerHost.h"
#include "shell/ColumnSceneDelegate.h"
#include "shell/LoginViewController.h"
#include "shell/StartupProbe.h"
#include "app/SceneOpeners.h"
#include "layout/CompactDesktopViewController.h"
#include "layout/LayoutNotifications.h"
#include "layout/DesktopColumnLayoutViewController.h"
#include "layout/DesktopColumnNavigationController.h"
#include "layout/DesktopViewController.h"
#include "layout/ExtendedSidebarViewController.h"
#include "layout/MainViewController.h"
#include "layout/SidebarBase.h"
#include "layout/SidebarCells.h"
#include "layout/SidebarViewController.h"
#include "model/Account.h"
#include "model/AccountRows.h"
#include "model/StoreAccess.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "settings/SettingsKeys.h"
#include "status/StatusTableViewCell.h"
#include "timeline_screens/TimelineLoadingView.h"
#include "timeline_screens/TimelineView.h"

#include <QPushButton>

using namespace nuvra::app;

using namespace nuvra;
using namespace nuvra::shell;

namespace {

const QString kDemoId = QStringLiteral("1000000001");
using Kind = model::ColumnType::Kind;

class LayoutWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        home = shelltest::makeTemporaryHome();
        service = new ServiceProcess();
        if (service->isRunning())
            pointClientAtService(*service);
        launch();
    }
    static void TearDownTestSuite() {
        delete shell;
        delete service;
        delete home;
    }
    void SetUp() override {
        ASSERT_TRUE(service->isRunning()) << service->errorString().toStdString();
        ASSERT_TRUE(launched);
        nuvra::platform::UserDefaults::standard().remove(QString(nuvra::platform::SettingsKeys::useCompactLayout));
    }

    static void launch() {
        ShellApplication::Options options;
        options.launch.pluginPath = shelltest::pluginPath();
        options.instanceServerName = QDir(home->path()).filePath(QStringLiteral("runtime/nuvra-instance"));
        shell = new ShellApplication(options);
        launched = shell->launch();
    }

    // Quits as the Quit command does (every open window is kept for the next launch), ends the
    // application and launches it again on the same home.
    static void quitAndLaunchAgain() {
        shell->sessions().quit();
        settle(50); // not an outcome: the quit's posted work ends before the shell goes
        delete shell;
        shell = nullptr;
        launch();
    }

    static MainSceneDelegate* mainScene() {
        const auto mains = shell->sessions().mainScenes();
        return mains.isEmpty() ? nullptr : mains.first();
    }

    // The first main window, signed in to the demo account through the welcome screen if needed.
    static MainSceneDelegate* signedInMainScene() {
        MainSceneDelegate* scene = mainScene();
        if (!scene)
            return nullptr;
        if (scene->showsSignIn()) {
            auto* login = qobject_cast<LoginViewController*>(scene->window()->rootViewController());
            if (!login || !waitFor([&] { return login->signInButton()->isVisible(); }))
                return nullptr;
            QTest::mouseClick(login->signInButton(), Qt::LeftButton);
            if (!waitFor([&] { return !scene->accountId().isEmpty(); }))
                return nullptr;
        }
        return scene->accountId() == kDemoId ? scene : nullptr;
    }

    static layout::MainViewController* mainView(MainSceneDelegate* scene) {
        return qobject_cast<layout::MainViewController*>(scene->window()->rootViewController());
    }

    static QList<ColumnSceneDelegate*> columnScenes() {
        QList<ColumnSceneDelegate*> found;
        for (SceneDelegate* scene : shell->sessions().scenes())
            if (auto* column = qobject_cast<ColumnSceneDelegate*>(scene))
                found << column;
        return found;
    }

    static store::RealmRef realm() { return model::openStore(); }

    // The demo account's lists, once the sidebar's sync has stored them.
    static model::ModelList<model::TwitterList> demoLists() {
        store::RealmRef store = realm();
        store->refresh();
        return model::AccountLists::getOrCreate(*store, kDemoId).lists();
    }

    static inline QTemporaryDir* home = nullptr;
    static inline ServiceProcess* service = nullptr;
    static inline ShellApplication* shell = nullptr;
    static inline bool launched = false;
};

// A sidebar row of a kind the strip does not show opens that column in a window of its own; the
// row clicked again from the main window brings that window forward instead of opening another.
TEST_F(LayoutWindowTest, ASidebarRowClickedAgainBringsItsColumnWindowForward) {
    MainSceneDelegate* scene = signedInMainScene();
    ASSERT_NE(scene, nullptr);
    DesktopWindow* window = scene->window();
    window->resize(1200, 800);
    window->show();
    layout::ExtendedSidebarViewController* sidebar = nullptr;
    ASSERT_TRUE(waitFor([&] {
        return (sidebar = window->findChild<layout::ExtendedSidebarViewController*>()) && sidebar->isVisible();
    }));
    layout::SidebarAddCell* row = nullptr;
    ASSERT_TRUE(waitFor([&] { return (row = sidebar->cell(QStringLiteral("Bookmarks"))) && row->isVisible(); }));
    ASSERT_TRUE(columnScenes().isEmpty());

    QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    ASSERT_TRUE(waitFor([&] { return columnScenes().size() == 1 && columnScenes().first()->window(); }));
    const QPointer<DesktopWindow> opened = columnScenes().first()->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(opened));

    window->activateWindow();
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(waitFor([&] { return window->isActiveWindow(); }));
    row = sidebar->cell(QStringLiteral("Bookmarks"));
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    EXPECT_TRUE(waitFor([&] { return opened && opened->isActiveWindow(); })) << "the open window comes forward";
    EXPECT_EQ(columnScenes().size(), 1) << "no second window of the same column";
    EXPECT_EQ(SceneSessions::storedActivities().size(), 2) << "the main window and one column window are kept";

    for (ColumnSceneDelegate* column : columnScenes())
        column->window()->close();
    ASSERT_TRUE(waitFor([&] { return columnScenes().isEmpty(); }));
}

TEST_F(LayoutWindowTest, TheBannerRestsBesideTheComposeButtonOfEitherLayout) {
    MainSceneDelegate* scene = signedInMainScene();
    ASSERT_NE(scene, nullptr);
    DesktopWindow* window = scene->window();
    window->resize(1200, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    layout::MainViewController* root = mainView(scene);
    ASSERT_NE(root, nullptr) << "the main window shows the layout's root itself";
    EXPECT_EQ(window->findChild<EventBannerHost*>(), nullptr) << "no second banner over the window's top";

    struct Case {
        const char* layoutName;
        bool compact;
        QString message;
    };
    const Case cases[] = {
        {"column strip", false, QStringLiteral("Saved to bookmarks")},
        {"compact window", true, QStringLiteral("Could not mute")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layoutName);
        const QPointer<layout::DesktopWindowLayout> before = root->currentViewController();
        nuvra::platform::UserDefaults::standard().setValue(QString(nuvra::platform::SettingsKeys::useCompactLayout),
                                                           c.compact);
        nuvra::platform::NotificationCenter::defaultCenter().post(QString(layout::mainLayoutChangeNotification),
                                                                  nullptr);
        ASSERT_TRUE(waitFor([&] {
            layout::DesktopWindowLayout* current = root->currentViewController();
            return current && current != before && !before &&
                   (qobject_cast<layout::CompactDesktopViewController*>(current) != nullptr) == c.compact;
        }));
        layout::DesktopWindowLayout* current = root->currentViewController();
        waitFor([&] { return current->size() == root->size(); }, 5000);
        ASSERT_EQ(current->size(), root->size());

        nuvra::platform::NotificationCenter::defaultCenter().post(QStringLiteral("EventObserver_error"), nullptr,
                                                                  {{QStringLiteral("message"), c.message}});
        EventAlertView* banner = current->eventAlertView();
        ASSERT_TRUE(waitFor([&] { return banner->isVisible() && banner->text() == c.message; }, 5000));

        // The compose button's centre, as the window draws it.
        auto* sidebar = qobject_cast<layout::SidebarBase*>(current->sidebarViewController()->currentSidebar());
        ASSERT_NE(sidebar, nullptr);
        QPushButton* compose = sidebar->composeButton();
        const int composeMidY = compose->mapTo(window, compose->rect().center()).y();
        const QRect placed(banner->mapTo(window, QPoint(0, 0)), banner->size());
        EXPECT_EQ(banner->parentWidget(), current);
        EXPECT_EQ(placed.x(), current->mapTo(window, QPoint(100, 0)).x());
        EXPECT_LE(placed.width(), 300);
        EXPECT_NEAR(placed.center().y(), composeMidY, 1);
        EXPECT_GT(placed.top(), window->height() / 2) << "at the bottom, not over the top edge";

        // Every banner of the window is this one: no other is in view.
        int shown = 0;
        for (EventAlertView* any : window->findChildren<EventAlertView*>())
            shown += any->isVisible() ? 1 : 0;
        EXPECT_EQ(shown, 1);

        // A click sends it back under the bottom edge.
        QTest::mouseClick(banner, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return banner->isHidden(); }, 5000));
        EXPECT_GE(banner->y(), current->height());
    }
}

TEST_F(LayoutWindowTest, TheStartupProbeTellsTheHomeColumnsRowsFromTheOthers) {
    MainSceneDelegate* scene = signedInMainScene();
    ASSERT_NE(scene, nullptr);
    DesktopWindow* window = scene->window();
    window->resize(1600, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    layout::MainViewController* root = mainView(scene);
    ASSERT_NE(root, nullptr);
    // The column strip, whichever layout an earlier test left.
    const QPointer<layout::DesktopWindowLayout> before = root->currentViewController();
    nuvra::platform::NotificationCenter::defaultCenter().post(QString(layout::mainLayoutChangeNotification), nullptr);
    ASSERT_TRUE(waitFor([&] {
        layout::DesktopWindowLayout* current = root->currentViewController();
        return current && current != before && !before && qobject_cast<layout::DesktopViewController*>(current);
    }));
    auto* strip = qobject_cast<layout::DesktopViewController*>(root->currentViewController());
    const std::vector<QWidget*> columns = strip->columnsViewController()->columns();
    const std::vector<model::ColumnType>& kinds = strip->columnsViewController()->columnTypes();
    ASSERT_EQ(columns.size(), kinds.size());

    // The home and mentions columns of the demo account fill from the service.
    const auto rowsOf = [](QWidget* column) { return column->findChildren<status::StatusTableViewCell*>(); };
    for (const Kind kind : {Kind::hometimeline, Kind::mentions}) {
        const auto at = std::find(kinds.begin(), kinds.end(), model::ColumnType::plain(kind));
        ASSERT_NE(at, kinds.end());
        QWidget* column = columns[size_t(at - kinds.begin())];
        ASSERT_TRUE(waitFor([&] { return !rowsOf(column).isEmpty(); }, 10000)) << int(kind);
        for (status::StatusTableViewCell* row : rowsOf(column)) {
            EXPECT_EQ(isInHomeTimelineRow(row), kind == Kind::hometimeline) << int(kind);
            // Qt paints a row's content, which covers the row, and not the row itself.
            auto* content = row->findChild<QWidget*>();
            ASSERT_NE(content, nullptr);
            EXPECT_EQ(isInHomeTimelineRow(content), kind == Kind::hometimeline) << int(kind);
        }
        EXPECT_FALSE(isInHomeTimelineRow(column));
    }

    // A row under the column's loading cover is not seen until the cover fades out or goes.
    const auto home = std::find(kinds.begin(), kinds.end(), model::ColumnType::plain(Kind::hometimeline));
    auto* homeView = columns[size_t(home - kinds.begin())]->findChild<timeline_screens::TimelineView*>();
    ASSERT_NE(homeView, nullptr);
    auto* homeRow = homeView->findChild<status::StatusTableViewCell*>();
    ASSERT_NE(homeRow, nullptr);
    QWidget* homeRowContent = homeRow->findChild<QWidget*>();
    kit::LoadingCover* cover = homeView->loadingView();
    struct CoverCase {
        const char* name;
        bool shown;
        double opacity; // below 1 while it fades out
        bool rowSeen;
    };
    for (const CoverCase& c :
         {CoverCase{"no cover", false, 1.0, true}, CoverCase{"cover", true, 1.0, false},
          CoverCase{"cover fading out", true, 0.5, true}, CoverCase{"cover faded out", true, 0.0, true}}) {
        cover->setVisible(c.shown);
        cover->setOpacity(c.opacity);
        EXPECT_EQ(isShownHomeTimelineRow(homeRowContent), c.rowSeen) << c.name;
    }
    cover->setOpacity(1.0);
    cover->hide();

    // Once the window paints again, the watcher reports the home column's first painted row, once.
    int reports = 0;
    QPointer<QObject> watcher = watchFirstHomeRowPaint([&] { ++reports; }, nullptr);
    window->update();
    EXPECT_TRUE(waitFor([&] { return reports > 0; }, 5000));
    window->repaint();
    settle(50); // nothing more must come: a while to see the report is not repeated
    EXPECT_EQ(reports, 1);
    delete watcher.data();
}

TEST_F(LayoutWindowTest, AListColumnWindowComesBackAfterARestartAndAGoneOneDoesNot) {
    MainSceneDelegate* scene = signedInMainScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(waitFor([&] { return demoLists().count() >= 2; }));
    const model::Account account = model::Account::find(*realm(), kDemoId);
    const model::TwitterList kept = demoLists().at(0);
    const model::TwitterList gone = demoLists().at(1);
    const QString keptId = kept.id(), keptName = kept.name(), goneId = gone.id();

    for (const model::TwitterList& list : {kept, gone})
        SceneOpeners::openColumnWindow(account, list);
    ASSERT_EQ(columnScenes().size(), 2);
    for (ColumnSceneDelegate* column : columnScenes())
        EXPECT_TRUE(column->window() && column->window()->isVisible());

    quitAndLaunchAgain();
    ASSERT_TRUE(launched);

    // Both lists still stored: both windows are back, each with its list.
    auto listIdsShown = [] {
        QStringList ids;
        for (ColumnSceneDelegate* column : columnScenes()) {
            if (!column->window())
                continue;
            auto* container = column->window()->findChild<layout::DesktopColumnNavigationController*>();
            if (container && container->columnType() &&
                container->columnType()->kind() == model::ColumnType::Kind::list)
                ids << container->columnType()->list().id();
        }
        return ids;
    };
    EXPECT_EQ(listIdsShown(), (QStringList{keptId, goneId}));
    ASSERT_NE(mainScene(), nullptr);
    EXPECT_EQ(mainScene()->accountId(), kDemoId);
    for (ColumnSceneDelegate* column : columnScenes()) {
        EXPECT_TRUE(column->window()->isVisible());
        EXPECT_GE(column->window()->width(), 670);
        EXPECT_GE(column->window()->height(), 700);
    }
    EXPECT_EQ(columnScenes().first()->window()->findChild<layout::DesktopColumnNavigationController*>()->windowTitle(),
              keptName);
    EXPECT_EQ(columnScenes().first()->window()->windowTitle(), keptName) << "the window is titled by its column";

    // The second list is deleted before the next launch: its window stays closed and is forgotten.
    shell->sessions().quit();
    settle(50); // not an outcome: the quit's posted work ends before the shell goes
    delete shell;
    shell = nullptr;
    {
        store::RealmRef store = realm();
        model::AccountLists lists = model::AccountLists::getOrCreate(*store, kDemoId);
        ASSERT_TRUE(model::writeOrLog(*store, "test", [&] {
            store::List stored = lists.lists().list();
            for (qsizetype i = 0; i < stored.count(); ++i)
                if (model::TwitterList(stored.at(i)).id() == goneId)
                    stored.remove(i--);
        }));
    }
    launch();
    ASSERT_TRUE(launched);
    EXPECT_EQ(listIdsShown(), QStringList{keptId});
    ASSERT_NE(mainScene(), nullptr);
    EXPECT_NE(mainView(mainScene()), nullptr) << "the main window opens as before";
    const QList<UserActivity> stored = SceneSessions::storedActivities();
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0].activityType, ActivityTypes::main);
    EXPECT_EQ(stored[1].userInfo.value(ActivityKeys::listId).toString(), keptId);
}

TEST_F(LayoutWindowTest, OnlyStoredWindowsThatAreGoneStillOpenTheMainWindow) {
    ASSERT_NE(signedInMainScene(), nullptr);
    shell->sessions().quit();
    settle(50); // not an outcome: the quit's posted work ends before the shell goes
    delete shell;
    shell = nullptr;
    const QVariantList onlyGone{
        QVariantMap{{QStringLiteral("type"), ActivityTypes::column},
                    {QStringLiteral("userInfo"),
                     QVariantMap{{ActivityKeys::accountId, kDemoId}, {ActivityKeys::listId, QStringLiteral("404")}}}}};
    nuvra::platform::UserDefaults::standard().setValue(QString(SceneSessions::settingsKey), onlyGone);
    launch();
    ASSERT_TRUE(launched);
    EXPECT_TRUE(columnScenes().isEmpty());
    ASSERT_NE(mainScene(), nullptr);
    EXPECT_EQ(mainScene()->accountId(), kDemoId);
    EXPECT_TRUE(mainScene()->window()->isVisible());
}

} // namespace
