/*
 * Maps the activity that asks for a window to a configuration name and a scene kind.
 * SceneSessions::activate() uses the kind alone to pick the delegate class, so a request without
 * an activity gives SceneKind::main and ends in a MainSceneDelegate.
 */
#include "shell/SceneConfiguration.h"

namespace nuvra::shell {

SceneConfiguration configurationForConnecting(const std::optional<app::UserActivity>& activity) {
    if (activity) {
        const QString& type = activity->activityType;
        if (type == app::ActivityTypes::kGallery)
            return {QStringLiteral("Gallery Scene Configuration"), SceneKind::gallery};
        if (type == app::ActivityTypes::kCompose)
            return {QStringLiteral("Compose Scene Configuration"), SceneKind::compose};
        if (type == app::ActivityTypes::kColumn)
            return {QStringLiteral("Column Scene Configuration"), SceneKind::column};
        if (type == app::ActivityTypes::kSettings)
            return {QStringLiteral("Settings Scene Configuration"), SceneKind::settings};
    }
    return {QStringLiteral("Default Configuration"), SceneKind::main};
}

} // namespace nuvra::shell
