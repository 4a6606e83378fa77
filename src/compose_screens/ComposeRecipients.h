#pragma once

#include "model/Account.h"
#include "model/Status.h"
#include "model/User.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace nuvra::compose_screens {

// The users a reply goes to besides the author: the status's mentions in order, as users built
// from the mentions, without the writing account (recognised by its user id). Duplicates stay.
QList<model::User> replyCandidates(const model::Status& inReplyTo, const model::Account& account);

// The ids of the candidates not selected, in candidate order; none unless both lists are given.
std::optional<QStringList> excludedRecipientIds(const std::optional<QList<model::User>>& recipients,
                                                const std::optional<QList<model::User>>& selected);

// "Replying to @author", "... and @other", "... and N others".
QString replyingToTitle(const model::Status& status, const QList<model::User>& recipients);

} // namespace nuvra::compose_screens
