// The appearance screen with its preview, the settings list, About and the theme change's fade,
// driven by clicks, against a real store.
#include "timelines/TimelinesFixture.h"

#include "app/ThemeTransition.h"
#include "kit/Motion.h"
#include "kit/NavigationStack.h"
#include "kit/StepSlider.h"
#include "kit/Switch.h"
#include "platform/NotificationCenter.h"
#include "platform/Settings.h"
#include "platform/UserDefaults.h"
#include "settings/Default.h"
#include "settings_screens/AboutViewController.h"
#include "settings_screens/AppIcon.h"
#include "settings_screens/AppearanceSettingsViewController.h"
#include "settings_screens/GeneralSettings.h"
#include "settings_screens/GestureSettingViewController.h"
#include "settings_screens/ProductInfo.h"
#include "kit/FormControlRows.h"
#include "kit/FormValueRow.h"
#include "settings_screens/SettingsForm.h"
#include "settings_screens/SettingsScreensDelegate.h"
#include "settings_screens/SettingsViewController.h"
#include "settings_screens/ThemeSettingViewController.h"
#include "status/StatusMediaView.h"
#include "status/StatusTableViewCell.h"

#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <qpa/qwindowsysteminterface.h>

using namespace timelinestest;
using namespace nuvra::settings_screens;

namespace {

namespace Keys = nuvra::platform::SettingsKeys;

// The window's side of the screens: what they asked for, in order.
struct RecordingDelegate : SettingsScreensDelegate {
    QStringList asked;
    QStringList browsers;
    void presentColumnsEditor(const model::Account& account) override { asked << "columns " + account.id(); }
    void showProfile(const QString& screenName, const model::Account& account) override {
        asked << "profile " + screenName + " as " + account.id();
    }
    QStringList installedBrowsers() const override { return browsers; }
    bool offersColumnCount() const override { return columnCount; }
    bool columnCount = false;
    void openLink(const QUrl& url) override { asked << "open " + url.toString(QUrl::FullyEncoded); }
};

void clickRow(QWidget* row) {
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(20, row->height() / 2));
}

// One notch of the wheel (down for a negative turn) at a point of the window, as the desktop
// sends it: the window hands it to the widget under the point, and what that one ignores goes on
// to its parents.
void turnWheel(QWidget* window, QPoint at, int turn) {
    QWindowSystemInterface::handleWheelEvent(window->windowHandle(), QPointF(at), QPointF(window->mapToGlobal(at)),
                                             QPoint(), QPoint(0, turn));
    QWindowSystemInterface::flushWindowSystemEvents();
}

// The preview's status shows one picture, the application's sample, drawn in its strip.
void expectTheSamplePicture(status::StatusTableViewCell* cell) {
    const QImage sample(QStringLiteral(":/nuvra/media_preview.png"));
    ASSERT_FALSE(sample.isNull());
    ASSERT_TRUE(cell->mediaView()->isVisible());
    nuvra::kit::ImageView* tile = cell->mediaView()->views()[0];
    ASSERT_TRUE(tile->isVisible());
    ASSERT_FALSE(cell->mediaView()->views()[1]->isVisible());
    ASSERT_GT(tile->height(), 40);
    // The tile is drawn in the sample's proportions, so its middle is the sample's middle.
    const QColor drawn = tile->grab().toImage().pixelColor(tile->width() / 2, tile->height() / 2);
    const QColor expected = sample.pixelColor(sample.width() / 2, sample.height() / 2);
    EXPECT_LE(std::abs(drawn.red() - expected.red()) + std::abs(drawn.green() - expected.green()) +
                  std::abs(drawn.blue() - expected.blue()),
              24)
        << drawn.name().toStdString() << " " << expected.name().toStdString();
}

class PanesTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& defaults = platform::UserDefaults::standard();
        for (QLatin1StringView key :
             {Keys::kStatusCellLayout, Keys::kDateFormat, Keys::kShowTweetActions, Keys::kFullsizeMedia,
              Keys::kRoundAvatar, Keys::kTextSize, Keys::kColumnSize, Keys::kWebBrowser, Keys::kSyncReadingPosition,
              Keys::kUseSmallColumns, Keys::kAlternateIconName})
            defaults.remove(QString(key));
        account_ = model::Account::make();
        account_.setId(QStringLiteral("42"));
        account_.setScreenName(QStringLiteral("reader"));
        stack_ = std::make_unique<nuvra::kit::NavigationStack>();
        stack_->resize(520, 900);
        stack_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(stack_.get()));
    }
    template <class Screen>
    Screen* push(Screen* screen) {
        stack_->setRoot(screen);
        return screen;
    }

    StoreFolder store_;
    model::Account account_;
    RecordingDelegate delegate_;
    std::unique_ptr<nuvra::kit::NavigationStack> stack_;
};

TEST_F(PanesTest, AppearanceStoresEachChangeAnnouncesItAndRebuildsThePreview) {
    auto* screen = push(new AppearanceSettingsViewController);
    std::map<QString, std::vector<const QObject*>> posted;
    std::vector<platform::NotificationToken> tokens;
    for (const QString& name :
         {QStringLiteral("AvatarView_shapeChange"), QStringLiteral("TestSizeChange"),
          QStringLiteral("StatusTableViewCell_LayoutChange"), QStringLiteral("TimestampLabel_formatChange")})
        tokens.push_back(platform::NotificationCenter::defaultCenter().addObserver(
            name, [&posted, name](const platform::Notification& n) { posted[name].push_back(n.object); }));

    // The preview: the sample status in the real cell, ten minutes old, with the header 24 taller.
    QPointer<status::StatusTableViewCell> preview = screen->previewCell();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->name()->text(), QStringLiteral("Nuvra"));
    EXPECT_TRUE(preview->timestamp()->text().contains(QLatin1String("10")));
    ASSERT_TRUE(waitFor([&] { return screen->previewContainer()->height() == preview->height() + 24; }));
    expectTheSamplePicture(preview);

    // Switches: each stores its boolean and posts with the screen as sender.
    struct Switch {
        kit::FormSwitchRow* row;
        QLatin1StringView key;
        QString notification;
    };
    const Switch switches[] = {
        {screen->roundAvatarsRow(), Keys::kRoundAvatar, QStringLiteral("AvatarView_shapeChange")},
        {screen->fullsizeMediaRow(), Keys::kFullsizeMedia, QStringLiteral("StatusTableViewCell_LayoutChange")},
        {screen->tweetActionsRow(), Keys::kShowTweetActions, QStringLiteral("StatusTableViewCell_LayoutChange")},
    };
    EXPECT_FALSE(screen->tweetActionsRow()->toggle()->isChecked()) << "no tweet actions until chosen";
    EXPECT_FALSE(preview->showsActionBar());
    for (const Switch& s : switches) {
        const bool was = s.row->toggle()->isChecked();
        const size_t before = posted[s.notification].size();
        QTest::mouseClick(s.row->toggle(), Qt::LeftButton);
        EXPECT_EQ(platform::UserDefaults::standard().boolValue(QString(s.key)), !was) << s.key.data();
        ASSERT_EQ(posted[s.notification].size(), before + 1) << s.key.data();
        EXPECT_EQ(posted[s.notification].back(), screen);
    }
    // Tweet actions, off until chosen, now on: the preview was rebuilt with the action bar, and the
    // header follows its taller row.
    EXPECT_TRUE(preview.isNull()) << "a new preview";
    EXPECT_TRUE(screen->previewCell()->showsActionBar());
    ASSERT_TRUE(waitFor([&] { return screen->previewContainer()->height() == screen->previewCell()->height() + 24; }));

    // Layout: "Wide" stores 1, posts with no sender, moves the check and rebuilds the preview.
    screen->form()->ensureWidgetVisible(screen->layoutRows()[1]);
    clickRow(screen->layoutRows()[1]);
    EXPECT_EQ(settings::Default::kStatusCellLayout.get(), 1);
    EXPECT_EQ(posted["StatusTableViewCell_LayoutChange"].back(), nullptr);
    EXPECT_TRUE(screen->layoutRows()[1]->isChecked());
    EXPECT_FALSE(screen->layoutRows()[0]->isChecked());
    EXPECT_EQ(screen->previewCell()->layout(), status::StatusCellLayout::wide);
    expectTheSamplePicture(screen->previewCell());

    // Text size: the step slider, moved with the pointer and let go: stored and posted once.
    kit::StepSlider* slider = screen->textSizeRow()->slider();
    screen->form()->ensureWidgetVisible(slider);
    const QPoint three = slider->positionOf(3).toPoint();
    QTest::mousePress(slider, Qt::LeftButton, {}, slider->positionOf(0).toPoint());
    QTest::mouseMove(slider, three);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, three);
    EXPECT_EQ(platform::settings::textSize(), 3);
    ASSERT_EQ(posted["TestSizeChange"].size(), 1u);
    ASSERT_TRUE(waitFor([&] { return screen->previewContainer()->height() == screen->previewCell()->height() + 24; }));

    // Date format: nothing stored checks "Relative"; "Absolute" is stored and takes the check.
    EXPECT_TRUE(screen->dateFormatRows()[1]->isChecked());
    screen->form()->ensureWidgetVisible(screen->dateFormatRows()[0]);
    clickRow(screen->dateFormatRows()[0]);
    EXPECT_EQ(platform::UserDefaults::standard().stringValue(QString(Keys::kDateFormat)), QStringLiteral("absolute"));
    EXPECT_TRUE(screen->dateFormatRows()[0]->isChecked());
    EXPECT_FALSE(screen->dateFormatRows()[1]->isChecked());
    EXPECT_EQ(posted["TimestampLabel_formatChange"].back(), screen);

    // The theme row opens the theme screen in the same stack.
    clickRow(screen->themeRow());
    EXPECT_NE(qobject_cast<ThemeSettingViewController*>(stack_->topScreen()), nullptr);
}

TEST_F(PanesTest, TheSettingsListOffersInstalledBrowsersAndOpensItsScreens) {
    // A stored browser that is not installed becomes the desktop's default at once.
    settings::Default::kWebBrowser.set(QStringLiteral("brave"));
    delegate_.browsers = {QStringLiteral("firefox")};
    auto* screen = push(new SettingsViewController(account_, &delegate_));
    QStringList titles;
    for (const auto& [title, id] : screen->browsers())
        titles << title;
    EXPECT_EQ(titles, (QStringList{"Nuvra", "Default Browser", "Firefox"}));
    EXPECT_EQ(settings::Default::kWebBrowser.get(), QStringLiteral("safari"));
    EXPECT_TRUE(screen->browserRows()[1]->isChecked());
    screen->form()->ensureWidgetVisible(screen->browserRows()[2]);
    clickRow(screen->browserRows()[2]);
    EXPECT_EQ(settings::Default::kWebBrowser.get(), QStringLiteral("firefox"));
    EXPECT_TRUE(screen->browserRows()[2]->isChecked());
    EXPECT_FALSE(screen->browserRows()[1]->isChecked());

    // Sync posts nothing and stores its boolean.
    const bool sync = screen->syncRow()->toggle()->isChecked();
    QTest::mouseClick(screen->syncRow()->toggle(), Qt::LeftButton);
    EXPECT_EQ(platform::settings::syncReadingPosition(), !sync);

    // The icon strip changes the application's icon; the first button restores the primary one.
    IconPickerViewCell* icons = screen->iconRow();
    ASSERT_EQ(icons->buttons().size(), 5u);
    screen->form()->ensureWidgetVisible(icons);
    QTest::mouseClick(icons->buttons().back(), Qt::LeftButton);
    const QImage last = QApplication::windowIcon().pixmap(32, 32).toImage();
    EXPECT_EQ(last, IconPickerViewCell::iconAt(4).pixmap(32, 32).toImage());
    QTest::mouseClick(icons->buttons().front(), Qt::LeftButton);
    EXPECT_EQ(QApplication::windowIcon().pixmap(32, 32).toImage(),
              IconPickerViewCell::iconAt(0).pixmap(32, 32).toImage());
    EXPECT_NE(last, QApplication::windowIcon().pixmap(32, 32).toImage());

    // Columns go to the window; the other rows push their screens here.
    clickRow(screen->columnsRow());
    EXPECT_EQ(delegate_.asked, QStringList{"columns 42"});
    clickRow(screen->gesturesRow());
    EXPECT_NE(qobject_cast<GestureSettingViewController*>(stack_->topScreen()), nullptr);
    stack_->pop(false);
    screen->form()->ensureWidgetVisible(screen->aboutRow());
    clickRow(screen->aboutRow());
    EXPECT_NE(qobject_cast<AboutViewController*>(stack_->topScreen()), nullptr);
    EXPECT_EQ(SettingsViewController::version(),
              QStringLiteral("Nuvra ") + ProductInfo::shortVersion() + " (" + ProductInfo::buildNumber() + ")");
}

// The chosen icon outlasts the run: it is stored, a later start puts it on the windows again, and
// the user's desktop entry names a picture of it; the primary icon takes both back.
TEST_F(PanesTest, TheChosenAppIconIsKeptAcrossStartsAndGivenToTheDesktopEntry) {
    const auto pictureOf = [](const QIcon& icon) { return icon.pixmap(32, 32).toImage(); };
    auto* screen = push(new SettingsViewController(account_, &delegate_));
    IconPickerViewCell* icons = screen->iconRow();
    screen->form()->ensureWidgetVisible(icons);
    QTest::mouseClick(icons->buttons().back(), Qt::LeftButton);
    EXPECT_EQ(pictureOf(QApplication::windowIcon()), pictureOf(IconPickerViewCell::iconAt(4)));

    QApplication::setWindowIcon(QIcon()); // a new start
    AppIcon::applyStored();
    EXPECT_EQ(pictureOf(QApplication::windowIcon()), pictureOf(IconPickerViewCell::iconAt(4)));

    QSettings entry(AppIcon::desktopEntryPath(), QSettings::IniFormat);
    const QString iconFile = entry.value(QStringLiteral("Desktop Entry/Icon")).toString();
    EXPECT_EQ(iconFile, AppIcon::iconFilePath(4));
    EXPECT_EQ(entry.value(QStringLiteral("Desktop Entry/Exec")).toString(), QStringLiteral("Nuvra %u"));
    EXPECT_EQ(entry.value(QStringLiteral("Desktop Action TweetAction/Icon")).toString(),
              QStringLiteral("document-new"));
    const QImage written(iconFile);
    ASSERT_FALSE(written.isNull());
    EXPECT_EQ(written.scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).pixelColor(16, 2),
              pictureOf(IconPickerViewCell::iconAt(4)).pixelColor(16, 2));

    QTest::mouseClick(icons->buttons().front(), Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(AppIcon::desktopEntryPath()));
    EXPECT_FALSE(QFile::exists(iconFile));
    QApplication::setWindowIcon(QIcon());
    AppIcon::applyStored();
    EXPECT_EQ(pictureOf(QApplication::windowIcon()), pictureOf(IconPickerViewCell::iconAt(0)));

    // A desktop entry of the user's own stays as it is.
    QFile own(AppIcon::desktopEntryPath());
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write("[Desktop Entry]\nName=Mine\nIcon=mine\n");
    own.close();
    QTest::mouseClick(icons->buttons()[2], Qt::LeftButton);
    QTest::mouseClick(icons->buttons().front(), Qt::LeftButton);
    ASSERT_TRUE(own.open(QIODevice::ReadOnly));
    EXPECT_EQ(own.readAll(), QByteArray("[Desktop Entry]\nName=Mine\nIcon=mine\n"));
    own.remove();
}

// The column count is a choice only where the layout has one (the tablet's): its switch comes
// first, stores the choice and announces it once a change; elsewhere the list starts with Columns.
TEST_F(PanesTest, UseSmallColumnsLeadsTheListWhereTheLayoutOffersAColumnCount) {
    int announced = 0;
    const platform::NotificationToken token = platform::NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("PadLayoutViewController_columnsUpdated"), [&](const platform::Notification&) { ++announced; });
    for (const bool offered : {false, true}) {
        delegate_.columnCount = offered;
        auto* screen = push(new SettingsViewController(account_, &delegate_));
        const QWidget* first = screen->form()->rows(0).front();
        if (!offered) {
            EXPECT_EQ(screen->smallColumnsRow(), nullptr);
            EXPECT_EQ(first, screen->columnsRow());
            continue;
        }
        ASSERT_NE(screen->smallColumnsRow(), nullptr);
        EXPECT_EQ(first, screen->smallColumnsRow());
        EXPECT_EQ(screen->smallColumnsRow()->label()->text(), QStringLiteral("Use Small Columns"));
        EXPECT_TRUE(screen->smallColumnsRow()->toggle()->isChecked()) << "three columns until chosen otherwise";
        for (const bool expected : {false, true}) {
            QTest::mouseClick(screen->smallColumnsRow()->toggle(), Qt::LeftButton);
            EXPECT_EQ(platform::UserDefaults::standard().boolValue(QString(Keys::kUseSmallColumns)), expected);
        }
        EXPECT_EQ(announced, 2);
    }
}

TEST_F(PanesTest, AboutShowsTheVersionAndItsLinksLeaveOnlyAsWebOrMailAddresses) {
    auto* screen = push(new AboutViewController(account_, &delegate_));
    EXPECT_EQ(screen->versionLabel()->text(), QStringLiteral("Nuvra ") + ProductInfo::shortVersion());
    EXPECT_EQ(screen->byLabel()->text(), QStringLiteral("by ") + ProductInfo::makerName());
    EXPECT_FALSE(screen->rateButton()->isEnabled()) << "no store page in this build";

    clickRow(screen->feedbackRow());
    clickRow(screen->serviceAccountRow());
    clickRow(screen->makerRow());
    // No page of the maker's other applications in this build: no row that would do nothing.
    EXPECT_EQ(screen->moreAppsRow(), nullptr);
    EXPECT_EQ(screen->form()->sectionCount(), 2);
    ASSERT_EQ(delegate_.asked.size(), 3);
    EXPECT_TRUE(delegate_.asked[0].startsWith("open mailto:" + ProductInfo::feedbackAddress() + "?subject=Nuvra%20"));
    EXPECT_EQ(delegate_.asked[1], "profile " + ProductInfo::serviceAccountScreenName() + " as 42");
    EXPECT_EQ(delegate_.asked[2], "profile " + ProductInfo::makerScreenName() + " as 42");

    struct Link {
        const char* url;
        bool opens;
    };
    const Link links[] = {{"https://example.org/nuvra", true},  {"http://example.org", true},
                          {"mailto:someone@example.org", true}, {"file:///etc/passwd", false},
                          {"javascript:alert(1)", false},       {"nuvra-auth://callback", false}};
    for (const Link& link : links)
        EXPECT_EQ(screen->openLink(QUrl(QString::fromLatin1(link.url))), link.opens) << link.url;
    EXPECT_EQ(delegate_.asked.size(), 6);
}

TEST(ProductInfoTest, TheFeedbackLinkNamesVersionBuildAndSystem) {
    EXPECT_EQ(ProductInfo::feedbackMailLink("help@example.org", "1.2", "34", "Linux", "12"),
              QStringLiteral("mailto:help@example.org?subject=Nuvra%201.2%20(34)%20[Linux%2012]"));
    EXPECT_EQ(ProductInfo::feedbackMailLink("help@example.org", "2.1", "340", "Debian GNU/Linux", "12.4"),
              QStringLiteral("mailto:help@example.org?subject=Nuvra%202.1%20(340)%20[Debian%20GNU%2FLinux%2012.4]"));
    EXPECT_TRUE(ProductInfo::feedbackMailLink("help@example.org", "", "34", "Linux", "12").isEmpty());
}

TEST_F(PanesTest, AThemeChangeFadesEachWindowUnlessMotionIsReduced) {
    kit::setReducedMotionOverride(false);
    qunsetenv("NUVRA_REDUCED_MOTION");
    app::Theme::apply();
    EXPECT_EQ(app::ThemeTransition::fadingWindowCount(), 1) << "the shown window fades";
    ASSERT_TRUE(waitFor([] { return app::ThemeTransition::fadingWindowCount() == 0; }));

    kit::setReducedMotionOverride(true);
    int restyled = 0;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("theme_changed"), [&](const platform::Notification&) { ++restyled; });
    app::Theme::apply();
    EXPECT_EQ(restyled, 1) << "restyled at once";
    EXPECT_EQ(app::ThemeTransition::fadingWindowCount(), 0) << "no fade under reduced motion";
    kit::setReducedMotionOverride(std::nullopt);
}

TEST_F(PanesTest, TheWheelScrollsTheGeneralPanePastItsSlidersAndMovesOnlyAFocusedOne) {
    auto* pane = push(new GeneralSettings(new Settings, nullptr));
    stack_->resize(520, 420);
    QScrollBar* bar = pane->form()->verticalScrollBar();
    ASSERT_TRUE(waitFor([&] { return bar->maximum() > 0; })) << "the pane is taller than its window";
    struct Case {
        const char* name;
        kit::FormSliderRow* row;
        int start;
    };
    const Case cases[] = {{"column size", pane->columnSizeRow(), 360}, {"text size", pane->textSizeRow(), 0}};
    for (const Case& c : cases) {
        kit::StepSlider* slider = c.row->slider();
        ASSERT_EQ(slider->value(), c.start) << c.name;
        // The slider's thumb under the pointer.
        pane->form()->ensureWidgetVisible(slider, 0, 150);
        const QPoint at = slider->mapTo(stack_.get(), slider->positionOf(slider->value()).toPoint());
        ASSERT_EQ(stack_->childAt(at), slider) << c.name;
        int scrolls = 0;
        for (const int turn : {-120, 120}) {
            const int scrolled = bar->value();
            const bool canScroll = turn < 0 ? scrolled < bar->maximum() : scrolled > bar->minimum();
            turnWheel(stack_.get(), at, turn);
            if (canScroll) {
                EXPECT_NE(bar->value(), scrolled) << c.name << ": the pane scrolls";
                ++scrolls;
            }
            EXPECT_EQ(slider->value(), c.start) << c.name;
            // Back where it was, the thumb under the pointer again.
            bar->setValue(scrolled);
        }
        EXPECT_GT(scrolls, 0) << c.name << ": the pane could scroll one way at least";
        // Focused, the slider takes the wheel: a step a notch, stored at once.
        slider->setFocus();
        const int scrolled = bar->value();
        turnWheel(stack_.get(), at, 120);
        EXPECT_EQ(slider->value(), c.start + slider->singleStep()) << c.name;
        EXPECT_EQ(bar->value(), scrolled) << c.name;
    }
    EXPECT_EQ(platform::settings::textSize(), 1);
    EXPECT_EQ(settings::Default::kColumnSize.get(), 390.0);
}

} // namespace
