#pragma once

#include "model/MediaEntity.h"
#include "kit/ImageView.h"
#include "status/StatusMediaView.h"

#include <QList>
#include <QWidget>

namespace nuvra::status {

// The preview of a photo (or of any medium of the profile media grid) that grows out of a context
// menu: the picture, whole, filling the preview's width, with the play badge over a video.
class ImagePeekController : public QWidget {
    Q_OBJECT
public:
    ImagePeekController(int index, QList<model::MediaEntity> entities, QWidget* parent = nullptr);
    explicit ImagePeekController(const model::MediaEntity& entity, QWidget* parent = nullptr);

    int index() const { return index_; }
    const QList<model::MediaEntity>& entities() const { return entities_; }
    StatusMediaView::VideoOverlay* videoOverlay() const { return videoOverlay_; }
    kit::ImageView* imageView() const { return imageView_; }

    // The preview's size for a width: the medium's shape, or 16:9 for a medium without sizes.
    QSize preferredContentSize(int width) const;
    QSize sizeHint() const override { return preferredContentSize(width() > 0 ? width() : 400); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void load();

    int index_;
    QList<model::MediaEntity> entities_;
    StatusMediaView::VideoOverlay* videoOverlay_;
    kit::ImageView* imageView_;
};

} // namespace nuvra::status
