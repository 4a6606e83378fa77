#include "cells_test_support.h"
#include "status/ImagePeekController.h"
#include "status/VideoVariants.h"

#include <gtest/gtest.h>

using namespace nuvra::status;
using namespace cellstest;

namespace {

MediaEntity withVariants(std::initializer_list<std::pair<std::optional<QString>, qint64>> list) {
    MediaEntity entity = MediaEntity::make();
    entity.setType(MediaEntity::Type::video);
    int i = 0;
    for (const auto& [type, bitrate] : list) {
        VideoEntityVariant variant = VideoEntityVariant::make();
        if (type)
            variant.setContentType(*type);
        variant.setBitrate(bitrate);
        variant.setUrl(QStringLiteral("https://video.example/%1.mp4").arg(i++));
        auto variants = entity.variants();
        variants.append(variant);
    }
    return entity;
}

} // namespace

TEST(Previews, TheHighestMP4BitrateWinsAndTheFirstOfEqualOnes) {
    const QString mp4 = QStringLiteral("video/mp4");
    struct Case {
        MediaEntity entity;
        std::optional<QString> url;
    };
    const Case cases[] = {
        {withVariants({{mp4, 320}, {QStringLiteral("application/x-mpegURL"), 0}, {mp4, 950}, {mp4, 950}}),
         QStringLiteral("https://video.example/2.mp4")},
        {withVariants({{std::nullopt, 5000}, {mp4, 10}}), QStringLiteral("https://video.example/1.mp4")},
        {withVariants({{QStringLiteral("application/x-mpegURL"), 900}, {std::nullopt, 100}}), std::nullopt},
        {withVariants({{QStringLiteral("VIDEO/MP4"), 900}}), std::nullopt},
        {withVariants({}), std::nullopt},
    };
    for (const Case& c : cases) {
        const auto best = highestBitrateVariant(c.entity.variants());
        EXPECT_EQ(best ? best->url() : std::nullopt, c.url);
    }
}

TEST(Previews, ImagePreviewTakesTheMediumsShapeAndBadgesVideosOnly) {
    MediaEntity photo = MediaEntity::make();
    photo.setType(MediaEntity::Type::photo);
    photo.setAspectRatio(2.0);
    MediaEntity video = MediaEntity::make();
    video.setType(MediaEntity::Type::video);
    video.setAspectRatio(0); // no sizes: 16:9
    MediaEntity gif = MediaEntity::make();
    gif.setType(MediaEntity::Type::animatedGif);

    ImagePeekController photoPreview(0, {photo, video});
    EXPECT_EQ(photoPreview.preferredContentSize(400), QSize(400, 200));
    EXPECT_TRUE(photoPreview.videoOverlay()->isHidden());
    EXPECT_EQ(photoPreview.imageView()->contentMode(), nuvra::kit::ImageView::ContentMode::AspectFit);

    ImagePeekController videoPreview(1, {photo, video});
    EXPECT_EQ(videoPreview.preferredContentSize(400), QSize(400, 225));
    EXPECT_FALSE(videoPreview.videoOverlay()->isHidden());

    ImagePeekController gifPreview(gif);
    EXPECT_EQ(gifPreview.index(), 0);
    EXPECT_EQ(gifPreview.entities().size(), 1);
    EXPECT_TRUE(gifPreview.videoOverlay()->isHidden()) << "animated GIFs get no badge";
    EXPECT_FALSE(gifPreview.imageView()->isLoading()) << "an empty address loads nothing";
}
