/*
 * Makes sample media from nothing but the requested file name, so no files need to be stored on
 * disk. sample() matches the name against patterns and suffixes, builds the bytes with the helpers
 * above it or the included GIF, AVI and MP4 writers, and keeps the result in a cache.
 * photoServicePost() builds a JSON post whose picture address usually carries a name that sample()
 * can draw. contentTypeFor() stands apart from these: it maps a declared media type to the type
 * and file extension to use.
 */
#include "MediaFiles.h"

#include "AnimatedGif.h"
#include "MotionJpegMp4.h"
#include "SolidAvi.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QHash>
#include <QImage>
#include <QRegularExpression>

namespace nuvra::service {

namespace {

// Takes the base colour from the first three bytes of the name's MD5 digest, so the same name
// gives the same picture each time and different names can usually be told apart.
QByteArray picture(const QString& name, int width, int height, const char* format) {
    const QByteArray digest = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Md5);
    const auto r = static_cast<uchar>(digest[0]), g = static_cast<uchar>(digest[1]), b = static_cast<uchar>(digest[2]);
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Diagonal bands 24 pixels wide: even bands get 40 more red, odd ones 40 more blue.
            // The shade grows from 0 at the top to at most 95 at the bottom. The sum can reach 127
            // + 95 + 40 = 262, and qRgb would wrap that to 6, hence the limit of 255.
            const bool stripe = ((x + y) / 24) % 2 == 0;
            const int shade = (y * 96) / std::max(height, 1);
            line[x] = qRgb(std::min(255, r / 2 + shade + (stripe ? 40 : 0)), std::min(255, g / 2 + shade),
                           std::min(255, b / 2 + shade + (stripe ? 0 : 40)));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 85);
    return bytes;
}

// One frame of the sample video: a gradient with a bar that moves across as the frames go by.
QByteArray sampleFrame(int index, int frames, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    // The bar runs from the left edge to the right edge: at width 320 and 30 frames it starts at 0
    // in frame 0, at 102 in frame 10 and at 296 in frame 29, where its 24 pixels just fit. The
    // maximum avoids a division by zero for a single frame.
    const int bar = (width - 24) * index / std::max(1, frames - 1);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const bool inBar = x >= bar && x < bar + 24;
            line[x] = inBar ? qRgb(250, 250, 250) : qRgb(30 + x * 120 / width, 60 + y * 100 / height, 160);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 80);
    return bytes;
}

// The sample video: 3 s of 320 x 180 at 10 frames a second.
QByteArray sampleMp4() {
    constexpr int kFrames = 30;
    QList<QByteArray> frames;
    for (int i = 0; i < kFrames; ++i)
        frames.append(sampleFrame(i, kFrames, 320, 180));
    return motionJpegMp4(QSize(320, 180), frames, 100);
}

QByteArray tinyGif() {
    static const unsigned char kGif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80,
                                         0x00, 0x00, 0x00, 0x00, 0x00, 0xff, 0xff, 0xff, 0x21, 0xf9, 0x04,
                                         0x01, 0x00, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x01,
                                         0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3b};
    // The size is passed along because the data contains zero bytes, and a constructor that looks
    // for a terminator would stop at the first one.
    return QByteArray(reinterpret_cast<const char*>(kGif), sizeof(kGif));
}

} // namespace

namespace MediaFiles {

// Gives the media for a name, or nullopt if no rule fits. The branches run from special to
// general: the ".gif", ".jpg" and ".png" suffix tests would otherwise catch the animated, heavy
// and avatar names. The cache is shared by all calls and has no lock, so calls must stay on one
// thread.
std::optional<ServiceMedia> sample(const QString& rawName) {
    static QHash<QString, ServiceMedia> cache;
    if (const auto it = cache.constFind(rawName); it != cache.constEnd())
        return *it;
    QString name = rawName;
    // The colour depends on the name, so dropping this part gives "avatar-1_normal.png" the same
    // picture as "avatar-1.png".
    name.remove(QStringLiteral("_normal"));
    static const QRegularExpression kSizePattern(QStringLiteral("-(\\d{1,4})x(\\d{1,4})\\."));
    int width = 600, height = 400;
    // "x-1080x720.jpg" gives 1080 by 720; a name without a size gives 600 by 400. Four digits
    // allow up to 9999, which is cut to 2048, and a 0 becomes 1.
    if (const auto m = kSizePattern.match(name); m.hasMatch()) {
        width = std::clamp(m.captured(1).toInt(), 1, 2048);
        height = std::clamp(m.captured(2).toInt(), 1, 2048);
    }
    static const QRegularExpression kAnimationPattern(
        QStringLiteral("^animated-(\\d{1,4})x(\\d{1,4})-(\\d{1,3})f\\.gif$"));
    static const QRegularExpression kHeavyPattern(QStringLiteral("^heavy-(\\d{1,2})mb\\.jpg$"));
    static const QRegularExpression kSolidPattern(
        QStringLiteral("^solid-([0-9a-f]{6})-(\\d{1,3})x(\\d{1,3})-(\\d{1,3})f\\.avi$"));
    ServiceMedia media;
    if (const auto v = kSolidPattern.match(name); v.hasMatch()) {
        // The name holds only red, green and blue, so the top byte is set to make the colour
        // opaque: "ff8000" becomes 0xffff8000.
        media = {"video/x-msvideo",
                 solidColourAvi(std::max(1, v.captured(2).toInt()), std::max(1, v.captured(3).toInt()),
                                std::max(1, v.captured(4).toInt()),
                                QRgb(0xff000000u | v.captured(1).toUInt(nullptr, 16)))};
    } else if (const auto m = kAnimationPattern.match(name); m.hasMatch()) {
        media = {"image/gif",
                 onePlainColourAnimation(std::max(1, m.captured(1).toInt()), std::max(1, m.captured(2).toInt()),
                                         std::max(1, m.captured(3).toInt()))};
    } else if (const auto h = kHeavyPattern.match(name); h.hasMatch()) {
        // A small picture followed by padding that a decoder skips: a body of that many megabytes.
        QByteArray body = picture(name, 64, 64, "JPG");
        // The picture's own bytes count towards the total: "heavy-2mb.jpg" comes to exactly
        // 2097152 bytes. For "heavy-0mb.jpg" the difference is negative, and the maximum turns it
        // into no padding.
        body.append(QByteArray(std::max<qsizetype>(0, h.captured(1).toLongLong() * 1024 * 1024 - body.size()), '\0'));
        media = {"image/jpeg", body};
    } else if (name.endsWith(QLatin1String("/ipad_retina"))) {
        media = {"image/jpeg", picture(name, 1500, 500, "JPG")};
    } else if (name.startsWith(QLatin1String("avatar-")) && name.endsWith(QLatin1String(".png"))) {
        media = {"image/png", picture(name, 128, 128, "PNG")};
    } else if (name.endsWith(QLatin1String(".jpg"))) {
        media = {"image/jpeg", picture(name, width, height, "JPG")};
    } else if (name.endsWith(QLatin1String(".png"))) {
        media = {"image/png", picture(name, width, height, "PNG")};
    } else if (name.endsWith(QLatin1String(".mp4"))) {
        media = {"video/mp4", sampleMp4()};
    } else if (name.endsWith(QLatin1String(".m3u8"))) {
        media = {"application/x-mpegURL", "#EXTM3U\n#EXT-X-ENDLIST\n"};
    } else if (name.endsWith(QLatin1String(".gif"))) {
        media = {"image/gif", tinyGif()};
    } else {
        return std::nullopt;
    }
    // The cache is emptied as a whole once it has passed 256 entries, so it holds at most 257.
    // Unknown names have returned before this point and take up no room.
    if (cache.size() > 256)
        cache.clear();
    cache.insert(rawName, media);
    return media;
}

// For "abc" the picture's name is "photo-service-abc-1080x1080.jpg", from which sample() draws a
// square of 1080 pixels. The code is pasted into the JSON without escaping, which relies on the
// pattern to keep out quotes and backslashes.
std::optional<ServiceMedia> photoServicePost(const QString& shortcode) {
    static const QRegularExpression kCode(QStringLiteral("^[A-Za-z0-9_-]{1,40}$"));
    if (!kCode.match(shortcode).hasMatch() || shortcode == QLatin1String("missing"))
        return std::nullopt;
    if (shortcode == QLatin1String("login"))
        return ServiceMedia{"text/html; charset=utf-8", "<html><body><form>Log in to see photos.</form></body></html>"};
    // "elsewhere" points at a picture on a plain-HTTP host that is not this machine.
    const QByteArray display = shortcode == QLatin1String("elsewhere")
                                   ? QByteArray("http://photos.example.com/elsewhere.jpg")
                                   : "{{base}}/media/photo-service-" + shortcode.toLatin1() + "-1080x1080.jpg";
    return ServiceMedia{"application/json", R"({"graphql":{"shortcode_media":{"shortcode":")" + shortcode.toLatin1() +
                                                R"(","display_url":")" + display + R"("}}})"};
}

QByteArray contentTypeFor(const QString& mediaType, QString* extension) {
    const QString type = mediaType.toLower();
    if (type == QLatin1String("image/png")) {
        *extension = QStringLiteral("png");
        return "image/png";
    }
    if (type == QLatin1String("image/gif")) {
        *extension = QStringLiteral("gif");
        return "image/gif";
    }
    if (type.startsWith(QLatin1String("video/"))) {
        *extension = QStringLiteral("mp4");
        return "video/mp4";
    }
    if (type.startsWith(QLatin1String("image/"))) {
        *extension = QStringLiteral("jpg");
        return "image/jpeg";
    }
    *extension = QStringLiteral("bin");
    return "application/octet-stream";
}

} // namespace MediaFiles

} // namespace nuvra::service

// namespace MediaFiles
