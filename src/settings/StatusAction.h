#pragma once

#include <QString>

#include <optional>

namespace nuvra::settings {

// What a user can do to a status: the status cell reports the first four, the swipe gestures and
// the menus offer them all. Cases in the order of their stored names.
enum class StatusAction { reply, quote, like, retweet, bookmark, viewOnTwitter, showThread, share };

// The stored name of the action ("reply", "viewOnTwitter", ...), and back; an unknown name is none.
QString statusActionName(StatusAction action);
std::optional<StatusAction> statusActionFromName(const QString& name);

} // namespace nuvra::settings
