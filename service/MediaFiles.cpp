#include "MediaFiles.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QHash>
#include <QImage>
#include <QRegularExpression>

namespace nuvra::service {

namespace {

QByteArray picture(const QString& name, int width, int height, const char* format) {
    const QByteArray digest = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Md5);
    const auto r = static_cast<uchar>(digest[0]), g = static_cast<uchar>(digest[1]), b = static_cast<uchar>(digest[2]);
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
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

QByteArray tinyMp4() {
    // An "ftyp" box and an empty "mdat" box: enough for a file-type check, not a playable movie.
    QByteArray bytes;
    const char ftyp[] = {0, 0, 0, 24, 'f', 't', 'y', 'p', 'i', 's', 'o', 'm',
                         0, 0, 2, 0,  'i', 's', 'o', 'm', 'm', 'p', '4', '1'};
    const char mdat[] = {0, 0, 0, 8, 'm', 'd', 'a', 't'};
    bytes.append(ftyp, sizeof(ftyp));
    bytes.append(mdat, sizeof(mdat));
    return bytes;
}

QByteArray tinyGif() {
    static const unsigned char gif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80,
                                        0x00, 0x00, 0x00, 0x00, 0x00, 0xff, 0xff, 0xff, 0x21, 0xf9, 0x04,
                                        0x01, 0x00, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x01,
                                        0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3b};
    return QByteArray(reinterpret_cast<const char*>(gif), sizeof(gif));
}

} // namespace

namespace MediaFiles {

std::optional<ServiceMedia> sample(const QString& rawName) {
    static QHash<QString, ServiceMedia> cache;
    if (const auto it = cache.constFind(rawName); it != cache.constEnd())
        return *it;
    QString name = rawName;
    name.remove(QStringLiteral("_normal"));
    static const QRegularExpression sizePattern(QStringLiteral("-(\\d{1,4})x(\\d{1,4})\\."));
    int width = 600, height = 400;
    if (const auto m = sizePattern.match(name); m.hasMatch()) {
        width = std::clamp(m.captured(1).toInt(), 1, 2048);
        height = std::clamp(m.captured(2).toInt(), 1, 2048);
    }
    ServiceMedia media;
    if (name.endsWith(QLatin1String("/ipad_retina"))) {
        media = {"image/jpeg", picture(name, 1500, 500, "JPG")};
    } else if (name.startsWith(QLatin1String("avatar-")) && name.endsWith(QLatin1String(".png"))) {
        media = {"image/png", picture(name, 128, 128, "PNG")};
    } else if (name.endsWith(QLatin1String(".jpg"))) {
        media = {"image/jpeg", picture(name, width, height, "JPG")};
    } else if (name.endsWith(QLatin1String(".png"))) {
        media = {"image/png", picture(name, width, height, "PNG")};
    } else if (name.endsWith(QLatin1String(".mp4"))) {
        media = {"video/mp4", tinyMp4()};
    } else if (name.endsWith(QLatin1String(".m3u8"))) {
        media = {"application/x-mpegURL", "#EXTM3U\n#EXT-X-ENDLIST\n"};
    } else if (name.endsWith(QLatin1String(".gif"))) {
        media = {"image/gif", tinyGif()};
    } else {
        return std::nullopt;
    }
    if (cache.size() > 256)
        cache.clear();
    cache.insert(rawName, media);
    return media;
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
