/*
 * Maps tweet JSON to Status values and checks text, entities, media and nested statuses, without a
 * store. Input comes from named fixture files or from JSON written in place, and it goes through
 * mapped(), which runs Status::fromJson for one account. Two parameterized suites compare each
 * result with a table row, flattening entities and media into short strings so that a row can
 * state them in one line. The remaining tests look at single rules: identity fields, fallbacks,
 * media order, retweets and quotes.
 */
#include "model/ModelFixtures.h"
#include "model/Status.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace nuvra::api;

using namespace nuvra::model;
using namespace nuvra::model::testing;

namespace {

// Joins one "name ratio" part per media entity with "; ", so a status without media gives the
// empty string that the table rows use. The raw type indexes names directly: the order of the
// array has to follow the raw values, and a new type needs an entry here. The ratio is printed
// with three decimals, so 1.5 reads "photo 1.500".
QString mediaSummary(const Status& status) {
    static const char* names[] = {"photo", "video", "gif", "youtube", "instagram"};
    QStringList parts;
    for (const MediaEntity& m : status.mediaEntities())
        parts << QStringLiteral("%1 %2").arg(QLatin1String(names[m.typeRaw()])).arg(m.aspectRatio(), 0, 'f', 3);
    return parts.join(QStringLiteral("; "));
}

// A failed mapping is recorded with EXPECT, because gtest's ASSERT macros can't be used in a
// function that returns a value. The caller then gets a default Status, which is why the table
// tests assert isNull() before they compare fields.
Status mapped(const JSON& json, const QString& account = QStringLiteral("1001")) {
    std::optional<Status> status = Status::fromJson(json, account);
    EXPECT_TRUE(status.has_value());
    return status.value_or(Status());
}

struct FixtureCase {
    // Also becomes the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* fixture;
    const char* displayText;
    // Start and end are offsets in the whole text, not in displayText. In amp_escaped the cut
    // "@bob " takes 5 units and the shown text 24, which gives 5 and 29.
    qint64 displayTextStart;
    qint64 displayTextEnd;
    // Links come first, then hashtags, then mentions, each as "key start-end", with a star on the
    // shown ones. In reply_leading_mentions the first @bob lies before the display range and keeps
    // 0-4, while the second is found at 17-21 of the shown text.
    const char* entities;
    const char* media;
};

// Every range below is in UTF-16 units of the display text (shown entities) or the service's
// indices (the others).
const FixtureCase kFixtureCases[] = {
    {"full_text_range", "Reading #Qt6 docs with @bob at doc.qt.io/qt-6 today", 0, 56,
     "doc.qt.io/qt-6 31-45*; #Qt6 8-12*; @bob 23-27*", ""},
    {"amp_escaped", "Tom & Jerry <3 #cartoons", 5, 29, "#cartoons 15-24*; @bob 0-4", ""},
    {"reply_leading_mentions", "Thanks both, see @bob's post", 12, 40, "@bob 0-4; @carol 5-11; @bob 17-21*", ""},
    {"quote_trailing_link", "So true", 0, 7, "twitter.com/bob/status/14… 8-27", ""},
    {"photos", "Holiday pictures", 0, 16, "", "photo 1.500; photo 1.625; photo 1.750; photo 1.875"},
    {"video", "Watch this", 0, 10, "", "video 1.778"},
    {"animated_gif", "lol", 0, 3, "", "gif 1.779"},
    {"retweet_of_quote", "RT @bob: Adding my view twitter.com/ann/status/14…", 0, 43,
     "twitter.com/ann/status/14… 24-50*; @bob 3-7*", ""},
    // Flags and other two-scalar characters make the service's range end beyond the characters:
    // the whole text is shown, and ranges count UTF-16 units (an emoji or a flag is 2 or 4).
    {"emoji_entities", "😀 𝐁old 🇩🇪 #tag @bob example.com/e", 0, 36, "example.com/e 24-37*; #tag 14-18*; @bob 19-23*",
     ""},
};

// Carries no state of its own; each test gets its row through GetParam().
class StatusFixtureMapping : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(StatusFixtureMapping, MapsTextRangesEntitiesAndMedia) {
    const FixtureCase& row = GetParam();
    const Status status = mapped(fixture(QString::fromLatin1(row.fixture)));
    // Stops here on an empty status, so that one failed mapping doesn't produce a string of
    // follow-up failures.
    ASSERT_FALSE(status.isNull());
    EXPECT_EQ(status.displayText(), QString::fromUtf8(row.displayText));
    EXPECT_EQ(status.displayTextStart(), row.displayTextStart);
    EXPECT_EQ(status.displayTextEnd(), row.displayTextEnd);
    EXPECT_EQ(entitySummary(status), QString::fromUtf8(row.entities));
    EXPECT_EQ(mediaSummary(status), QString::fromUtf8(row.media));
    // Every shown entity covers exactly its key in the display text.
    const QString display = status.displayText();
    // Checks the offsets against the text itself, independently of the numbers typed in the table:
    // in full_text_range, 14 units from 31 must read "doc.qt.io/qt-6". Entities that aren't shown
    // are skipped, as their indices don't refer to the display text.
    for (const UrlEntity& e : status.urlEntities()) {
        if (e.isDisplayEntity()) {
            EXPECT_EQ(display.mid(e.start(), e.end() - e.start()), e.displayUrl());
        }
    }
    for (const UserMentionEntity& e : status.userMentionEntities()) {
        if (e.isDisplayEntity()) {
            // Both sides are lowered, because a mention may be typed in another case than the
            // screen name the service reports.
            EXPECT_EQ(display.mid(e.start(), e.end() - e.start()).toLower(),
                      QLatin1Char('@') + e.screenName().toLower());
        }
    }
}

// The lambda replaces gtest's numeric suffix with the fixture's name, so a failing row can be told
// from the test list and run alone.
INSTANTIATE_TEST_SUITE_P(Fixtures, StatusFixtureMapping, ::testing::ValuesIn(kFixtureCases),
                         [](const auto& info) { return std::string(info.param.fixture); });

TEST(StatusMapping, ReadsIdentityAuthorCountersReplyAndClient) {
    // An account other than the default shows that accountId comes from the caller's argument.
    const Status status = mapped(fixture(QStringLiteral("amp_escaped")), QStringLiteral("42"));
    EXPECT_EQ(status.accountId(), QStringLiteral("42"));
    EXPECT_EQ(status.id(), QStringLiteral("1500000000000000002"));
    // The id is beyond 2^53, so it has to be converted from the string: as a double it would come
    // back as 1500000000000000000 and lose the final 2.
    EXPECT_EQ(status.idValue(), 1500000000000000002LL);
    // text() keeps the leading "@bob " that the display range cuts off in displayText().
    EXPECT_EQ(status.text(), QStringLiteral("@bob Tom & Jerry <3 #cartoons"));
    EXPECT_EQ(status.timestamp(), QDateTime(QDate(2026, 12, 17), QTime(10, 20, 30), Qt::UTC));
    EXPECT_EQ(status.retweetCount(), 4);
    EXPECT_EQ(status.likeCount(), 17);
    EXPECT_FALSE(status.likedByMe());
    EXPECT_EQ(status.inReplyToStatusId(), QStringLiteral("1499999999999999999"));
    EXPECT_EQ(status.inReplyToUserId(), QStringLiteral("1002"));
    EXPECT_EQ(status.inReplyToScreenName(), QStringLiteral("bob"));
    EXPECT_EQ(status.displaySource(), QStringLiteral("Example for Phones"));
    ASSERT_FALSE(status.user().isNull());
    EXPECT_EQ(status.user().screenName(), QStringLiteral("ann"));
    EXPECT_EQ(status.user().profileImageUrl(), QStringLiteral("https://pbs.twimg.com/profile_images/1/ann.jpg"));
    // Only the path is compared, which leaves the host open.
    EXPECT_TRUE(status.webLink().endsWith(QStringLiteral("/ann/status/1500000000000000002")));
}

TEST(StatusMapping, PhotosOneToFourKeepTheirOrderAndTheLinkLeavesTheText) {
    // Read as raw bytes rather than through fixture(), because the loop below needs a QJsonObject
    // it can edit.
    const QJsonObject full = QJsonDocument::fromJson(fixtureBytes(QStringLiteral("photos"))).object();
    const QJsonArray photos = full[QStringLiteral("extended_entities")].toObject()[QStringLiteral("media")].toArray();
    // Guards photos.at(i) in the loop, which goes up to index 3.
    ASSERT_EQ(photos.size(), 4);
    for (int count = 1; count <= 4; ++count) {
        // Each round starts from the full tweet again, so the cuts of one round don't carry over
        // to the next.
        QJsonObject tweet = full;
        QJsonArray kept;
        for (int i = 0; i < count; ++i)
            kept.append(photos.at(i));
        tweet[QStringLiteral("extended_entities")] = QJsonObject{{QStringLiteral("media"), kept}};
        // With its range of 0 to 16 the text would end after "Holiday pictures" anyway, and the
        // removal of the link would go unchecked.
        tweet.remove(QStringLiteral("display_text_range"));
        const Status status = mapped(JSON::fromData(QJsonDocument(tweet).toJson()));
        ASSERT_EQ(status.mediaEntities().count(), count);
        for (int i = 0; i < count; ++i) {
            const MediaEntity media = status.mediaEntities().at(i);
            // The ids rise by one in the order sent, so a swapped or repeated photo shows up here:
            // the third must end in 2, and its address must contain that same id.
            EXPECT_EQ(media.id(), QString::number(1600000000000000000LL + i));
            EXPECT_EQ(media.type(), MediaEntity::Type::photo);
            EXPECT_FALSE(media.isVideo());
            EXPECT_EQ(media.mediaUrl(), QStringLiteral("https://pbs.twimg.com/media/P%1.jpg").arg(media.id()));
        }
        // Without a display range the text is whole, less the media link (the space stays).
        EXPECT_EQ(status.displayText(), QStringLiteral("Holiday pictures "));
    }
}

TEST(StatusMapping, VideoAndGifKeepVariantsInOrderWithDuration) {
    const Status video = mapped(fixture(QStringLiteral("video")));
    ASSERT_EQ(video.mediaEntities().count(), 1);
    const MediaEntity clip = video.mediaEntities().at(0);
    EXPECT_TRUE(clip.isVideo());
    EXPECT_EQ(clip.duration(), 30033);
    QList<qint64> bitrates;
    QStringList types;
    for (const VideoEntityVariant& variant : clip.variants()) {
        bitrates << variant.bitrate();
        // A variant without a content type would show as an empty entry in the list instead of
        // throwing.
        types << variant.contentType().value_or(QString());
    }
    // The order is the one sent, not sorted by bitrate: the playlist entry, with bitrate 0, stays
    // second between 2176000 and 832000.
    EXPECT_EQ(bitrates, (QList<qint64>{2176000, 0, 832000, 256000}));
    EXPECT_EQ(types, (QStringList{"video/mp4", "application/x-mpegURL", "video/mp4", "video/mp4"}));
    EXPECT_EQ(clip.variants().at(3).url(),
              QStringLiteral("https://video.twimg.com/ext_tw_video/1/pu/vid/480x270/a.mp4"));

    const MediaEntity gif = mapped(fixture(QStringLiteral("animated_gif"))).mediaEntities().at(0);
    EXPECT_EQ(gif.type(), MediaEntity::Type::animatedGif);
    // A GIF has its own type but still counts as video; it has a single variant, and both its
    // duration and its bitrate read 0.
    EXPECT_TRUE(gif.isVideo());
    EXPECT_EQ(gif.duration(), 0);
    ASSERT_EQ(gif.variants().count(), 1);
    EXPECT_EQ(gif.variants().at(0).bitrate(), 0);
}

TEST(StatusMapping, RetweetOfAQuoteNestsBothStatuses) {
    const Status retweet = mapped(fixture(QStringLiteral("retweet_of_quote")));
    EXPECT_EQ(retweet.user().screenName(), QStringLiteral("ann"));
    EXPECT_EQ(retweet.retweetCount(), 12);
    // The outer retweet knows the id of the quoted tweet but has neither the tweet nor a link to
    // it. Those are looked for one level down, on the status it carries: retweet, then quote, then
    // quoted.
    EXPECT_EQ(retweet.quotedStatusId(), QStringLiteral("1400000000000000008"));
    EXPECT_TRUE(retweet.quotedStatus().isNull());
    EXPECT_FALSE(retweet.quotedStatusLink().has_value());

    const Status quote = retweet.retweetedStatus();
    ASSERT_FALSE(quote.isNull());
    // A row shows the carried status; a status that is no retweet shows itself.
    EXPECT_EQ(retweet.shownStatus().id(), quote.id());
    EXPECT_EQ(quote.shownStatus().id(), quote.id());
    // The account given for the outer tweet is passed on to the nested ones.
    EXPECT_EQ(quote.accountId(), QStringLiteral("1001"));
    EXPECT_EQ(quote.user().screenName(), QStringLiteral("bob"));
    EXPECT_EQ(quote.displayText(), QStringLiteral("Adding my view"));
    // No star: the link starts at 15, past the 14 units of "Adding my view", so it isn't shown and
    // keeps the service's indices.
    EXPECT_EQ(entitySummary(quote), QStringLiteral("twitter.com/ann/status/14… 15-34"));

    const Status quoted = quote.quotedStatus();
    ASSERT_FALSE(quoted.isNull());
    EXPECT_EQ(quoted.id(), QStringLiteral("1400000000000000008"));
    EXPECT_EQ(quoted.displayText(), QStringLiteral("Quoted words"));
    EXPECT_EQ(quoted.user().screenName(), QStringLiteral("ann"));
    // The service sent the quoted tweet: no permalink is kept and the text does not grow.
    EXPECT_FALSE(quote.quotedStatusDisplayLink().has_value());
}

TEST(StatusMapping, QuoteWithoutTheQuotedTweetShowsItsPermalink) {
    // The tweet names a quoted id and a permalink but has no quoted_status object, and its range
    // ends before the link. The date "x" can't be parsed, which leaves the timestamp empty without
    // failing the mapping.
    const Status status = mapped(jsonOf(R"({"full_text": "Look https://t.co/q", "id_str": "9", "created_at": "x",
        "user": {"id_str": "1", "name": "A", "screen_name": "a"}, "display_text_range": [0, 4],
        "quoted_status_id_str": "8",
        "quoted_status_permalink": {"url": "https://t.co/q", "display": "site.com/a/status/8"},
        "entities": {"urls": [{"url": "https://t.co/q", "display_url": "site.com/a/status/8",
                               "expanded_url": "https://site.com/a/status/8", "indices": [5, 19]}]}})"));
    EXPECT_EQ(status.displayText(), QStringLiteral("Look site.com/a/status/8"));
    // The sent end of 4 grows by a space and the 19 units of the permalink's display form, giving
    // 24. That brings the link inside the range, so its entity becomes a shown one at 5-24.
    EXPECT_EQ(status.displayTextEnd(), 4 + 19 + 1);
    EXPECT_EQ(status.quotedStatusLink(), QStringLiteral("https://t.co/q"));
    EXPECT_EQ(entitySummary(status), QStringLiteral("site.com/a/status/8 5-24*"));
    EXPECT_FALSE(status.timestamp().has_value());
}

// The text rules' corner cases, each a tweet built in place.
struct EdgeCase {
    // Used as the gtest name, under the same limits as a fixture name.
    const char* name;
    // A complete tweet object, mapped for the default account.
    const char* json;
    const char* text;
    const char* displayText;
    // Both offsets are -1 when the tweet has no display_text_range; the whole text is then shown.
    qint64 displayTextStart;
    qint64 displayTextEnd;
    // Written as in FixtureCase. "#nomatch 2-6" has no star because that tag isn't found in "x
    // #tag"; it keeps the sent indices 2.9 and 6.2, cut to whole numbers.
    const char* entities;
};

// The fields the rows share. It ends in a comma and a space and leaves out the opening brace, so a
// row must put "{" before it and at least one more field after it.
#define TWEET_HEAD                                                                                                     \
    R"("id_str": "1234", "created_at": "Thu Dec 17 10:20:30 +0000 2026", "user": {"id_str": "1", "name": "A", "screen_name": "a"}, )"

// Unescaping shifts the range: "Tom &amp; Jerry" takes 15 units and ends at 20, "Tom & Jerry"
// takes 11 and ends at 16. A letter with a combining or voiced mark counts as one in the stored
// end, so 5 becomes 4, yet the display text keeps the mark. Replacing L1 (5-7) with "site/one"
// stretches it to 5-13, and M1 disappears but leaves the space before it. Service indices count an
// emoji as one, so 2-6 becomes 3-7. A link without a display form stays in the text as sent.
const EdgeCase kEdgeCases[] = {
    {"AmpersandMovesRange",
     "{" TWEET_HEAD R"("full_text": "@bob Tom &amp; Jerry LINK", "display_text_range": [5, 20]})",
     "@bob Tom & Jerry LINK", "Tom & Jerry", 5, 16, ""},
    {"CombiningMarkShortensEnd", "{" TWEET_HEAD "\"full_text\": \"Cafe\\u0301 LINK\", \"display_text_range\": [0, 5]}",
     "Cafe\xCC\x81 LINK", "Cafe\xCC\x81", 0, 4, ""},
    {"HalfwidthVoicedMarkShortensEnd",
     "{" TWEET_HEAD "\"full_text\": \"\\uFF76\\uFF9E LINK\", \"display_text_range\": [0, 2]}",
     "\xEF\xBD\xB6\xEF\xBE\x9E LINK", "\xEF\xBD\xB6\xEF\xBE\x9E", 0, 1, ""},
    {"NoRangeShowsWholeText", "{" TWEET_HEAD "\"full_text\": \"Cafe\\u0301 LINK\"}", "Cafe\xCC\x81 LINK",
     "Cafe\xCC\x81 LINK", -1, -1, ""},
    {"LinkReplacedMediaRemoved", "{" TWEET_HEAD R"("full_text": "Look L1 M1",
        "entities": {"urls": [{"url": "L1", "display_url": "site/one", "expanded_url": "https://site/one", "indices": [5, 7]}]},
        "extended_entities": {"media": [{"id_str": "5", "url": "M1", "display_url": "p", "expanded_url": "e",
                                         "media_url_https": "https://m/5.jpg", "type": "photo", "indices": [8, 10]}]}})",
     "Look L1 M1", "Look site/one ", -1, -1, "site/one 5-13*"},
    {"SameHashtagTwice", "{" TWEET_HEAD R"("full_text": "#a and #A", "entities": {"hashtags": [
        {"text": "a", "indices": [0, 2]}, {"text": "a", "indices": [7, 9]}]}})",
     "#a and #A", "#a and #A", -1, -1, "#a 0-2*; #a 7-9*"},
    {"EmojiBeforeHashtag",
     "{" TWEET_HEAD R"("full_text": "😀 #tag", "entities": {"hashtags": [{"text": "tag", "indices": [2, 6]}]}})",
     "😀 #tag", "😀 #tag", -1, -1, "#tag 3-7*"},
    {"UrlEntityWithoutDisplayUrlDropped", "{" TWEET_HEAD R"("full_text": "a L1 L2", "entities": {"urls": [
        {"url": "L1", "expanded_url": "https://x", "indices": [2, 4]},
        {"url": "L2", "display_url": "two", "expanded_url": "https://two", "indices": [5, 7]}]}})",
     "a L1 L2", "a L1 two", -1, -1, "two 5-8*"},
    {"FractionalIndicesTruncate",
     "{" TWEET_HEAD R"("full_text": "x #tag", "entities": {"hashtags": [{"text": "nomatch", "indices": [2.9, 6.2]}]}})",
     "x #tag", "x #tag", -1, -1, "#nomatch 2-6"},
};

class StatusEdgeCases : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(StatusEdgeCases, Map) {
    const EdgeCase& row = GetParam();
    const Status status = mapped(jsonOf(row.json));
    ASSERT_FALSE(status.isNull());
    // The expected strings are UTF-8 bytes, some written as \x escapes, so they are decoded with
    // fromUtf8 rather than as Latin-1.
    EXPECT_EQ(status.text(), QString::fromUtf8(row.text));
    EXPECT_EQ(status.displayText(), QString::fromUtf8(row.displayText));
    EXPECT_EQ(status.displayTextStart(), row.displayTextStart);
    EXPECT_EQ(status.displayTextEnd(), row.displayTextEnd);
    EXPECT_EQ(entitySummary(status), QString::fromUtf8(row.entities));
}

INSTANTIATE_TEST_SUITE_P(TextRules, StatusEdgeCases, ::testing::ValuesIn(kEdgeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Missing counters read 0. In the second row "12a" is no number and gives -1, 1e300 doesn't fit
// the counter and gives 0, and "retweeted": 1 isn't a JSON true. In the third, 3.9 is cut to 3 and
// the client's name is taken from an anchor tag in any letter case. A source without a tag, such
// as "web", gives an empty name.
TEST(StatusMapping, FieldsFallBackAsDocumented) {
    struct Row {
        const char* json;
        qint64 idValue;
        qint64 retweets;
        bool retweeted;
        const char* displaySource;
    } rows[] = {
        {"{" TWEET_HEAD R"("full_text": "x"})", 1234, 0, false, ""},
        {R"({"id_str": "12a", "created_at": "c", "user": null, "full_text": "x", "retweeted": 1, "retweet_count": 1e300})",
         -1, 0, false, ""},
        {"{" TWEET_HEAD
         R"("full_text": "x", "retweet_count": 3.9, "retweeted": true, "source": "<A HREF=\"u\" rel=\"n\">Clïent 😀</a>"})",
         1234, 3, true, "Clïent 😀"},
        {"{" TWEET_HEAD R"("full_text": "x", "source": "web"})", 1234, 0, false, ""},
    };
    for (const Row& row : rows) {
        // Adds the row's JSON to each failure message, since the rows share one test.
        SCOPED_TRACE(row.json);
        const Status status = mapped(jsonOf(row.json));
        EXPECT_EQ(status.idValue(), row.idValue);
        EXPECT_EQ(status.retweetCount(), row.retweets);
        EXPECT_EQ(status.likeCount(), 0);
        EXPECT_EQ(status.retweetedByMe(), row.retweeted);
        EXPECT_EQ(status.displaySource(), QString::fromUtf8(row.displaySource));
    }
    // A status without an author has no web link rather than a broken one.
    EXPECT_EQ(mapped(jsonOf(rows[1].json)).webLink(), QString());
}

// A watch link counts only with a v parameter, and an Instagram link only as /p/ followed by a
// code; shorts, reels and other hosts add no media. The rest of the query is ignored, so
// "v=abc&t=10" gives the id abc.
TEST(StatusMapping, LinksToVideoAndPhotoPagesBecomeMediaAfterTheAttachedOnes) {
    struct Row {
        const char* expanded;
        const char* media; // empty: none
    } rows[] = {
        {"https://www.youtube.com/watch?v=abc&t=10", "youtube abc http://img.youtube.com/vi/abc/hqdefault.jpg"},
        {"https://youtu.be/abc", "youtube abc http://img.youtube.com/vi/abc/hqdefault.jpg"},
        {"https://www.youtube.com/shorts/abc", ""},
        {"https://m.youtube.com/watch?t=10", ""},
        {"https://www.instagram.com/p/Q1w2E3/", "instagram Q1w2E3 instagram:Q1w2E3"},
        {"https://www.instagram.com/p", ""},
        {"https://www.instagram.com/reel/Q1w2E3", ""},
        {"https://example.com/watch?v=abc", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expanded);
        // The link is pasted between the quotes unescaped, so a row may not contain a quote or a
        // backslash.
        const QByteArray json = QByteArray("{" TWEET_HEAD R"("full_text": "see L1", "entities": {"urls": [
            {"url": "L1", "display_url": "d", "expanded_url": ")") +
                                row.expanded + R"(", "indices": [4, 6]}]}})";
        const Status status = mapped(JSON::fromData(json));
        QString media;
        if (status.mediaEntities().count() == 1) {
            const MediaEntity m = status.mediaEntities().at(0);
            media = QStringLiteral("%1 %2 %3")
                        .arg(m.type() == MediaEntity::Type::youtube ? QStringLiteral("youtube")
                                                                    : QStringLiteral("instagram"),
                             m.id(), m.mediaUrl());
            // These entities come from a link alone and carry fixed ratios: 1.0 for Instagram, 0.0
            // for YouTube.
            EXPECT_EQ(m.aspectRatio(), m.type() == MediaEntity::Type::instagram ? 1.0 : 0.0);
        }
        EXPECT_EQ(media, QString::fromUtf8(row.media));
        // The link stays a URL entity even where it also became media.
        EXPECT_EQ(status.urlEntities().count(), 1);
    }
}

// Without quoted_status_id_str the quoted object and the permalink are both ignored, so "d" isn't
// appended to the text.
TEST(StatusMapping, QuotedStatusWithoutItsIdIsNotRead) {
    const Status status =
        mapped(jsonOf("{" TWEET_HEAD R"("full_text": "x", "quoted_status": {"id_str": "8", "full_text": "q",
        "created_at": "c", "user": null}, "quoted_status_permalink": {"url": "u", "display": "d"}})"));
    EXPECT_TRUE(status.quotedStatus().isNull());
    EXPECT_FALSE(status.quotedStatusId().has_value());
    EXPECT_FALSE(status.quotedStatusDisplayLink().has_value());
    EXPECT_EQ(status.displayText(), QStringLiteral("x"));
}

TEST(StatusMapping, AttachedPhotoComesBeforeTheMediaOfVideoLinks) {
    const Status status = mapped(jsonOf("{" TWEET_HEAD R"("full_text": "L1 L2 M1", "entities": {"urls": [
            {"url": "L1", "display_url": "a", "expanded_url": "https://youtu.be/first", "indices": [0, 2]},
            {"url": "L2", "display_url": "b", "expanded_url": "https://www.youtube.com/watch?v=second", "indices": [3, 5]}]},
        "extended_entities": {"media": [{"id_str": "5", "url": "M1", "display_url": "p", "expanded_url": "e",
            "media_url_https": "https://m/5.jpg", "type": "photo", "indices": [6, 8]}]}})"));
    QStringList ids;
    for (const MediaEntity& media : status.mediaEntities())
        ids << media.id();
    // The attached photo leads although its link comes last in the text; the two videos follow in
    // the order of their links.
    EXPECT_EQ(ids, (QStringList{"5", "first", "second"}));
    // The photo's JSON gives no sizes, so its ratio is 0 as well.
    EXPECT_EQ(mediaSummary(status), QStringLiteral("photo 0.000; youtube 0.000; youtube 0.000"));
    EXPECT_EQ(status.displayText(), QStringLiteral("a b "));
}

} // namespace
