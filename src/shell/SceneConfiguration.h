#pragma once

#include "app/UserActivity.h"

#include <QString>
#include <optional>

namespace nuvra::shell {

// The kinds of window, chosen by the activity type that asks for a scene.
enum class SceneKind { main, gallery, compose, column, settings };

struct SceneConfiguration {
    QString name; // "Default Configuration", "Compose Scene Configuration", ...
    SceneKind kind = SceneKind::main;
    bool operator==(const SceneConfiguration&) const = default;
};

// Compares the type with gallery, compose, column and settings, in that order; anything else (the
// main window's own type included) or no activity is a main window.
SceneConfiguration configurationForConnecting(const std::optional<app::UserActivity>& activity);

} // namespace nuvra::shell
