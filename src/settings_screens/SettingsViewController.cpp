/*
 * Builds the main settings list and the strip of application icons. The constructor first settles
 * which browsers can be offered, then adds the sections from top to bottom, giving rows callbacks
 * that store a setting or open another screen at once. The stored browser identifier alone decides
 * the checkmarks: a click writes it and refreshBrowsers() reads it back. The delegate supplies the
 * installed browsers and opens the columns editor, and it may be null. Theme changes color the
 * pane and the icon strip here, while the form registers for its own.
 */
#include "settings_screens/SettingsViewController.h"

#include "app/ColumnNotifications.h"
#include "kit/Icons.h"
#include "kit/NavigationItem.h"
#include "kit/PaletteColors.h"
#include "platform/NotificationCenter.h"
#include "platform/Settings.h"
#include "settings/Default.h"
#include "settings_screens/AboutViewController.h"
#include "settings_screens/AppIcon.h"
#include "settings_screens/AppearanceSettingsViewController.h"
#include "settings_screens/GestureSettingViewController.h"
#include "settings_screens/NavigationPush.h"
#include "settings_screens/ProductInfo.h"
#include "kit/FormControlRows.h"
#include "kit/FormValueRow.h"
#include "settings_screens/SettingsForm.h"
#include "settings_screens/SettingsScreensDelegate.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace nuvra::settings_screens {

namespace {

// Pairs of shown title and identifier. The identifier is both looked up in the delegate's list and
// stored as the setting, so renaming one makes an already stored choice unknown.
const std::pair<const char*, const char*> kInstallable[] = {
    {"Brave", "brave"}, {"Firefox", "firefox"}, {"Firefox Focus", "firefox-focus"}, {"Google Chrome", "googlechrome"}};

QString storedBrowser() {
    // With nothing stored the in-app browser counts as chosen. Its identifier is in the list on
    // every machine, so the constructor's fallback leaves this default alone.
    return settings::Default::kWebBrowser.get().value_or(QStringLiteral("nuvra"));
}

// Draws the logo in white on a rounded square. Sizes are logical pixels: 48 at ratio 2 gives a 96
// by 96 pixmap, with a logo of 48 * 5 / 8 = 30 placed 9 from the left and top.
QPixmap iconPixmap(const QColor& background, int size, qreal ratio) {
    QPixmap pixmap(QSize(size, size) * ratio);
    // Set before the painter starts, so that everything below can be given in logical coordinates.
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap has undefined contents; without this fill the corners outside the rounded
    // square could show garbage.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(background);
    painter.drawRoundedRect(QRectF(0, 0, size, size), size * 0.22, size * 0.22);
    const int logo = size * 5 / 8;
    painter.drawPixmap((size - logo) / 2, (size - logo) / 2,
                       kit::Icons::pixmap(QStringLiteral("Logo"), QSize(logo, logo), Qt::white, ratio));
    return pixmap;
}

} // namespace

// ---- icon strip -----------------------------------------------------------------------------------

const std::vector<std::pair<QString, QColor>>& IconPickerViewCell::icons() {
    // The position in this list is the index that the buttons, iconAt() and AppIcon::choose() work
    // with, so moving an entry changes what an index means. The numbers in the names do not follow
    // it: index 2 is "Icon-Alt-1".
    static const std::vector<std::pair<QString, QColor>> kList = {
        {QStringLiteral("Nuvra"), QColor(0x1d, 0x9b, 0xf0)},
        {QStringLiteral("Icon-Alt-3"), QColor(0x22, 0x22, 0x28)},
        {QStringLiteral("Icon-Alt-1"), QColor(0xe0, 0x4f, 0x5f)},
        {QStringLiteral("Icon-Alt-2"), QColor(0x2f, 0xb3, 0x6d)},
        {QStringLiteral("Icon-Alt-5"), QColor(0x8e, 0x5c, 0xd9)},
    };
    return kList;
}

QIcon IconPickerViewCell::iconAt(int index) {
    QIcon icon;
    // The index is not checked here; callers must keep it from 0 to icons().size() - 1.
    const QColor colour = icons()[size_t(index)].second;
    // Several sizes are drawn separately so the icon stays sharp in small and large places; each
    // is in plain pixels, at ratio 1.
    for (int size : {16, 32, 48, 64, 128, 256})
        icon.addPixmap(iconPixmap(colour, size, 1.0));
    return icon;
}

IconPickerViewCell::IconPickerViewCell(QWidget* parent) : kit::TableViewCell(QString(), parent) {
    auto* scroll = scroll_ = new QScrollArea(this);
    // Only a holder: the Tab key goes to what it holds, and it scrolls to show that.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the strip grow with the row, and scroll once the row is narrower than its content: five
    // buttons of 48, four gaps of 12 and two margins of 12 make 312 pixels.
    scroll->setWidgetResizable(true);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    auto* strip = new QWidget;
    strip->setAutoFillBackground(false);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(12);
    for (int i = 0; i < int(icons().size()); ++i) {
        auto* button = new QPushButton(strip);
        button->setFixedSize(48, 48);
        button->setIconSize(QSize(48, 48));
        button->setIcon(QIcon(iconPixmap(icons()[size_t(i)].second, 48, devicePixelRatioF())));
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QStringLiteral("QPushButton { border: none; }"));
        // The buttons show only a picture, so each needs a spoken name. Alternates count from the
        // primary icon: index 1 is "App icon 2".
        button->setAccessibleName(i == 0 ? tr("Primary app icon") : tr("App icon %1").arg(i + 1));
        // The index is captured by value, so each button keeps its own after the loop has moved
        // on.
        connect(button, &QPushButton::clicked, this, [this, i] { setIcon(i); });
        row->addWidget(button);
        buttons_.push_back(button);
    }
    // Takes up the spare width, keeping the icons together at the leading end of a wide row.
    row->addStretch(1);
    scroll->setWidget(strip);
    // The strip's holder paints the row's colour itself: left see-through, it kept the pixels of
    // whatever the pane's place showed before (the theme pane's colour wheel).
    scroll->viewport()->setAutoFillBackground(true);
}

void IconPickerViewCell::setSurfaceColor(const QColor& color) {
    setBackgroundColor(color);
    // Both background roles get the colour, so the viewport matches the row whichever of them it
    // is filled with.
    kit::setPaletteColors(scroll_->viewport(), {{QPalette::Base, color}, {QPalette::Window, color}});
}

void IconPickerViewCell::setIcon(int index) {
    AppIcon::choose(index);
}

// ---- the list -------------------------------------------------------------------------------------

QString SettingsViewController::version() {
    return QStringLiteral("Nuvra ") + ProductInfo::shortVersion() + QStringLiteral(" (") + ProductInfo::buildNumber() +
           QStringLiteral(")");
}

SettingsViewController::SettingsViewController(const model::Account& account, SettingsScreensDelegate* delegate,
                                               QWidget* parent)
    : QWidget(parent), account_(account), delegate_(delegate), form_(new SettingsForm(this)) {
    kit::NavigationItem::of(this)->setTitle(QStringLiteral("Settings"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form_);

    // These two are offered on every machine; without a delegate they are the whole list. "safari"
    // stands for the desktop's default browser.
    browsers_ = {{QStringLiteral("Nuvra"), QStringLiteral("nuvra")},
                 {QStringLiteral("Default Browser"), QStringLiteral("safari")}};
    const QStringList installed = delegate_ ? delegate_->installedBrowsers() : QStringList();
    for (const auto& [title, id] : kInstallable)
        if (installed.contains(QLatin1String(id)))
            browsers_.emplace_back(QString::fromLatin1(title), QString::fromLatin1(id));
    const QString stored = storedBrowser();
    // A stored browser may have been removed since. If "firefox" is stored but no longer reported,
    // no row would carry the checkmark, so the setting falls back to the default browser. This has
    // to happen before refreshBrowsers() runs below.
    if (std::none_of(browsers_.begin(), browsers_.end(), [&](const auto& entry) { return entry.second == stored; }))
        settings::Default::kWebBrowser.set(QStringLiteral("safari"));

    // When the section is left out, smallColumns_ stays null, and users of smallColumnsRow() have
    // to allow for that.
    if (delegate_ && delegate_->offersColumnCount()) {
        smallColumns_ =
            kit::boundSwitchRow(QStringLiteral("Use Small Columns"), settings::Default::kUseSmallColumns, [](bool) {
                platform::NotificationCenter::defaultCenter().post(QString(app::kColumnsUpdatedNotification));
            });
        form_->addSection(QString(), {smallColumns_});
    }

    columns_ = new kit::FormValueRow(QStringLiteral("Columns"), kit::FormValueRow::Accessory::disclosure);
    connect(columns_, &kit::FormValueRow::activated, this, [this] {
        // The delegate is not owned here: it may be null, and otherwise must stay valid for as
        // long as the row can be pressed.
        if (delegate_)
            delegate_->presentColumnsEditor(account_);
    });
    form_->addSection(QString(), {columns_}, QStringLiteral("Organize your main screen columns."));

    appearance_ = new kit::FormValueRow(QStringLiteral("Appearance"), kit::FormValueRow::Accessory::disclosure);
    // Each press builds a new screen and hands it to pushFrom(); no pointer to it is kept here.
    connect(appearance_, &kit::FormValueRow::activated, this,
            [this] { pushFrom(this, new AppearanceSettingsViewController); });
    gestures_ = new kit::FormValueRow(QStringLiteral("Swipe Gestures"), kit::FormValueRow::Accessory::disclosure);
    connect(gestures_, &kit::FormValueRow::activated, this,
            [this] { pushFrom(this, new GestureSettingViewController); });
    form_->addSection(QString(), {appearance_, gestures_});

    // The stored value is read once for the switch's starting state; after that the callback
    // carries changes from the switch to the setting.
    sync_ = new kit::FormSwitchRow(QStringLiteral("Sync Reading Position"), platform::settings::syncReadingPosition(),
                                   [](bool on) { platform::settings::setSyncReadingPosition(on); });
    form_->addSection(QString(), {sync_},
                      QStringLiteral("Keep your timeline reading position in sync with your other computers."));

    QList<QWidget*> browserRows;
    for (const auto& [title, id] : browsers_) {
        auto* row = new kit::FormValueRow(title);
        // The identifier is copied into the handler under its own name, because it is needed long
        // after the loop variable is gone.
        connect(row, &kit::FormValueRow::activated, this, [this, id = id] {
            settings::Default::kWebBrowser.set(id);
            // All rows are marked anew, since the previously chosen one must lose its checkmark
            // too.
            refreshBrowsers();
        });
        // Filled in the order of browsers_, so one index finds both the row and its identifier.
        // The local list exists only to be passed to the form.
        browserRows_.push_back(row);
        browserRows.append(row);
    }
    form_->addSection(QStringLiteral("Web browser"), browserRows);

    icon_ = new IconPickerViewCell;
    form_->addSection(QStringLiteral("App Icon"), {icon_});

    about_ = new kit::FormValueRow(QStringLiteral("About"), kit::FormValueRow::Accessory::disclosure);
    connect(about_, &kit::FormValueRow::activated, this,
            [this] { pushFrom(this, new AboutViewController(account_, delegate_)); });
    form_->addSection(QString(), {about_}, version());

    refreshBrowsers();
    // Comes last because onThemeChange() uses icon_, which must exist by then.
    registerForThemeChanges();
}

void SettingsViewController::refreshBrowsers() {
    const QString stored = storedBrowser();
    // Relies on rows and browsers_ having the same order. The identifiers all differ, so at most
    // one row gets the checkmark.
    for (size_t i = 0; i < browserRows_.size(); ++i)
        browserRows_[i]->setAccessory(browsers_[i].second == stored ? kit::FormValueRow::Accessory::checkmark
                                                                    : kit::FormValueRow::Accessory::none);
}

void SettingsViewController::onThemeChange(const app::Theme& theme, const QColor&, const QColor&) {
    kit::setPaletteColors(this, {{QPalette::Window, theme.secondaryBackground()}});
    // The icon strip does not register for theme changes itself, so its colour is passed on from
    // here.
    icon_->setSurfaceColor(theme.mainBackground());
}

} // namespace nuvra::settings_screens
