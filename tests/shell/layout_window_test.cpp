// The application with its real window layouts, in-process against the local service: the event
// banner of the main window rests where the layout puts it (beside the sidebar's compose button),
// in the column strip and in the compact window; a column window comes back after a quit and a new
// launch, and one whose list is gone since does not; windows come back where they were and as
// large, a search window with its results; what is written in a compose window outlives a crash,
// and a draft saved at the quit leaves no composer behind; a column's reading position is written
// soon after its scrolling rests.
#include "ShellFixture.h"

#include "app/EventAlertView.h"
#include "app/EventBannerHost.h"
#include "compose_screens/ComposeTextField.h"
#include "compose_screens/ComposeViewController.h"
#include "kit/SearchBar.h"
#include "platform/CloudKeyValueStore.h"
#include "shell/ColumnSceneDelegate.h"
#include "shell/ComposeSceneDelegate.h"
#include "status/QuotedStatusView.h"
#include "timeline_screens/SearchResultView.h"
#include "timeline_screens/SearchView.h"
#include "timelines/Marker.h"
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
#include "platform/SettingsKeys.h"
#include "status/StatusTableViewCell.h"
#include "timeline_screens/ToolbarAvatarView.h"
#include "timeline_screens/TimelineView.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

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
        nuvra::platform::UserDefaults::standard().remove(QString(nuvra::platform::SettingsKeys::kUseCompactLayout));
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
        waitForQueuedWork(); // not an outcome: the quit's posted work ends before the shell goes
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
        if (!scene || !shelltest::signInThroughWelcomeScreen(scene))
            return nullptr;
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

    static QList<ComposeSceneDelegate*> composeScenes() {
        QList<ComposeSceneDelegate*> found;
        for (SceneDelegate* scene : shell->sessions().scenes())
            if (auto* compose = qobject_cast<ComposeSceneDelegate*>(scene))
                found << compose;
        return found;
    }

    // The demo account's stored drafts with this text.
    static int storedDrafts(const QString& text) {
        store::RealmRef store = realm();
        store->refresh();
        return int(store->objects(QStringLiteral("StatusUpdateDraft"))
                       .filter(QStringLiteral("accountId == %@ AND text == %@"), {kDemoId, text})
                       .count());
    }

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
        nuvra::platform::UserDefaults::standard().setValue(QString(nuvra::platform::SettingsKeys::kUseCompactLayout),
                                                           c.compact);
        nuvra::platform::NotificationCenter::defaultCenter().post(QString(layout::kMainLayoutChangeNotification),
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

// The first sidebar the main window shows asks the desktop bridge for the sidebar material behind
// the window's content, which then lies behind everything the window shows; the sidebar of the
// other layout asks no second one.
TEST_F(LayoutWindowTest, TheFirstSidebarPutsTheSidebarMaterialBehindTheMainWindowOnce) {
    MainSceneDelegate* scene = signedInMainScene();
    ASSERT_NE(scene, nullptr);
    DesktopWindow* window = scene->window();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    layout::MainViewController* root = mainView(scene);
    ASSERT_NE(root, nullptr);
    const auto materials = [&] {
        return window->findChildren<QWidget*>(QStringLiteral("SidebarEffectView"), Qt::FindDirectChildrenOnly);
    };
    ASSERT_TRUE(waitFor([&] { return materials().size() == 1; }, 5000));
    const QObjectList stack = window->children(); // bottom first
    EXPECT_LT(stack.indexOf(materials().front()), stack.indexOf(window->rootViewController()));

    const bool compact = nuvra::platform::UserDefaults::standard()
                             .boolValue(QString(nuvra::platform::SettingsKeys::kUseCompactLayout))
                             .value_or(false);
    const QPointer<layout::DesktopWindowLayout> before = root->currentViewController();
    nuvra::platform::UserDefaults::standard().setValue(QString(nuvra::platform::SettingsKeys::kUseCompactLayout),
                                                       !compact);
    nuvra::platform::NotificationCenter::defaultCenter().post(QString(layout::kMainLayoutChangeNotification), nullptr);
    ASSERT_TRUE(waitFor([&] { return root->currentViewController() && !before; }));
    ASSERT_TRUE(waitFor([&] { return root->currentViewController()->isVisible(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(materials().size(), 1);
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
    nuvra::platform::NotificationCenter::defaultCenter().post(QString(layout::kMainLayoutChangeNotification), nullptr);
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
    waitForQueuedWork(); // nothing more must come: a second report would be queued by the paint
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
    waitForQueuedWork(); // not an outcome: the quit's posted work ends before the shell goes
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
    EXPECT_EQ(stored[0].activityType, ActivityTypes::kMain);
    EXPECT_EQ(stored[1].userInfo.value(ActivityKeys::kListId).toString(), keptId);
}

TEST_F(LayoutWindowTest, OnlyStoredWindowsThatAreGoneStillOpenTheMainWindow) {
    ASSERT_NE(signedInMainScene(), nullptr);
    shell->sessions().quit();
    waitForQueuedWork(); // not an outcome: the quit's posted work ends before the shell goes
    delete shell;
    shell = nullptr;
    const QVariantList onlyGone{
        QVariantMap{{QStringLiteral("type"), ActivityTypes::kColumn},
                    {QStringLiteral("userInfo"), QVariantMap{{ActivityKeys::kAccountId, kDemoId},
                                                             {ActivityKeys::kListId, QStringLiteral("404")}}}}};
    nuvra::platform::UserDefaults::standard().setValue(QString(SceneSessions::kSettingsKey), onlyGone);
    launch();
    ASSERT_TRUE(launched);
    EXPECT_TRUE(columnScenes().isEmpty());
    ASSERT_NE(mainScene(), nullptr);
    EXPECT_EQ(mainScene()->accountId(), kDemoId);
    EXPECT_TRUE(mainScene()->window()->isVisible());
}

// A window sized and placed by the user, the main one and a search column window with the results
// of a query, comes back at the next launch where it was, as large, with the same results.
TEST_F(LayoutWindowTest, WindowsComeBackWhereTheyWereAndAsLargeTheSearchWindowWithItsResults) {
    MainSceneDelegate* scene = signedInMainScene();
    ASSERT_NE(scene, nullptr);
    scene->window()->resize(1500, 950);
    scene->window()->move(40, 30);
    const model::Account account = model::Account::find(*realm(), kDemoId);
    SceneOpeners::openColumnWindow(account, model::ColumnType::plain(Kind::search));
    ASSERT_EQ(columnScenes().size(), 1);
    DesktopWindow* searchWindow = columnScenes().first()->window();
    auto* search = searchWindow->findChild<timeline_screens::SearchView*>();
    ASSERT_NE(search, nullptr);
    QLineEdit* field = search->searchBar()->lineEdit();
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("eclipse"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return searchWindow->findChild<timeline_screens::SearchResultView*>() != nullptr; }));
    searchWindow->resize(760, 720);
    searchWindow->move(20, 10);

    quitAndLaunchAgain();
    ASSERT_TRUE(launched);
    ASSERT_NE(mainScene(), nullptr);
    EXPECT_EQ(mainScene()->window()->size(), QSize(1500, 950));
    EXPECT_EQ(mainScene()->window()->pos(), QPoint(40, 30));
    ASSERT_EQ(columnScenes().size(), 1);
    DesktopWindow* restored = columnScenes().first()->window();
    EXPECT_EQ(restored->size(), QSize(760, 720));
    EXPECT_EQ(restored->pos(), QPoint(20, 10));
    auto* container = restored->findChild<layout::DesktopColumnNavigationController*>();
    ASSERT_NE(container, nullptr);
    auto* results = dynamic_cast<timeline_screens::SearchResultView*>(container->topScreen());
    ASSERT_NE(results, nullptr) << "the search window shows the results it showed";
    EXPECT_EQ(results->query(), QStringLiteral("eclipse"));

    // Back at its root, the window comes back at its root.
    container->pop(false);
    restored->close();
    ASSERT_TRUE(waitFor([] { return columnScenes().isEmpty(); }));
}

// What is typed into a compose window is in the store within a second; the window lost in a crash
// (dropped without any closing step) comes back at the next launch with the text, the picture and
// the quoted status.
TEST_F(LayoutWindowTest, WhatIsWrittenInAComposeWindowComesBackAfterACrash) {
    ASSERT_NE(signedInMainScene(), nullptr);
    const model::Account account = model::Account::find(*realm(), kDemoId);
    model::Status quoted;
    ASSERT_TRUE(waitFor([&] {
        store::RealmRef store = realm();
        store->refresh();
        quoted = model::Status(store->objects(QStringLiteral("Status"))
                                   .filter(QStringLiteral("accountId == %@ AND text != %@"), {kDemoId, QString()})
                                   .first());
        return !quoted.isNull();
    }));
    const QString quotedId = quoted.id();
    SceneOpeners::openComposeWindow(account, {.quoting = quoted});
    ASSERT_EQ(composeScenes().size(), 1);
    compose_screens::ComposeViewController* composer = composeScenes().first()->composer();
    ASSERT_NE(composer, nullptr);
    const QString typed = QStringLiteral("kept through a crash");
    composer->composeField()->setFocus();
    QTest::keyClicks(composer->composeField(), typed);
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    composer->addImage(picture, compose::AttachmentType::image, std::nullopt);
    ASSERT_EQ(composer->attachments().size(), 1);
    const QString pictureFile = composer->attachments().first().url.toLocalFile();
    ASSERT_TRUE(waitFor([&] { return storedDrafts(typed) == 1; }, 5000)) << "written as it is typed";

    // The crash: the windows go without closing, and the application starts again.
    delete shell;
    shell = nullptr;
    launch();
    ASSERT_TRUE(launched);
    ASSERT_EQ(composeScenes().size(), 1);
    composer = composeScenes().first()->composer();
    ASSERT_NE(composer, nullptr);
    EXPECT_EQ(composer->text(), typed);
    ASSERT_EQ(composer->attachments().size(), 1);
    EXPECT_EQ(composer->attachments().first().url.toLocalFile(), pictureFile);
    EXPECT_TRUE(QFile::exists(pictureFile));
    EXPECT_EQ(composer->quoting().id(), quotedId);
    EXPECT_TRUE(composer->quotedStatusView()->isVisible());
    EXPECT_EQ(storedDrafts(typed), 1) << "the composer goes on with the same draft";

    // Sent or discarded, the draft goes.
    composer->close(true);
    ASSERT_TRUE(waitFor([] { return composeScenes().isEmpty(); }));
    EXPECT_EQ(storedDrafts(typed), 0);
}

// "Save draft" chosen when the quit asks: the draft is stored, and the next launch opens no
// composer.
TEST_F(LayoutWindowTest, ADraftSavedAtTheQuitLeavesNoComposerForTheNextLaunch) {
    ASSERT_NE(signedInMainScene(), nullptr);
    const model::Account account = model::Account::find(*realm(), kDemoId);
    SceneOpeners::openComposeWindow(account);
    ASSERT_EQ(composeScenes().size(), 1);
    compose_screens::ComposeViewController* composer = composeScenes().first()->composer();
    const QString typed = QStringLiteral("saved at the quit");
    composer->composeField()->setFocus();
    QTest::keyClicks(composer->composeField(), typed);

    // Quit as the user does, inside the application's event loop: the composer asks first, and
    // "Save draft" is all the quit needs.
    bool saved = false;
    QTimer::singleShot(0, &shell->sessions(), [&] {
        shell->sessions().quit();
        QMessageBox* box = nullptr;
        if (!waitFor(
                [&] {
                    box = composer->findChild<QMessageBox*>();
                    return box && box->isVisible();
                },
                10000))
            return QCoreApplication::exit(3);
        for (QAbstractButton* button : box->buttons())
            if (button->text() == QStringLiteral("Save draft"))
                QTest::mouseClick(button, Qt::LeftButton);
        saved = true;
    });
    // Only keeps a broken quit from hanging the run.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(2); });
    guard.start(20000);
    const int exitCode = QCoreApplication::exec();
    guard.stop();
    ASSERT_EQ(exitCode, 0) << "Quit did not quit";
    ASSERT_TRUE(saved);
    delete shell;
    shell = nullptr;
    EXPECT_EQ(storedDrafts(typed), 1);
    for (const UserActivity& activity : SceneSessions::storedActivities())
        EXPECT_NE(activity.activityType.toStdString(), ActivityTypes::kCompose.toStdString());

    launch();
    ASSERT_TRUE(launched);
    EXPECT_TRUE(composeScenes().isEmpty()) << "no empty composer comes back";
    ASSERT_NE(mainScene(), nullptr);
}

// The home column scrolled and left to rest: its reading position is in the cloud key-value file a
// few seconds later, with no quit or hide needed.
TEST_F(LayoutWindowTest, AColumnsReadingPositionIsWrittenSoonAfterItsScrollingRests) {
    MainSceneDelegate* scene = signedInMainScene();
    ASSERT_NE(scene, nullptr);
    timeline_screens::TimelineView* home = nullptr;
    ASSERT_TRUE(waitFor([&] {
        for (auto* view : scene->window()->findChildren<timeline_screens::TimelineView*>())
            if (view->isVisible() && view->column() && view->column()->columnType() &&
                view->column()->columnType()->kind() == Kind::hometimeline && view->controller()->count() > 30)
                home = view;
        return home != nullptr;
    }));
    QScrollBar* bar = home->tableView()->verticalScrollBar();
    ASSERT_TRUE(waitFor([&] { return bar->maximum() > 2000; }));
    bar->setValue(1500);
    std::optional<QString> topId;
    ASSERT_TRUE(waitFor([&] {
        const std::optional<timelines::TableScrollState> state = home->scrollState();
        if (state && state->cellId != home->controller()->rowIdentifier(0))
            topId = state->cellId;
        return topId.has_value();
    }));
    const QString file = nuvra::platform::CloudKeyValueStore::defaultStore().filePath();
    const QString key = kDemoId + QStringLiteral("-timeline");
    EXPECT_TRUE(waitFor(
        [&] {
            // Read from the file, as the next launch (or another machine) reads it.
            nuvra::platform::CloudKeyValueStore onDisk(file);
            const std::optional<QByteArray> bytes = onDisk.dataValue(key);
            const std::optional<timelines::Marker> marker = bytes ? timelines::Marker::decode(*bytes) : std::nullopt;
            return marker && marker->id == *topId;
        },
        10000));
}

} // namespace
