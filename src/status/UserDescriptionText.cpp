#include "status/UserDescriptionText.h"

#include "status/StatusText.h"

namespace nuvra::status {

std::optional<kit::AttributedText> attributedDescription(const model::User& user,
                                                         const kit::TextAttributes& attributes) {
    if (user.isNull())
        return std::nullopt;
    const std::optional<QString> desc = user.desc();
    if (!desc)
        return std::nullopt;
    kit::AttributedText result(*desc, attributes);
    auto linkFirst = [&](const QString& needle, const QString& value) {
        if (needle.isEmpty())
            return;
        const qsizetype at = desc->indexOf(needle, 0, Qt::CaseSensitive);
        if (at >= 0)
            result.addLink(int(at), int(at + needle.size()), value);
    };
    for (const model::UserMentionEntity& mention : user.userMentionEntities())
        linkFirst(QLatin1Char('@') + mention.screenName(), userLink(mention.id(), mention.screenName()));
    for (const model::HashtagEntity& hashtag : user.hashtagEntities())
        linkFirst(QLatin1Char('#') + hashtag.text(), hashtagLink(hashtag.text()));
    for (const model::UrlEntity& url : user.urlEntities())
        linkFirst(url.displayUrl(), url.expandedUrl());
    return result;
}

} // namespace nuvra::status
