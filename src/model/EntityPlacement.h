#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace nuvra::model {

// One text entity (hashtag, link or mention) on its way from the service's indices to a
// position in the shown text. The owners' mappings fill these from their entity objects, let the
// functions below place them, and copy start, end and isDisplayEntity back.
struct PlacedEntity {
    enum class Kind { hashtag, url, mention };
    Kind kind = Kind::hashtag;
    qsizetype index = 0;  // position in the owner's list of that kind
    qint64 start = 0;     // the service's indices in; UTF-16 offsets in the shown text out
    qint64 end = 0;
    bool isDisplayEntity = false;
    QString key;         // what is looked for: "#" + text, the display URL, "@" + screen name
    QString url;         // links only: the shortened link as the service's text has it
};

// Statuses: the entities are given hashtags first, then links, then mentions. Every link is
// replaced by its display form, every media link is removed, then each entity is looked for
// backwards from the end, the search bound moving towards the start with each find.
void placeStatusEntities(QString& displayText, std::vector<PlacedEntity>& entities,
                         const QStringList& mediaUrls);

// Direct messages: same input order. Links whose display form begins with mediaLinkHost are
// removed, the others replaced; each entity is looked for forwards from where the last one ended.
void placeMessageEntities(QString& text, std::vector<PlacedEntity>& entities, QStringView mediaLinkHost);

}  // namespace nuvra::model
