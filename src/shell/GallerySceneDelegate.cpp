/*
 * Turns an activity's loosely typed values into a media window. The connect step tries the video
 * address first and falls back to the list of pictures, checking every value before it makes a
 * window, so a refused activity leaves nothing on screen. The window is shown at a fixed size, and
 * a zero-delay timer then runs the set-up step, which lifts that limit once control has returned
 * to the event loop.
 */
#include "shell/GallerySceneDelegate.h"

#include "app/DesktopBridge.h"
#include "media/ImageGalleryViewController.h"
#include "media/VideoViewController.h"
#include "model/MediaEntity.h"
#include "platform/NetworkAddressPolicy.h"

#include <QTimer>

namespace nuvra::shell {

namespace {

std::optional<QUrl> webAddress(const QVariant& value) {
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const QUrl url(value.toString(), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

// A video's address reaches the player only when the app may fetch it (https, or http to this
// machine): a player opens a local file or a socket as readily as a web address.
std::optional<QUrl> videoAddress(const QVariant& value) {
    const std::optional<QUrl> url = webAddress(value);
    if (!url || !platform::isAllowedNetworkAddress(*url))
        return std::nullopt;
    return url;
}

// The entity the player takes for a bare address.
model::MediaEntity playable(const QUrl& url, bool gif) {
    model::MediaEntity entity = model::MediaEntity::make();
    entity.setType(gif ? model::MediaEntity::Type::animatedGif : model::MediaEntity::Type::video);
    model::VideoEntityVariant variant = model::VideoEntityVariant::make();
    variant.setContentType(QStringLiteral("video/mp4"));
    variant.setUrl(url.toString());
    entity.variants().append(variant);
    return entity;
}

} // namespace

GallerySceneDelegate::GallerySceneDelegate(QObject* parent) : SceneDelegate(parent) {}

void GallerySceneDelegate::connect(const std::optional<app::UserActivity>& activity) {
    if (!activity || activity->userInfo.isEmpty())
        return;
    const QVariantMap& info = activity->userInfo;
    QWidget* root = nullptr;
    if (const std::optional<QUrl> video = videoAddress(info.value(app::ActivityKeys::kVideoUrl))) {
        const QVariant gifValue = info.value(app::ActivityKeys::kIsGif);
        // Only a real boolean counts, so the text "true" plays as an ordinary video with controls.
        const bool gif = gifValue.typeId() == QMetaType::Bool && gifValue.toBool();
        auto* player = new media::VideoViewController(playable(*video, gif));
        player->setShowsPlaybackControls(!gif);
        root = player;
        hideSemaphoreButtons_ = false;
    } else {
        const QVariant entities = info.value(app::ActivityKeys::kEntities);
        if (!entities.canConvert<QVariantList>())
            return;
        QList<QUrl> urls;
        for (const QVariant& value : entities.toList()) {
            // One unusable entry refuses the whole set rather than being skipped, which keeps the
            // position in step with the list.
            const std::optional<QUrl> url = webAddress(value);
            // "instagram:<shortcode>" has no host of its own to check, but is a picture too.
            const QUrl any(value.toString(), QUrl::StrictMode);
            if (url)
                urls.append(*url);
            else if (value.typeId() == QMetaType::QString && any.scheme() == QLatin1String("instagram") &&
                     !(any.host().isEmpty() && any.path().isEmpty()))
                urls.append(any);
            else
                return;
        }
        if (urls.isEmpty())
            return;
        bool ok = false;
        // With three addresses, position 2 opens the third; 3, -1 or a value that is no number
        // opens the first.
        const int position = info.value(app::ActivityKeys::kPosition).toInt(&ok);
        root =
            new media::ImageGalleryViewController(urls, ok && position >= 0 && position < urls.size() ? position : 0);
    }
    DesktopWindow* window = makeWindow();
    window->setRootViewController(root);
    window->setWindowTitle(root->windowTitle());
    window->setFixedSize(kInitialSize);
    window->show();
    window->raise();
    window->activateWindow();
    root->setFocus();
    // Passing this object as context drops the call if the delegate is destroyed before the timer
    // fires.
    QTimer::singleShot(0, this, &GallerySceneDelegate::setUpWindow);
}

void GallerySceneDelegate::setUpWindow() {
    // Runs once, and does nothing when the window has already gone.
    if (!needsWindowSetup_ || !window_)
        return;
    needsWindowSetup_ = false;
    if (hideSemaphoreButtons_)
        app::DesktopBridge::hideSemaphoreButtons(window_);
    // Undoes both limits that setFixedSize set; lifting only one would still block resizing in one
    // direction.
    window_->setMinimumSize(0, 0);
    window_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

} // namespace nuvra::shell
