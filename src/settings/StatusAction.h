#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace nuvra::settings {

// What a user can do to a status: the status cell reports the first four, the swipe gestures and
// the menus offer them all. Cases in the order of their stored names.
enum class StatusAction { reply, quote, like, retweet, bookmark, viewOnTwitter, showThread, share };

// The stored name of the action ("reply", "viewOnTwitter", ...), and back; an unknown name is none.
QString statusActionName(StatusAction action);
std::optional<StatusAction> statusActionFromName(const QString& name);

// Every action, in declaration order.
const QList<StatusAction>& allStatusActions();
// What menus and the swipe settings call the action: "Reply", "Quote", "Like", "Retweet",
// "Bookmark", "View on Twitter", "Show Thread", "Share Link".
QString statusActionTitle(StatusAction action);
// The symbol its image is drawn from (a kit::Icons name).
QString statusActionSymbol(StatusAction action);

} // namespace nuvra::settings
