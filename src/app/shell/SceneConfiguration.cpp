/*
 * Chooses the configuration name and scene kind for a new window by comparing the activity type
 * with the known ones.
 */
#include "app/shell/SceneConfiguration.h"

namespace nuvra::shell {

SceneConfiguration configurationForConnecting(const std::optional<UserActivity>& activity) {
    if (activity) {
        const QString& type = activity->activityType;
        if (type == ActivityTypes::gallery)
            return {QStringLiteral("Gallery Scene Configuration"), SceneKind::gallery};
        if (type == ActivityTypes::compose)
            return {QStringLiteral("Compose Scene Configuration"), SceneKind::compose};
        if (type == ActivityTypes::column)
            return {QStringLiteral("Column Scene Configuration"), SceneKind::column};
        if (type == ActivityTypes::settings)
            return {QStringLiteral("Settings Scene Configuration"), SceneKind::settings};
    }
    // Reached without an activity and with a type that matched none of the above, so an unknown
    // type still opens a main window.
    return {QStringLiteral("Default Configuration"), SceneKind::main};
}

}  // namespace nuvra::shell
