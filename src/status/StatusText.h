#pragma once

#include "model/HashtagEntity.h"
#include "model/ModelObject.h"
#include "model/UrlEntity.h"
#include "model/UserMentionEntity.h"
#include "kit/AttributedText.h"

namespace nuvra::status {

// The text of a status (or message) with one link per display entity, for the rich-text view:
// hashtags link to "hashtag://" + tag, mentions to "user://" + id + "/" + screen name, URLs to
// their expanded address. Entity ranges are UTF-16 offsets into `text` (end exclusive). The passes
// run hashtags, mentions, URLs, so a later pass wins where ranges overlap; entities that are not
// for display, or whose range does not lie inside the text, get no link. A pure function.
kit::AttributedText attributedStatusText(const QString& text, const model::ModelList<model::HashtagEntity>& hashtags,
                                         const model::ModelList<model::UserMentionEntity>& mentions,
                                         const model::ModelList<model::UrlEntity>& urls,
                                         const kit::TextAttributes& attributes);

// The link values of the entity kinds.
QString hashtagLink(const QString& tag);
QString userLink(const QString& userId, const QString& screenName);

} // namespace nuvra::status
