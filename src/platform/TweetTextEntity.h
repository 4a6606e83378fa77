#pragma once

#include <QList>
#include <QString>

namespace nuvra::platform {

// One entity found in a text. start and end are UTF-16 offsets into the text, end exclusive;
// the range covers the entity's sign ("@", "#", "$") where it has one.
struct TweetTextEntity {
    enum class Type { Url, Hashtag, Mention, Cashtag };

    Type type = Type::Url;
    qsizetype start = 0;
    qsizetype end = 0;
    // Url: the link as written; Hashtag / Cashtag: the tag without its sign;
    // Mention: the screen name without "@".
    QString value;
    // Mention of a list: the list's slug with its leading "/" ("/list-name"); empty otherwise.
    QString listSlug;

    qsizetype length() const { return end - start; }
    bool operator==(const TweetTextEntity&) const = default;
};

using TweetTextEntities = QList<TweetTextEntity>;

} // namespace nuvra::platform
