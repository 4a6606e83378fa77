/*
 * Holds the general preferences and the form that edits them. Settings reads the stored values
 * once when built; each setter then updates its field, passes the value on to be stored or
 * applied, and emits changed. GeneralSettings builds the form, routes every control to a setter
 * and answers changed with refresh, which brings switches, checkmarks and visible sections into
 * line with the fields. Separately, it observes the accounts in the store and keeps one row for
 * each, which leads to that account's columns editor through the delegate.
 */
#include "settings_screens/GeneralSettings.h"

#include "app/Theme.h"
#include "app/ThemeNotifications.h"
#include "app/ThemeSettings.h"
#include "kit/NavigationItem.h"
#include "kit/StepSlider.h"
#include "kit/Switch.h"
#include "model/StoreAccess.h"
#include "platform/NotificationCenter.h"
#include "platform/Settings.h"
#include "settings/Default.h"
#include "settings_screens/ProductInfo.h"
#include "kit/FormControlRows.h"
#include "kit/FormValueRow.h"
#include "settings_screens/SettingsForm.h"
#include "settings_screens/SettingsScreensDelegate.h"
#include "status/AvatarView.h"
#include "status/StatusTableViewCell.h"
#include "status/TimestampLabel.h"

#include <QDesktopServices>
#include <QVBoxLayout>

namespace nuvra::settings_screens {

namespace {

void postSettingChange(QLatin1StringView name, const QObject* object = nullptr) {
    platform::NotificationCenter::defaultCenter().post(QString(name), object);
}

// These arrays give the order of the rows in the form, and refresh pairs row i with entry i.
// Building and refreshing must therefore use the same array.
constexpr Settings::Theme kThemes[] = {Settings::Theme::system, Settings::Theme::light, Settings::Theme::dark};
constexpr Settings::Layout kLayouts[] = {Settings::Layout::regular, Settings::Layout::wide, Settings::Layout::compact};
constexpr Settings::DateFormat kDateFormats[] = {Settings::DateFormat::absolute, Settings::DateFormat::relative};

} // namespace

QString Settings::title(Theme theme) {
    switch (theme) {
    case Theme::system: return QStringLiteral("Use System Settings");
    case Theme::light: return QStringLiteral("Light");
    case Theme::dark: return QStringLiteral("Dark");
    }
    // Reached only by a value outside the enum, which a cast from a stored number can produce.
    return QString();
}

QString Settings::title(Layout layout) {
    switch (layout) {
    case Layout::regular: return QStringLiteral("Regular");
    case Layout::wide: return QStringLiteral("Wide");
    case Layout::compact: return QStringLiteral("Compact");
    }
    return QString();
}

QString Settings::title(DateFormat format) {
    return format == DateFormat::absolute ? QStringLiteral("Absolute") : QStringLiteral("Relative");
}

// Assigns the fields directly instead of calling the setters, so that opening the screen writes
// nothing back and posts no notification.
Settings::Settings(QObject* parent) : QObject(parent) {
    useRoundAvatars_ = platform::settings::roundAvatar();
    // Following the system wins over the stored style, which is read only when that mode is off;
    // style 1 is dark and any other number light.
    if (app::ThemeSettings::useSystemTintMode())
        theme_ = Theme::system;
    else
        theme_ = app::ThemeSettings::selectedThemeStyle() == 1 ? Theme::dark : Theme::light;
    // A stored number that matches none of the three layouts leaves all the layout rows without a
    // checkmark.
    layout_ = Layout(settings::Default::kStatusCellLayout.get());
    // Any stored text other than "absolute" counts as relative.
    dateFormat_ =
        platform::settings::dateFormat() == QStringLiteral("absolute") ? DateFormat::absolute : DateFormat::relative;
    textSize_ = app::ThemeSettings::textSize();
    useCompactLayout_ = settings::Default::kUseCompactLayout.get();
    columnSize_ = settings::Default::kColumnSize.get();
}

// As in the other setters, the field and the stored value change before anything is announced, so
// a listener that reads either one back gets the new value.
void Settings::setUseCompactLayout(bool on) {
    useCompactLayout_ = on;
    settings::Default::kUseCompactLayout.set(on);
    postSettingChange(kMainLayoutChangeNotification);
    emit changed();
}

void Settings::setUseRoundAvatars(bool on) {
    useRoundAvatars_ = on;
    platform::settings::setRoundAvatar(on);
    postSettingChange(status::AvatarView::kShapeChangeNotification, this);
    emit changed();
}

void Settings::setTheme(Theme theme) {
    theme_ = theme;
    // The first argument alone tells system from dark: the second is Dark for both.
    app::Theme::setStyle(theme == Theme::system,
                         theme == Theme::light ? app::ThemeStyle::Light : app::ThemeStyle::Dark);
    emit changed();
}

void Settings::setLayout(Layout layout) {
    layout_ = layout;
    settings::Default::kStatusCellLayout.set(int(layout));
    postSettingChange(status::StatusTableViewCell::kLayoutChangeNotification);
    emit changed();
}

void Settings::setDateFormat(DateFormat format) {
    dateFormat_ = format;
    platform::settings::setDateFormat(format == DateFormat::absolute ? QStringLiteral("absolute")
                                                                     : QStringLiteral("relative"));
    postSettingChange(status::TimestampLabel::kFormatChangeNotification);
    emit changed();
}

void Settings::setTextSize(double size) {
    textSize_ = size;
    // The fraction is cut off here: 2.7 stays 2.7 in textSize_ but is passed on as 2. The slider
    // sends whole numbers, so nothing is lost from there.
    app::ThemeNotifications::setTextSize(int(size));
    emit changed();
}

void Settings::setColumnSize(double size) {
    columnSize_ = size;
    settings::Default::kColumnSize.set(size);
    postSettingChange(kColumnSizeChangeNotification);
    emit changed();
}

// Takes over the settings object by becoming its parent, and uses it at once, so it must not be
// null. The delegate may be null; it is tested before each use.
GeneralSettings::GeneralSettings(Settings* settings, SettingsScreensDelegate* delegate, QWidget* parent)
    : QWidget(parent), settings_(settings), delegate_(delegate), form_(new SettingsForm(this)) {
    settings_->setParent(this);
    kit::NavigationItem::of(this)->setTitle(QStringLiteral("Nuvra"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form_);

    compactLayout_ = new kit::FormSwitchRow(QStringLiteral("Use Compact Layout"), settings_->useCompactLayout(),
                                            [this](bool on) { settings_->setUseCompactLayout(on); });
    form_->addSection(QString(), {compactLayout_}, QStringLiteral("Show a single column in the main window."));

    // Starts empty; readAccounts adds the rows. This section and the next are later reached
    // through kColumnsSection and kColumnSizeSection, so adding or moving a section above them
    // means adjusting those constants.
    form_->addSection(QStringLiteral("Columns"), {});
    columnSizeRow_ = new kit::FormSliderRow(int(settings_->columnSize()), 300, 600, {});
    // Keyboard and page moves go in steps of 30, ten of them from 300 to 600.
    columnSizeRow_->slider()->setSingleStep(30);
    columnSizeRow_->slider()->setPageStep(30);
    columnSizeRow_->slider()->setAccessibleName(QStringLiteral("Column Size"));
    form_->addSection(QStringLiteral("Column Size"), {columnSizeRow_});

    // Makes one row for each case and returns them for the form, while also appending them to
    // `out` in the same order, which refresh needs in order to tick the right one. Each row's
    // handler holds its own copy of the value and of the setter call.
    const auto choiceRows = [this](const auto& cases, std::vector<kit::FormValueRow*>& out, auto choose) {
        QList<QWidget*> made;
        for (const auto value : cases) {
            auto* row = new kit::FormValueRow(Settings::title(value));
            connect(row, &kit::FormValueRow::activated, this, [choose, value] { choose(value); });
            out.push_back(row);
            made.append(row);
        }
        return made;
    };
    form_->addSection(QStringLiteral("Theme"),
                      choiceRows(kThemes, themeRows_, [this](Settings::Theme value) { settings_->setTheme(value); }));
    form_->addSection(QStringLiteral("Layout"), choiceRows(kLayouts, layoutRows_, [this](Settings::Layout value) {
                          settings_->setLayout(value);
                      }));
    textSizeRow_ = new kit::FormSliderRow(int(settings_->textSize()), -4, 8, {});
    textSizeRow_->slider()->setAccessibleName(QStringLiteral("Text Size"));
    form_->addSection(QStringLiteral("Text Size"), {textSizeRow_});
    form_->addSection(QStringLiteral("Date Format"),
                      choiceRows(kDateFormats, dateFormatRows_,
                                 [this](Settings::DateFormat value) { settings_->setDateFormat(value); }));
    roundAvatars_ = new kit::FormSwitchRow(QStringLiteral("Use Round Avatars"), settings_->useRoundAvatars(),
                                           [this](bool on) { settings_->setUseRoundAvatars(on); });
    form_->addSection(QString(), {roundAvatars_});
    feedback_ = new kit::FormValueRow(QStringLiteral("Send Feedback"));
    feedback_->setRole(kit::FormValueRow::Role::action);
    feedback_->setIconName(QStringLiteral("exclamationmark.circle"));
    connect(feedback_, &kit::FormValueRow::activated, this, &GeneralSettings::sendFeedback);
    form_->addSection(QString(), {feedback_});

    // The sliders write at every step of a drag, not only when let go; setValue never reaches here
    // once built, as only the user moves them.
    connect(columnSizeRow_->slider(), &QAbstractSlider::valueChanged, this,
            [this](int value) { settings_->setColumnSize(value); });
    connect(textSizeRow_->slider(), &QAbstractSlider::valueChanged, this,
            [this](int value) { settings_->setTextSize(value); });
    // Connected only after all the rows exist, as refresh touches the switches and all three
    // groups of choices.
    connect(settings_, &Settings::changed, this, &GeneralSettings::refresh);

    if (const store::RealmRef realm = model::openStore()) {
        accounts_ = model::Account::all(*realm);
        // Any change to the accounts rebuilds all their rows. On an error the present rows stay.
        accountsToken_ = accounts_.observe([this](const store::CollectionChange& change) {
            if (change.kind != store::CollectionChange::Kind::Error)
                readAccounts();
        });
    }
    // Fills the rows at once rather than waiting for the store's first report. With no store open,
    // accounts_ is null and the section stays empty.
    readAccounts();
    refresh();
}

// Rows discarded by readAccounts can remain in the form until the event loop deletes them, so
// those marked "deleted" are left out.
QList<kit::FormValueRow*> GeneralSettings::accountRows() const {
    QList<kit::FormValueRow*> out;
    for (QWidget* row : form_->rows(kColumnsSection))
        if (auto* setting = qobject_cast<kit::FormValueRow*>(row); setting && !row->property("deleted").toBool())
            out.append(setting);
    return out;
}

bool GeneralSettings::showsColumnSections() const {
    return form_->isSectionVisible(kColumnsSection) && form_->isSectionVisible(kColumnSizeSection);
}

// Replaces all account rows instead of working out the differences. The old ones are hidden and
// marked first, because deleteLater frees them only when control is back in the event loop; a row
// still busy with its own click is thus not destroyed under it.
void GeneralSettings::readAccounts() {
    for (QWidget* row : form_->rows(kColumnsSection)) {
        row->setProperty("deleted", true);
        row->hide();
        row->deleteLater();
    }
    if (accounts_.isNull())
        return;
    for (const store::Object& object : accounts_) {
        const model::Account account(object);
        auto* row =
            new kit::FormValueRow(QStringLiteral("@") + account.screenName(), kit::FormValueRow::Accessory::disclosure);
        // The row keeps the id, not the account object, and looks the account up again when
        // clicked. If it has been removed by then, or the store cannot be opened, the click does
        // nothing.
        const QString id = account.id();
        connect(row, &kit::FormValueRow::activated, this, [this, id] {
            const store::RealmRef realm = model::openStore();
            const model::Account chosen = realm ? model::Account::find(*realm, id) : model::Account();
            if (!chosen.isNull() && delegate_)
                delegate_->presentColumnsEditor(chosen);
        });
        form_->addRow(kColumnsSection, row);
    }
}

// Safe to repeat, since it derives everything from the current fields. Compact layout shows a
// single column, so both column sections are hidden with it. The sliders are left alone: they
// already stand where the user put them.
void GeneralSettings::refresh() {
    const bool columns = !settings_->useCompactLayout();
    form_->setSectionVisible(kColumnsSection, columns);
    form_->setSectionVisible(kColumnSizeSection, columns);
    compactLayout_->toggle()->setChecked(settings_->useCompactLayout());
    roundAvatars_->toggle()->setChecked(settings_->useRoundAvatars());
    // With the dark theme chosen, row 2 gets the checkmark and rows 0 and 1 lose theirs.
    for (size_t i = 0; i < themeRows_.size(); ++i)
        themeRows_[i]->setAccessory(kThemes[i] == settings_->theme() ? kit::FormValueRow::Accessory::checkmark
                                                                     : kit::FormValueRow::Accessory::none);
    for (size_t i = 0; i < layoutRows_.size(); ++i)
        layoutRows_[i]->setAccessory(kLayouts[i] == settings_->layout() ? kit::FormValueRow::Accessory::checkmark
                                                                        : kit::FormValueRow::Accessory::none);
    for (size_t i = 0; i < dateFormatRows_.size(); ++i)
        dateFormatRows_[i]->setAccessory(kDateFormats[i] == settings_->dateFormat()
                                             ? kit::FormValueRow::Accessory::checkmark
                                             : kit::FormValueRow::Accessory::none);
}

void GeneralSettings::sendFeedback() {
    const QString link = ProductInfo::feedbackMailLink(ProductInfo::feedbackAddress(), ProductInfo::shortVersion(),
                                                       ProductInfo::buildNumber(), QStringLiteral("Linux"),
                                                       ProductInfo::operatingSystemVersion());
    // Strict parsing makes a malformed link invalid instead of quietly mending it, and then
    // nothing is opened.
    const QUrl url(link, QUrl::StrictMode);
    if (link.isEmpty() || !url.isValid())
        return;
    // The delegate decides how the link opens; without one, the desktop's own handler for such
    // links is used.
    if (delegate_)
        delegate_->openLink(url);
    else
        QDesktopServices::openUrl(url);
}

} // namespace nuvra::settings_screens
