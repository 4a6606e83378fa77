/*
 * Lets the user choose between light and dark, pick a palette for each, and set an accent colour.
 * The rows write to the stored settings and then have the theme applied again. When the theme
 * change arrives, onThemeChange() reads the settings back into the controls, so they show what is
 * stored, not merely what was clicked. The palette tiles only report a choice, through their cell,
 * to a callback of the screen; the accent row is the colour wheel's delegate and stores its
 * colours itself.
 */
#include "settings_screens/ThemeSettingViewController.h"

#include "app/ReadableColor.h"
#include "app/ColorHelpers.h"
#include "app/ThemeSettings.h"
#include "kit/Icons.h"
#include "kit/KitAccessibility.h"
#include "kit/NavigationItem.h"
#include "kit/PaletteColors.h"

#include <QLabel>
#include "kit/SegmentedControl.h"
#include "kit/Switch.h"
#include "platform/SettingsKeys.h"
#include "settings/Default.h"
#include "settings_screens/SettingsForm.h"
#include "status/StatusFonts.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace nuvra::settings_screens {

namespace {

// The tile height, tile spacing and wheel height are used both for laying out and in the
// preferredHeight() sums, so a change here keeps the two in step.
constexpr int kTileHeight = 64;
constexpr int kTileSpacing = 10;
constexpr int kBorderWidth = 6;
constexpr int kWheelHeight = 304;

void applyTheme() {
    // The resolver is reloaded first, so that apply() works from the settings just stored. A new
    // accent colour needs only apply().
    app::Theme::reloadResolver();
    app::Theme::apply();
}

} // namespace

// ---- style control ------------------------------------------------------------------------------

ThemeStyleSelectionViewCell::ThemeStyleSelectionViewCell(const QStringList& titles, int selectedIndex,
                                                         std::function<void(int)> onChange, QWidget* parent)
    : kit::FormSegmentedRow(titles, selectedIndex, std::move(onChange), parent) {
    control()->setAccessibleName(tr("Appearance"));
}

void ThemeStyleSelectionViewCell::setEnabledStyle(bool enabled) {
    isEnabled_ = enabled;
    control()->setEnabled(enabled);
}

void ThemeStyleSelectionViewCell::applyFormColors(const kit::FormColors& colors) {
    // The base class goes first, so the palette set below is not overwritten by its colours.
    kit::FormSegmentedRow::applyFormColors(colors);
    // The text on the highlight is worked out from the tint, so it stays readable on pale and dark
    // accents alike.
    kit::setPaletteColors(control(),
                          {{QPalette::Button, colors.rowBackground},
                           {QPalette::ButtonText, colors.secondaryText},
                           {QPalette::HighlightedText, app::readableTextOn(colors.tint, app::kSymbolContrast)}});
}

// ---- palette tiles ------------------------------------------------------------------------------

ThemeTile::ThemeTile(app::ThemePtr theme, QWidget* parent) : QWidget(parent), theme_(std::move(theme)) {
    setFixedHeight(kTileHeight);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // The theme is used without a check here and when painting, so a tile must not be given a null
    // one.
    setAccessibleName(theme_->label());
    // Announced as a radio button; the state is read at each query and so follows setSelected().
    kit::setAccessiblePress(
        this, QAccessible::RadioButton, [this] { emit chosen(); }, [this] { return std::optional<bool>(selected_); });
}

void ThemeTile::setSelected(bool selected, const QColor& tint) {
    selected_ = selected;
    tint_ = tint;
    // The coloured border cannot be heard, so the choice is also given as a description.
    setAccessibleDescription(selected ? tr("Selected") : QString());
    update();
}

QColor ThemeTile::borderColor() const {
    // Until a valid tint has arrived even the selected tile has the plain border, taken from its
    // own theme.
    return selected_ && tint_.isValid() ? tint_ : theme_->secondaryBackground();
}

void ThemeTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on the line it draws, so the frame is moved in by half its width. In a tile
    // 64 high the line runs from 3 to 61 and the 6-pixel border fills exactly up to the edges.
    const QRectF frame =
        QRectF(rect()).adjusted(kBorderWidth / 2.0, kBorderWidth / 2.0, -kBorderWidth / 2.0, -kBorderWidth / 2.0);
    painter.setPen(QPen(borderColor(), kBorderWidth));
    // The colours come from the tile's own theme, not the current one, which makes the tile a
    // preview.
    painter.setBrush(theme_->mainBackground());
    painter.drawRoundedRect(frame, 4, 4);
    const QPixmap logo =
        kit::Icons::pixmap(QStringLiteral("Logo"), QSize(40, 40), theme_->secondaryTextColor(), devicePixelRatioF());
    painter.drawPixmap(QPoint(12, (height() - 40) / 2), logo);
    painter.setPen(theme_->primaryTextColor());
    painter.setFont(status::systemFont(13, QFont::DemiBold));
    // The text starts at 60: 12 before the logo, 40 for the logo and a gap of 8.
    painter.drawText(rect().adjusted(60, 0, -10, 0), Qt::AlignVCenter | Qt::AlignLeft, theme_->label());
    if (hasFocus()) {
        painter.setPen(QPen(theme_->primaryTextColor(), 1, Qt::DotLine));
        // Without this the focus outline would be filled with the theme's background and cover the
        // logo and label.
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
    }
}

void ThemeTile::mouseReleaseEvent(QMouseEvent* event) {
    // A press that slides off the tile before the release chooses nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit chosen();
}

void ThemeTile::keyPressEvent(QKeyEvent* event) {
    // Keys that do not count as a press go on to the base class, so moving the focus by keyboard
    // still works.
    if (!kit::pressOnKey(event, [this] { emit chosen(); }))
        QWidget::keyPressEvent(event);
}

ThemeSelectionViewCell::ThemeSelectionViewCell(std::function<void(const app::ThemePtr&)> onChange, QWidget* parent)
    : kit::TableViewCell(QString(), parent), desktopNote_(new QLabel(this)), onChange_(std::move(onChange)) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(16, 10, 16, 10);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(kTileSpacing);
    // Light and dark palettes are paired by position, one pair to a grid row. The loop counts only
    // the lights but indexes both lists, so they must have the same length.
    const std::vector<app::ThemePtr> lights = {app::Theme::defaultLight(), app::Theme::alternateLight(),
                                               app::Theme::sepia()};
    const std::vector<app::ThemePtr> darks = {app::Theme::alternativeDark(), app::Theme::defaultDark(),
                                              app::Theme::black()};
    for (size_t i = 0; i < lights.size(); ++i) {
        // Creating the light tile, then the dark one, in each row also makes the Tab key go across
        // before it goes down.
        for (const bool dark : {false, true}) {
            auto* tile = new ThemeTile(dark ? darks[i] : lights[i], this);
            grid->addWidget(tile, int(i), dark ? 1 : 0);
            (dark ? dark_ : light_).push_back(tile);
            // The tile does not mark itself here; the mark moves when refresh() reads the stored
            // choice.
            connect(tile, &ThemeTile::chosen, this, [this, tile] {
                if (onChange_)
                    onChange_(tile->theme());
            });
        }
    }
    desktopNote_->setObjectName(QStringLiteral("desktopPaletteNote"));
    desktopNote_->setWordWrap(true);
    desktopNote_->setText(tr("The desktop windows keep the system's light and dark colors. The palette chosen "
                             "here colors the tablet and phone layouts."));
    grid->addWidget(desktopNote_, int(lights.size()), 0, 1, 2);
    registerForThemeChanges();
}

void ThemeSelectionViewCell::refresh(const QColor& tint) {
    const QString light = settings::Default::kSelectedLightTheme.get()->name();
    const QString dark = settings::Default::kSelectedDarkTheme.get()->name();
    // Tiles are matched by name, not by pointer, since the setting is written from the theme's
    // value. Each column keeps its own mark, whichever style is in use.
    for (ThemeTile* tile : light_)
        tile->setSelected(tile->theme()->name() == light, tint);
    for (ThemeTile* tile : dark_)
        tile->setSelected(tile->theme()->name() == dark, tint);
    desktopNote_->setVisible(!app::Theme::drawsChosenPalettes());
}

int ThemeSelectionViewCell::preferredHeight(int width) const {
    // Three rows of 64, two gaps of 10 and the margins of 10 above and below: 192 + 20 + 20 = 232.
    // The 3 has to follow the number of palettes per column.
    const int tiles = 3 * kTileHeight + 2 * kTileSpacing + 20;
    if (desktopNote_->isHidden())
        return tiles;
    // The note wraps within the side margins of 16: a row 400 wide leaves it 368. The lower limit
    // of 0 keeps a very narrow row from asking for a negative width.
    return tiles + kTileSpacing + desktopNote_->heightForWidth(std::max(0, width - 32));
}

void ThemeSelectionViewCell::onThemeChange(const app::Theme& theme, const QColor& tint, const QColor&) {
    setBackgroundColor(theme.mainBackground());
    kit::setPaletteColors(desktopNote_, {{QPalette::WindowText, theme.secondaryTextColor()}});
    refresh(tint);
}

// ---- accent colour --------------------------------------------------------------------------------

TintPickerViewCell::TintPickerViewCell(QWidget* parent)
    : kit::TableViewCell(QString(), parent),
      colorWheel_(new ColorWheel(this)),
      resetButton_(new QPushButton(tr("Reset to default"), this)) {
    colorWheel_->setBrightness(0.9);
    // From here on the wheel reports a picked colour through didSelectColor().
    colorWheel_->setDelegate(this);
    colorWheel_->setFixedHeight(kWheelHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 12);
    layout->setSpacing(16);
    layout->addWidget(colorWheel_);
    resetButton_->setFont(status::systemFont(16, QFont::Bold));
    resetButton_->setCursor(Qt::PointingHandCursor);
    layout->addWidget(resetButton_, 0, Qt::AlignHCenter);
    connect(resetButton_, &QPushButton::clicked, this, &TintPickerViewCell::reset);
    registerForThemeChanges();
}

void TintPickerViewCell::didSelectColor(const QColor& color) {
    settings::Default::kTintColor.set(color);
    // The muted accent is the same colour at 70 percent opacity. Both are stored before apply(),
    // so a single pass picks them up together.
    settings::Default::kMutedTintColor.set(app::withAlpha(color, 0.7));
    app::Theme::apply();
}

void TintPickerViewCell::reset() {
    // Both stored values are removed together; otherwise the muted colour would still belong to
    // the old accent.
    settings::Default::kTintColor.set(std::nullopt);
    settings::Default::kMutedTintColor.set(std::nullopt);
    app::Theme::apply();
}

int TintPickerViewCell::preferredHeight(int) const {
    // Repeats the layout's numbers: the wheel, the spacing of 16, the button and the bottom margin
    // of 12. Change them together.
    return kWheelHeight + 16 + resetButton_->sizeHint().height() + 12;
}

void TintPickerViewCell::onThemeChange(const app::Theme& theme, const QColor& tint, const QColor&) {
    setBackgroundColor(theme.mainBackground());
    const QColor title = app::readableTextOn(tint, app::kSymbolContrast);
    // The button wears the current accent. HexArgb writes the alpha value too, which the plain
    // colour name would lose.
    resetButton_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; "
                                               "border-radius: 4px; padding: 6px 8px; }")
                                    .arg(tint.name(QColor::HexArgb), title.name(QColor::HexArgb)));
}

// ---- the screen -----------------------------------------------------------------------------------

ThemeSettingViewController::ThemeSettingViewController(QWidget* parent)
    : QWidget(parent), form_(new SettingsForm(this)) {
    kit::NavigationItem::of(this)->setTitle(QStringLiteral("Theme"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form_);
    systemRow_ = new kit::FormSwitchRow(QStringLiteral("Use system light/dark mode"),
                                        app::ThemeSettings::useSystemTintMode(), [](bool on) {
                                            app::ThemeSettings::setUseSystemTintMode(on);
                                            applyTheme();
                                        });
    // A stored style of 1 is dark and selects the second segment; anything else selects Light.
    styleRow_ = new ThemeStyleSelectionViewCell(
        {QStringLiteral("Light"), QStringLiteral("Dark")}, app::ThemeSettings::selectedThemeStyle() == 1 ? 1 : 0,
        [](int index) { app::Theme::selectStyle(index == 1 ? app::ThemeStyle::Dark : app::ThemeStyle::Light); });
    // While the system decides between light and dark, the manual choice is switched off.
    styleRow_->setEnabledStyle(!app::ThemeSettings::useSystemTintMode());
    palettesRow_ = new ThemeSelectionViewCell([](const app::ThemePtr& theme) {
        // The palette's own style decides which setting it goes to, so choosing a dark palette
        // while the light style is in use leaves the light choice as it was.
        if (theme->style() == app::ThemeStyle::Dark)
            settings::Default::kSelectedDarkTheme.set(*theme);
        else
            settings::Default::kSelectedLightTheme.set(*theme);
        applyTheme();
    });
    form_->addSection(QStringLiteral("Theme"), {systemRow_, styleRow_, palettesRow_});
    tintRow_ = new TintPickerViewCell;
    form_->addSection(QStringLiteral("Accent color"), {tintRow_});
    // Registered once all rows exist, because onThemeChange() uses them without checking.
    registerForThemeChanges();
}

void ThemeSettingViewController::onThemeChange(const app::Theme& theme, const QColor& tint, const QColor&) {
    kit::setPaletteColors(this, {{QPalette::Window, theme.secondaryBackground()}});
    // Every row follows the stored settings again, as a reload of the rows would.
    const bool followSystem = app::ThemeSettings::useSystemTintMode();
    systemRow_->toggle()->setChecked(followSystem);
    styleRow_->setEnabledStyle(!followSystem);
    styleRow_->control()->setCurrentIndex(app::ThemeSettings::selectedThemeStyle() == 1 ? 1 : 0);
    // The cell also refreshes on its own theme change; running it twice does no harm, as it only
    // sets the marks from the stored names.
    palettesRow_->refresh(tint);
}

} // namespace nuvra::settings_screens
