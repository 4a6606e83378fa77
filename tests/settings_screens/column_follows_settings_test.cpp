// Every control of the general pane and the accent colour wheel changes its setting, an open
// column follows at once, and what was chosen is what the next launch reads.
#include "timeline_screens/ColumnFixture.h"

#include "app/ColorHelpers.h"
#include "layout/DesktopColumnLayoutViewController.h"
#include "app/ThemeSettings.h"
#include "app/ThemeTransition.h"
#include "kit/SegmentedControl.h"
#include "kit/StepSlider.h"
#include "kit/Switch.h"
#include "platform/Settings.h"
#include "platform/UserDefaults.h"
#include "settings/Default.h"
#include "settings_screens/GeneralSettings.h"
#include "kit/FormControlRows.h"
#include "kit/FormValueRow.h"
#include "settings_screens/SettingsForm.h"
#include "settings_screens/ThemeSettingViewController.h"
#include "status/AvatarView.h"

#include <QPushButton>

using namespace columntest;
using nuvra::kit::FormValueRow;
using nuvra::settings_screens::GeneralSettings;
using nuvra::settings_screens::Settings;

namespace {

namespace Keys = nuvra::platform::SettingsKeys;

class ColumnFollowsSettingsTest : public ColumnTest {
protected:
    void SetUp() override {
        auto& defaults = nuvra::platform::UserDefaults::standard();
        for (QLatin1StringView key :
             {Keys::kTextSize, Keys::kStatusCellLayout, Keys::kRoundAvatar, Keys::kUseSystemTintMode,
              Keys::kSelectedThemeStyle, Keys::kTintColor, Keys::kMutedTintColor, Keys::kDateFormat,
              Keys::kUseCompactLayout, Keys::kColumnSize})
            defaults.remove(QString(key));
        app::Theme::reloadResolver();
        ColumnTest::SetUp();
        if (HasFatalFailure())
            return;
        storeOlder(fixtureStatuses(6));
        // The account's column strip, as the main window shows it.
        strip_ = new layout::DesktopColumnLayoutViewController(account_);
        strip_->resize(500, 800);
        strip_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(strip_));
        ASSERT_TRUE(waitFor([&] { return view() && ready(view()) && firstCell(); }));
        pane_ = new GeneralSettings(new Settings, nullptr);
        pane_->resize(500, 900);
        pane_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pane_));
    }
    void TearDown() override {
        delete pane_;
        delete strip_;
        app::ThemeTransition::finishAll();
        ColumnTest::TearDown();
    }
    // The strip's column (a rebuild of the strip makes a new one).
    TimelineView* view() const { return strip_->findChild<TimelineView*>(); }
    status::StatusTableViewCell* firstCell() const {
        if (!view())
            return nullptr;
        for (kit::TableViewCell* cell : view()->tableView()->visibleCells())
            if (auto* status = qobject_cast<status::StatusTableViewCell*>(cell))
                return status;
        return nullptr;
    }
    // Brings a row of the pane into view and clicks it.
    void click(QWidget* row) {
        pane_->form()->ensureWidgetVisible(row);
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(20, row->height() / 2));
    }

    layout::DesktopColumnLayoutViewController* strip_ = nullptr;
    GeneralSettings* pane_ = nullptr;
};

TEST_F(ColumnFollowsSettingsTest, EachControlReachesTheOpenColumnAtOnceAndIsKeptForTheNextLaunch) {
    std::map<QString, int> posted;
    std::vector<platform::NotificationToken> tokens;
    for (const QString& name :
         {QStringLiteral("it.orbeck.ios.nuvra.main_layout_change"),
          QStringLiteral("it.orbeck.ios.nuvra.column_size_change"), QStringLiteral("AvatarView_shapeChange"),
          QStringLiteral("TestSizeChange"), QStringLiteral("StatusTableViewCell_LayoutChange"),
          QStringLiteral("TimestampLabel_formatChange"), QStringLiteral("theme_changed")})
        tokens.push_back(platform::NotificationCenter::defaultCenter().addObserver(
            name, [&posted, name](const platform::Notification&) { ++posted[name]; }));

    // Text size: two steps up with the keyboard; the column's text grows at once.
    const auto textSize = [this] {
        const QFont& font = firstCell()->textAttributes().font;
        return font.pixelSize() > 0 ? double(font.pixelSize()) : font.pointSizeF();
    };
    const double before = textSize();
    kit::StepSlider* textSlider = pane_->textSizeRow()->slider();
    pane_->form()->ensureWidgetVisible(textSlider);
    textSlider->setFocus();
    QTest::keyClick(textSlider, Qt::Key_Right);
    QTest::keyClick(textSlider, Qt::Key_Right);
    EXPECT_EQ(platform::settings::textSize(), 2);
    EXPECT_EQ(posted["TestSizeChange"], 2) << "every step is stored and announced";
    ASSERT_TRUE(waitFor([&] { return firstCell() && textSize() == before + 2; }));
    // The rows were measured again once their texts had the new size: none is cut or left taller.
    QCoreApplication::processEvents();
    for (kit::TableViewCell* cell : view()->tableView()->visibleCells())
        EXPECT_EQ(cell->height(), cell->preferredHeight(cell->width())) << "every row has its height at the new size";

    // Layout: "Wide" rebuilds the column's rows in the wide layout.
    click(pane_->layoutRows()[1]);
    EXPECT_EQ(settings::Default::kStatusCellLayout.get(), 1);
    EXPECT_TRUE(pane_->layoutRows()[1]->isChecked());
    EXPECT_FALSE(pane_->layoutRows()[0]->isChecked());
    ASSERT_TRUE(waitFor([&] { return firstCell() && firstCell()->layout() == status::StatusCellLayout::wide; }));

    // Round avatars off: the column's avatars get their rounded corners.
    ASSERT_TRUE(pane_->roundAvatarsRow()->toggle()->isChecked());
    click(pane_->roundAvatarsRow()->toggle());
    EXPECT_FALSE(platform::settings::roundAvatar());
    EXPECT_EQ(posted["AvatarView_shapeChange"], 1);
    EXPECT_DOUBLE_EQ(firstCell()->avatar()->cornerRadius(), 6);

    // Theme: "Dark" stores a fixed dark style and the column takes the dark palette.
    click(pane_->themeRows()[2]);
    EXPECT_FALSE(app::ThemeSettings::useSystemTintMode());
    EXPECT_EQ(app::ThemeSettings::selectedThemeStyle(), 1);
    EXPECT_EQ(posted["theme_changed"], 1);
    const QColor darkBackground = app::Theme::resolver().darkTheme->secondaryBackground();
    EXPECT_EQ(view()->tableView()->viewport()->palette().color(QPalette::Window), darkBackground);
    EXPECT_TRUE(pane_->themeRows()[2]->isChecked());

    // Date format and the compact window layout.
    click(pane_->dateFormatRows()[0]);
    EXPECT_EQ(nuvra::platform::UserDefaults::standard().stringValue(QString(Keys::kDateFormat)),
              QStringLiteral("absolute"));
    EXPECT_EQ(posted["TimestampLabel_formatChange"], 1);
    ASSERT_TRUE(pane_->showsColumnSections());
    kit::StepSlider* columnSlider = pane_->columnSizeRow()->slider();
    pane_->form()->ensureWidgetVisible(columnSlider);
    columnSlider->setFocus();
    QTest::keyClick(columnSlider, Qt::Key_Right);
    EXPECT_EQ(settings::Default::kColumnSize.get(), 390) << "a step is 30";
    EXPECT_EQ(posted["it.orbeck.ios.nuvra.column_size_change"], 1);
    click(pane_->compactLayoutRow()->toggle());
    EXPECT_TRUE(settings::Default::kUseCompactLayout.get());
    EXPECT_EQ(posted["it.orbeck.ios.nuvra.main_layout_change"], 1);
    EXPECT_FALSE(pane_->showsColumnSections()) << "no columns in the compact window";

    // Accent colour: a click on the wheel's rim at the right; the column's links take it.
    auto* themeScreen = new nuvra::settings_screens::ThemeSettingViewController;
    themeScreen->resize(500, 900);
    themeScreen->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(themeScreen));
    nuvra::settings_screens::ColorWheel* wheel = themeScreen->tintRow()->colorWheel();
    themeScreen->form()->ensureWidgetVisible(wheel);
    const QPoint rim(int(wheel->width() / 2 + wheel->wheelRadius() - 2), wheel->height() / 2);
    QTest::mouseClick(wheel, Qt::LeftButton, {}, rim);
    const std::optional<QString> tint = app::ThemeSettings::tintColorText();
    ASSERT_TRUE(tint.has_value());
    const QColor accent = app::colorFromHex(*tint);
    EXPECT_NEAR(accent.hsvHueF(), 0.889, 0.01);
    EXPECT_EQ(app::colorFromHex(*app::ThemeSettings::mutedTintColorText()).alpha(), qRound(0.7 * 255));
    EXPECT_EQ(firstCell()->text()->linkColor(), accent);
    // Reset goes back to the palette's own tint.
    QTest::mouseClick(themeScreen->tintRow()->resetButton(), Qt::LeftButton);
    EXPECT_FALSE(app::ThemeSettings::tintColorText().has_value());
    EXPECT_FALSE(app::ThemeSettings::mutedTintColorText().has_value());
    EXPECT_EQ(firstCell()->text()->linkColor(), app::Theme::resolver().darkTheme->tint());
    delete themeScreen;

    // The next launch reads what was chosen.
    app::Theme::reloadResolver();
    EXPECT_EQ(app::Theme::resolver().selectedStyle, app::ThemeStyle::Dark);
    EXPECT_FALSE(app::Theme::resolver().useSystemStyle);
    Settings reread;
    EXPECT_EQ(reread.theme(), Settings::Theme::dark);
    EXPECT_EQ(reread.layout(), Settings::Layout::wide);
    EXPECT_EQ(reread.textSize(), 2);
    EXPECT_FALSE(reread.useRoundAvatars());
    EXPECT_EQ(reread.dateFormat(), Settings::DateFormat::absolute);
    EXPECT_TRUE(reread.useCompactLayout());
    EXPECT_EQ(reread.columnSize(), 390);
}

TEST_F(ColumnFollowsSettingsTest, ThePaletteTilesAndTheStyleControlFollowTheStoredTheme) {
    auto screen = std::make_unique<nuvra::settings_screens::ThemeSettingViewController>();
    screen->resize(500, 900);
    screen->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
    // Following the system: the Light/Dark control cannot be used.
    nuvra::platform::settings::setUseSystemTintMode(true);
    app::Theme::reloadResolver();
    app::Theme::apply();
    EXPECT_FALSE(screen->styleRow()->control()->isEnabled());
    click(screen->systemRow()->toggle());
    EXPECT_FALSE(app::ThemeSettings::useSystemTintMode());
    EXPECT_TRUE(screen->styleRow()->control()->isEnabled()) << "enabled once the screen follows the change";
    // Dark, then the "Black" tile: stored as the dark palette, bordered in the tint.
    kit::SegmentedControl* control = screen->styleRow()->control();
    QTest::mouseClick(control, Qt::LeftButton, {}, control->segmentRect(1).center());
    EXPECT_EQ(app::ThemeSettings::selectedThemeStyle(), 1);
    nuvra::settings_screens::ThemeTile* black = screen->palettesRow()->darkTiles()[2];
    screen->form()->ensureWidgetVisible(black);
    QTest::mouseClick(black, Qt::LeftButton);
    EXPECT_EQ(settings::Default::kSelectedDarkTheme.get()->name(), QStringLiteral("blackTheme"));
    EXPECT_TRUE(black->isSelected());
    // The desktop draws with its own two palettes: the tile's border is the tint in use.
    EXPECT_EQ(black->borderColor(), app::Theme::resolver().darkTheme->resolvedTint());
    const auto* other = screen->palettesRow()->darkTiles()[0];
    EXPECT_FALSE(other->isSelected());
    EXPECT_EQ(other->borderColor(), other->theme()->secondaryBackground());
    EXPECT_EQ(view()->tableView()->viewport()->palette().color(QPalette::Window),
              app::Theme::resolver().darkTheme->secondaryBackground());
    settings::Default::kSelectedDarkTheme.set(*app::Theme::defaultDark());
}

} // namespace
