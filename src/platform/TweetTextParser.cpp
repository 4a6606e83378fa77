/*
 * Weighs a text and finds how much of its beginning fits the limit. parseTweet normalises the text
 * to NFC, finds links in that form, adds up weights in one walk and maps the end of the valid part
 * back to the caller's offsets. A parser holds its own copy of a configuration, so replacing the
 * shared default, which a read-write lock guards, affects only parsers made later without one.
 */
#include "platform/TweetTextParser.h"

#include "platform/TweetTextCharacters.h"
#include "platform/TweetTextUrlScanner.h"

#include <QChar>
#include <QReadWriteLock>

#include <algorithm>

namespace nuvra::platform {

using namespace tweettext;

namespace {

QReadWriteLock& defaultLock() {
    static QReadWriteLock lock;
    return lock;
}

// Hold defaultLock while using the returned reference.
TweetTextConfig& defaultConfig() {
    static TweetTextConfig config = TweetTextConfig::version2();
    return config;
}

// The NFC form of a text with a way back from its offsets to the original's.
class NormalizedText {
public:
    explicit NormalizedText(const QString& original) : originalLength_(original.size()) {
        bool plain = true;
        for (QChar c : original) {
            // Text wholly below U+0300 has no combining marks and is already in NFC, so it needs
            // neither normalising nor a map.
            if (c.unicode() >= 0x300) {
                plain = false;
                break;
            }
        }
        if (plain) {
            text_ = original;
            return;
        }
        text_ = original.normalized(QString::NormalizationForm_C);
        if (text_ != original)
            buildEndMap(original);
    }

    const QString& text() const { return text_; }

    // The original offset that an exclusive end offset of the normalised text corresponds to.
    qsizetype originalEnd(qsizetype end) const {
        if (endMap_.isEmpty()) {
            if (end >= text_.size())
                return originalLength_;
            return std::clamp(end, qsizetype(0), originalLength_);
        }
        // The map has one entry more than the text has units, so the clamped offset is a valid
        // index.
        return endMap_.at(std::clamp(end, qsizetype(0), text_.size()));
    }

private:
    static bool startsSegment(char32_t c) {
        if (QChar::combiningClass(c) != 0)
            return false;
        // Hangul vowels and final consonants compose with the syllable before them.
        return !((c >= 0x1161 && c <= 0x1175) || (c >= 0x11A8 && c <= 0x11C2));
    }

    // Normalises segment by segment (each a starter and what combines with it) to learn which
    // original characters each normalised one came from.
    void buildEndMap(const QString& original) {
        QString rebuilt;
        // Entry k is the original offset for the normalised end k. "e", U+0301, "x" becomes two
        // units and gives {0, 2, 3}: an end after the accented letter maps behind both of its
        // original characters.
        QList<qsizetype> endMap{0};
        endMap.reserve(text_.size() + 1);
        const qsizetype n = original.size();
        qsizetype segmentStart = 0;
        qsizetype i = 0;
        while (i < n) {
            qsizetype units = 1;
            codePointAt(original, i, &units);
            qsizetype next = i + units;
            // Extends the segment while the next code point combines with what precedes it.
            if (next < n && !startsSegment(codePointAt(original, next))) {
                i = next;
                continue;
            }
            const QString segment =
                original.mid(segmentStart, next - segmentStart).normalized(QString::NormalizationForm_C);
            const qsizetype outStart = rebuilt.size();
            rebuilt += segment;
            for (qsizetype k = outStart + 1; k <= rebuilt.size(); ++k) {
                // The last unit of a segment maps to the segment's end. Earlier units advance one
                // by one and are capped there.
                endMap.append(k == rebuilt.size() ? next : segmentStart + std::min(k - outStart, next - segmentStart));
            }
            segmentStart = i = next;
        }
        // The map holds only if the joined segments equal the text normalised as a whole;
        // otherwise it stays empty and originalEnd falls back to clamping.
        if (rebuilt == text_)
            endMap_ = std::move(endMap);
    }

    QString text_;
    qsizetype originalLength_ = 0;
    QList<qsizetype> endMap_; // empty: offsets differ by the change in length only
};

} // namespace

TweetTextParser::TweetTextParser(TweetTextConfig config) : config_(std::move(config)) {}

TweetTextConfig TweetTextParser::defaultConfiguration() {
    // The copy is made while the lock is held, so a concurrent replacement cannot be seen half
    // done.
    QReadLocker locker(&defaultLock());
    return defaultConfig();
}

void TweetTextParser::setDefaultConfiguration(const TweetTextConfig& config) {
    QWriteLocker locker(&defaultLock());
    defaultConfig() = config;
}

TweetTextParseResult TweetTextParser::parse(const QString& text) {
    return TweetTextParser().parseTweet(text);
}

TweetTextParseResult TweetTextParser::parseTweet(const QString& text) const {
    const NormalizedText normalized(text);
    const QString& norm = normalized.text();
    // Must scan the normalised text, since the walk below compares these offsets with i.
    const TweetTextEntities urls = scanUrls(norm, true);
    // At least 1, as it is a divisor below.
    const qint64 scale = std::max(1, config_.scale);
    const qint64 maxScaled = qint64(config_.maxWeightedTweetLength) * scale;
    qint64 weight = 0;
    qsizetype validEnd = 0;
    bool hasInvalidCharacter = false;
    qsizetype nextUrl = 0;
    qsizetype i = 0;
    while (i < norm.size()) {
        // Passes over links that began inside something already consumed, such as an emoji
        // sequence.
        while (nextUrl < urls.size() && urls[nextUrl].start < i)
            ++nextUrl;
        qsizetype next = i + 1;
        if (nextUrl < urls.size() && urls[nextUrl].start == i) {
            weight += qint64(config_.transformedURLLength) * scale;
            // Jumps over the whole link, so its characters are neither weighed nor checked one by
            // one.
            next = urls[nextUrl++].end;
        } else if (qsizetype emoji = config_.emojiParsingEnabled ? emojiSequenceLength(norm, i) : 0) {
            weight += config_.defaultWeight;
            next = i + emoji;
        } else {
            qsizetype units = 1;
            const char32_t c = codePointAt(norm, i, &units);
            hasInvalidCharacter = hasInvalidCharacter || isInvalidCharacter(c);
            weight += config_.weightOf(c);
            next = i + units;
        }
        // The valid part ends at the limit or at the first character a post may not contain.
        if (!hasInvalidCharacter && weight <= maxScaled)
            validEnd = next;
        i = next;
    }
    TweetTextParseResult result;
    // Whole characters, rounded down: 250 units at scale 100 count as 2.
    result.weightedLength = int(weight / scale);
    result.permillage = int(qint64(result.weightedLength) * 1000 / std::max(1, config_.maxWeightedTweetLength));
    result.isValid = !norm.isEmpty() && !hasInvalidCharacter && result.weightedLength <= config_.maxWeightedTweetLength;
    result.displayRange = {0, text.size()};
    // validEnd counts normalised units, while both ranges refer to the text as given.
    result.validRange = {0, normalized.originalEnd(validEnd)};
    return result;
}

} // namespace nuvra::platform
