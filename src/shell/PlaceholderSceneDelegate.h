#pragma once

#include "shell/SceneConfiguration.h"
#include "shell/SceneDelegate.h"

namespace nuvra::shell {

// The window of a kind whose screen is not built yet (composer, settings, media): a plain page
// that names the kind and the account. It keeps its activity, so it is restored as it was asked.
class PlaceholderSceneDelegate : public SceneDelegate {
    Q_OBJECT
public:
    explicit PlaceholderSceneDelegate(SceneKind kind, QObject* parent = nullptr);

    void connect(const std::optional<app::UserActivity>& activity) override;
    std::optional<app::UserActivity> stateRestorationActivity() const override { return activity_; }

    SceneKind kind() const { return kind_; }
    static QString kindTitle(SceneKind kind);

private:
    SceneKind kind_;
    std::optional<app::UserActivity> activity_;
};

} // namespace nuvra::shell
