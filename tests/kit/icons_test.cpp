/*
 * Checks that icon names resolve to drawn pictures, that tint, size and scale are respected, and
 * that drawn icons outlive a run. Icons makes pixmaps and QIcons from names, while KeptIcons saves
 * the pictures to a file and offers them again. QPixmapCache and the kept file's path are shared
 * by the whole process, so the last test clears the cache before each drawing and resets both at
 * its end.
 */
#include "kit/Icons.h"
#include "kit/KeptIcons.h"

#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPixmapCache>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace nuvra::kit;

TEST(Icons, TheNamesTheScreensUseResolveToDrawnIcons) {
    for (const char* name : {"heart", "heart.fill", "arrow.2.squarepath", "Verified Badge", "Video Overlay",
                             "arrowshape.turn.up.left", "quote.bubble", "square.and.arrow.up", "magnifyingglass",
                             "ellipsis", "list.triangle", "bookmark", "play.fill", "Close"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(Icons::has(QString::fromLatin1(name)));
        const QImage image = Icons::pixmap(QString::fromLatin1(name), QSize(24, 24)).toImage();
        ASSERT_FALSE(image.isNull());
        // Counts pixels more than half opaque, because a blank picture is not null and would pass
        // the check above.
        int opaque = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                opaque += qAlpha(image.pixel(x, y)) > 128;
        EXPECT_GT(opaque, 10) << "the icon draws something";
    }
    EXPECT_FALSE(Icons::has(QStringLiteral("no.such.symbol")));
    EXPECT_TRUE(Icons::pixmap(QStringLiteral("no.such.symbol"), QSize(24, 24)).isNull());
}

TEST(Icons, TemplatesTakeTheTintAndColouredAssetsKeepTheirColours) {
    // Takes the first fully opaque pixel in reading order. Edge pixels are partly transparent and
    // are passed over; if none is opaque the result is an invalid colour.
    auto dominant = [](const QImage& image) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) == 255)
                    return QColor(image.pixel(x, y));
        return QColor();
    };
    const QImage heart = Icons::pixmap(QStringLiteral("heart.fill"), QSize(32, 32), QColor(200, 20, 60)).toImage();
    EXPECT_EQ(dominant(heart), QColor(200, 20, 60));
    const QImage badge = Icons::pixmap(QStringLiteral("Verified Badge"), QSize(32, 32), QColor(200, 20, 60)).toImage();
    EXPECT_NE(dominant(badge), QColor(200, 20, 60));
    // The size is given in logical units: 24 at scale 2 makes 48 pixels.
    EXPECT_EQ(Icons::pixmap(QStringLiteral("heart"), QSize(24, 24), QColor(), 2.0).size(), QSize(48, 48));
}

TEST(Icons, AnIconDrawsWhatItsPixmapsDrawAtEachSizeItOffers) {
    const QColor tint(200, 20, 60);
    const QIcon icon = Icons::icon(QStringLiteral("heart.fill"), tint);
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.availableSizes(), (QList<QSize>{{16, 16}, {24, 24}, {32, 32}, {48, 48}}));
    for (const int side : {16, 24, 32, 48}) {
        SCOPED_TRACE(side);
        // Both sides are brought to one format, since images in different formats compare unequal
        // even when they look the same.
        EXPECT_EQ(icon.pixmap(QSize(side, side), 1.0).toImage().convertToFormat(QImage::Format_ARGB32),
                  Icons::pixmap(QStringLiteral("heart.fill"), QSize(side, side), tint)
                      .toImage()
                      .convertToFormat(QImage::Format_ARGB32));
    }
    // A size it does not offer is drawn at that size, not scaled from another; a disabled icon is
    // the style's variant of the same pixmap.
    const auto argb = [](const QPixmap& pixmap) { return pixmap.toImage().convertToFormat(QImage::Format_ARGB32); };
    EXPECT_EQ(argb(icon.pixmap(QSize(20, 20), 1.0)),
              argb(Icons::pixmap(QStringLiteral("heart.fill"), QSize(20, 20), tint)));
    EXPECT_EQ(icon.pixmap(QSize(20, 20), 2.0).size(), QSize(40, 40));
    const QImage disabled = argb(icon.pixmap(QSize(24, 24), 1.0, QIcon::Disabled));
    EXPECT_EQ(disabled.size(), QSize(24, 24));
    EXPECT_NE(disabled, argb(icon.pixmap(QSize(24, 24), 1.0)));
    // A copy draws the same, and an unknown name is a null icon.
    const QIcon copy = icon;
    EXPECT_FALSE(copy.pixmap(QSize(24, 24), 1.0).isNull());
    EXPECT_TRUE(Icons::icon(QStringLiteral("no.such.symbol")).isNull());
}

TEST(Icons, AnIconDrawnOnceIsKeptForTheNextRunAndReadFromItsFile) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("icon-pictures"));
    // The file is named before the icon is drawn, so that the drawing can be recorded for it.
    KeptIcons::detail::keepIn(path);
    // An icon left in the cache by an earlier test could be returned without being drawn.
    QPixmapCache::clear();
    const QColor tint(20, 120, 200);
    const QImage drawn = Icons::pixmap(QStringLiteral("bookmark"), QSize(22, 22), tint, 2.0).toImage();
    ASSERT_TRUE(KeptIcons::detail::save());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    const std::optional<KeptIcons::detail::Pictures> kept =
        KeptIcons::detail::decode(bytes, KeptIcons::detail::fingerprint());
    ASSERT_TRUE(kept);
    // Only one icon was drawn since the file was named, so it holds one picture.
    ASSERT_EQ(kept->size(), 1);
    // Pictures are kept with premultiplied alpha, so the drawn one is converted before the
    // comparison.
    EXPECT_EQ(kept->front().second, drawn.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    // Another build's file, or one cut short, holds nothing.
    EXPECT_FALSE(KeptIcons::detail::decode(bytes, QStringLiteral("another build")));
    EXPECT_FALSE(KeptIcons::detail::decode(bytes.left(bytes.size() - 7), KeptIcons::detail::fingerprint()));

    // The next run draws the icon from the file: a picture put there under its key is what it shows.
    KeptIcons::detail::Pictures marked = *kept;
    // A flat colour far from the tint: drawing the icon again could not produce it, so seeing it
    // proves that the file was used.
    marked.front().second.fill(qRgba(1, 2, 3, 255));
    // Opening for writing only empties the file first, so nothing of the old content remains
    // behind the new.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(KeptIcons::detail::encode(marked, KeptIcons::detail::fingerprint()));
    file.close();
    // Both steps are needed to act as a new run: the file is named again, and the cache no longer
    // holds the icon drawn above.
    KeptIcons::detail::keepIn(path);
    QPixmapCache::clear();
    const QPixmap shown = Icons::pixmap(QStringLiteral("bookmark"), QSize(22, 22), tint, 2.0);
    EXPECT_EQ(shown.devicePixelRatio(), 2.0);
    EXPECT_EQ(shown.toImage().pixel(10, 10), qRgba(1, 2, 3, 255));
    // The folder goes when the test ends, and the marked picture must not reach later tests
    // through the cache.
    KeptIcons::detail::keepIn(QString());
    QPixmapCache::clear();
}
