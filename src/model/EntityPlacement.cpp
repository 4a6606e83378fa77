/*
 * Finds where entities lie in the text shown to the user, after short links have been replaced by
 * their display form and the service's indices no longer fit. `toPlace` flattens the three entity
 * kinds into records with a search key, one of the two placing functions edits the text and fills
 * in positions, and `takePlacement` writes these back and drops unwanted entities. `appendTo`
 * comes last. The service's start decides only the order of the search.
 */
#include "model/EntityPlacement.h"

#include "model/StatusEntity.h"

#include <algorithm>
#include <numeric>

namespace nuvra::model {

namespace {

// Indices of the entities sorted by the service's start, ties kept in input order.
std::vector<qsizetype> orderByStart(const std::vector<PlacedEntity>& entities) {
    // Sorting indices instead of the entities leaves the caller's vector in its own order.
    std::vector<qsizetype> order(entities.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return entities[a].start < entities[b].start; });
    return order;
}

// The end is exclusive and counted in `QString` units: a key of length 4 placed at 5 covers 5 to
// 9.
void place(PlacedEntity& entity, qsizetype at) {
    entity.start = at;
    entity.end = at + entity.key.size();
    entity.isDisplayEntity = true;
}

// `keep` needs one flag for each entity. The relative order of those kept does not change.
template <class Entity>
void keepOnly(std::vector<Entity>& entities, const std::vector<bool>& keep) {
    std::vector<Entity> kept;
    kept.reserve(entities.size());
    for (size_t i = 0; i < entities.size(); ++i)
        if (keep[i])
            kept.push_back(std::move(entities[i]));
    entities = std::move(kept);
}

} // namespace

void placeStatusEntities(QString& displayText, std::vector<PlacedEntity>& entities, const QStringList& mediaUrls) {
    const std::vector<qsizetype> order = orderByStart(entities);
    // All edits to the text come before the first search, because a later replacement or removal
    // would shift positions already assigned.
    for (qsizetype i : order) {
        const PlacedEntity& entity = entities[i];
        if (entity.kind == PlacedEntity::Kind::url && !entity.url.isEmpty() && entity.url != entity.key)
            displayText.replace(entity.url, entity.key, Qt::CaseSensitive);
    }
    for (const QString& mediaUrl : mediaUrls) {
        if (!mediaUrl.isEmpty())
            displayText.remove(mediaUrl, Qt::CaseSensitive);
    }
    // The search runs from the last entity to the first, and `bound` is the start of the last one
    // placed, so matches cannot overlap. In "#a b #a" the later "#a" is found at 5, which becomes
    // the bound, and the earlier one is then found at 0.
    qsizetype bound = displayText.size();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        PlacedEntity& entity = entities[*it];
        const qsizetype length = entity.key.size();
        // A key longer than the remaining text would make the start position below negative, which
        // Qt counts from the end of the string.
        if (length == 0 || length > bound)
            continue;
        const qsizetype found =
            QStringView(displayText).first(bound).lastIndexOf(entity.key, bound - length, Qt::CaseInsensitive);
        // The entity keeps the service's indices, and the bound stays for the next one.
        if (found < 0)
            continue;
        place(entity, found);
        bound = found;
    }
}

// Works forwards and replaces each link only when its turn comes. With a link "LONG" shown as
// "x.y", "hi LONG #a" becomes "hi x.y #a": the link is placed at 3, the position moves to 6 and
// "#a" is found at 7.
void placeMessageEntities(QString& text, std::vector<PlacedEntity>& entities, QStringView mediaLinkHost) {
    const std::vector<qsizetype> order = orderByStart(entities);
    qsizetype position = 0;
    for (qsizetype i : order) {
        PlacedEntity& entity = entities[i];
        if (entity.kind == PlacedEntity::Kind::url && !entity.url.isEmpty()) {
            // A link to the media host is taken out of the text. Its key is still searched for
            // below, and if it is not found the entity stays unplaced.
            if (!mediaLinkHost.isEmpty() && entity.key.startsWith(mediaLinkHost))
                text.remove(entity.url, Qt::CaseSensitive);
            else if (entity.url != entity.key)
                text.replace(entity.url, entity.key, Qt::CaseSensitive);
        }
        // A replacement before the position may have shortened the text past it.
        position = qMin(position, text.size());
        if (entity.key.isEmpty())
            continue;
        // Starting at the end of the previous match keeps the ranges apart and gives repeated keys
        // separate places.
        const qsizetype found = text.indexOf(entity.key, position, Qt::CaseInsensitive);
        if (found < 0)
            continue;
        place(entity, found);
        position = found + entity.key.size();
    }
}

// `index` is the place within the entity's own vector, not within the result. The keys of hashtags
// and mentions get their sign in front so that the placed range covers it.
std::vector<PlacedEntity> TextEntities::toPlace() const {
    std::vector<PlacedEntity> placed;
    placed.reserve(hashtags.size() + urls.size() + mentions.size());
    for (qsizetype i = 0; i < qsizetype(hashtags.size()); ++i) {
        const HashtagEntity& e = hashtags[i];
        placed.push_back({PlacedEntity::Kind::hashtag, i, e.start(), e.end(), false, QLatin1Char('#') + e.text(), {}});
    }
    for (qsizetype i = 0; i < qsizetype(urls.size()); ++i) {
        const UrlEntity& e = urls[i];
        placed.push_back({PlacedEntity::Kind::url, i, e.start(), e.end(), false, e.displayUrl(), e.url()});
    }
    for (qsizetype i = 0; i < qsizetype(mentions.size()); ++i) {
        const UserMentionEntity& e = mentions[i];
        placed.push_back(
            {PlacedEntity::Kind::mention, i, e.start(), e.end(), false, QLatin1Char('@') + e.screenName(), {}});
    }
    return placed;
}

void TextEntities::takePlacement(const std::vector<PlacedEntity>& placed,
                                 const std::function<bool(const PlacedEntity&)>& keeps) {
    // An entity that has no record in `placed` is kept.
    std::vector<bool> keepHashtag(hashtags.size(), true), keepUrl(urls.size(), true),
        keepMention(mentions.size(), true);
    for (const PlacedEntity& p : placed) {
        const bool keep = keeps(p);
        // The common base type lets the three kinds share the setters below.
        StatusEntity entity;
        switch (p.kind) {
        case PlacedEntity::Kind::hashtag:
            keepHashtag[p.index] = keep;
            entity = hashtags[p.index];
            break;
        case PlacedEntity::Kind::url:
            keepUrl[p.index] = keep;
            entity = urls[p.index];
            break;
        case PlacedEntity::Kind::mention:
            keepMention[p.index] = keep;
            entity = mentions[p.index];
            break;
        }
        if (p.isDisplayEntity) {
            entity.setStart(p.start);
            entity.setEnd(p.end);
            entity.setIsDisplayEntity(true);
        }
    }
    // Removal waits until the loop is done, because the records' indices refer to the vectors at
    // full length.
    keepOnly(hashtags, keepHashtag);
    keepOnly(urls, keepUrl);
    keepOnly(mentions, keepMention);
}

// Entities go in by the order of their vectors, which is the service's order and not that of their
// positions in the text.
void TextEntities::appendTo(ModelList<UrlEntity> urlList, ModelList<HashtagEntity> hashtagList,
                            ModelList<UserMentionEntity> mentionList) const {
    for (const UrlEntity& e : urls)
        urlList.append(e);
    for (const HashtagEntity& e : hashtags)
        hashtagList.append(e);
    for (const UserMentionEntity& e : mentions)
        mentionList.append(e);
}

} // namespace nuvra::model
