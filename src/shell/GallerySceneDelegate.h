#pragma once

#include "shell/SceneDelegate.h"

namespace nuvra::shell {

// The separate media window: one video or GIF playing in a loop, or a set of pictures one at a time
// (the arrow keys page). It builds itself from its activity's "video_url", "is_gif", "entities" and
// "position" alone, reading no store and no account. It opens at 1024 x 760 and can be resized once
// its desktop window exists; for pictures the title-bar buttons are hidden through the desktop
// bridge. An activity it cannot show (no addresses, an address that is no web address) opens no
// window. Media windows are not restored at the next launch.
class GallerySceneDelegate : public SceneDelegate {
    Q_OBJECT
public:
    static constexpr QSize kInitialSize{1024, 760};

    explicit GallerySceneDelegate(QObject* parent = nullptr);

    void connect(const std::optional<app::UserActivity>& activity) override;
    std::optional<app::UserActivity> stateRestorationActivity() const override { return std::nullopt; }

    bool needsWindowSetup() const { return needsWindowSetup_; }
    bool hidesSemaphoreButtons() const { return hideSemaphoreButtons_; }

private:
    // Once the desktop window exists: the title-bar buttons, then any size allowed.
    void setUpWindow();

    bool needsWindowSetup_ = true;
    bool hideSemaphoreButtons_ = true;
};

} // namespace nuvra::shell
