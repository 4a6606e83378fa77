/*
 * Turns the service's JSON into unmanaged statuses. fromJson first checks the members a tweet
 * cannot do without, and those checks are the one place where it rejects; later faults are
 * replaced by defaults or left out, many with a line in the log. It then decodes the text, moves
 * the display range to match, maps nested statuses by calling itself through nested, and places
 * the entities once the shown text is complete. fromJsonArray runs this for the elements of a page
 * and sums up the rejections. The nesting depth is kept per thread.
 */
#include "model/Status.h"

#include "api/StringHelpers.h"
#include "model/ConfirmedMarks.h"
#include "model/EntityPlacement.h"
#include "model/JsonRead.h"
#include "model/TwitterDateFormatter.h"
#include "model/SourceAnchor.h"
#include "model/StatusEntity.h"
#include "model/TextPositions.h"
#include "platform/LogCategories.h"

#include <QMap>
#include <QStringList>

namespace nuvra::model {

namespace {

// How many characters the decoded text lost before position p of the service's text.
qint64 removedBefore(const QList<api::HtmlEntityReplacement>& replacements, qint64 p) {
    qint64 removed = 0;
    for (const api::HtmlEntityReplacement& replacement : replacements) {
        // Stopping here relies on the replacements being sorted by start. In "a &amp; b" one
        // replacement starts at 2 and removes 4, so position 9 loses 4 and becomes 5, the length
        // of "a & b", while position 2 loses nothing.
        if (replacement.start >= p)
            break;
        removed += replacement.removed;
    }
    return removed;
}

// The service counts its display range in scalars; a text whose characters are made of several
// scalars moves the end back by what the characters before it hold beyond one scalar each.
qint64 correctedDisplayEnd(const QString& text, qint64 end) {
    // A negative end means there is no range and passes through unchanged.
    if (end < 0 || text::isOneUnitPerCharacter(text))
        return end;
    if (text::scalarCount(text) == text::characterCount(text))
        return end;
    // With a flag of two scalars followed by "abcd" and an end of 4, the first 4 characters hold 5
    // scalars and the first 4 scalars hold 4, so the result is 4 + (4 - 5) = 3: the flag, "a" and
    // "b".
    const qsizetype p = text::offsetAfterCharacters(text, end);
    const qsizetype q = text::offsetAfterScalars(text, end);
    const QStringView view(text);
    return end + (text::scalarCount(view.first(q)) - text::scalarCount(view.first(p)));
}

// Characters start up to end of the text when the range lies in it; else the whole text.
QString cutDisplayText(const QString& text, qint64 start, qint64 end) {
    if (start < 0 || end < 0 || start > end)
        return text;
    // Here character positions are string offsets and no walk through the text is needed. "@ann
    // hello" with 5 and 10 gives "hello"; with 5 and 11 the end lies outside and the whole text is
    // returned.
    if (text::isOneUnitPerCharacter(text))
        return end <= text.size() ? text.sliced(start, end - start) : text;
    if (end > text::characterCount(text))
        return text;
    const qsizetype from = text::offsetAfterCharacters(text, start);
    return text.sliced(from, text::offsetAfterCharacters(text, end) - from);
}

// Entities whose indices cannot lie in the text are dropped rather than drawn somewhere odd.
bool indicesFit(qint64 start, qint64 end, qint64 textLength) {
    // An empty range and an end equal to the length both fit.
    return start >= 0 && start <= end && end <= textLength;
}

template <class Entity>
std::vector<Entity> mapEntityArray(const api::JSON& array, const QString& statusId, const char* key) {
    std::vector<Entity> entities;
    if (array.kind() != api::JSON::Kind::Array) {
        if (isWrongKind(array, api::JSON::Kind::Array))
            qCInfo(lcModel) << "status" << statusId << "has no array in" << key << "- its entities are left out";
        return entities;
    }
    const auto elements = array.asArray();
    entities.reserve(elements->size());
    for (const api::JSON& element : *elements) {
        // An element that does not map costs just itself; the others keep their order.
        if (std::optional<Entity> entity = Entity::fromJson(element))
            entities.push_back(std::move(*entity));
        else
            qCInfo(lcModel) << "status" << statusId << "has an element of" << key << "that does not map; left out";
    }
    return entities;
}

// A text entity that was not placed in the shown text keeps the service's indices; when those
// cannot lie in the text it is left out rather than drawn somewhere odd later.
bool keepsSensibleIndices(const PlacedEntity& entity, qint64 textLength, const QString& statusId) {
    // A placed entity skips the check because its range now counts in the shown text, which
    // textLength does not measure.
    if (entity.isDisplayEntity || indicesFit(entity.start, entity.end, textLength))
        return true;
    qCInfo(lcModel) << "status" << statusId << "has an entity" << entity.key << "whose indices" << entity.start
                    << entity.end << "fall outside its text; left out";
    return false;
}

// Media keeps its place in the status whatever its indices say (nothing is drawn from them), but
// they are brought into the text.
void clampMediaIndices(MediaEntity& media, qint64 textLength, const QString& statusId) {
    if (indicesFit(media.start(), media.end(), textLength))
        return;
    qCInfo(lcModel) << "status" << statusId << "has media" << media.id() << "whose indices" << media.start()
                    << media.end() << "fall outside its text; brought into it";
    const qint64 start = qBound<qint64>(0, media.start(), textLength);
    media.setStart(start);
    // The bounded start is the lower limit for the end, so the range cannot turn round. In a text
    // of 10, 12 to 15 becomes 10 to 10, and 5 to 3 becomes 5 to 5.
    media.setEnd(qBound<qint64>(start, media.end(), textLength));
}

// A counter the service left out reads as 0; one of another kind, or a number that is not finite
// or does not fit in 64 bits, too, with a note.
qint64 countOrZero(const api::JSON& value, const QString& statusId, const char* key) {
    if (const auto number = value.asInteger())
        return *number;
    if (value.kind() != api::JSON::Kind::Invalid && value.kind() != api::JSON::Kind::Null)
        qCInfo(lcModel) << "status" << statusId << "has an unreadable" << key << "- read as 0";
    return 0;
}

bool flagOrFalse(const api::JSON& value, const QString& statusId, const char* key) {
    if (const auto flag = value.asBool())
        return *flag;
    if (isWrongKind(value, api::JSON::Kind::Bool))
        qCInfo(lcModel) << "status" << statusId << "has a" << key << "that is no Boolean - read as false";
    return false;
}

// The service nests a retweet's quote at most two deep; a chain far deeper than that is no tweet
// and would only wear the stack down.
constexpr int kMaximumNesting = 16;
// Per thread, since mapping may run on several at once, and outside the parameters because
// fromJson does not pass a depth along. It is back at 0 when an outermost call ends.
thread_local int nestingDepth = 0;

std::optional<Status> nested(const api::JSON& json, const QString& accountId, const QString& outerId, const char* key) {
    // The outermost status runs at depth 0, so sixteen levels below it are mapped and the
    // seventeenth is left out.
    if (nestingDepth >= kMaximumNesting) {
        qCInfo(lcModel) << "status" << outerId << "has a" << key << "nested too deeply; left out";
        return std::nullopt;
    }
    // The two steps must stay paired around the call. A return added between them would leave the
    // count too high for later tweets on this thread.
    ++nestingDepth;
    QString rejection;
    std::optional<Status> status = Status::fromJson(json, accountId, &rejection);
    --nestingDepth;
    if (!status)
        qCInfo(lcModel) << "status" << outerId << "has a" << key << "that does not map:" << rejection;
    return status;
}

} // namespace

std::optional<Status> Status::fromJson(const api::JSON& json, const QString& accountId, QString* rejection) {
    // Returns the empty result as well, so a check can end in one statement; the reason is dropped
    // when the caller passed no string for it.
    auto reject = [rejection](const char* reason) {
        if (rejection)
            *rejection = QString::fromLatin1(reason);
        return std::nullopt;
    };
    if (json.kind() != api::JSON::Kind::Object)
        return reject("not an object");
    std::optional<QString> fullText = json["full_text"].asString();
    if (!fullText)
        return reject("\"full_text\" is missing or no text");
    std::optional<QString> id = json["id_str"].asString();
    if (!id)
        return reject("\"id_str\" is missing or no text");
    const api::JSON userJson = json["user"];
    // Only a missing user rejects the tweet. One that is present but does not map passes here and
    // leaves the status without an author further down.
    if (userJson.kind() == api::JSON::Kind::Invalid)
        return reject("\"user\" is missing");
    std::optional<QString> createdAt = json["created_at"].asString();
    // Being text is enough at this point; whether it reads as a date does not decide if the tweet
    // is accepted.
    if (!createdAt)
        return reject("\"created_at\" is missing or no text");

    Status status = make();
    status.setAccountId(accountId);
    status.setId(*id);

    // The replacements are needed again below to shift the display range, so the whole result is
    // kept, and text is a reference into it.
    api::HtmlDecodedText decoded = api::htmlEntitiesDecoded(*fullText);
    const QString& text = decoded.text;
    status.setText(text);
    status.setTimestamp(twitterDateFormatter().date(*createdAt));

    const api::JSON sourceJson = json["source"];
    if (auto source = sourceJson.asString()) {
        status.setDisplaySource(anchorText(*source));
        status.setSource(*source);
    }

    // Both stay -1 unless the range has two readable integers, and cutDisplayText then shows the
    // whole text.
    qint64 displayStart = -1;
    qint64 displayEnd = -1;
    const api::JSON range = json["display_text_range"];
    if (range.kind() == api::JSON::Kind::Array) {
        const auto start = range[0].asInteger();
        const auto end = range[1].asInteger();
        if (start && end) {
            displayStart = *start - removedBefore(decoded.replacements, *start);
            displayEnd = *end - removedBefore(decoded.replacements, *end);
        }
    }
    // Must follow the shift above, because it measures the decoded text.
    displayEnd = correctedDisplayEnd(text, displayEnd);

    if (std::optional<User> user = User::fromJson(userJson))
        status.setUser(*user);
    else
        qCInfo(lcModel) << "status" << *id << "has a \"user\" that does not map; stored without author";

    status.setRetweetCount(countOrZero(json["retweet_count"], *id, "retweet_count"));
    status.setLikeCount(countOrZero(json["favorite_count"], *id, "favorite_count"));
    // A mark held for this account and tweet wins over the reply's flag. The flag is still read,
    // since the argument of value_or is evaluated in either case, so a flag of the wrong kind is
    // logged even then.
    status.setRetweetedByMe(ConfirmedMarks::held(accountId, *id, ConfirmedMarks::Mark::retweeted)
                                .value_or(flagOrFalse(json["retweeted"], *id, "retweeted")));
    status.setLikedByMe(ConfirmedMarks::held(accountId, *id, ConfirmedMarks::Mark::liked)
                            .value_or(flagOrFalse(json["favorited"], *id, "favorited")));
    status.setInReplyToStatusId(json["in_reply_to_status_id_str"].asString());
    status.setInReplyToUserId(json["in_reply_to_user_id_str"].asString());
    status.setInReplyToScreenName(json["in_reply_to_screen_name"].asString());

    if (const std::optional<api::JSON> retweeted = json.memberIfPresent("retweeted_status")) {
        // If the inner tweet does not map, the link stays null and shownStatus falls back to the
        // retweet itself.
        if (std::optional<Status> inner = nested(*retweeted, accountId, *id, "retweeted_status"))
            status.setRetweetedStatus(*inner);
    }

    QString displayText = cutDisplayText(text, displayStart, displayEnd);

    if (auto quotedId = json["quoted_status_id_str"].asString()) {
        // The id is kept even when the quoted tweet itself cannot be mapped.
        status.setQuotedStatusId(quotedId);
        if (const std::optional<api::JSON> quoted = json.memberIfPresent("quoted_status")) {
            if (std::optional<Status> inner = nested(*quoted, accountId, *id, "quoted_status"))
                status.setQuotedStatus(*inner);
        } else {
            // The link is read only when the reply has no quoted tweet; one that is present but
            // does not map does not lead here.
            const api::JSON permalink = json["quoted_status_permalink"];
            if (permalink.kind() == api::JSON::Kind::Object) {
                status.setQuotedStatusLink(permalink["url"].asString());
                if (const auto displayLink = permalink["display"].asString()) {
                    status.setQuotedStatusDisplayLink(displayLink);
                    displayText += QLatin1Char(' ') + *displayLink;
                    // The added 1 is the space: an end of 20 and a link text of 12 characters give
                    // 33.
                    displayEnd += text::characterCount(*displayLink) + 1;
                }
            }
        }
    }
    // Stored only now because the quote's link may have moved the end.
    status.setDisplayTextStart(displayStart);
    status.setDisplayTextEnd(displayEnd);

    // Entities: one list of (hashtags, links, mentions) placed in the shown text in one pass.
    const qint64 textLength = text::scalarCount(*fullText);
    TextEntities textEntities;
    const api::JSON entities = json["entities"];
    if (entities.kind() == api::JSON::Kind::Object) {
        textEntities.hashtags = mapEntityArray<HashtagEntity>(entities["hashtags"], *id, "hashtags");
        textEntities.urls = mapEntityArray<UrlEntity>(entities["urls"], *id, "urls");
        textEntities.mentions = mapEntityArray<UserMentionEntity>(entities["user_mentions"], *id, "user_mentions");
    } else if (isWrongKind(entities, api::JSON::Kind::Object)) {
        qCInfo(lcModel) << "status" << *id << "has \"entities\" that is no object; no entities";
    }
    std::vector<MediaEntity> media;
    const api::JSON extended = json["extended_entities"];
    if (extended.kind() == api::JSON::Kind::Object)
        media = mapEntityArray<MediaEntity>(extended["media"], *id, "media");
    // textLength counts the text before decoding, which is what the service's indices refer to.
    for (MediaEntity& item : media)
        clampMediaIndices(item, textLength, *id);

    std::vector<PlacedEntity> placed = textEntities.toPlace();
    QStringList mediaUrls;
    mediaUrls.reserve(qsizetype(media.size()));
    for (const MediaEntity& item : media)
        mediaUrls.append(item.url());
    // Runs after the quote's link was appended, so that the ranges are worked out on the complete
    // shown text.
    if (!placed.empty() || !mediaUrls.isEmpty())
        placeStatusEntities(displayText, placed, mediaUrls);
    status.setDisplayText(displayText);

    // Brings the results back to the entities; those neither placed nor within the text are
    // dropped by the predicate.
    textEntities.takePlacement(placed, [&](const PlacedEntity& p) { return keepsSensibleIndices(p, textLength, *id); });
    textEntities.appendTo(status.urlEntities(), status.hashtagEntities(), status.userMentionEntities());
    ModelList<MediaEntity> mediaList = status.mediaEntities();
    for (const MediaEntity& e : media)
        mediaList.append(e);

    // Comes last because it reads the link entities just appended and its items belong behind the
    // attached media. Nested statuses had this step in their own mapping.
    status.addLinkMedia();
    return status;
}

std::vector<Status> Status::fromJsonArray(const api::JSON& array, const QString& accountId) {
    std::vector<Status> statuses;
    const auto elements = array.asArray();
    if (!elements) {
        qCWarning(lcModel) << "a page of statuses that is no array maps to nothing";
        return statuses;
    }
    statuses.reserve(elements->size());
    // One line a page, however many of its items are left out (a hostile page may hold millions):
    // how many for each reason, and the first few ids.
    constexpr qsizetype idsNamed = 3;
    qsizetype leftOut = 0;
    // Sorted by reason, so the summary lists the reasons in the same order whatever order the
    // items came in.
    QMap<QString, qsizetype> reasons;
    QStringList firstIds;
    for (qsizetype i = 0; i < elements->size(); ++i) {
        const api::JSON& element = elements->at(i);
        QString rejection;
        if (std::optional<Status> status = fromJson(element, accountId, &rejection)) {
            statuses.push_back(std::move(*status));
            continue;
        }
        ++leftOut;
        ++reasons[rejection];
        // Caps the named ids at three while the counts go on. An item without a readable id is
        // listed as "(no id)" and takes up one of the three places.
        if (firstIds.size() < idsNamed)
            firstIds.append(element["id_str"].asString().value_or(QStringLiteral("(no id)")));
    }
    if (leftOut > 0) {
        QStringList counted;
        for (auto it = reasons.cbegin(); it != reasons.cend(); ++it)
            counted.append(QStringLiteral("%1: %2").arg(it.key()).arg(it.value()));
        // With 20 items, of which two lack their text and one is no object, the line starts with 3
        // of 20 and gives the counts 2 and 1.
        qCWarning(lcModel).noquote() << leftOut << "of" << elements->size() << "statuses left out of the page ("
                                     << counted.join(QStringLiteral(", "))
                                     << "); the first:" << firstIds.join(QStringLiteral(", "));
    }
    return statuses;
}

} // namespace nuvra::model
