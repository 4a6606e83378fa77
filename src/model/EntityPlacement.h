#pragma once

#include "model/HashtagEntity.h"
#include "model/ModelObject.h"
#include "model/UrlEntity.h"
#include "model/UserMentionEntity.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace nuvra::model {

// One text entity (hashtag, link or mention) on its way from the service's indices to a
// position in the shown text. The owners' mappings fill these from their entity objects, let the
// functions below place them, and copy start, end and isDisplayEntity back.
struct PlacedEntity {
    enum class Kind { hashtag, url, mention };
    Kind kind = Kind::hashtag;
    qsizetype index = 0; // position in the owner's list of that kind
    qint64 start = 0;    // the service's indices in; UTF-16 offsets in the shown text out
    qint64 end = 0;
    bool isDisplayEntity = false;
    QString key; // what is looked for: "#" + text, the display URL, "@" + screen name
    QString url; // links only: the shortened link as the service's text has it
};

// Statuses: the entities are given hashtags first, then links, then mentions. Every link is
// replaced by its display form, every media link is removed, then each entity is looked for
// backwards from the end, the search bound moving towards the start with each find.
void placeStatusEntities(QString& displayText, std::vector<PlacedEntity>& entities, const QStringList& mediaUrls);

// Direct messages: same input order. Links whose display form begins with mediaLinkHost are
// removed, the others replaced; each entity is looked for forwards from where the last one ended.
void placeMessageEntities(QString& text, std::vector<PlacedEntity>& entities, QStringView mediaLinkHost);

// The text entities of one status or message as its mapping read them, and their way through the
// placement above.
struct TextEntities {
    std::vector<HashtagEntity> hashtags;
    std::vector<UrlEntity> urls;
    std::vector<UserMentionEntity> mentions;

    // Hashtags, then links, then mentions, with the service's indices, as the placement takes them.
    std::vector<PlacedEntity> toPlace() const;
    // Copies where each entity was placed back onto it, then leaves out those keeps() turns down.
    void takePlacement(const std::vector<PlacedEntity>& placed, const std::function<bool(const PlacedEntity&)>& keeps);
    // Links, hashtags and mentions appended to the owner's lists.
    void appendTo(ModelList<UrlEntity> urlList, ModelList<HashtagEntity> hashtagList,
                  ModelList<UserMentionEntity> mentionList) const;
};

} // namespace nuvra::model
