/*
 * Builds the about screen as a form with a header (logo, version, maker, rate button) above rows
 * that send feedback, open profiles or lead to a web page. Addresses and names come from
 * ProductInfo. The rate button, the feedback row and the page row all end in openLink, which
 * checks the scheme before anything leaves the application; the two account rows go through
 * showProfile to the delegate instead. Colors and the logo's picture are not set while building
 * but in onThemeChange, which runs again for each theme or tint.
 */
#include "settings_screens/AboutViewController.h"

#include "app/ReadableColor.h"
#include "app/ColorHelpers.h"
#include "kit/Icons.h"
#include "kit/NavigationItem.h"
#include "kit/PaletteColors.h"
#include "settings_screens/ProductInfo.h"
#include "kit/FormValueRow.h"
#include "settings_screens/SettingsForm.h"
#include "settings_screens/SettingsScreensDelegate.h"
#include "status/StatusFonts.h"

#include <QDesktopServices>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace nuvra::settings_screens {

namespace {

// Stricter than openLink: mailto is refused here, because the row this decides on is meant for a
// page. An empty or malformed address gives an invalid QUrl and so no row.
bool isWebPage(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

} // namespace

// The labels and the button start without a parent; adding them to the header's layout below hands
// them to the header, which then owns them.
AboutViewController::AboutViewController(const model::Account& account, SettingsScreensDelegate* delegate,
                                         QWidget* parent)
    : QWidget(parent),
      account_(account),
      delegate_(delegate),
      form_(new SettingsForm(this)),
      logo_(new QLabel),
      versionLabel_(new QLabel(version())),
      by_(new QLabel(QStringLiteral("by ") + ProductInfo::makerName())),
      rateButton_(new QPushButton(QStringLiteral("⭐️  Rate Nuvra"))) {
    kit::NavigationItem::of(this)->setTitle(QStringLiteral("About"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form_);

    auto* header = new QWidget;
    auto* headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(16, 12, 16, 24);
    headerLayout->setSpacing(0);
    logo_->setFixedSize(96, 96);
    logo_->setAlignment(Qt::AlignCenter);
    // The logo is only a picture, so screen readers need this name to announce it.
    logo_->setAccessibleName(tr("%1 logo").arg(QCoreApplication::applicationName()));
    headerLayout->addWidget(logo_, 0, Qt::AlignHCenter);
    headerLayout->addSpacing(8);
    versionLabel_->setFont(status::systemFont(17, QFont::DemiBold));
    // Plain text keeps the label from reading any markup in a text that comes from ProductInfo;
    // the maker's label below does the same.
    versionLabel_->setTextFormat(Qt::PlainText);
    headerLayout->addWidget(versionLabel_, 0, Qt::AlignHCenter);
    headerLayout->addSpacing(4);
    by_->setFont(status::systemFont(15));
    by_->setTextFormat(Qt::PlainText);
    headerLayout->addWidget(by_, 0, Qt::AlignHCenter);
    headerLayout->addSpacing(32);
    rateButton_->setFixedHeight(48);
    rateButton_->setFont(status::systemFont(15, QFont::DemiBold));
    // This build has no store page: the button shows but cannot be used.
    rateButton_->setEnabled(!ProductInfo::storeReviewAddress().isEmpty());
    connect(rateButton_, &QPushButton::clicked, this, &AboutViewController::requestReviewManually);
    headerLayout->addWidget(rateButton_);
    form_->setHeaderWidget(header);

    feedback_ = new kit::FormValueRow(QStringLiteral("Send Feedback"), kit::FormValueRow::Accessory::disclosure);
    connect(feedback_, &kit::FormValueRow::activated, this, &AboutViewController::sendFeedback);
    form_->addSection(QString(), {feedback_});

    serviceAccount_ = new kit::FormValueRow(QStringLiteral("Nuvra"), kit::FormValueRow::Accessory::disclosure);
    serviceAccount_->setSubtitle(QStringLiteral("@") + ProductInfo::serviceAccountScreenName());
    serviceAccount_->setIconName(QStringLiteral("Logo"));
    connect(serviceAccount_, &kit::FormValueRow::activated, this,
            [this] { showProfile(ProductInfo::serviceAccountScreenName()); });
    maker_ = new kit::FormValueRow(ProductInfo::makerName(), kit::FormValueRow::Accessory::disclosure);
    maker_->setSubtitle(QStringLiteral("@") + ProductInfo::makerScreenName());
    maker_->setIconName(QStringLiteral("person.crop.circle"));
    connect(maker_, &kit::FormValueRow::activated, this, [this] { showProfile(ProductInfo::makerScreenName()); });
    form_->addSection(QStringLiteral("Follow Nuvra on Twitter"), {serviceAccount_, maker_});

    // The maker's other applications have a row only in a build that names their page.
    if (const QUrl page(ProductInfo::developerPageAddress(), QUrl::StrictMode); isWebPage(page)) {
        // Stays null when the address is no web page, so callers of moreAppsRow() must test it.
        moreApps_ = new kit::FormValueRow(QStringLiteral("More apps by ") + ProductInfo::makerName(),
                                          kit::FormValueRow::Accessory::disclosure);
        // The address is captured by value, since page ends with this if statement while the row
        // can be activated much later.
        connect(moreApps_, &kit::FormValueRow::activated, this, [this, page] { openLink(page); });
        form_->addSection(QString(), {moreApps_});
    }
    // Comes last because onThemeChange uses the labels, the logo and the button, which must all
    // exist by then.
    registerForThemeChanges();
}

QString AboutViewController::version() {
    return QStringLiteral("Nuvra ") + ProductInfo::shortVersion();
}

void AboutViewController::requestReviewManually() {
    // Strict parsing makes a malformed address invalid instead of repairing it, and openLink then
    // drops it.
    openLink(QUrl(ProductInfo::storeReviewAddress(), QUrl::StrictMode));
}

// True means that the address was accepted and handed on, not that something managed to open it.
// The scheme is compared in lower case, so "HTTPS" counts as https.
bool AboutViewController::openLink(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("mailto")))
        return false;
    // The delegate decides how a link opens; without one the desktop's handler for the scheme gets
    // it.
    if (delegate_)
        delegate_->openLink(url);
    else
        QDesktopServices::openUrl(url);
    return true;
}

void AboutViewController::sendFeedback() {
    // The mail link is the reason openLink lets mailto through. The result is ignored: a link that
    // does not parse strictly simply opens nothing.
    openLink(QUrl(ProductInfo::feedbackMailLink(ProductInfo::feedbackAddress(), ProductInfo::shortVersion(),
                                                ProductInfo::buildNumber(), QStringLiteral("Linux"),
                                                ProductInfo::operatingSystemVersion()),
                  QUrl::StrictMode));
}

void AboutViewController::showProfile(const QString& screenName) {
    // Without a delegate a tap on either account row does nothing. The account passed along is the
    // copy taken when the screen was made.
    if (delegate_)
        delegate_->showProfile(screenName, account_);
}

void AboutViewController::onThemeChange(const app::Theme& theme, const QColor& tint, const QColor&) {
    kit::setPaletteColors(this, {{QPalette::Window, theme.secondaryBackground()}});
    status::setTextColor(versionLabel_, theme.primaryTextColor());
    status::setTextColor(by_, theme.primaryTextColor());
    // The tint is painted into the pixels, so the logo must be drawn again on every change. The
    // device pixel ratio keeps its 96 by 96 points sharp on dense screens.
    logo_->setPixmap(kit::Icons::pixmap(QStringLiteral("Logo"), QSize(96, 96), tint, devicePixelRatioF()));
    // The title lies on the tint, not on the theme's background, so its color is worked out from
    // the tint.
    const QColor title = app::readableTextOn(tint, app::kSymbolContrast);
    // Without a store page the button shows at rest: the tint faded, its title in the secondary text.
    const QColor faded = app::withAlpha(tint, 0.35);
    // HexArgb writes the alpha into the style sheet; the default form of name() leaves it out, and
    // the faded background would come out solid.
    rateButton_->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 8px; }"
                       "QPushButton:disabled { background: %3; color: %4; }")
            .arg(tint.name(QColor::HexArgb), title.name(QColor::HexArgb), faded.name(QColor::HexArgb),
                 theme.primaryTextColor().name(QColor::HexArgb)));
}

} // namespace nuvra::settings_screens
