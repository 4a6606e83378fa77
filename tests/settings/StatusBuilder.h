#pragma once

#include "model/Status.h"
#include "model/User.h"
#include "model/UserMentionEntity.h"

#include <QStringList>

// Unmanaged statuses of the shapes the mute filters look at.
namespace settingstest {

struct StatusSpec {
    QString accountId = QStringLiteral("1");
    QString id = QStringLiteral("100");
    QString authorId = QStringLiteral("10");
    QString text;
    QString displayText;
    QString source = QStringLiteral("<a href=\"https://example.com\">Web</a>");
    QStringList mentionIds;
};

inline nuvra::model::Status makeStatus(const StatusSpec& spec) {
    auto status = nuvra::model::Status::make();
    status.setAccountId(spec.accountId);
    status.setId(spec.id);
    status.setText(spec.text);
    status.setDisplayText(spec.displayText.isNull() ? spec.text : spec.displayText);
    status.setSource(spec.source);
    auto author = nuvra::model::User::make();
    author.setId(spec.authorId);
    author.setScreenName(QStringLiteral("user") + spec.authorId);
    status.setUser(author);
    for (const QString& mentionId : spec.mentionIds) {
        auto mention = nuvra::model::UserMentionEntity::make();
        mention.setId(mentionId);
        auto mentions = status.userMentionEntities();
        mentions.append(mention);
    }
    return status;
}

inline nuvra::model::Status withRetweeted(nuvra::model::Status status, const nuvra::model::Status& retweeted) {
    status.setRetweetedStatus(retweeted);
    return status;
}

inline nuvra::model::Status withQuoted(nuvra::model::Status status, const nuvra::model::Status& quoted) {
    status.setQuotedStatus(quoted);
    return status;
}

} // namespace settingstest
