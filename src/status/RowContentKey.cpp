#include "status/RowContentKey.h"

#include <QHash>

namespace nuvra::status {

namespace {

struct KeyBuilder {
    std::size_t key = 0;

    void add(const QString& text) { key = qHashMulti(key, text); }
    void add(const std::optional<QString>& text) { key = qHashMulti(key, text.has_value(), text.value_or(QString())); }
    void add(const std::optional<QDateTime>& date) { key = qHashMulti(key, date ? date->toMSecsSinceEpoch() : -1); }
    void add(const model::User& user) {
        if (user.isNull()) {
            add(QString());
            return;
        }
        add(user.name());
        add(user.screenName());
        add(user.profileImageUrl());
        key = qHashMulti(key, user.verified());
    }
    void addStatus(const model::Status& status) {
        add(status.id());
        add(status.displayText());
        add(status.timestamp());
        add(status.inReplyToScreenName());
        add(status.user());
        for (const model::MediaEntity& media : status.mediaEntities())
            add(media.mediaUrl());
    }
};

} // namespace

model::Status statusShownInRow(const model::Status& status) {
    model::Status shown = status;
    while (!shown.retweetedStatus().isNull())
        shown = shown.shownStatus();
    return shown;
}

std::size_t rowContentKey(const model::Status& status) {
    KeyBuilder builder;
    builder.add(status.id());
    if (!status.retweetedStatus().isNull())
        builder.add(status.user()); // the retweeted-by line
    const model::Status shown = statusShownInRow(status);
    builder.addStatus(shown);
    if (const model::Status quoted = shown.quotedStatus(); !quoted.isNull())
        builder.addStatus(quoted);
    return builder.key;
}

} // namespace nuvra::status
