/*
 * Generates a home timeline of made-up tweets as JSON bytes. TimelineGenerator chooses each
 * tweet's content with Random and hands it, field by field in output order, to Writer, which
 * places the commas and escapes the strings. A tweet's text is put together before its entities
 * are written, because their indices are positions in that text. The random state and the last
 * status id carry on from one tweet to the next, so adding, removing or moving a single draw
 * changes the output after it.
 */
#include "support/HomeTimelineFixture.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace {

// A fixed-seed generator, so the fixture is the same on every run and machine.
class Random {
public:
    // A linear congruential step that wraps modulo 2^64. The low bits of such a generator repeat
    // after short periods, so the result comes from the high ones: the shift by 33 leaves 31 bits.
    quint32 next() {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        return quint32(state_ >> 33);
    }
    // Gives 0 to bound - 1. The bound must be above 0, as it is the divisor.
    int below(int bound) { return int(next() % quint32(bound)); }
    // True for draws below percent: 35 accepts 0 to 34. It takes one draw whatever the percentage.
    bool chance(int percent) { return below(100) < percent; }
    template <typename T>
    const T& pick(const QList<T>& items) {
        return items.at(below(int(items.size())));
    }

private:
    quint64 state_ = 0x5eed5eedull;
};

// Writes JSON straight into a buffer and does not check nesting: callers pair each begin with its
// end and give each value in an object a key. first_ has one flag for each open bracket, true
// until something is written inside it. afterKey_ is true between a key and its value.
class Writer {
public:
    // Moves the buffer out, so call it once the outermost bracket is closed.
    QByteArray take() { return std::move(out_); }

    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }
    // The comma between members is written here, before the name. afterKey_ then tells the value's
    // own separate() call to add none.
    void key(const char* name) {
        separate();
        appendString(QString::fromLatin1(name));
        out_ += ':';
        afterKey_ = true;
    }
    void string(const QString& text) {
        separate();
        appendString(text);
    }
    void number(qint64 value) {
        separate();
        out_ += QByteArray::number(value);
    }
    void real(double value) {
        separate();
        out_ += QByteArray::number(value, 'g', 17);
    }
    void boolean(bool value) {
        separate();
        out_ += value ? "true" : "false";
    }
    void null() {
        separate();
        out_ += "null";
    }
    // A two-number array; the aspect ratio of a video is written with it too.
    void indices(int start, int end) {
        beginArray();
        number(start);
        number(end);
        endArray();
    }

    // The comma operator finishes its left side first, so the key is out before its value.
    void member(const char* name, const QString& text) { key(name), string(text); }
    // Without this overload a string literal would pick the bool one, since pointer to bool is a
    // built-in conversion and is preferred to building a QString; the member would read true.
    void member(const char* name, const char* text) { key(name), string(QString::fromUtf8(text)); }
    void member(const char* name, qint64 value) { key(name), number(value); }
    // Without this overload an int would be ambiguous between qint64 and bool.
    void member(const char* name, int value) { key(name), number(value); }
    void member(const char* name, bool value) { key(name), boolean(value); }
    void nullMember(const char* name) { key(name), null(); }

private:
    // Writes the comma due before a key, a value or an opening bracket. In [1,2] the 1 finds the
    // flag true, clears it and gets no comma; the 2 finds it false and gets one. A value after its
    // key gets none, and neither does the outermost bracket, for which the stack is still empty.
    void separate() {
        if (afterKey_) {
            afterKey_ = false;
            return;
        }
        if (!first_.isEmpty()) {
            if (!first_.last())
                out_ += ',';
            first_.last() = false;
        }
    }
    void open(char bracket) {
        // Must run before the push: the comma depends on the enclosing bracket's flag, not on the
        // new one's.
        separate();
        out_ += bracket;
        first_.append(true);
    }
    void close(char bracket) {
        // Brings the enclosing bracket's flag back to the top, so the next element there gets its
        // comma.
        first_.removeLast();
        out_ += bracket;
    }
    void appendString(const QString& text) {
        out_ += '"';
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar ch = text.at(i);
            switch (ch.unicode()) {
            case '"': out_ += "\\\""; break;
            case '\\': out_ += "\\\\"; break;
            case '\n': out_ += "\\n"; break;
            // JSON reads an escaped slash and a bare one alike, so each URL takes a parser through
            // its escape handling.
            case '/': out_ += "\\/"; break;
            default: {
                // A surrogate pair stays together, escaped or not.
                const qsizetype length = ch.isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
                const QStringView unit = QStringView(text).sliced(i, length);
                // JSON requires control characters to be escaped. From 0x80 up the remainder by 3
                // decides, so a given character takes the same path each time: é is 233, remainder
                // 2, and goes out as UTF-8; ü is 252, remainder 0, and is escaped as 00fc. For a
                // surrogate pair the high half decides for both.
                if (ch.unicode() < 0x20 || (ch.unicode() >= 0x80 && ch.unicode() % 3 == 0)) {
                    // The service escapes some non-ASCII text and sends the rest as UTF-8: do both.
                    for (QChar part : unit)
                        out_ += "\\u" + QByteArray::number(part.unicode(), 16).rightJustified(4, '0');
                } else {
                    out_ += unit.toUtf8();
                }
                // The loop itself steps over one unit; this steps over the second half of a pair.
                i += length - 1;
            }
            }
        }
        out_ += '"';
    }

    QByteArray out_;
    QList<bool> first_;
    bool afterKey_ = false;
};

// The service counts entity indices and display ranges in code points, not UTF-16 units.
int codePoints(const QString& text) {
    // One UCS-4 entry is one code point: an emoji with a skin tone, four UTF-16 units, counts as
    // 2.
    return int(text.toUcs4().size());
}

// Among plain words stand the cases that text code must handle: accented and Japanese text, emoji
// beyond 16 bits, HTML entities, and quotes and a line break that Writer has to escape. An entity
// stays as written in the tweet's text, so &amp; takes five positions in the index counts.
const QList<QString> kWords = {
    "the",     "a",     "new",     "release",  "today",  "thanks",     "everyone",    "who",      "came",  "out",
    "tonight", "Qt",    "desktop", "timeline", "coffee", "weekend",    "build",       "shipping", "great", "question",
    "why",     "does",  "this",    "work",     "on",     "my",         "machine",     "and",      "not",   "yours",
    "café",    "naïve", "über",    "déjà",     "vu",     "東京",       "ありがとう",  "😀",        "🎉",     "👍🏽",
    "&amp;",   "&lt;3", "&gt;",    "—",        "…",      "\"quoted\"", "line\nbreak",
};
const QList<QString> kNames = {
    "Ada Lovelace", "Grace Hopper", "Alan Turing",    "Linus",    "Margaret Hamilton",
    "Ken",          "Dennis",       "Barbara Liskov", "Edsger",   "Frances Allen",
    "Józef",        "Søren",        "Zoë 🌻",          "山田太郎", "Donald Knuth",
};
const QList<QString> kLocations = {"", "Berlin", "San Francisco, CA", "Tokyo 🇯🇵", "Earth", "Zürich", "Remote"};
const QList<QString> kHashtags = {"QtDev", "cpp", "opensource", "linux", "design", "music", "travel"};
const QList<QString> kClients = {
    "<a href=\"https://mobile.twitter.com\" rel=\"nofollow\">Twitter Web App</a>",
    "<a href=\"http://twitter.com/download/iphone\" rel=\"nofollow\">Twitter for iPhone</a>",
    "<a href=\"http://twitter.com/download/android\" rel=\"nofollow\">Twitter for Android</a>",
};
const QList<QString> kDays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const QList<QString> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

class TimelineGenerator {
public:
    // Writes the whole array and gives the buffer away, so a generator is meant for one timeline.
    QByteArray timeline(int statusCount) {
        writer_.beginArray();
        for (int i = 0; i < statusCount; ++i) {
            // Rolls 0 to 24 give a retweet, 25 to 39 a tweet that quotes another, and 40 to 99 a
            // plain one: 25, 15 and 60 percent.
            const int roll = random_.below(100);
            if (roll < 25)
                retweet();
            else if (roll < 40)
                tweet(/*depth*/ 0, /*quote*/ true);
            else
                tweet(0, false);
        }
        writer_.endArray();
        return writer_.take();
    }

private:
    // Ids go down by 1 to 5,000,000 at each call, so the timeline runs newest first and no id
    // comes twice. Nested statuses draw from the same sequence, so a retweeted status has a lower
    // id than its retweet.
    qint64 nextStatusId() { return statusId_ -= 1 + random_.below(5000000); }

    QString date() {
        // Days stop at 28 so that every month has them, and years run from 2015 to 2022. The parts
        // are drawn independently: dates do not follow the order of the ids, so do not sort by
        // them.
        return QStringLiteral("%1 %2 %3 %4:%5:%6 +0000 %7")
            .arg(random_.pick(kDays), random_.pick(kMonths), QString::number(1 + random_.below(28)))
            .arg(random_.below(24), 2, 10, QLatin1Char('0'))
            .arg(random_.below(60), 2, 10, QLatin1Char('0'))
            .arg(random_.below(60), 2, 10, QLatin1Char('0'))
            .arg(2015 + random_.below(8));
    }

    QString sentence(int wordCount) {
        QStringList text;
        for (int i = 0; i < wordCount; ++i)
            text << random_.pick(kWords);
        return text.join(QLatin1Char(' '));
    }

    QString screenName(int userIndex) { return QStringLiteral("user_%1").arg(userIndex); }

    void urlEntity(const QString& key, int start) {
        writer_.beginObject();
        writer_.member("url", QStringLiteral("https://t.co/%1").arg(key));
        writer_.member("expanded_url", QStringLiteral("https://example.org/articles/%1?ref=timeline").arg(key));
        // The key is cut to six characters and an ellipsis: abcdefghij shows as
        // example.org/articles/abcdef….
        writer_.member("display_url", QStringLiteral("example.org/articles/%1…").arg(key.left(6)));
        writer_.key("indices");
        writer_.indices(start, start + 23);
        writer_.endObject();
    }

    // Writes a full user object. Apart from the words of the description, which are drawn anew
    // each time, its fields follow from the index alone, so a user who appears twice keeps the
    // same id, name and counts.
    void user(int userIndex) {
        // User 1 gets 10007919. tweet() repeats this formula for mentions and replies, so a change
        // here must be made there too, or their ids no longer match the user's.
        const qint64 id = 10000000 + qint64(userIndex) * 7919;
        writer_.beginObject();
        writer_.member("id", id);
        writer_.member("id_str", QString::number(id));
        writer_.member("name", kNames.at(userIndex % kNames.size()));
        writer_.member("screen_name", screenName(userIndex));
        writer_.member("location", kLocations.at(userIndex % kLocations.size()));
        // Takes 8 to 19 words, a number set by the index, so the user chosen also decides how far
        // the random sequence moves.
        const QString description = sentence(8 + userIndex % 12) + QStringLiteral(" https://t.co/d%1").arg(userIndex);
        writer_.member("description", description);
        writer_.member("url", QStringLiteral("https://t.co/u%1").arg(userIndex));
        writer_.key("entities");
        writer_.beginObject();
        writer_.key("url");
        writer_.beginObject();
        writer_.key("urls");
        writer_.beginArray();
        urlEntity(QStringLiteral("u%1").arg(userIndex), 0);
        writer_.endArray();
        writer_.endObject();
        writer_.key("description");
        writer_.beginObject();
        writer_.key("urls");
        writer_.beginArray();
        urlEntity(QStringLiteral("d%1").arg(userIndex), int(description.size()) - 23);
        writer_.endArray();
        writer_.endObject();
        writer_.endObject();
        // Remainders by different numbers spread the flags over different users. After user 0, the
        // first who is both protected and verified is 187, which is 17 times 11.
        writer_.member("protected", userIndex % 17 == 0);
        writer_.member("followers_count", 100 + userIndex * 37);
        writer_.member("friends_count", 50 + userIndex * 11);
        writer_.member("listed_count", userIndex % 90);
        writer_.member("created_at", QStringLiteral("Tue Mar 21 20:50:14 +0000 2006"));
        writer_.member("favourites_count", userIndex * 101);
        writer_.nullMember("utc_offset");
        writer_.nullMember("time_zone");
        writer_.member("geo_enabled", userIndex % 3 == 0);
        writer_.member("verified", userIndex % 11 == 0);
        writer_.member("statuses_count", 1000 + userIndex * 53);
        writer_.nullMember("lang");
        writer_.member("contributors_enabled", false);
        writer_.member("is_translator", false);
        writer_.member("is_translation_enabled", false);
        writer_.member("profile_background_color", "C0DEED");
        writer_.member("profile_background_image_url", "http://abs.twimg.com/images/themes/theme1/bg.png");
        writer_.member("profile_background_image_url_https", "https://abs.twimg.com/images/themes/theme1/bg.png");
        writer_.member("profile_background_tile", false);
        writer_.member("profile_image_url",
                       QStringLiteral("http://pbs.twimg.com/profile_images/%1/avatar_normal.jpg").arg(id * 13));
        writer_.member("profile_image_url_https",
                       QStringLiteral("https://pbs.twimg.com/profile_images/%1/avatar_normal.jpg").arg(id * 13));
        writer_.member("profile_banner_url",
                       QStringLiteral("https://pbs.twimg.com/profile_banners/%1/1500000000").arg(id));
        writer_.member("profile_link_color", "1DA1F2");
        writer_.member("profile_sidebar_border_color", "C0DEED");
        writer_.member("profile_sidebar_fill_color", "DDEEF6");
        writer_.member("profile_text_color", "333333");
        writer_.member("profile_use_background_image", true);
        writer_.member("has_extended_profile", userIndex % 2 == 0);
        writer_.member("default_profile", userIndex % 5 == 0);
        writer_.member("default_profile_image", false);
        writer_.member("following", userIndex % 4 != 0);
        writer_.member("follow_request_sent", false);
        writer_.member("notifications", false);
        writer_.member("translator_type", "none");
        writer_.key("withheld_in_countries");
        writer_.beginArray();
        writer_.endArray();
        writer_.endObject();
    }

    void sizes() {
        writer_.key("sizes");
        writer_.beginObject();
        const char* names[] = {"thumb", "small", "medium", "large"};
        const int widths[] = {150, 680, 1200, 2048};
        for (int i = 0; i < 4; ++i) {
            writer_.key(names[i]);
            writer_.beginObject();
            writer_.member("w", widths[i]);
            // The thumbnail is a square crop and the others are 16:9. Multiplying first matters,
            // as 9 / 16 is 0 in integers: 680 gives 6120 / 16 = 382, rounded down.
            writer_.member("h", i == 0 ? 150 : widths[i] * 9 / 16);
            writer_.member("resize", i == 0 ? "crop" : "fit");
            writer_.endObject();
        }
        writer_.endObject();
    }

    // type: "photo", "video" or "animated_gif".
    void mediaItem(const QString& type, int start, bool extended) {
        const qint64 id = 900000000000000000LL + random_.below(1000000000);
        // In base 36 the id becomes 12 digits and lower-case letters, which suit a URL path; the
        // shorter links below take its first 8 or 10.
        const QString key = QString::number(id, 36);
        // For a video or an animated GIF this is the path of a still picture; the film's own
        // addresses are in the variants.
        const QString thumbnailPath = type == QLatin1String("photo") ? QStringLiteral("media/%1.jpg").arg(key)
                                      : type == QLatin1String("video")
                                          ? QStringLiteral("ext_tw_video_thumb/%1/pu/img/%1.jpg").arg(key)
                                          : QStringLiteral("tweet_video_thumb/%1.jpg").arg(key);
        writer_.beginObject();
        writer_.member("id", id);
        writer_.member("id_str", QString::number(id));
        writer_.key("indices");
        // The tweet's text has one link for all its media, so several photos share the same start.
        writer_.indices(start, start + 23);
        writer_.member("media_url", QStringLiteral("http://pbs.twimg.com/") + thumbnailPath);
        writer_.member("media_url_https", QStringLiteral("https://pbs.twimg.com/") + thumbnailPath);
        writer_.member("url", QStringLiteral("https://t.co/m%1").arg(key.left(8)));
        writer_.member("display_url", QStringLiteral("pic.twitter.com/%1").arg(key.left(10)));
        writer_.member("expanded_url", QStringLiteral("https://twitter.com/someone/status/%1/%2/1").arg(id).arg(type));
        writer_.member("type", type);
        writer_.key("original_info");
        writer_.beginObject();
        writer_.member("width", 1920);
        writer_.member("height", 1080);
        writer_.endObject();
        sizes();
        // The plain entities describe a video by its still picture alone; the details below go
        // into the extended ones.
        if (extended && type != QLatin1String("photo")) {
            writer_.key("video_info");
            writer_.beginObject();
            writer_.key("aspect_ratio");
            writer_.indices(16, 9);
            // Lasts from 5,000 to 124,999 ms. An animated GIF carries no duration.
            if (type == QLatin1String("video"))
                writer_.member("duration_millis", 5000 + random_.below(120000));
            writer_.key("variants");
            writer_.beginArray();
            const int bitrates[] = {256000, 832000, 2176000};
            // A video has three MP4 files of rising bitrate, 480x270, 960x540 and 1440x810; an
            // animated GIF has one, with bitrate 0.
            const int variants = type == QLatin1String("video") ? 3 : 1;
            for (int i = 0; i < variants; ++i) {
                writer_.beginObject();
                writer_.member("bitrate", type == QLatin1String("video") ? bitrates[i] : 0);
                writer_.member("content_type", "video/mp4");
                writer_.member("url",
                               QStringLiteral("https://video.twimg.com/ext_tw_video/%1/pu/vid/%2x%3/%4.mp4?tag=12")
                                   .arg(id)
                                   .arg(480 * (i + 1))
                                   .arg(270 * (i + 1))
                                   .arg(key));
                writer_.endObject();
            }
            // The streaming playlist is a variant without a bitrate, so a reader that picks by
            // bitrate has to allow for its absence.
            if (type == QLatin1String("video")) {
                writer_.beginObject();
                writer_.member("content_type", "application/x-mpegURL");
                writer_.member(
                    "url",
                    QStringLiteral("https://video.twimg.com/ext_tw_video/%1/pu/pl/%2.m3u8?tag=12").arg(id).arg(key));
                writer_.endObject();
            }
            writer_.endArray();
            writer_.endObject();
            writer_.key("additional_media_info");
            writer_.beginObject();
            writer_.member("monetizable", false);
            writer_.endObject();
        }
        writer_.endObject();
    }

    // depth 0 is a timeline item; retweeted and quoted statuses are written at depth 1.
    void tweet(int depth, bool quote, int fixedUser = -1) {
        const qint64 id = nextStatusId();
        // A fixed author takes no draw. Otherwise the author is one of 400 users.
        const int userIndex = fixedUser >= 0 ? fixedUser : random_.below(400);
        // Drawn even when the text mentions nobody, because the same user is the one a reply
        // answers and the author of a quoted status.
        const int mentionUser = random_.below(400);
        const bool hasMention = random_.chance(35);
        const bool hasHashtag = random_.chance(30);
        const bool hasUrl = random_.chance(40);
        // Out of 100, 30 have photos, 8 a video, 4 an animated GIF and 58 no media.
        const int mediaRoll = random_.below(100);
        const QString mediaType = mediaRoll < 30   ? QStringLiteral("photo")
                                  : mediaRoll < 38 ? QStringLiteral("video")
                                  : mediaRoll < 42 ? QStringLiteral("animated_gif")
                                                   : QString();
        // One to four photos, but a single video or animated GIF.
        const int mediaCount = mediaType == QLatin1String("photo") ? 1 + random_.below(4) : mediaType.isEmpty() ? 0 : 1;

        QString text;
        if (hasMention)
            text += QLatin1Char('@') + screenName(mentionUser) + QLatin1Char(' ');
        // Leaves out the space after the name: "@user_12 " counts 9, so the mention covers [0,8].
        // Without a mention this is -1 and is not read.
        const int mentionEnd = codePoints(text) - 1;
        text += sentence(6 + random_.below(30));
        int hashtagStart = -1;
        // Drawn whether or not it is used, so hasHashtag does not shift the draws that follow.
        const QString hashtag = random_.pick(kHashtags);
        if (hasHashtag) {
            text += QLatin1Char(' ');
            // Measured after the space, so that the position is that of the hash sign.
            hashtagStart = codePoints(text);
            text += QLatin1Char('#') + hashtag;
        }
        int urlStart = -1;
        if (hasUrl) {
            text += QLatin1Char(' ');
            urlStart = codePoints(text);
            text += QStringLiteral("https://t.co/abcdefghij");
        }
        // Taken before the media link is added, so that the link lies outside the displayed text.
        // With 100 code points so far the range is [0,100], and the link, after its space, covers
        // 101 to 124.
        const int displayEnd = codePoints(text);
        int mediaStart = -1;
        if (mediaCount > 0) {
            text += QLatin1Char(' ');
            mediaStart = codePoints(text);
            text += QStringLiteral("https://t.co/mediamedia");
        }

        writer_.beginObject();
        writer_.member("created_at", date());
        writer_.member("id", id);
        writer_.member("id_str", QString::number(id));
        writer_.member("full_text", text);
        writer_.member("truncated", false);
        writer_.key("display_text_range");
        writer_.indices(0, displayEnd);

        // The first pass writes every kind of entity, the second media alone, and a status without
        // media has no second pass.
        for (const bool extended : {false, true}) {
            if (extended && mediaCount == 0)
                break;
            writer_.key(extended ? "extended_entities" : "entities");
            writer_.beginObject();
            if (!extended) {
                writer_.key("hashtags");
                writer_.beginArray();
                if (hasHashtag) {
                    writer_.beginObject();
                    writer_.member("text", hashtag);
                    writer_.key("indices");
                    // The 1 is for the hash sign. size() serves as a count of code points because
                    // the hashtags are plain ASCII: cpp at 50 gives [50,54].
                    writer_.indices(hashtagStart, hashtagStart + 1 + int(hashtag.size()));
                    writer_.endObject();
                }
                writer_.endArray();
                writer_.key("symbols");
                writer_.beginArray();
                writer_.endArray();
                writer_.key("user_mentions");
                writer_.beginArray();
                if (hasMention) {
                    const qint64 mentionId = 10000000 + qint64(mentionUser) * 7919;
                    writer_.beginObject();
                    writer_.member("screen_name", screenName(mentionUser));
                    writer_.member("name", kNames.at(mentionUser % kNames.size()));
                    writer_.member("id", mentionId);
                    writer_.member("id_str", QString::number(mentionId));
                    writer_.key("indices");
                    writer_.indices(0, mentionEnd);
                    writer_.endObject();
                }
                writer_.endArray();
                writer_.key("urls");
                writer_.beginArray();
                if (hasUrl)
                    urlEntity(QStringLiteral("abcdefghij"), urlStart);
                writer_.endArray();
            }
            if (mediaCount > 0) {
                writer_.key("media");
                writer_.beginArray();
                // The plain entities list the first item alone, even for four photos; the extended
                // ones list them all.
                for (int i = 0; i < (extended ? mediaCount : 1); ++i)
                    mediaItem(mediaType, mediaStart, extended);
                writer_.endArray();
            }
            writer_.endObject();
        }

        writer_.member("source", random_.pick(kClients));
        const bool reply = random_.chance(20);
        if (reply) {
            // Lower ids are older, so the status answered lies 1,000 to 100,999 below this one.
            const qint64 replyTo = id - 1000 - random_.below(100000);
            writer_.member("in_reply_to_status_id", replyTo);
            writer_.member("in_reply_to_status_id_str", QString::number(replyTo));
            writer_.member("in_reply_to_user_id", 10000000 + qint64(mentionUser) * 7919);
            writer_.member("in_reply_to_user_id_str", QString::number(10000000 + qint64(mentionUser) * 7919));
            writer_.member("in_reply_to_screen_name", screenName(mentionUser));
        } else {
            noReplyFields();
        }
        authorAndNoPlace(userIndex);
        writer_.member("is_quote_status", quote);
        // A retweeted status, at depth 1, may still quote another.
        if (quote && depth <= 1) {
            const qint64 quotedId = statusId_ - 7;
            writer_.member("quoted_status_id", quotedId);
            writer_.member("quoted_status_id_str", QString::number(quotedId));
            writer_.key("quoted_status_permalink");
            writer_.beginObject();
            writer_.member("url", "https://t.co/quotelink");
            writer_.member(
                "expanded",
                QStringLiteral("https://twitter.com/%1/status/%2").arg(screenName(mentionUser)).arg(quotedId));
            writer_.member("display", QStringLiteral("twitter.com/%1/status/…").arg(screenName(mentionUser)));
            writer_.endObject();
            writer_.key("quoted_status");
            // Passing false ends the nesting here. The author is mentionUser because the permalink
            // above carries that user's name.
            tweet(depth + 1, false, mentionUser);
        }
        writer_.member("retweet_count", random_.below(5000));
        writer_.member("favorite_count", random_.below(20000));
        writer_.member("favorited", random_.chance(10));
        writer_.member("retweeted", random_.chance(5));
        if (mediaCount > 0 || hasUrl)
            writer_.member("possibly_sensitive", false);
        // Drawn without regard to the text, so it says nothing about the words in it.
        writer_.member("lang", random_.chance(80) ? "en" : "ja");
        writer_.endObject();
    }

    // The reply fields of a status that answers none.
    void noReplyFields() {
        // Written as null instead of being left out, so a reader meets these keys in every status.
        for (const char* name : {"in_reply_to_status_id", "in_reply_to_status_id_str", "in_reply_to_user_id",
                                 "in_reply_to_user_id_str", "in_reply_to_screen_name"})
            writer_.nullMember(name);
    }

    // The author, then the place fields the sample statuses never fill.
    void authorAndNoPlace(int userIndex) {
        writer_.key("user");
        user(userIndex);
        writer_.nullMember("geo");
        writer_.nullMember("coordinates");
        writer_.nullMember("place");
        writer_.nullMember("contributors");
    }

    // The outer status has its own id, date, author and short text, with every entity list present
    // but empty. The content proper is in retweeted_status.
    void retweet() {
        const qint64 id = nextStatusId();
        const int userIndex = random_.below(400);
        writer_.beginObject();
        writer_.member("created_at", date());
        writer_.member("id", id);
        writer_.member("id_str", QString::number(id));
        writer_.member("full_text", QStringLiteral("RT @someone: ") + sentence(10));
        writer_.member("truncated", false);
        writer_.key("display_text_range");
        writer_.indices(0, 140);
        writer_.key("entities");
        writer_.beginObject();
        for (const char* name : {"hashtags", "symbols", "user_mentions", "urls"}) {
            writer_.key(name);
            writer_.beginArray();
            writer_.endArray();
        }
        writer_.endObject();
        writer_.member("source", random_.pick(kClients));
        noReplyFields();
        authorAndNoPlace(userIndex);
        writer_.key("retweeted_status");
        // One in five retweeted statuses quotes another, which gives the deepest nesting: retweet,
        // status, quoted status.
        tweet(1, random_.chance(20));
        writer_.member("is_quote_status", false);
        writer_.member("retweet_count", random_.below(5000));
        writer_.member("favorite_count", 0);
        writer_.member("favorited", false);
        writer_.member("retweeted", false);
        writer_.member("lang", "en");
        writer_.endObject();
    }

    Random random_;
    Writer writer_;
    // Ids near this value are far above 2^53, so a reader that takes them as doubles loses their
    // last digits. The first status is already below it, as nextStatusId() subtracts before it
    // returns.
    qint64 statusId_ = 1600000000000000000LL;
};

} // namespace

// Each call starts a new generator from the same seed, so a fixture of 10 holds the same statuses
// as the first ten of a fixture of 100. A negative count is taken as 0 and gives an empty array.
QByteArray homeTimelineFixture(int statusCount) {
    return TimelineGenerator().timeline(qMax(0, statusCount));
}
