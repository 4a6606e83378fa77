#pragma once

#include "app/ResponderTheme.h"
#include "model/User.h"
#include "platform/NotificationCenter.h"
#include "kit/ImageView.h"

#include <optional>

namespace nuvra::status {

// A user's or an account's picture: a circle when "roundAvatar" is on, else corners of 6 points;
// it follows "AvatarView_shapeChange" itself. Until a picture comes (or when none does) it shows
// the theme's media preview background.
class AvatarView : public kit::ImageView, public app::ResponderTheme {
    Q_OBJECT
public:
    static constexpr QLatin1StringView kShapeChangeNotification{"AvatarView_shapeChange"};

    explicit AvatarView(QWidget* parent = nullptr);

    // The user's profile picture; no user or an address that does not parse clears the image.
    void setImage(const model::User& user);
    void setImage(const std::optional<QString>& urlString);

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateShape();
    platform::NotificationToken shapeObservation_;
};

} // namespace nuvra::status
