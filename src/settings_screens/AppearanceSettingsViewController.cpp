/*
 * Builds the appearance form, whose rows write a setting and then announce the change, and keeps a
 * sample status cell above them. The preview is a real status cell fed with a made-up status. Some
 * changes need a new cell, which reloadPreview makes; a resize or a new text size only needs
 * layoutPreview, which measures the present cell and fits the header around it. The check marks
 * are read back from the settings by refreshChecks rather than kept in the rows.
 */
#include "settings_screens/AppearanceSettingsViewController.h"

#include "app/ColorHelpers.h"
#include "app/ThemeNotifications.h"
#include "app/ThemeSettings.h"
#include "kit/Icons.h"
#include "kit/NavigationItem.h"
#include "kit/PaletteColors.h"
#include "kit/StepSlider.h"
#include "model/MediaEntity.h"
#include "model/Status.h"
#include "model/User.h"
#include "platform/NotificationCenter.h"
#include "platform/Settings.h"
#include "settings/Default.h"
#include "settings_screens/NavigationPush.h"
#include "settings_screens/ProductInfo.h"
#include "kit/FormControlRows.h"
#include "kit/FormValueRow.h"
#include "settings_screens/SettingsForm.h"
#include "settings_screens/ThemeSettingViewController.h"
#include "status/AvatarView.h"
#include "status/StatusMediaView.h"
#include "status/StatusTableViewCell.h"
#include "status/TimestampLabel.h"

#include <QTimer>
#include <QVBoxLayout>

namespace nuvra::settings_screens {

namespace {

constexpr int kPreviewInset = 12;
constexpr int kPreviewSideInset = 16;

// Callers store the setting first and post afterwards, so that whoever reads the setting on
// hearing the name finds the new value.
void post(QLatin1StringView name, const QObject* object) {
    platform::NotificationCenter::defaultCenter().post(QString(name), object);
}

// The sample status's picture, a resource of the application.
const QString kMediaPreviewResource = QStringLiteral(":/nuvra/media_preview.png");

// A status that is never stored: a line of verse from the product's own account, ten minutes ago,
// with one picture.
model::Status sampleStatus() {
    model::User user = model::User::make();
    user.setId(QStringLiteral("0"));
    user.setName(QStringLiteral("Nuvra"));
    user.setScreenName(ProductInfo::serviceAccountScreenName());
    model::Status status = model::Status::make();
    status.setId(QStringLiteral("0"));
    const QString text = QStringLiteral("Nel mezzo del cammin di nostra vita mi ritrovai per una selva oscura...");
    status.setText(text);
    status.setDisplayText(text);
    // 608 seconds are 10 minutes and 8 seconds: the 8 keep the age past the full ten minutes, and
    // 52 seconds remain until eleven.
    status.setTimestamp(QDateTime::currentDateTimeUtc().addSecs(-608));
    status.setUser(user);
    model::MediaEntity picture = model::MediaEntity::make();
    picture.setType(model::MediaEntity::Type::photo);
    // A resource path starts with ":/" and its URL form with "qrc:/", so the result is
    // "qrc:/nuvra/media_preview.png". reloadPreview loads the same picture by its path.
    picture.setMediaUrl(QStringLiteral("qrc") + kMediaPreviewResource);
    picture.setAspectRatio(16.0 / 9.0);
    auto media = status.mediaEntities();
    media.append(picture);
    return status;
}

} // namespace

AppearanceSettingsViewController::AppearanceSettingsViewController(QWidget* parent)
    : QWidget(parent), form_(new SettingsForm(this)), previewContainer_(new QWidget) {
    kit::NavigationItem::of(this)->setTitle(QStringLiteral("Appearance"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form_);
    form_->setHeaderWidget(previewContainer_);

    themeRow_ = new kit::FormValueRow(QStringLiteral("Theme"), kit::FormValueRow::Accessory::disclosure);
    // A new theme screen is made for each activation.
    connect(themeRow_, &kit::FormValueRow::activated, this, [this] { pushFrom(this, new ThemeSettingViewController); });
    roundAvatars_ =
        new kit::FormSwitchRow(QStringLiteral("Use round avatars"), platform::settings::roundAvatar(), [this](bool on) {
            platform::settings::setRoundAvatar(on);
            post(status::AvatarView::kShapeChangeNotification, this);
        });
    fullsizeMedia_ = new kit::FormSwitchRow(QStringLiteral("Show full size timeline images"),
                                            platform::settings::fullsizeMedia(), [this](bool on) {
                                                platform::settings::setFullsizeMedia(on);
                                                post(status::StatusTableViewCell::kLayoutChangeNotification, this);
                                            });
    // Unlike the two switches above, this one also builds the preview again, so the sample gains
    // or loses its actions at once.
    tweetActions_ = new kit::FormSwitchRow(QStringLiteral("Show tweet actions in timeline"),
                                           platform::settings::showTweetActions(), [this](bool on) {
                                               platform::settings::setShowTweetActions(on);
                                               post(status::StatusTableViewCell::kLayoutChangeNotification, this);
                                               reloadPreview();
                                           });
    form_->addSection(QString(), {themeRow_, roundAvatars_, fullsizeMedia_, tweetActions_});

    QList<QWidget*> layouts;
    for (const QString& title : {QStringLiteral("Regular"), QStringLiteral("Wide"), QStringLiteral("Compact")}) {
        // The row's number is the count of rows before it: Regular 0, Wide 1, Compact 2. It is the
        // value stored for the layout, so reordering the titles would change what a stored number
        // means.
        const int value = int(layoutRows_.size());
        auto* row = new kit::FormValueRow(title);
        // The number is captured by value because it ends with this turn of the loop. Storing must
        // come before reloadPreview, as the new cell picks its layout while it is made.
        connect(row, &kit::FormValueRow::activated, this, [this, value] {
            settings::Default::kStatusCellLayout.set(value);
            post(status::StatusTableViewCell::kLayoutChangeNotification, nullptr);
            reloadPreview();
            refreshChecks();
        });
        layoutRows_.push_back(row);
        layouts.append(row);
    }
    form_->addSection(QStringLiteral("Layout"), layouts);

    // The size goes through ThemeNotifications and not straight into a setting. The preview is not
    // rebuilt for it: onTextSizeChange only measures it again.
    textSize_ = new kit::FormSliderRow(app::ThemeSettings::textSize(), -4, 6,
                                       [](int size) { app::ThemeNotifications::setTextSize(size); });
    textSize_->slider()->setAccessibleName(QStringLiteral("Text size"));
    form_->addSection(QStringLiteral("Text size"), {textSize_});

    QList<QWidget*> formats;
    // These strings are the stored values, the titles below are what the user reads. refreshChecks
    // relies on this order: row 0 is absolute, row 1 relative.
    for (const QString& value : {QStringLiteral("absolute"), QStringLiteral("relative")}) {
        auto* row = new kit::FormValueRow(value == QStringLiteral("absolute") ? QStringLiteral("Absolute")
                                                                              : QStringLiteral("Relative"));
        connect(row, &kit::FormValueRow::activated, this, [this, value] {
            platform::settings::setDateFormat(value);
            post(status::TimestampLabel::kFormatChangeNotification, this);
            refreshChecks();
        });
        dateFormatRows_.push_back(row);
        formats.append(row);
    }
    form_->addSection(QStringLiteral("Date format"), formats);

    // Both calls need the rows and the container made above: refreshChecks reads the two date rows
    // by index without a test. The registrations come last, when everything their callbacks touch
    // is in place.
    reloadPreview();
    refreshChecks();
    registerForThemeChanges();
    registerForTextSizeChanges();
}

// Reads the stored values instead of being told which row was tapped, so it serves the first
// showing as well. A stored layout outside 0 to 2, or an unknown date format, leaves its section
// without a mark.
void AppearanceSettingsViewController::refreshChecks() {
    const int layout = settings::Default::kStatusCellLayout.get();
    for (size_t i = 0; i < layoutRows_.size(); ++i)
        layoutRows_[i]->setAccessory(int(i) == layout ? kit::FormValueRow::Accessory::checkmark
                                                      : kit::FormValueRow::Accessory::none);
    const QString format = platform::settings::dateFormat();
    dateFormatRows_[0]->setAccessory(format == QStringLiteral("absolute") ? kit::FormValueRow::Accessory::checkmark
                                                                          : kit::FormValueRow::Accessory::none);
    dateFormatRows_[1]->setAccessory(format == QStringLiteral("relative") ? kit::FormValueRow::Accessory::checkmark
                                                                          : kit::FormValueRow::Accessory::none);
}

void AppearanceSettingsViewController::reloadPreview() {
    // Deleting is harmless on the first call, when the pointer is still null. Afterwards the
    // QPointer clears itself, so no stale cell can be reached.
    delete preview_;
    preview_ = new status::StatusTableViewCell(QString(status::StatusTableViewCell::kIdentifier), previewContainer_);
    // The pictures go in only after this, since configuring fills the cell from the status.
    // views()[0] below counts on the sample having its one picture.
    preview_->configure(sampleStatus());
    // The image loader fetches from the network only: the picture of the resource goes in by hand,
    // as the avatar's does.
    preview_->mediaView()->views()[0]->setPixmap(QPixmap(kMediaPreviewResource));
    preview_->avatar()->setPixmap(
        kit::Icons::pixmap(QStringLiteral("Logo"), QSize(48, 48), Qt::white, devicePixelRatioF()));
    kit::setPaletteColors(preview_->avatar(), {{QPalette::Window, app::colorFromHex(u"555")}});
    // The logo is drawn in white, so the avatar needs a ground behind it; a plain child widget
    // paints its palette's window color only with this set.
    preview_->avatar()->setAutoFillBackground(true);
    // Clicks pass through the cell and its children, so the sample's controls cannot be used.
    preview_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A child added to a parent that is already visible stays hidden until it is shown, as happens
    // on every rebuild after the first showing.
    preview_->show();
    layoutPreview();
}

void AppearanceSettingsViewController::layoutPreview() {
    // A resize can arrive while there is no cell to measure.
    if (!preview_)
        return;
    // Pending appearance changes have to reach the cell before it is measured, or the height would
    // belong to its former look.
    preview_->deliverPendingAppearance();
    // A viewport 640 wide gives 640 - 40 = 600, less 16 on each side: 568. The floor of 200
    // applies before the insets, so the cell is at least 168 wide.
    const int width = std::max(200, form_->viewport()->width() - 40) - 2 * kPreviewSideInset;
    const int height = preview_->preferredHeight(width);
    // A preferred height of 150 makes the container 174 high, with the cell starting 12 from its
    // top.
    previewContainer_->setFixedHeight(height + 2 * kPreviewInset);
    preview_->setGeometry(kPreviewSideInset, kPreviewInset, width, height);
}

// The cell's height is asked for a given width, so a new width means measuring again.
void AppearanceSettingsViewController::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutPreview();
}

void AppearanceSettingsViewController::onThemeChange(const app::Theme& theme, const QColor&, const QColor&) {
    kit::setPaletteColors(this, {{QPalette::Window, theme.secondaryBackground()}});
}

void AppearanceSettingsViewController::onTextSizeChange(double) {
    // The cell takes the new size through its own registration first; measure once it has.
    QTimer::singleShot(0, this, [this] { layoutPreview(); });
}

} // namespace nuvra::settings_screens
