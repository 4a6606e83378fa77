#pragma once

#include <QByteArray>
#include <QList>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <utility>

namespace nuvra::kit {

// Fetches the bytes of an image address in its own way (a custom loader, chosen per request):
// for addresses the network path cannot serve, such as a page that must be read first to find
// the picture. Runs on the main thread; calls done exactly once unless cancelled.
class ImageDataLoader {
public:
    virtual ~ImageDataLoader() = default;
    using Done = std::function<void(const QByteArray& data, const QString& error)>;
    // Starts fetching; the returned function cancels (after it, done is not called).
    virtual std::function<void()> fetch(const QUrl& url, Done done) = 0;
};

// What a picture is for: each kind has the largest body the loader takes for it (see
// ImageLoader::Options), so an avatar's address that names a huge file is refused early.
enum class ImageKind { photo, avatar, banner };

struct ImageRequest {
    QUrl url;
    // The decoded image is scaled down to fit; empty: the loader's cap.
    QSize maxPixelSize;
    // Request modifier: header fields added to the network request.
    QList<std::pair<QByteArray, QByteArray>> headers;
    // A custom loader fetches the bytes instead of the network and disk cache.
    std::shared_ptr<ImageDataLoader> loader;
    ImageKind kind = ImageKind::photo;
};

struct ImageResult {
    QPixmap pixmap; // the image, or the first frame of an animation
    // The encoded bytes of an animated image (play them with QMovie); empty for a still, and for an
    // animation too large to play, which shows its first frame.
    QByteArray animationData;
    bool fromMemoryCache = false;
    bool fromDiskCache = false;
    QString error; // empty on success
    bool ok() const { return error.isEmpty() && !pixmap.isNull(); }
    bool isAnimated() const { return !animationData.isEmpty(); }
};

using ImageCompletion = std::function<void(const ImageResult&)>;

} // namespace nuvra::kit
