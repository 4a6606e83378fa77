/*
 * Scans a text by hand for hashtags, mentions and cashtags and leaves links to scanUrls. The
 * methods that return entities do the scanning, and those that return strings run them and keep
 * just the values. Hashtags are found without regard to links, so extractHashtagsWithIndices
 * removes those a link covers, while extractEntitiesWithIndices joins the results of the scanners,
 * sorts them by start and drops overlaps. After a match a scanner sets its index to the last unit
 * of the entity, because the loop then adds one.
 */
#include "platform/TweetTextExtractor.h"

#include "platform/TweetTextCharacters.h"
#include "platform/TweetTextUrlScanner.h"

#include <algorithm>

namespace nuvra::platform {

using namespace tweettext;

namespace {

constexpr qsizetype kMaxScreenNameLength = 20;
// Counted without the leading "/", although the stored slug includes it.
constexpr qsizetype kMaxListSlugLength = 25;
constexpr qsizetype kMaxCashtagLength = 6;
// Counted without the "." or "_" before it, so the longest cashtag has the shape "$ABCDEF.GH".
constexpr qsizetype kMaxCashtagSuffixLength = 2;

bool isAtSign(char32_t c) {
    return c == '@' || c == 0xFF20;
}
bool isHashSign(char32_t c) {
    return c == '#' || c == 0xFF03;
}
bool isScreenNameChar(char16_t c) {
    return c < 0x80 && (isAsciiAlnum(c) || c == '_');
}

// Looks back for "rt" or "rt:" in any letter case directly before the at sign. In "RT:@bob" the
// sign is at 3, the colon moves rt from 1 to 0, and the mark opens the text. In "xRT@bob" the "x"
// makes the mark part of a longer word, so it does not count.
bool followsRetweetMark(QStringView text, qsizetype at) {
    qsizetype rt = at - 2;
    if (rt >= 0 && text.at(at - 1) == u':')
        --rt;
    if (rt < 0 || text.mid(rt, 2).compare(u"rt", Qt::CaseInsensitive) != 0)
        return false;
    if (rt == 0)
        return true;
    const char16_t before = text.at(rt - 1).unicode();
    return !(isScreenNameChar(before) || before == '+' || before == '~' || before == '.' || before == '-');
}

// Whether a mention may start with the at sign at `at`.
bool mentionMayStartAt(QStringView text, qsizetype at) {
    const char32_t before = codePointBefore(text, at);
    const bool blocks = isOneOf(before, U"!#$%&*@\uFF20") || (before < 0x80 && isScreenNameChar(char16_t(before)));
    return !blocks || followsRetweetMark(text, at);
}

// A mention must not run on into an e-mail address, accented letters or a link.
bool mentionMayEndAt(QStringView text, qsizetype end) {
    if (end >= text.size())
        return true;
    const char32_t after = codePointAt(text, end);
    return !isAtSign(after) && !isLatinAccent(after) && !text.mid(end).startsWith(u"://");
}

// Returns nameStart when there is no name. A longer run is cut at the limit rather than refused.
qsizetype screenNameEnd(QStringView text, qsizetype nameStart) {
    qsizetype j = nameStart;
    while (j < text.size() && j - nameStart < kMaxScreenNameLength && isScreenNameChar(text.at(j).unicode()))
        ++j;
    return j;
}

bool cashtagMayEndAt(QStringView text, qsizetype end) {
    if (end >= text.size())
        return true;
    const char32_t after = codePointAt(text, end);
    return isWhitespace(after) || isAsciiPunctuation(after);
}

// Counts the whole run without a cap, so that the caller can refuse "$ABCDEFG" for its 7 letters
// instead of cutting it to 6.
qsizetype asciiLetterRun(QStringView text, qsizetype from) {
    qsizetype j = from;
    while (j < text.size() && text.at(j).unicode() < 0x80 && isAsciiLetter(text.at(j).unicode()))
        ++j;
    return j - from;
}

// Drops every entity that overlaps one before it; entities must be sorted by start.
TweetTextEntities withoutOverlaps(const TweetTextEntities& sorted) {
    TweetTextEntities kept;
    kept.reserve(sorted.size());
    for (const TweetTextEntity& entity : sorted) {
        // Comparing with the last kept entity is enough: the kept ones are sorted and disjoint, so
        // it reaches furthest. Entities that merely touch both stay, as end is exclusive.
        if (!kept.isEmpty() && entity.start < kept.last().end)
            continue;
        kept.append(entity);
    }
    return kept;
}

QStringList valuesOf(const TweetTextEntities& entities) {
    QStringList values;
    values.reserve(entities.size());
    for (const TweetTextEntity& entity : entities)
        values.append(entity.value);
    return values;
}

// Ignores links, so callers must deal with tags that lie inside one.
TweetTextEntities scanHashtags(QStringView text) {
    TweetTextEntities tags;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (!isHashSign(text.at(i).unicode()))
            continue;
        const char32_t before = codePointBefore(text, i);
        // A sign inside a word or after "&" starts no tag. The variation selectors are let through
        // so that a tag can directly follow an emoji that ends in one.
        if (before != 0 && before != 0xFE0E && before != 0xFE0F && (isHashtagAlphanumeric(before) || before == '&'))
            continue;
        if (i + 1 < n && (text.at(i + 1).unicode() == 0xFE0F || text.at(i + 1).unicode() == 0x20E3))
            continue; // a keycap emoji
        qsizetype j = i + 1;
        bool hasAlpha = false;
        while (j < n) {
            qsizetype units = 1;
            const char32_t c = codePointAt(text, j, &units);
            if (!isHashtagAlphanumeric(c))
                break;
            // At least one character must be more than a digit or the like: "#123" is refused,
            // "#1a" is taken.
            hasAlpha = hasAlpha || isHashtagAlpha(c);
            j += units;
        }
        if (!hasAlpha)
            continue;
        // Neither half of "#a#b" becomes a tag: the first is refused here, and the second sign
        // then follows a hashtag character.
        if (j < n && (isHashSign(text.at(j).unicode()) || text.mid(j).startsWith(u"://"))) {
            i = j - 1;
            continue;
        }
        tags.append({TweetTextEntity::Type::Hashtag, i, j, text.mid(i + 1, j - i - 1).toString(), {}});
        i = j - 1;
    }
    return tags;
}

} // namespace

TweetTextEntities TweetTextExtractor::extractUrlsWithIndices(QStringView text) const {
    return scanUrls(text, extractUrlsWithoutProtocol);
}

QStringList TweetTextExtractor::extractUrls(QStringView text) const {
    return valuesOf(extractUrlsWithIndices(text));
}

// Looks for tags first, so a text without them skips the link scan.
TweetTextEntities TweetTextExtractor::extractHashtagsWithIndices(QStringView text) const {
    TweetTextEntities tags = scanHashtags(text);
    if (tags.isEmpty())
        return tags;
    const TweetTextEntities urls = extractUrlsWithIndices(text);
    if (urls.isEmpty())
        return tags;
    TweetTextEntities kept;
    // Both lists are sorted by start, so u only moves forward. In "example.com/#top" the link
    // covers 0 to 16 and the tag 12 to 16, so the tag is dropped.
    qsizetype u = 0;
    for (const TweetTextEntity& tag : tags) {
        while (u < urls.size() && urls[u].end <= tag.start)
            ++u;
        if (u < urls.size() && urls[u].start < tag.end)
            continue;
        kept.append(tag);
    }
    return kept;
}

QStringList TweetTextExtractor::extractHashtags(QStringView text) const {
    return valuesOf(extractHashtagsWithIndices(text));
}

TweetTextEntities TweetTextExtractor::extractCashtagsWithIndices(QStringView text) const {
    TweetTextEntities tags;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (text.at(i) != u'$')
            continue;
        // Stricter than for the other signs: just the start of the text or whitespace may come
        // before.
        if (i > 0 && !isWhitespace(codePointBefore(text, i)))
            continue;
        const qsizetype letters = asciiLetterRun(text, i + 1);
        if (letters == 0 || letters > kMaxCashtagLength)
            continue;
        qsizetype end = i + 1 + letters;
        // "$ABC.D" has 3 letters, so end is 4, and the suffix moves it to 6. When the suffix does
        // not qualify, end stays after the letters, and the separator itself must then pass
        // cashtagMayEndAt.
        if (end < n && (text.at(end) == u'.' || text.at(end) == u'_')) {
            const qsizetype suffix = asciiLetterRun(text, end + 1);
            if (suffix > 0 && suffix <= kMaxCashtagSuffixLength && cashtagMayEndAt(text, end + 1 + suffix))
                end += 1 + suffix;
        }
        if (!cashtagMayEndAt(text, end))
            continue;
        tags.append({TweetTextEntity::Type::Cashtag, i, end, text.mid(i + 1, end - i - 1).toString(), {}});
        i = end - 1;
    }
    return tags;
}

QStringList TweetTextExtractor::extractCashtags(QStringView text) const {
    return valuesOf(extractCashtagsWithIndices(text));
}

TweetTextEntities TweetTextExtractor::extractMentionsOrListsWithIndices(QStringView text) const {
    TweetTextEntities mentions;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (!isAtSign(text.at(i).unicode()) || !mentionMayStartAt(text, i))
            continue;
        const qsizetype nameEnd = screenNameEnd(text, i + 1);
        if (nameEnd == i + 1)
            continue;
        qsizetype end = nameEnd;
        // The slash belongs to a list only when a letter follows. "@bob/1" is therefore a mention
        // of the user "bob" that ends before the slash.
        if (nameEnd + 1 < n && text.at(nameEnd) == u'/' && isAsciiLetter(text.at(nameEnd + 1).unicode())) {
            end = nameEnd + 2;
            while (end < n && end - nameEnd - 1 < kMaxListSlugLength &&
                   (isScreenNameChar(text.at(end).unicode()) || text.at(end) == u'-'))
                ++end;
        }
        if (!mentionMayEndAt(text, end)) {
            // Resumes behind the refused name. In "@bob@x" the second sign then follows a name
            // character, so it is refused as well.
            i = end - 1;
            continue;
        }
        // For "@bob/news" the range is 0 to 9, the value "bob" and the slug "/news". For a user
        // nameEnd equals end, which leaves the slug empty; extractMentionedScreenNamesWithIndices
        // relies on that.
        mentions.append({TweetTextEntity::Type::Mention, i, end, text.mid(i + 1, nameEnd - i - 1).toString(),
                         text.mid(nameEnd, end - nameEnd).toString()});
        i = end - 1;
    }
    return mentions;
}

TweetTextEntities TweetTextExtractor::extractMentionedScreenNamesWithIndices(QStringView text) const {
    TweetTextEntities mentions = extractMentionsOrListsWithIndices(text);
    mentions.removeIf([](const TweetTextEntity& m) { return !m.listSlug.isEmpty(); });
    return mentions;
}

QStringList TweetTextExtractor::extractMentionedScreenNames(QStringView text) const {
    return valuesOf(extractMentionedScreenNamesWithIndices(text));
}

// Needs no check of what precedes the sign, since that can only be whitespace. The slug is not
// read, so a text opening with "@bob/news" gives "bob".
QString TweetTextExtractor::extractReplyScreenName(QStringView text) const {
    qsizetype i = 0;
    while (i < text.size() && isWhitespace(text.at(i).unicode()))
        ++i;
    if (i >= text.size() || !isAtSign(text.at(i).unicode()))
        return {};
    const qsizetype nameEnd = screenNameEnd(text, i + 1);
    if (nameEnd == i + 1 || !mentionMayEndAt(text, nameEnd))
        return {};
    return text.mid(i + 1, nameEnd - i - 1).toString();
}

TweetTextEntities TweetTextExtractor::extractEntitiesWithIndices(QStringView text) const {
    TweetTextEntities all = extractUrlsWithIndices(text);
    // The unfiltered scan is enough here, because withoutOverlaps drops a tag inside a link, which
    // starts later than the link.
    all.append(scanHashtags(text));
    all.append(extractMentionsOrListsWithIndices(text));
    all.append(extractCashtagsWithIndices(text));
    // The sort must come before withoutOverlaps. Being stable, it lets the order of the appends
    // above decide between equal starts.
    std::stable_sort(all.begin(), all.end(),
                     [](const TweetTextEntity& a, const TweetTextEntity& b) { return a.start < b.start; });
    return withoutOverlaps(all);
}

} // namespace nuvra::platform
