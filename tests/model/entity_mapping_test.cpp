/*
 * Checks how API JSON becomes hashtag, link, mention and media entities. Short snippets go through
 * each type's fromJson(), which gives an empty optional when a required field is missing or of the
 * wrong type. The table tests therefore compare success first and read fields only from an entity
 * that exists. The last test uses no JSON: it shows that StatusEntity, which can wrap a link, a
 * hashtag or a mention, writes through to the entity it was made from.
 */
#include "model/MediaEntity.h"
#include "model/ModelFixtures.h"
#include "model/StatusEntity.h"
#include "model/UrlEntity.h"

using namespace nuvra::api;

using namespace nuvra::model;
using namespace nuvra::model::testing;

namespace {

TEST(EntityMapping, IndicesMustBeTwoNumbers) {
    // Fractions are cut off, so 10.9 becomes 10, and numbers after the second are ignored. A
    // number written as a string does not count, and 1e300 is refused because it does not fit in a
    // qint64.
    struct Row {
        const char* indices;
        bool maps;
        qint64 start;
        qint64 end;
    } rows[] = {
        {"[10, 33]", true, 10, 33},
        {"[10.9, 33.2]", true, 10, 33},
        {"[10, 33, 40]", true, 10, 33},
        {"[10]", false, 0, 0},
        {"[]", false, 0, 0},
        {"[\"10\", 33]", false, 0, 0},
        {"[1e300, 2]", false, 0, 0},
        {"null", false, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.indices);
        // Only the indices vary between rows, so a refusal can have no other cause.
        const QByteArray json = QByteArray(R"({"text": "t", "indices": )") + row.indices + "}";
        const std::optional<HashtagEntity> entity = HashtagEntity::fromJson(JSON::fromData(json));
        ASSERT_EQ(entity.has_value(), row.maps);
        if (entity) {
            EXPECT_EQ(entity->start(), row.start);
            EXPECT_EQ(entity->end(), row.end);
            EXPECT_FALSE(entity->isDisplayEntity());
        }
    }
    // The link lacks display_url and the mention has a number where id_str must be a string;
    // either is enough for a refusal.
    EXPECT_FALSE(UrlEntity::fromJson(jsonOf(R"({"url": "u", "expanded_url": "e", "indices": [0, 1]})")).has_value());
    EXPECT_FALSE(
        UserMentionEntity::fromJson(jsonOf(R"({"id_str": 5, "name": "n", "screen_name": "s", "indices": [0, 1]})"))
            .has_value());
}

// Has no braces and ends in a comma, so whoever uses it adds the braces and at least one more
// field.
#define MEDIA_HEAD R"("id_str": "5", "url": "u", "display_url": "d", "expanded_url": "e", "indices": [1, 2], )"

TEST(EntityMapping, MediaKindsSizesAndRequiredFields) {
    // The ratio is taken from the small size only: 680 by 383 gives about 1.78, while a lone large
    // size gives 0. A height of 0 also gives 0 instead of a division by zero. An unknown type such
    // as "GIF" becomes a photo, but a missing type is refused. An animated GIF counts as video.
    struct Row {
        const char* json;
        bool maps;
        std::optional<MediaEntity::Type> type;
        bool isVideo;
        double aspectRatio;
    } rows[] = {
        {"{" MEDIA_HEAD R"("media_url_https": "m", "type": "animated_gif"})", true, MediaEntity::Type::animatedGif,
         true, 0.0},
        {"{" MEDIA_HEAD R"("media_url_https": "m", "type": "photo", "sizes": {"small": {"w": 680, "h": 383}}})", true,
         MediaEntity::Type::photo, false, 680.0 / 383.0},
        {"{" MEDIA_HEAD R"("media_url_https": "m", "type": "GIF", "sizes": {"large": {"w": 680, "h": 383}}})", true,
         MediaEntity::Type::photo, false, 0.0},
        {"{" MEDIA_HEAD R"("media_url_https": "m", "type": "video", "sizes": {"small": {"w": 680, "h": 0}}})", true,
         MediaEntity::Type::video, true, 0.0},
        {"{" MEDIA_HEAD R"("type": "photo"})", false, std::nullopt, false, 0.0},
        {"{" MEDIA_HEAD R"("media_url_https": "m"})", false, std::nullopt, false, 0.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.json);
        const std::optional<MediaEntity> media = MediaEntity::fromJson(jsonOf(row.json));
        ASSERT_EQ(media.has_value(), row.maps);
        if (!media)
            continue;
        EXPECT_EQ(media->type(), row.type);
        EXPECT_EQ(media->isVideo(), row.isVideo);
        EXPECT_DOUBLE_EQ(media->aspectRatio(), row.aspectRatio);
    }
}

TEST(EntityMapping, VariantsKeepDefaultsForWhatIsMissing) {
    const std::optional<MediaEntity> media = MediaEntity::fromJson(jsonOf("{" MEDIA_HEAD R"("media_url_https": "m",
        "type": "video", "video_info": {"duration_millis": 30033, "variants": [
            {"bitrate": 100, "content_type": "video/mp4", "url": "a"}, {"content_type": "x"}, 7]}})"));
    ASSERT_TRUE(media.has_value());
    EXPECT_EQ(media->duration(), 30033);
    // No element is dropped, not even the bare 7: it becomes a variant in which nothing is set.
    ASSERT_EQ(media->variants().count(), 3);
    EXPECT_EQ(media->variants().at(0).bitrate(), 100);
    EXPECT_EQ(media->variants().at(1).bitrate(), 0);
    EXPECT_FALSE(media->variants().at(1).url().has_value());
    EXPECT_FALSE(media->variants().at(2).contentType().has_value());
}

TEST(EntityMapping, StatusEntityReachesTheSharedFieldsOfEachKind) {
    UrlEntity url = UrlEntity::make();
    HashtagEntity hashtag = HashtagEntity::make();
    UserMentionEntity mention = UserMentionEntity::make();
    // The loop variable is a copy of the wrapper, yet its setters must change the url, hashtag and
    // mention declared above.
    for (StatusEntity entity : {StatusEntity(url), StatusEntity(hashtag), StatusEntity(mention)}) {
        entity.setStart(3);
        entity.setEnd(7);
        entity.setIsDisplayEntity(true);
    }
    EXPECT_TRUE(url.isDisplayEntity() && hashtag.isDisplayEntity() && mention.isDisplayEntity());
    // 7 from each of the three kinds makes 21.
    EXPECT_EQ(url.end() + hashtag.end() + mention.end(), 21);
    EXPECT_EQ(mention.start(), 3);
}

} // namespace
