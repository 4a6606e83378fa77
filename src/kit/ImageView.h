#pragma once

#include "kit/ImageLoader.h"

#include <QCache>
#include <QColor>
#include <QPixmap>
#include <QUrl>
#include <QWidget>
#include <memory>

class QBuffer;
class QMovie;

namespace nuvra::kit {

// Shows a picture or an animated GIF, placed by a content mode, with rounded corners and a
// background colour under it. setImageUrl() loads through an ImageLoader and cancels the view's
// previous load first, so a recycled view never receives the image of what it showed before.
// An animation's frames are decoded one at a time as they are due, at the size they are shown (never
// above the loader's first frame), and not kept; it pauses while the view is hidden. pixmap() stays
// the picture as loaded (an animation's first frame) while the frames play over it.
class ImageView : public QWidget {
    Q_OBJECT
public:
    enum class ContentMode { ScaleToFill, AspectFit, AspectFill, Center };

    explicit ImageView(QWidget* parent = nullptr);
    ~ImageView() override;

    void setPixmap(const QPixmap& pixmap);
    QPixmap pixmap() const { return pixmap_; }
    bool isAnimating() const { return movie_ != nullptr; }
    // The animation playing, if any.
    QMovie* movie() const { return movie_.get(); }
    // Clears the picture and cancels a load under way.
    void clear();

    // Loads the address (empty or invalid: clears). Asking again for the address already shown
    // or loading does nothing. The loader defaults to the shared one.
    void setImageUrl(const QUrl& url, const ImageRequest& options = ImageRequest(), ImageLoader* loader = nullptr);
    QUrl imageUrl() const { return url_; }
    // Forgets the shown pictures no view shows any more (a closed screen's).
    static void dropUnshownPictures();
    bool isLoading() const { return token_.isActive(); }

    void setContentMode(ContentMode mode);
    ContentMode contentMode() const { return mode_; }
    void setCornerRadius(qreal radius);
    qreal cornerRadius() const { return cornerRadius_; }
    void setBackgroundColor(const QColor& color);
    QColor backgroundColor() const { return background_; }

    // Where the picture lands inside the view for the current mode.
    QRectF imageRect() const;

signals:
    void imageLoaded(bool ok);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void showResult(const ImageResult& result);
    void startMovie(const ImageResult& result);
    void stopMovie();
    // The size in device pixels the animation's frames are drawn at by the current mode, never above
    // the first frame's.
    QSize movieFrameSize() const;
    void updateMovieFrameSize();
    // The picture as shown: placed, scaled and clipped to the corners over the background, made
    // when missing or stale, so a repaint (every scroll step of a list) is one plain copy.
    const QPixmap& shownPicture();

    struct ShownKey {
        qint64 picture = 0;
        QSize size;
        qreal devicePixelRatio = 0;
        ContentMode mode = ContentMode::AspectFill;
        qreal cornerRadius = 0;
        QRgb background = 0;
        bool hasBackground = false;
        bool operator==(const ShownKey&) const = default;
        friend size_t qHash(const ShownKey& key, size_t seed = 0) {
            return qHashMulti(seed, key.picture, key.size.width(), key.size.height(), key.devicePixelRatio,
                              int(key.mode), key.cornerRadius, key.background, key.hasBackground);
        }
    };
    // Pictures as shown, shared by every view that shows one picture the same way (see shownPicture()).
    static QCache<ShownKey, QPixmap>& shownPictures();
    QPixmap shown_;
    ShownKey shownKey_;

    QPixmap pixmap_;
    QUrl url_;
    ImageLoadToken token_;
    ContentMode mode_ = ContentMode::AspectFill;
    qreal cornerRadius_ = 0;
    QColor background_;
    std::unique_ptr<QBuffer> movieBuffer_;
    std::unique_ptr<QMovie> movie_;
    QPixmap frame_; // the animation's frame now shown
};

} // namespace nuvra::kit
