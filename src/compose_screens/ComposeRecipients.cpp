/*
 * Works out whom a reply addresses, which of them the writer has left out, and the line that says
 * so. The functions keep no state: the candidates from replyCandidates are the full list against
 * which excludedRecipientIds compares a selection, while replyingToTitle is given the recipients
 * to name.
 */
#include "compose_screens/ComposeRecipients.h"

#include "model/UserMentionEntity.h"

#include <QSet>

namespace nuvra::compose_screens {

QList<model::User> replyCandidates(const model::Status& inReplyTo, const model::Account& account) {
    QList<model::User> candidates;
    if (inReplyTo.isNull())
        return candidates;
    for (const model::UserMentionEntity& mention : inReplyTo.userMentionEntities()) {
        if (mention.id() == account.id())
            continue;
        model::User user = model::User::make();
        user.setId(mention.id());
        user.setScreenName(mention.screenName());
        user.setName(mention.name());
        candidates.append(user);
    }
    return candidates;
}

std::optional<QStringList> excludedRecipientIds(const std::optional<QList<model::User>>& recipients,
                                                const std::optional<QList<model::User>>& selected) {
    // An absent list means that there is no choice of recipients at all, which is not the same as
    // a choice that leaves nobody out: that gives an empty list.
    if (!recipients || !selected)
        return std::nullopt;
    QSet<QString> kept;
    for (const model::User& user : *selected)
        kept.insert(user.id());
    QStringList excluded;
    // Walking the candidates, not the set, keeps their order: candidates 1, 2, 3 with 3 and 1
    // selected give just 2.
    for (const model::User& user : *recipients)
        if (!kept.contains(user.id()))
            excluded.append(user.id());
    return excluded;
}

QString replyingToTitle(const model::Status& status, const QList<model::User>& recipients) {
    const QString author = QLatin1Char('@') + status.user().screenName();
    if (recipients.isEmpty())
        return QObject::tr("Replying to %1").arg(author);
    // Both names go in by one arg call, so a percent sign in the first cannot be taken for a place
    // marker.
    if (recipients.size() == 1)
        return QObject::tr("Replying to %1 and @%2").arg(author, recipients.first().screenName());
    // The author is not in the number: three recipients read "and 3 others".
    return QObject::tr("Replying to %1 and %2 others").arg(author).arg(recipients.size());
}

} // namespace nuvra::compose_screens
