#include "status/AvatarView.h"

#include "app/Theme.h"

#include "platform/Settings.h"
#include "status/UrlText.h"

namespace nuvra::status {

AvatarView::AvatarView(QWidget* parent) : kit::ImageView(parent) {
    setContentMode(ContentMode::AspectFill);
    shapeObservation_ = platform::NotificationCenter::defaultCenter().addObserver(
        QString(kShapeChangeNotification), [this](const platform::Notification&) { updateShape(); });
    updateShape();
    registerForThemeChanges();
}

void AvatarView::onThemeChange(const app::Theme& theme, const QColor&, const QColor&) {
    setBackgroundColor(theme.mediaPreviewBackground());
}

void AvatarView::setImage(const model::User& user) {
    if (user.isNull()) {
        setAccessibleName(QString());
        clear();
        return;
    }
    // A screen reader names whose picture it is, not "Image".
    setAccessibleName(tr("Picture of %1").arg(user.name()));
    setImage(std::optional<QString>(user.profileImageUrl()));
}

void AvatarView::setImage(const std::optional<QString>& urlString) {
    const auto url = urlString ? urlFromText(*urlString) : std::nullopt;
    if (!url) {
        clear();
        return;
    }
    kit::ImageRequest request;
    request.kind = kit::ImageKind::avatar;
    setImageUrl(*url, request);
}

void AvatarView::resizeEvent(QResizeEvent* event) {
    kit::ImageView::resizeEvent(event);
    updateShape();
}

void AvatarView::updateShape() {
    const bool round = platform::settings::roundAvatar();
    setCornerRadius(round ? width() / 2.0 : 6.0);
}

} // namespace nuvra::status
