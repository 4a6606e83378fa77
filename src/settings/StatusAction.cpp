/*
 * Maps status actions to names and back, and to translated titles and symbol names. The enum's
 * values index the name table, which therefore also drives the reverse lookup and the list of all
 * actions, while titles and symbols come from switches.
 */
#include "settings/StatusAction.h"

#include <iterator>

namespace nuvra::settings {

namespace {
// Entry i must name the action whose value is i. "like" is entry 2, so it reads back as
// StatusAction(2). A new action needs its entry here at the matching position and a case in both
// switches below.
const char* const kActionNames[] = {"reply",    "quote",         "like",       "retweet",
                                    "bookmark", "viewOnTwitter", "showThread", "share"};
}

QString statusActionName(StatusAction action) {
    return QString::fromLatin1(kActionNames[int(action)]);
}

std::optional<StatusAction> statusActionFromName(const QString& name) {
    for (int i = 0; i < int(std::size(kActionNames)); ++i)
        if (name == QLatin1String(kActionNames[i]))
            return StatusAction(i);
    return std::nullopt;
}

const QList<StatusAction>& allStatusActions() {
    // Built on the first call, in enum order; the returned reference stays valid afterwards.
    static const QList<StatusAction> kAll = [] {
        QList<StatusAction> actions;
        for (int i = 0; i < int(std::size(kActionNames)); ++i)
            actions.append(StatusAction(i));
        return actions;
    }();
    return kAll;
}

QString statusActionTitle(StatusAction action) {
    // Translated on each call, so the title follows the translator installed at that moment.
    switch (action) {
    case StatusAction::reply: return QObject::tr("Reply");
    case StatusAction::quote: return QObject::tr("Quote");
    case StatusAction::like: return QObject::tr("Like");
    case StatusAction::retweet: return QObject::tr("Retweet");
    case StatusAction::bookmark: return QObject::tr("Bookmark");
    case StatusAction::viewOnTwitter: return QObject::tr("View on Twitter");
    case StatusAction::showThread: return QObject::tr("Show Thread");
    case StatusAction::share: return QObject::tr("Share Link");
    }
    return {};
}

QString statusActionSymbol(StatusAction action) {
    switch (action) {
    case StatusAction::reply: return QStringLiteral("arrowshape.turn.up.left");
    case StatusAction::quote: return QStringLiteral("quote.bubble");
    case StatusAction::like: return QStringLiteral("heart");
    case StatusAction::retweet: return QStringLiteral("arrow.2.squarepath");
    case StatusAction::bookmark: return QStringLiteral("bookmark");
    case StatusAction::viewOnTwitter: return QStringLiteral("safari");
    case StatusAction::showThread: return QStringLiteral("list.bullet.indent");
    case StatusAction::share: return QStringLiteral("square.and.arrow.up");
    }
    // Reached only by a value outside the cases above, which gets a null string.
    return {};
}

} // namespace nuvra::settings
