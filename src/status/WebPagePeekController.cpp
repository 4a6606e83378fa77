#include "status/WebPagePeekController.h"

#include "app/Theme.h"
#include "platform/Guarded.h"

#include <QVBoxLayout>

namespace nuvra::status {

WebPagePeekController::WebPagePeekController(const QUrl& url, QWidget* parent)
    : QWidget(parent), url_(url), titleLabel_(new QLabel(this)), addressLabel_(new QLabel(this)) {
    setObjectName(QStringLiteral("webPagePreview"));
    setAutoFillBackground(true);
    titleLabel_->setObjectName(QStringLiteral("webPageTitle"));
    titleLabel_->setWordWrap(true);
    titleLabel_->setTextFormat(Qt::PlainText);
    QFont titleFont = titleLabel_->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.2);
    titleLabel_->setFont(titleFont);
    titleLabel_->setText(tr("Loading…"));
    addressLabel_->setObjectName(QStringLiteral("webPageAddress"));
    addressLabel_->setWordWrap(true);
    addressLabel_->setTextFormat(Qt::PlainText);
    // Shown as the user would type it, without any password it carries.
    addressLabel_->setText(url_.toDisplayString(QUrl::RemovePassword));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(8);
    layout->addStretch(1);
    layout->addWidget(titleLabel_);
    layout->addWidget(addressLabel_);
    layout->addStretch(1);
    setAccessibleName(addressLabel_->text());
    registerForThemeChanges();

    fetch_ = timelines::fetchPageTitle(
        url_, platform::guarded(this, [this](const std::optional<QString>& title) { finish(title); }));
}

WebPagePeekController::~WebPagePeekController() {
    fetch_.cancel();
}

void WebPagePeekController::finish(const std::optional<QString>& title) {
    if (title) {
        state_ = State::loaded;
        pageTitle_ = *title;
        titleLabel_->setText(*title);
        setAccessibleName(*title);
    } else {
        state_ = State::failed;
        titleLabel_->setText(tr("No preview available"));
    }
    emit stateChanged(state_);
}

QSize WebPagePeekController::sizeHint() const {
    return QSize(320, 160);
}

void WebPagePeekController::onThemeChange(const app::Theme& theme, const QColor&, const QColor&) {
    QPalette colours = palette();
    colours.setColor(QPalette::Window, theme.mainBackground());
    setPalette(colours);
    QPalette title = titleLabel_->palette();
    title.setColor(QPalette::WindowText, theme.primaryTextColor());
    titleLabel_->setPalette(title);
    QPalette address = addressLabel_->palette();
    address.setColor(QPalette::WindowText, theme.secondaryTextColor());
    addressLabel_->setPalette(address);
}

} // namespace nuvra::status
