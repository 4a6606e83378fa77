// The touch layouts in the running application: "--idiom phone" starts the real application
// in-process against the local service in the phone layout, where it signs in, reads home in its
// tab, opens a status and goes back; a later launch without the option keeps the layout, and
// "--idiom tablet" switches to the tablet layout.
#include "ShellFixture.h"

#include "layout/ColumnLayoutViewController.h"
#include "layout/ComposeButton.h"
#include "layout/InterfaceIdiom.h"
#include "layout/MainViewController.h"
#include "layout/PhoneLayoutViewController.h"
#include "layout/TabViewController.h"
#include "layout/TabletLayoutViewController.h"
#include "layout/TabsViewController.h"
#include "kit/TableView.h"
#include "shell/LoginViewController.h"
#include "timeline_screens/TimelineView.h"
#include "timelines/TimelineController.h"

#include <QPushButton>
#include <QToolButton>

using namespace nuvra;
using namespace nuvra::shell;

namespace {

// One command line and what readLaunchArguments() must make of it; idiom stays empty when no
// layout is named.
struct ArgumentsCase {
    QStringList arguments;
    std::optional<QString> idiom;
    bool showTouches;
};

// Launches the real application several times over one temporary home and one service. Both are
// static and live for the whole suite, so what one test stores, such as the signed-in account and
// the layout, is there for the next. The tests therefore depend on their order.
class IdiomTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The home is made before the service and before any launch, so that what they store lands
        // in the temporary directory.
        home = shelltest::makeTemporaryHome();
        service = new ServiceProcess();
        // A service that did not start is not reported here; SetUp() fails each test with its
        // error text.
        if (service->isRunning())
            pointClientAtService(*service);
    }
    static void TearDownTestSuite() {
        // The application goes first, because it still uses the service and the home.
        delete shell;
        delete service;
        delete home;
    }
    void SetUp() override { ASSERT_TRUE(service->isRunning()) << service->errorString().toStdString(); }

    // Launches the application as the command line asks, after the previous launch has quit.
    static bool launch(const QStringList& arguments) {
        // The old application is destroyed completely, and events still pending are processed,
        // before a new one is built: pointers to scenes and windows from an earlier launch are
        // invalid after this call.
        delete shell;
        shell = nullptr;
        QCoreApplication::processEvents();
        ShellApplication::Options options;
        options.launch.pluginPath = shelltest::pluginPath();
        // The instance server lives under the temporary home, apart from an application that runs
        // outside the test.
        options.instanceServerName = QDir(home->path()).filePath(QStringLiteral("runtime/nuvra-instance"));
        // The program's name is put in front, so the list has the form of a real argument list.
        ShellApplication::readLaunchArguments(QStringList{QStringLiteral("Nuvra")} + arguments, options);
        shell = new ShellApplication(options);
        return shell->launch();
    }
    static MainSceneDelegate* mainScene() {
        const auto mains = shell->sessions().mainScenes();
        return mains.isEmpty() ? nullptr : mains.first();
    }
    // Also null while the login screen is the window's root, so waiting for a non-null result
    // amounts to waiting until the account's own view is shown.
    static layout::MainViewController* mainView(MainSceneDelegate* scene) {
        return scene && scene->window()
                   ? qobject_cast<layout::MainViewController*>(scene->window()->rootViewController())
                   : nullptr;
    }

    static inline QTemporaryDir* home = nullptr;
    static inline ServiceProcess* service = nullptr;
    static inline ShellApplication* shell = nullptr;
};

TEST_F(IdiomTest, TheCommandLineNamesTheLayoutAndTheTouchesOverlay) {
    // The value may follow as its own argument or after an equals sign. A link is not taken for a
    // layout, and an option whose value is missing leaves the idiom unset.
    const ArgumentsCase cases[] = {
        {{QStringLiteral("--idiom"), QStringLiteral("phone")}, QStringLiteral("phone"), false},
        {{QStringLiteral("--idiom=tablet"), QStringLiteral("--show-touches")}, QStringLiteral("tablet"), true},
        {{QStringLiteral("nuvra://tweet?id=1")}, std::nullopt, false},
        {{QStringLiteral("--idiom")}, std::nullopt, false},
    };
    for (const ArgumentsCase& row : cases) {
        SCOPED_TRACE(row.arguments.join(QLatin1Char(' ')).toStdString());
        ShellApplication::Options options;
        ShellApplication::readLaunchArguments(QStringList{QStringLiteral("Nuvra")} + row.arguments, options);
        EXPECT_EQ(options.idiom, row.idiom);
        EXPECT_EQ(options.showTouches, row.showTouches);
    }
    // A touch layout needs the first argument true and the second false; the third then decides,
    // 390 giving the phone and 600 the tablet. These rows do not fix where between the two the
    // border lies.
    EXPECT_EQ(layout::idiomForDevice(true, false, 390), layout::InterfaceIdiom::phone);
    EXPECT_EQ(layout::idiomForDevice(true, false, 600), layout::InterfaceIdiom::tablet);
    EXPECT_EQ(layout::idiomForDevice(true, true, 390), std::nullopt) << "a mouse: the desktop";
    EXPECT_EQ(layout::idiomForDevice(false, false, 390), std::nullopt);
}

TEST_F(IdiomTest, ThePhoneLayoutSignsInReadsHomeInItsTabOpensAStatusAndGoesBack) {
    ASSERT_TRUE(launch({QStringLiteral("--idiom"), QStringLiteral("phone")}));
    // The layout from the command line is stored at launch, which is what the next test builds on.
    EXPECT_EQ(layout::storedInterfaceIdiom(), layout::InterfaceIdiom::phone);
    MainSceneDelegate* scene = mainScene();
    ASSERT_NE(scene, nullptr);
    auto* login = qobject_cast<LoginViewController*>(scene->window()->rootViewController());
    ASSERT_NE(login, nullptr) << "a fresh home starts at the welcome screen";
    ASSERT_TRUE(waitFor([&] { return login->signInButton()->isVisible(); }));
    QTest::mouseClick(login->signInButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return mainView(scene) != nullptr; }));

    auto* phone = qobject_cast<layout::PhoneLayoutViewController*>(mainView(scene)->layoutWidget());
    ASSERT_NE(phone, nullptr) << "the window shows the phone layout";
    layout::TabsViewController* tabs = phone->tabsViewController();
    ASSERT_FALSE(tabs->tabs().empty());
    layout::TabViewController* homeTab = tabs->currentViewController();
    ASSERT_EQ(homeTab->columnType().kind(), model::ColumnType::Kind::hometimeline);
    auto* timeline = qobject_cast<timeline_screens::TimelineView*>(homeTab->rootScreen());
    ASSERT_NE(timeline, nullptr);
    // The rows come from the service after signing in, hence the longer limit.
    ASSERT_TRUE(waitFor([&] { return timeline->controller()->count() > 0; }, 20000)) << "home shows nothing";
    // Rows can be there while the loading view still covers them, so both are awaited before a key
    // is sent.
    ASSERT_TRUE(waitFor([&] { return timeline->isVisible() && !timeline->loadingView()->isVisible(); }));

    // The top row opens its status in the tab; the compose button gives way to the status's actions.
    const QString topId = timeline->controller()->statusAt(0).id();
    kit::TableView* table = timeline->tableView();
    table->setFocus();
    table->selectRow(kit::IndexPath{0, 0});
    QTest::keyClick(table, Qt::Key_Return);
    // A count of 2 is the timeline at the root plus the status pushed on top.
    ASSERT_TRUE(waitFor([&] { return homeTab->count() == 2; })) << "no status opened";
    EXPECT_FALSE(tabs->composeButton()->isVisible());
    EXPECT_NE(homeTab->topScreen(), timeline);

    // Back: the timeline again, with its compose button.
    ASSERT_TRUE(waitFor([&] { return homeTab->backButton()->isVisible(); }));
    // Clicked only once visible, as the button need not be there the moment the status is pushed.
    QTest::mouseClick(homeTab->backButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return homeTab->count() == 1 && tabs->composeButton()->isVisible(); }));
    // The very same view object is on top again, not a rebuilt one, and its first row is
    // unchanged.
    EXPECT_EQ(homeTab->topScreen(), timeline);
    EXPECT_EQ(timeline->controller()->statusAt(0).id(), topId);
    EXPECT_FALSE(scene->window()->grab().isNull());
}

TEST_F(IdiomTest, ALaterLaunchKeepsTheLayoutAndTabletSwitchesToTheTabletLayout) {
    // Needs the account the previous test signed in.
    ASSERT_TRUE(launch({}));
    // Nothing signs in during this launch: the main view can appear only because the account was
    // kept in the shared home.
    MainSceneDelegate* scene = mainScene();
    ASSERT_TRUE(waitFor([&] { return mainView(scene) != nullptr; })) << "the signed-in account's window";
    EXPECT_TRUE(qobject_cast<layout::PhoneLayoutViewController*>(mainView(scene)->layoutWidget()));

    ASSERT_TRUE(launch({QStringLiteral("--idiom"), QStringLiteral("tablet")}));
    // Fetched again after each launch, because launch() has deleted the previous application along
    // with its scenes.
    scene = mainScene();
    ASSERT_TRUE(waitFor([&] { return mainView(scene) != nullptr; }));
    auto* tablet = qobject_cast<layout::TabletLayoutViewController*>(mainView(scene)->layoutWidget());
    ASSERT_NE(tablet, nullptr);
    EXPECT_FALSE(tablet->columnsViewController()->columns().empty());

    ASSERT_TRUE(launch({QStringLiteral("--idiom=desktop")}));
    scene = mainScene();
    ASSERT_TRUE(waitFor([&] { return mainView(scene) != nullptr; }));
    // Neither touch layout is expected now: the main view has a current controller, as the
    // keyboard tests of the desktop layout also use it.
    EXPECT_TRUE(mainView(scene)->currentViewController()) << "the desktop strip";
}

} // namespace
