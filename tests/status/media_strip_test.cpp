/*
 * Checks how StatusMediaView lays out one to four media tiles, which badge it puts over a single
 * one, how it reports taps and what it clears when it is reused. The tests size a strip, call
 * configure with media entities or draft attachments, and then read back the tile frames, the
 * views and the video overlay. Taps travel from a tile view through the strip to a delegate, which
 * here just records them. Several tests configure the same strip repeatedly, because state left
 * over from an earlier configure is what they look for.
 */
#include "StatusFixtures.h"
#include "model/StatusUpdateDraft.h"
#include "status/StatusMediaView.h"
#include "support/LocalPictureServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace statustest;
using nuvra::status::EntityImageView;
using nuvra::status::StatusMediaView;
using nuvra::status::StatusMediaViewDelegate;
using Type = MediaEntity::Type;

namespace {

// Keeps the two kinds of tap in separate lists, so a test can tell which delegate call was made as
// well as what it carried. The view pointers are kept for comparison and are not owned.
struct RecordingDelegate : StatusMediaViewDelegate {
    void didSelectMedia(EntityImageView* view, const MediaEntity& entity) override {
        mediaTaps.append({view, entity.id()});
    }
    void didSelectImage(EntityImageView* view, int index, const QList<MediaEntity>& entities) override {
        // The size of the entity list is stored instead of the list, which is enough to see that
        // the tap came with the whole set.
        imageTaps.append({view, index, int(entities.size())});
    }
    QList<std::pair<EntityImageView*, QString>> mediaTaps;
    struct ImageTap {
        EntityImageView* view;
        int index;
        int count;
    };
    QList<ImageTap> imageTaps;
};

// Ids follow the order of the input, "m1", "m2" and so on, and tests compare taps with them. The
// picture addresses point at port 1 of the local machine, since the layout has to come from the
// given ratios and not from a loaded picture. A ratio of 0 stands for a medium without sizes.
Status withMedia(const std::vector<std::pair<Type, double>>& media) {
    Status status = makeStatus(QStringLiteral("media"));
    int n = 0;
    for (const auto& [type, ratio] : media) {
        ++n;
        addMedia(status, type, QStringLiteral("m%1").arg(n), QStringLiteral("https://127.0.0.1:1/none-%1.jpg").arg(n),
                 ratio);
    }
    return status;
}

// Compares with a tolerance of a tenth of a pixel, since widths such as 16/9 of 100 are not whole
// numbers.
void expectFrame(const QRectF& actual, const QRectF& expected) {
    EXPECT_NEAR(actual.x(), expected.x(), 0.1);
    EXPECT_NEAR(actual.y(), expected.y(), 0.1);
    EXPECT_NEAR(actual.width(), expected.width(), 0.1);
    EXPECT_NEAR(actual.height(), expected.height(), 0.1);
}

// Runs the event loop in slices of at most about 10 ms until the condition holds or ten seconds
// have passed. The condition is asked once more at the end, so one that becomes true in the last
// slice still counts.
bool spinUntil(const std::function<bool()>& done) {
    QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

} // namespace

TEST(MediaStrip, TileFramesForOneToFourPhotosWithATwoPointGap) {
    StatusMediaView strip;
    strip.resize(300, 200);
    struct Case {
        int count;
        std::vector<QRectF> frames;
    };
    // The numbers follow from the 300 by 200 strip: (300 - 2) / 2 gives tiles 149 wide with the
    // second column at 151, and (200 - 2) / 2 gives 99 high with the second row at 101. With three
    // photos the first keeps the full height and the other two share the right column.
    const Case cases[] = {
        {2, {{0, 0, 149, 200}, {151, 0, 149, 200}}},
        {3, {{0, 0, 149, 200}, {151, 0, 149, 99}, {151, 101, 149, 99}}},
        {4, {{0, 0, 149, 99}, {151, 0, 149, 99}, {0, 101, 149, 99}, {151, 101, 149, 99}}},
        {5, {{0, 0, 149, 99}, {151, 0, 149, 99}, {0, 101, 149, 99}, {151, 101, 149, 99}}}, // the fifth is not shown
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        strip.configure(
            withMedia(std::vector<std::pair<Type, double>>(size_t(c.count), {Type::photo, 1.5})).mediaEntities());
        ASSERT_EQ(strip.placedTileCount(), int(c.frames.size()));
        for (size_t i = 0; i < c.frames.size(); ++i) {
            expectFrame(strip.tileFrame(int(i)), c.frames[i]);
            // The real widget must sit where tileFrame says, because taps go to the widget while
            // tile() answers from the strip's coordinates.
            EXPECT_EQ(strip.views()[i]->geometry(), c.frames[i].toRect());
            EXPECT_FALSE(strip.views()[i]->isHidden());
        }
        // The strip has four tile views whatever the count, so those without a medium must be
        // hidden and not left from the case before.
        for (size_t i = c.frames.size(); i < 4; ++i)
            EXPECT_TRUE(strip.views()[i]->isHidden());
        EXPECT_TRUE(strip.videoOverlay()->isHidden()) << "no badge over several tiles";
    }
}

TEST(MediaStrip, SingleTilePlacementAndBadgeByKind) {
    struct Case {
        const char* name;
        Type type;
        double ratio;
        StatusMediaView::DisplayMode mode;
        QRectF frame;
        StatusMediaView::Badge badge;
    };
    using Mode = StatusMediaView::DisplayMode;
    using Badge = StatusMediaView::Badge;
    // The width of a 16:9 tile at the strip's height of 100, about 177.8. Centred in 300 it starts
    // at about 61.1.
    const double wide = 16.0 / 9.0 * 100;
    // In fit mode the tile is height times ratio wide and starts at the left edge, so a ratio of
    // 1.5 gives 150. Center keeps that width and splits the rest: a ratio of 2 gives 200 with 50
    // on either side. Fill takes all 300 whatever the ratio.
    const Case cases[] = {
        {"photo fit", Type::photo, 1.5, Mode::fit, {0, 0, 150, 100}, Badge::none},
        {"photo fill", Type::photo, 1.5, Mode::fill, {0, 0, 300, 100}, Badge::none},
        {"photo without sizes keeps 16:9",
         Type::photo,
         0.0,
         Mode::center,
         {(300 - wide) * 0.5, 0, wide, 100},
         Badge::none},
        {"video", Type::video, 1.0, Mode::fit, {0, 0, 100, 100}, Badge::play},
        {"animated GIF", Type::animatedGif, 2.0, Mode::center, {50, 0, 200, 100}, Badge::gif},
        {"outside video link", Type::youtube, 0.0, Mode::fit, {0, 0, wide, 100}, Badge::play},
        {"outside photo", Type::instagram, 1.0, Mode::fill, {0, 0, 300, 100}, Badge::none},
    };
    StatusMediaView strip;
    strip.resize(300, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The mode is set before configure, which is the call that lays out the tile here. The
        // strip is shared by all cases, so each one also checks that nothing remains of the
        // previous mode or badge.
        strip.singleImageDisplayMode = c.mode;
        strip.configure(withMedia({{c.type, c.ratio}}).mediaEntities());
        ASSERT_EQ(strip.placedTileCount(), 1);
        expectFrame(strip.tileFrame(0), c.frame);
        EXPECT_EQ(strip.videoOverlay()->isHidden(), c.badge == Badge::none);
        const QRectF badge = strip.badgeFrame();
        if (c.badge == Badge::play) {
            // The play disc in the middle of the tile.
            EXPECT_EQ(strip.videoOverlay()->badge(), Badge::play);
            EXPECT_NEAR(badge.center().x(), c.frame.center().x(), 0.01);
            EXPECT_NEAR(badge.center().y(), 50, 0.01);
        } else if (c.badge == Badge::gif) {
            // A GIF says so in the tile's lower leading corner, not with the video's play disc.
            EXPECT_EQ(strip.videoOverlay()->badge(), Badge::gif);
            EXPECT_TRUE(strip.videoOverlay()->image->isHidden());
            EXPECT_TRUE(c.frame.contains(badge));
            EXPECT_LT(badge.center().x(), c.frame.center().x());
            EXPECT_GT(badge.center().y(), 50);
        }
        EXPECT_EQ(strip.views()[0]->cornerRadius(), 4);
    }
    // A reconfigure with several media resets the single tile's mode and corners.
    strip.configure(withMedia({{Type::video, 1.0}, {Type::video, 1.0}}).mediaEntities());
    // Rounded corners belong to a single tile; the radius of 4 set by the last case must go back
    // to 0 once two tiles stand side by side.
    EXPECT_EQ(strip.views()[0]->cornerRadius(), 0);
    EXPECT_TRUE(strip.videoOverlay()->isHidden());
}

TEST(MediaStrip, DraftAttachmentsShowABadgeOnlyForVideos) {
    StatusMediaView strip;
    strip.resize(300, 100);
    StatusUpdateDraft draft = StatusUpdateDraft::make();
    // The attachment is appended to the list obtained here and the strip then reads draft.media()
    // again, so the test relies on this list being a handle to the draft's own media and not a
    // detached copy.
    auto media = draft.media();
    DraftAttachment gif = DraftAttachment::make();
    gif.setUrl(QStringLiteral("file:///nonexistent/a.gif"));
    gif.setIsGif(true);
    media.append(gif);
    strip.configure(draft.media());
    EXPECT_EQ(strip.placedTileCount(), 1);
    EXPECT_TRUE(strip.videoOverlay()->isHidden()) << "a GIF attachment is not a video";
    // An attachment is not a media entity, so the tile's entity has to stay null.
    EXPECT_TRUE(strip.views()[0]->currentEntity.isNull());

    StatusUpdateDraft videoDraft = StatusUpdateDraft::make();
    auto videoMedia = videoDraft.media();
    DraftAttachment video = DraftAttachment::make();
    // The address does not parse, yet the badge is expected: it depends on the attachment's video
    // flag and not on whether a picture can be loaded.
    video.setUrl(QStringLiteral("not a url"));
    video.setIsVideo(true);
    videoMedia.append(video);
    strip.configure(videoDraft.media());
    EXPECT_FALSE(strip.videoOverlay()->isHidden());
}

TEST(MediaStrip, TapsReportOneMediumOrTheIndexInTheSetAndOnlyPlacedTilesCount) {
    StatusMediaView strip;
    RecordingDelegate delegate;
    strip.setDelegate(&delegate);
    strip.resize(300, 200);
    strip.show();
    strip.configure(withMedia({{Type::photo, 1.0}, {Type::photo, 1.0}, {Type::photo, 1.0}}).mediaEntities());
    // The position is relative to the tile, not to the strip. A click on the third tile must
    // report index 2 out of 3.
    QTest::mouseClick(strip.views()[2], Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(delegate.imageTaps.size(), 1);
    EXPECT_EQ(delegate.imageTaps[0].view, strip.views()[2]);
    EXPECT_EQ(delegate.imageTaps[0].index, 2);
    EXPECT_EQ(delegate.imageTaps[0].count, 3);

    strip.configure(
        withMedia({{Type::video, 1.0}, {Type::photo, 1.0}, {Type::photo, 1.0}, {Type::photo, 1.0}}).mediaEntities());
    // With four tiles this is about (226, 50). The single square video configured below is fitted
    // to 200 by 200, so the same point then lies outside its tile.
    const QPoint whereTileOneWas = strip.tileFrame(1).center().toPoint();
    EXPECT_EQ(strip.tile(whereTileOneWas)->second, 1);

    strip.singleImageDisplayMode = StatusMediaView::DisplayMode::fit;
    strip.configure(withMedia({{Type::video, 1.0}}).mediaEntities());
    EXPECT_FALSE(strip.tile(whereTileOneWas)) << "a tile removed by the last configure is not found";
    EXPECT_EQ(strip.tile(QPoint(10, 10))->second, 0);
    // The badge lets the tap through to the tile.
    const QPoint onBadge = strip.badgeFrame().center().toPoint();
    // QTest delivers the click to the widget it is given, so childAt picks the one a real pointer
    // would hit and mapFrom converts the point to that widget's coordinates. If the badge took the
    // click itself, no tap would be recorded.
    QTest::mouseClick(strip.childAt(onBadge), Qt::LeftButton, {}, strip.childAt(onBadge)->mapFrom(&strip, onBadge));
    ASSERT_EQ(delegate.mediaTaps.size(), 1);
    EXPECT_EQ(delegate.mediaTaps[0].second, QStringLiteral("m1"));

    strip.hide();
    EXPECT_FALSE(strip.tile(QPoint(10, 10))) << "a hidden strip has no tiles to tap";
}

TEST(MediaStrip, AReusedStripNeverShowsThePreviousStatussThumbnails) {
    QTemporaryDir dir;
    QImage red(40, 30, QImage::Format_RGB32);
    red.fill(Qt::red);
    QImage blue(40, 30, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    const QString redPath = dir.filePath(QStringLiteral("red.png"));
    const QString bluePath = dir.filePath(QStringLiteral("blue.png"));
    ASSERT_TRUE(red.save(redPath) && blue.save(bluePath));
    // Pictures come over HTTP, as in the application: the image loader reads no local files.
    const LocalPictureServer pictures(dir.path());
    ASSERT_TRUE(pictures.isListening());
    const QString redUrl = pictures.urlOf(QStringLiteral("red.png")).toString();
    const QString blueUrl = pictures.urlOf(QStringLiteral("blue.png")).toString();

    StatusMediaView strip;
    strip.resize(300, 200);
    Status first = makeStatus(QStringLiteral("first"));
    addMedia(first, Type::photo, QStringLiteral("a"), redUrl);
    // Both tiles show red first, so whatever is left over in either tile after the next configure
    // can be recognised.
    addMedia(first, Type::photo, QStringLiteral("b"), redUrl);
    strip.configure(first.mediaEntities());
    // The second tile must really hold a picture before the strip is reused, otherwise the later
    // checks would pass on a strip that had nothing to clear.
    ASSERT_TRUE(spinUntil([&] { return !strip.views()[1]->pixmap().isNull(); }));

    Status second = makeStatus(QStringLiteral("second"));
    addMedia(second, Type::photo, QStringLiteral("c"), QStringLiteral("::not a url::"));
    addMedia(second, Type::photo, QStringLiteral("d"), blueUrl, 0.0);
    strip.configure(second.mediaEntities());
    EXPECT_TRUE(strip.views()[0]->pixmap().isNull()) << "an address that does not parse shows no old picture";
    // An old red picture left in the tile would end this wait at once, and the colour check after
    // it would then fail.
    ASSERT_TRUE(spinUntil([&] { return !strip.views()[1]->pixmap().isNull(); }));
    EXPECT_EQ(strip.views()[1]->pixmap().toImage().pixelColor(5, 5), QColor(Qt::blue));

    Status third = makeStatus(QStringLiteral("third"));
    addMedia(third, Type::photo, QStringLiteral("e"), redUrl);
    strip.configure(third.mediaEntities());
    // Checked without running the event loop: the tile must be empty as soon as configure returns,
    // not after some later load.
    EXPECT_TRUE(strip.views()[1]->pixmap().isNull()) << "tiles left out are cleared";
}
