#pragma once

#include "platform/TweetTextEntity.h"

#include <QStringList>

namespace nuvra::platform {

// Finds mentions, lists, hashtags, cashtags and links in a text by the service's published text
// rules. All scanners are single passes over the text; every range is in UTF-16 units.
// Thread-safe: no state beyond the built-in domain list.
class TweetTextExtractor {
public:
    // Links without "http://" or "https://" ("example.com", "t.co/abc") are found too unless
    // this is turned off; they need a known top-level domain.
    bool extractUrlsWithoutProtocol = true;

    // Every entity kind, sorted by start; where two overlap the earlier one is kept.
    TweetTextEntities extractEntitiesWithIndices(QStringView text) const;

    TweetTextEntities extractUrlsWithIndices(QStringView text) const;
    QStringList extractUrls(QStringView text) const;

    // Hashtags that are not part of a link.
    TweetTextEntities extractHashtagsWithIndices(QStringView text) const;
    QStringList extractHashtags(QStringView text) const;

    TweetTextEntities extractCashtagsWithIndices(QStringView text) const;
    QStringList extractCashtags(QStringView text) const;

    // Mentions of users ("@name"); list mentions ("@name/slug") are left out.
    TweetTextEntities extractMentionedScreenNamesWithIndices(QStringView text) const;
    QStringList extractMentionedScreenNames(QStringView text) const;
    // Mentions of users and of lists; a list mention's range covers the slug.
    TweetTextEntities extractMentionsOrListsWithIndices(QStringView text) const;

    // The screen name a text replies to: a mention that opens the text after optional
    // whitespace; empty when the text is not a reply.
    QString extractReplyScreenName(QStringView text) const;
};

} // namespace nuvra::platform
