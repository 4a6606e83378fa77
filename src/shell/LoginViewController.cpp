/*
 * Draws the welcome screen from two numbers and runs the sign-in from it. One number is the
 * intro's progress, the other the button's own alpha; animations change only these and then call
 * layoutContent, which places every widget by hand and sets the opacities. Signing in fades the
 * button out and starts the login object, whose delegate calls come back here. Each of those calls
 * first restores the button, then either shows the reason or hands the account to the delegate.
 */
#include "shell/LoginViewController.h"

#include "kit/ActivityIndicator.h"
#include "kit/Icons.h"
#include "kit/Motion.h"
#include "kit/PaletteColors.h"
#include "kit/PlainTextLabel.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPushButton>
#include <QStyleHints>
#include <QGuiApplication>
#include <QVariantAnimation>

#ifndef NUVRA_VERSION
// Used only when the build defines no version; a definition from the build must be a string
// literal too, since it goes into QStringLiteral.
#define NUVRA_VERSION "0.1.0"
#endif
#ifndef NUVRA_BUILD_NUMBER
#define NUVRA_BUILD_NUMBER "1"
#endif

namespace nuvra::shell {

namespace {
constexpr int kLogoSize = 80;
constexpr int kButtonHeight = 48;
constexpr int kButtonMaxWidth = 200;
} // namespace

LoginViewController::LoginViewController(QWidget* parent)
    : QWidget(parent),
      login_(new TwitterLogin(this, this, api::TwitterClient::sharedSignInClient(), this)),
      logo_(new QLabel(this)),
      welcome_(new QLabel(QStringLiteral("Welcome to Nuvra"), this)),
      action_(new QLabel(QStringLiteral("Sign into your Twitter account to start"), this)),
      signInButton_(new QPushButton(QStringLiteral("Sign in"), this)),
      cancelButton_(new QPushButton(QStringLiteral("Cancel"), this)),
      error_(new kit::PlainTextLabel(this)),
      version_(new QLabel(versionText(QStringLiteral(NUVRA_VERSION), QStringLiteral(NUVRA_BUILD_NUMBER)), this)),
      loading_(new kit::ActivityIndicator(this)),
      intro_(new QVariantAnimation(this)) {
    setAutoFillBackground(true);
    logo_->setFixedSize(kLogoSize, kLogoSize);
    logo_->setAccessibleName(QStringLiteral("Nuvra"));
    QFont welcomeFont = welcome_->font();
    welcomeFont.setBold(true);
    welcomeFont.setPixelSize(20);
    welcome_->setFont(welcomeFont);
    QFont buttonFont = signInButton_->font();
    buttonFont.setBold(true);
    buttonFont.setPixelSize(18);
    signInButton_->setFont(buttonFont);
    signInButton_->setCursor(Qt::PointingHandCursor);
    signInButton_->setAccessibleName(QStringLiteral("Sign in"));
    signInButton_->setDefault(true);
    cancelButton_->setFlat(true);
    cancelButton_->setCursor(Qt::PointingHandCursor);
    cancelButton_->hide();
    QFont versionFont = version_->font();
    versionFont.setPixelSize(16);
    versionFont.setWeight(QFont::Light);
    version_->setFont(versionFont);
    error_->setWordWrap(true);
    error_->setAlignment(Qt::AlignCenter);
    error_->hide();
    for (QLabel* label : {welcome_, action_, version_})
        label->setAlignment(Qt::AlignCenter);
    for (QWidget* widget : std::initializer_list<QWidget*>{welcome_, action_, signInButton_, version_}) {
        // The widget is the effect's parent, which is how layoutContent later recognises the
        // sign-in button's effect.
        auto* effect = new QGraphicsOpacityEffect(widget);
        effect->setOpacity(0);
        widget->setGraphicsEffect(effect);
        fading_.append(effect);
    }
    connect(signInButton_, &QPushButton::clicked, this, &LoginViewController::signIn);
    // Only the login is told; the button comes back when a delegate call reaches restoreButton.
    connect(cancelButton_, &QPushButton::clicked, this, [this] { login_->cancel(); });
    intro_->setDuration(600);
    intro_->setStartValue(0.0);
    intro_->setEndValue(1.0);
    intro_->setEasingCurve(QEasingCurve::OutCubic);
    connect(intro_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        progress_ = value.toReal();
        layoutContent();
    });
    registerForThemeChanges();
}

LoginViewController::~LoginViewController() = default;

void LoginViewController::setAccountDelegate(app::AccountDelegate* delegate, QObject* delegateObject) {
    // The raw pointer is used only while the object beside it is alive, so both must belong to the
    // same scene.
    accountDelegate_ = delegate;
    accountDelegateObject_ = delegateObject;
}

QString LoginViewController::versionText(const QString& shortVersion, const QString& buildNumber) {
    // Version "0.1.0" and build "1" give "Version 0.1.0 (1)". Both go in with one arg call, so a
    // percent marker inside the first is not replaced by the second.
    return QStringLiteral("Version %1 (%2)").arg(shortVersion, buildNumber);
}

void LoginViewController::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (introPlayed_)
        return;
    // Set before the animation starts, so hiding and showing the window again does not replay the
    // intro.
    introPlayed_ = true;
    if (kit::reducedMotion()) {
        // With reduced motion the final layout appears at once. Without this step the progress
        // would stay 0 and the texts invisible.
        progress_ = 1;
        layoutContent();
    } else {
        intro_->start();
    }
}

void LoginViewController::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutContent();
}

void LoginViewController::layoutContent() {
    // The button's opacity is the product of both values, so a sign-in during the intro does not
    // fight it: progress 0.5 and alpha 0.4 give 0.2.
    for (QGraphicsOpacityEffect* effect : fading_)
        effect->setOpacity(effect->parent() == signInButton_ ? progress_ * buttonAlpha_ : progress_);
    const int w = width();
    const int h = height();
    const int welcomeHeight = welcome_->sizeHint().height();
    const int actionHeight = action_->sizeHint().height();
    // The welcome text sits at the centre; the rest hangs below it.
    const int welcomeTop = (h - welcomeHeight) / 2;
    welcome_->setGeometry(0, welcomeTop, w, welcomeHeight);
    const int actionTop = welcomeTop + welcomeHeight + 8;
    action_->setGeometry(0, actionTop, w, actionHeight);
    const int buttonTop = actionTop + actionHeight + 32;
    // A width of 600 gives the full 200, 150 gives 114, and anything below 36 gives 0 rather than
    // a negative width.
    const int buttonWidth = std::min(kButtonMaxWidth, std::max(0, w - 36));
    const QRect button((w - buttonWidth) / 2, buttonTop, buttonWidth, kButtonHeight);
    signInButton_->setGeometry(button);
    const QSize spinner = loading_->sizeHint();
    loading_->setGeometry(QRect(button.center() - QPoint(spinner.width() / 2, spinner.height() / 2), spinner));
    const int cancelWidth = cancelButton_->sizeHint().width() + 16;
    // Cancel and the error text start at the same height. They do not overlap, because signIn
    // hides the error before Cancel appears and restoreButton hides Cancel before an error is
    // shown.
    cancelButton_->setGeometry((w - cancelWidth) / 2, button.bottom() + 8, cancelWidth,
                               cancelButton_->sizeHint().height());
    const int errorWidth = std::min(w - 36, 420);
    // Falls back to a height of 40 when the label gives no positive height for this width.
    error_->setGeometry((w - errorWidth) / 2, button.bottom() + 8, errorWidth,
                        error_->heightForWidth(errorWidth) > 0 ? error_->heightForWidth(errorWidth) : 40);
    const int versionHeight = version_->sizeHint().height();
    version_->setGeometry(0, h - 12 - versionHeight, w, versionHeight);
    // The logo glides from the centre to 20 above the welcome text.
    const int centreTop = (h - kLogoSize) / 2;
    const int finalTop = welcomeTop - 20 - kLogoSize;
    // With a height of 600 and a welcome text 24 high, the logo starts at 260 and ends at 288 - 20
    // - 80 = 188; at progress 0.5 it is at 224.
    const int logoTop = int(centreTop + (finalTop - centreTop) * progress_);
    logo_->move((w - kLogoSize) / 2, logoTop);
}

void LoginViewController::signIn() {
    error_->hide();
    // Disabled at once, since the button stays visible during the fade and a second click would
    // start another sign-in.
    signInButton_->setEnabled(false);
    // The button fades out, then the spinner stands in for it; the sign-in does not wait for that.
    fadeButton(0, [this] {
        signInButton_->hide();
        loading_->startAnimating();
        cancelButton_->show();
    });
    login_->start();
}

void LoginViewController::restoreButton() {
    loading_->stopAnimating();
    cancelButton_->hide();
    // Enabled and shown before the fade, so the button can be used while it is still coming back.
    signInButton_->setEnabled(true);
    signInButton_->show();
    fadeButton(1, {});
}

void LoginViewController::fadeButton(qreal to, std::function<void()> done) {
    if (buttonFade_)
        buttonFade_->stop(); // its end is not reached: what it would do after is dropped
    auto* fade = new QVariantAnimation(this);
    // Starts from the present alpha, so a fade interrupted at 0.4 turns back from 0.4 without a
    // jump. A login that fails within the 0.3 seconds also stops the fade-out here, and the
    // spinner is then not started late.
    fade->setStartValue(buttonAlpha_);
    fade->setEndValue(to);
    fade->setDuration(300);
    connect(fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        buttonAlpha_ = value.toReal();
        layoutContent();
    });
    // An empty function is not connected; restoreButton passes one because nothing follows its
    // fade.
    if (done)
        connect(fade, &QVariantAnimation::finished, this, std::move(done));
    buttonFade_ = fade;
    kit::startAnimation(fade);
}

void LoginViewController::loginDidFail(const QString& reason) {
    // Comes first because it hides Cancel, whose place the error text takes. An empty reason
    // restores the button without showing any message.
    restoreButton();
    error_->setText(reason);
    error_->setVisible(!reason.isEmpty());
    // The error's height depends on its text, so the layout is worked out again after the text is
    // set.
    layoutContent();
}

void LoginViewController::loginDidFindExistingAccount(const model::Account& account) {
    handToDelegate(account);
}

void LoginViewController::loginDidAddAccount(const model::Account& account) {
    handToDelegate(account);
}

void LoginViewController::handToDelegate(const model::Account& account) {
    // The button is restored before the switch, and nothing here is touched afterwards, so the
    // delegate may replace this screen during the call.
    restoreButton();
    if (accountDelegateObject_ && accountDelegate_)
        accountDelegate_->switchAccount(account);
}

void LoginViewController::onThemeChange(const app::Theme& theme, const QColor& tint, const QColor&) {
    kit::setPaletteColors(
        this, {{QPalette::Window, theme.secondaryBackground()}, {QPalette::WindowText, theme.primaryTextColor()}});
    kit::setPaletteColors(version_, {{QPalette::WindowText, theme.secondaryTextColor()}});
    // This red is fixed, while the other colours set here follow the theme or its tint.
    kit::setPaletteColors(error_, {{QPalette::WindowText, QColor(0xd0, 0x1f, 0x1f)}});
    signInButton_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; "
                                                "border-radius: 4px; }"
                                                "QPushButton:pressed { background: %2; }")
                                     .arg(tint.name(), tint.darker(115).name()));
    kit::setPaletteColors(cancelButton_, {{QPalette::ButtonText, tint}});
    loading_->setColor(theme.style() == app::ThemeStyle::Light ? QColor(Qt::gray) : QColor(Qt::white));
    // Drawn again on each theme change because the tint is part of the pixmap, and at the screen's
    // pixel ratio to stay sharp.
    logo_->setPixmap(
        kit::Icons::pixmap(QStringLiteral("Logo"), QSize(kLogoSize, kLogoSize), tint, devicePixelRatioF()));
}

} // namespace nuvra::shell
