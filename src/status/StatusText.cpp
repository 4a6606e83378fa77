/*
 * Turns a status text and its entity lists into attributed text with links. The text is wrapped
 * once, then one shared template runs over each entity list, differing only in the function that
 * builds the link value.
 */
#include "status/StatusText.h"

namespace nuvra::status {

QString hashtagLink(const QString& tag) {
    return QStringLiteral("hashtag://") + tag;
}

QString userLink(const QString& userId, const QString& screenName) {
    return QStringLiteral("user://") + userId + QLatin1Char('/') + screenName;
}

namespace {

template <class Entity, class LinkOf>
void addLinks(kit::AttributedText& result, const model::ModelList<Entity>& entities, LinkOf linkOf) {
    for (const Entity& entity : entities) {
        if (!entity.isDisplayEntity())
            continue;
        const qint64 start = entity.start();
        const qint64 end = entity.end();
        // Checked in 64 bits, before the narrowing to int below. In a text of length 10, the range
        // 4 to 10 is linked and 4 to 11 is skipped.
        if (start < 0 || end < start || end > result.length())
            continue;
        result.addLink(int(start), int(end), linkOf(entity));
    }
}

} // namespace

kit::AttributedText attributedStatusText(const QString& text, const model::ModelList<model::HashtagEntity>& hashtags,
                                         const model::ModelList<model::UserMentionEntity>& mentions,
                                         const model::ModelList<model::UrlEntity>& urls,
                                         const kit::TextAttributes& attributes) {
    kit::AttributedText result(text, attributes);
    addLinks(result, hashtags, [](const model::HashtagEntity& entity) { return hashtagLink(entity.text()); });
    addLinks(result, mentions,
             [](const model::UserMentionEntity& entity) { return userLink(entity.id(), entity.screenName()); });
    addLinks(result, urls, [](const model::UrlEntity& entity) { return entity.expandedUrl(); });
    return result;
}

} // namespace nuvra::status
