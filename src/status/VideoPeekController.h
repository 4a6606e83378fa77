#pragma once

#include "model/MediaEntity.h"
#include "status/VideoSurface.h"

#include <QUrl>
#include <optional>

namespace nuvra::status {

// The preview of a video or an animated GIF that grows out of a context menu: the best MP4
// rendition, playing in a loop without controls on black. A GIF plays silent beside whatever
// else plays; a video plays with its sound. The rendition is fetched into a file first, within the
// bounds of its kind (VideoFetch.h). With no MP4 rendition, a fetch that fails, or without the
// video module (which the first preview loads, see VideoPlayer.h), the preview stays black.
class VideoPeekController : public VideoSurface {
public:
    explicit VideoPeekController(const model::MediaEntity& entity, QWidget* parent = nullptr);
    ~VideoPeekController() override { endPlayback(); }

    const model::MediaEntity& entity() const { return entity_; }
    // The address chosen for the entity, empty when none.
    QUrl sourceUrl() const { return source_; }

    // Where the preview plays, once its player has told; none before.
    std::optional<qint64> currentTimeMs() const { return currentTimeMs_; }

    // Stops what plays and plays this address from the start, looping, once it is fetched.
    virtual void load(const QUrl& url);

    QSize preferredContentSize(int width) const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    model::MediaEntity entity_;
    QUrl source_;
    bool started_ = false;
    std::optional<qint64> currentTimeMs_;
};

} // namespace nuvra::status
