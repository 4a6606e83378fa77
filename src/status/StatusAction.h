#pragma once

#include <QString>

namespace nuvra::status {

// What a user can do to a status; the status cell reports the first four.
enum class StatusAction { reply, quote, like, retweet, bookmark, viewOnTwitter, showThread, share };

inline QString rawValue(StatusAction action) {
    switch (action) {
    case StatusAction::reply: return QStringLiteral("reply");
    case StatusAction::quote: return QStringLiteral("quote");
    case StatusAction::like: return QStringLiteral("like");
    case StatusAction::retweet: return QStringLiteral("retweet");
    case StatusAction::bookmark: return QStringLiteral("bookmark");
    case StatusAction::viewOnTwitter: return QStringLiteral("viewOnTwitter");
    case StatusAction::showThread: return QStringLiteral("showThread");
    case StatusAction::share: return QStringLiteral("share");
    }
    return QString();
}

} // namespace nuvra::status
