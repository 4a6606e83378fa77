#include "GifSearchRoutes.h"

#include "FormCodec.h"
#include "GifBytes.h"
#include "MotionJpegMp4.h"

#include <QBuffer>
#include <QImage>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace nuvra::service {

namespace {

constexpr int kGifCount = 48;
const char* const kGifWords[] = {"cat", "dog", "party", "wow", "yes", "no", "dance", "happy"};
constexpr quint8 kPalette[][3] = {{29, 161, 242}, {224, 36, 94}, {23, 191, 99}, {255, 173, 31}, {121, 75, 196}};

// GIF image data without compression: 9-bit codes, a clear code before each run of 254 pixels,
// so the code width never grows.
QByteArray gifFrameData(int pixels, quint8 colour) {
    QByteArray codes;
    quint32 bits = 0;
    int bitCount = 0;
    const auto put = [&](int code) {
        bits |= quint32(code) << bitCount;
        bitCount += 9;
        while (bitCount >= 8) {
            codes.append(char(bits & 0xff));
            bits >>= 8;
            bitCount -= 8;
        }
    };
    for (int i = 0; i < pixels; ++i) {
        if (i % 254 == 0)
            put(256);
        put(colour);
    }
    put(257);
    if (bitCount > 0)
        codes.append(char(bits & 0xff));
    return gifImageData(8, codes);
}

QJsonObject gifObject(int index, const QByteArray& base) {
    const QString name = QStringLiteral("gif-%1").arg(index);
    const QString root = QString::fromLatin1(base) + QStringLiteral("/gifs/media/");
    const int width = 120 + (index % 3) * 40;
    const int height = 90;
    const QJsonObject downsized{
        {QStringLiteral("url"), root + name + QStringLiteral("-%1x%2.gif").arg(width).arg(height)},
        {QStringLiteral("width"), QString::number(width)},
        {QStringLiteral("height"), QString::number(height)}};
    const QJsonObject fixed{{QStringLiteral("url"), root + name + QStringLiteral("-%1x%2.gif").arg(width).arg(height)},
                            {QStringLiteral("mp4"), root + name + QStringLiteral("-%1x%2.mp4").arg(width).arg(height)},
                            {QStringLiteral("width"), QString::number(width)},
                            {QStringLiteral("height"), QString::number(height)}};
    return {{QStringLiteral("id"), name},
            {QStringLiteral("title"), QString::fromLatin1(kGifWords[index % 8]) + QStringLiteral(" GIF")},
            {QStringLiteral("images"),
             QJsonObject{{QStringLiteral("downsized_medium"), downsized}, {QStringLiteral("fixed_width"), fixed}}}};
}

HttpResponse jsonReply(const QJsonObject& object, int status = 200) {
    HttpResponse response;
    response.status = status;
    response.setHeader("content-type", "application/json; charset=utf-8");
    response.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    return response;
}

} // namespace

QByteArray sampleGifPreview(int index, int width, int height) {
    constexpr int kFrames = 10;
    QList<QByteArray> frames;
    for (int frame = 0; frame < kFrames; ++frame) {
        const quint8* colour = kPalette[(index + frame / (kFrames / 2)) % 5];
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(qRgb(colour[0], colour[1], colour[2]));
        const int bar = (width - 16) * frame / (kFrames - 1);
        for (int y = 0; y < height; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = bar; x < bar + 16; ++x)
                line[x] = qRgb(250, 250, 250);
        }
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPG", 85);
        frames.append(bytes);
    }
    return motionJpegMp4(QSize(width, height), frames, 100);
}

QByteArray sampleGif(int index, int width, int height) {
    QByteArray out("GIF89a");
    appendLittle16(out, width);
    appendLittle16(out, height);
    out.append(char(0xf7)); // global colour table of 256 entries
    out.append(char(0));
    out.append(char(0));
    for (int i = 0; i < 256; ++i) {
        const quint8* colour = kPalette[i % 5];
        out.append(char(colour[0]));
        out.append(char(colour[1]));
        out.append(char(colour[2]));
    }
    out.append(QByteArray::fromHex("21ff0b4e45545343415045322e300301000000")); // loop for ever
    for (int frame = 0; frame < 2; ++frame) {
        out.append(QByteArray::fromHex("21f90404320000"
                                       "00")); // 0.5 s a frame
        out.append(char(0x2c));
        appendLittle16(out, 0);
        appendLittle16(out, 0);
        appendLittle16(out, width);
        appendLittle16(out, height);
        out.append(char(0));
        out.append(gifFrameData(width * height, quint8((index + frame) % 5)));
    }
    out.append(char(0x3b));
    return out;
}

bool isGifSearchPath(const QByteArray& path) {
    return path.startsWith("/gifs/");
}

HttpResponse handleGifSearch(const HttpRequest& request) {
    const QByteArray path = request.path;
    if (path.startsWith("/gifs/media/")) {
        const QString name = QString::fromLatin1(path.mid(int(qstrlen("/gifs/media/"))));
        HttpResponse response;
        int index = 0;
        int width = 120;
        int height = 90;
        const QStringList parts = name.section(QLatin1Char('.'), 0, 0).split(QLatin1Char('-'));
        if (parts.size() >= 2)
            index = parts[1].toInt();
        if (parts.size() >= 3) {
            width = std::clamp(parts[2].section(QLatin1Char('x'), 0, 0).toInt(), 8, 480);
            height = std::clamp(parts[2].section(QLatin1Char('x'), 1, 1).toInt(), 8, 480);
        }
        if (name.endsWith(QLatin1String(".gif"))) {
            response.setHeader("content-type", "image/gif");
            response.body = sampleGif(index, width, height);
        } else if (name.endsWith(QLatin1String(".mp4"))) {
            response.setHeader("content-type", "video/mp4");
            response.body = sampleGifPreview(index, width, height);
        } else {
            response.status = 404;
        }
        return response;
    }
    const ParamList query = FormCodec::parseForm(request.rawQuery);
    if (FormCodec::value(query, QStringLiteral("api_key")) != QLatin1String(kGifApiKey))
        return jsonReply({{QStringLiteral("message"), QStringLiteral("Invalid authentication credentials")}}, 401);
    const int limit = std::clamp(FormCodec::value(query, QStringLiteral("limit")).toInt(), 1, 50);
    QList<int> indices;
    if (path == "/gifs/v1/gifs/trending") {
        for (int i = 0; i < kGifCount && indices.size() < limit; ++i)
            indices.append(i);
    } else if (path == "/gifs/v1/gifs/search") {
        const QString q = FormCodec::value(query, QStringLiteral("q")).trimmed().toLower();
        for (int i = 0; i < kGifCount && indices.size() < limit; ++i)
            if (!q.isEmpty() &&
                (QString::fromLatin1(kGifWords[i % 8]).contains(q) || q.contains(QLatin1String(kGifWords[i % 8]))))
                indices.append(i);
    } else {
        return jsonReply({{QStringLiteral("message"), QStringLiteral("Not found")}}, 404);
    }
    const QByteArray base = "{{base}}";
    QJsonArray data;
    for (int index : indices)
        data.append(gifObject(index, base));
    return jsonReply({{QStringLiteral("data"), data},
                      {QStringLiteral("pagination"),
                       QJsonObject{{QStringLiteral("count"), data.size()}, {QStringLiteral("offset"), 0}}}});
}

} // namespace nuvra::service
