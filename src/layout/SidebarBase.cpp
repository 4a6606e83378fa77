#include "layout/SidebarBase.h"

#include "app/DesktopBridge.h"
#include "app/ReadableColor.h"
#include "kit/Icons.h"
#include "kit/PaletteColors.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QResizeEvent>

namespace nuvra::layout {

namespace {
constexpr const char* kSidebarMaterialProperty = "nuvraSidebarMaterial";
constexpr int kComposeSize = 56;
constexpr int kComposeInset = 18;
} // namespace

SidebarBase::SidebarBase(const model::Account& account, QWidget* parent)
    : QWidget(parent),
      account_(account),
      backgroundView_(new QWidget(this)),
      separator_(new QWidget(this)),
      composeButton_(new QPushButton(this)) {
    backgroundView_->setAutoFillBackground(true);
    backgroundView_->lower();
    separator_->setAutoFillBackground(true);
    composeButton_->setFixedSize(kComposeSize, kComposeSize);
    composeButton_->setIconSize(QSize(24, 24));
    composeButton_->setCursor(Qt::PointingHandCursor);
    composeButton_->setAccessibleName(tr("Compose"));
    composeButton_->setToolTip(tr("New Tweet"));
    connect(composeButton_, &QPushButton::clicked, this, [this] { composeTweet(); });
}

int SidebarBase::composeButtonMidY() const {
    return composeButton_->geometry().center().y();
}

void SidebarBase::composeTweet() {
    if (SidebarViewControllerDelegate* delegate = this->delegate())
        delegate->didTapCompose(this);
}

void SidebarBase::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    backgroundView_->setGeometry(rect());
    const int hairline = std::max(1, int(2 / devicePixelRatioF()));
    separator_->setGeometry(width() - hairline, 0, hairline, height());
    composeButton_->move(kComposeInset, height() - kComposeInset - kComposeSize);
}

void SidebarBase::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (backgroundView_->isHidden())
        return;
    // The first appearance: the theme background gives way to the window's own, once. The desktop
    // puts the sidebar material behind the window's content the first time a sidebar of that
    // window appears (a sidebar built anew for the other layout asks no second one).
    if (QWidget* top = window(); top && top->isWindow() && !top->property(kSidebarMaterialProperty).toBool()) {
        top->setProperty(kSidebarMaterialProperty, true);
        app::DesktopBridge::setWindowBackground(top);
    }
    app::Theme::postWindowAppearanceChange();
    auto* effect = new QGraphicsOpacityEffect(backgroundView_);
    backgroundView_->setGraphicsEffect(effect);
    auto* fade = new QPropertyAnimation(effect, "opacity", backgroundView_);
    fade->setDuration(1000);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    QWidget* background = backgroundView_;
    connect(fade, &QPropertyAnimation::finished, background, [background] { background->hide(); });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void SidebarBase::paintEvent(QPaintEvent*) {
    // The window's sidebar material: the secondary background, a little translucent.
    QPainter painter(this);
    painter.fillRect(rect(), background_);
}

void SidebarBase::onThemeChange(const app::Theme& theme, const QColor& tint, const QColor&) {
    kit::setPaletteColors(backgroundView_, {{QPalette::Window, theme.secondaryBackground()}});
    kit::setPaletteColors(separator_, {{QPalette::Window, theme.quotedBorder()}});
    background_ = theme.secondaryBackground();
    composeButton_->setIcon(kit::Icons::icon(QStringLiteral("square.and.pencil"), app::readableTextOn(tint)));
    // A style sheet set again re-polishes the button even when its text is the same (the tint of
    // both styles is most often one colour).
    const QString sheet = QStringLiteral("QPushButton { background: %1; border-radius: %2px; border: none; "
                                         "padding-left: 2px; padding-bottom: 2px; }")
                              .arg(tint.name())
                              .arg(kComposeSize / 2);
    if (composeButton_->styleSheet() != sheet)
        composeButton_->setStyleSheet(sheet);
    update();
}

} // namespace nuvra::layout
