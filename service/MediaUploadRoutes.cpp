/*
 * Takes in media files in pieces. A POST with INIT creates an upload, APPEND adds numbered
 * segments, and FINALIZE joins them into a file in c.state.media; a GET with STATUS then reports
 * on processing. The steps share the ServiceUpload entry in c.state.uploads, found by its media
 * id. After FINALIZE succeeds, an upload takes no more segments, and only from then on does STATUS
 * accept it. Processing is simulated: it moves forward with each STATUS request and not with time.
 */
#include "MediaFiles.h"
#include "Routes.h"

#include <QImage>
#include <QJsonObject>

namespace nuvra::service {

namespace {

// Applies to the size announced at INIT; the bytes that really arrived are compared with that
// figure at FINALIZE.
constexpr qint64 kMaxUploadBytes = 512LL * 1024 * 1024;
constexpr qsizetype kMaxSegmentBytes = 5 * 1024 * 1024;

HttpResponse badMedia(const QString& message) {
    return Reply::error(400, 324, message);
}

// Only the category given at INIT decides this, not the media type. A video uploaded without one
// of these categories has an empty processing state and is ready as soon as it is finalized.
bool needsProcessing(const QString& category) {
    return category == QLatin1String("tweet_video") || category == QLatin1String("tweet_gif") ||
           category == QLatin1String("dm_video") || category == QLatin1String("dm_gif") ||
           category == QLatin1String("amplify_video");
}

QJsonObject processingInfo(const ServiceUpload& u, const ServiceConfig& config) {
    QJsonObject info{{QStringLiteral("state"), u.processing}};
    if (u.processing == QLatin1String("pending") || u.processing == QLatin1String("in_progress"))
        info.insert(QStringLiteral("check_after_secs"), config.checkAfterSecs);
    // With processingPolls at 3, the first poll reports 33 and the second 66. The cap at 99 leaves
    // 100 to the succeeded state, and the maximum guards against dividing by zero.
    if (u.processing == QLatin1String("in_progress"))
        info.insert(QStringLiteral("progress_percent"),
                    std::min(99, 100 * u.statusPolls / std::max(1, config.processingPolls)));
    if (u.processing == QLatin1String("succeeded"))
        info.insert(QStringLiteral("progress_percent"), 100);
    if (u.processing == QLatin1String("failed"))
        info.insert(QStringLiteral("error"),
                    QJsonObject{{QStringLiteral("code"), 1},
                                {QStringLiteral("name"), QStringLiteral("InvalidMedia")},
                                {QStringLiteral("message"), QStringLiteral("Unsupported video format")}});
    return info;
}

QJsonObject mediaReply(const ServiceUpload& u) {
    return QJsonObject{{QStringLiteral("media_id"), u.id.toLongLong()},
                       {QStringLiteral("media_id_string"), u.id},
                       {QStringLiteral("media_key"), QStringLiteral("3_") + u.id},
                       {QStringLiteral("expires_after_secs"), 86400}};
}

HttpResponse init(RouteContext& c) {
    bool ok = false;
    const qint64 total = c.param("total_bytes").toLongLong(&ok);
    // Text that is not a number fails here too, through ok. A total of 0 is accepted.
    if (!ok || total < 0 || total > kMaxUploadBytes)
        return badMedia(QStringLiteral("Missing or invalid total_bytes."));
    if (!c.has("media_type"))
        return badMedia(QStringLiteral("Missing media_type."));
    ServiceUpload u;
    u.id = c.state.newId();
    u.totalBytes = total;
    u.mediaType = c.param("media_type");
    u.category = c.param("media_category");
    c.state.uploads.insert(u.id, u);
    return Reply::json(mediaReply(u), 202);
}

// Stores one segment under its index. Segments may arrive in any order, since gaps are looked for
// only at FINALIZE, and sending an index again replaces the earlier data.
HttpResponse append(RouteContext& c) {
    auto it = c.state.uploads.find(c.param("media_id"));
    if (it == c.state.uploads.end() || it->finalized)
        return badMedia(QStringLiteral("Invalid media_id."));
    bool ok = false;
    const int index = c.param("segment_index").toInt(&ok);
    if (!ok || index < 0 || index > 999)
        return badMedia(QStringLiteral("Invalid segment_index."));
    QByteArray data;
    bool found = false;
    // A multipart file part takes precedence over the media_data parameter, and if several parts
    // are named "media" the last one counts.
    for (const MultipartPart& part : c.files)
        if (part.name == QLatin1String("media")) {
            data = part.data;
            found = true;
        }
    if (!found && c.has("media_data")) {
        // By default Qt skips characters that are not Base64, which would yield wrong bytes
        // without any error. This option makes such input fail.
        auto decoded =
            QByteArray::fromBase64Encoding(c.param("media_data").toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return badMedia(QStringLiteral("Invalid media_data."));
        data = decoded.decoded;
        found = true;
    }
    if (!found)
        return badMedia(QStringLiteral("Missing media."));
    // Measured after decoding, so the extra third that Base64 adds does not count against the
    // limit.
    if (data.size() > kMaxSegmentBytes)
        return Reply::error(413, 324, QStringLiteral("Segment too large."));
    it->segments.insert(index, data);
    return Reply::empty(204);
}

// Joins the segments, stores the file and closes the upload. A failed check returns before
// anything is changed, so a client can send the missing segment and finalize again.
HttpResponse finalize(RouteContext& c) {
    auto it = c.state.uploads.find(c.param("media_id"));
    if (it == c.state.uploads.end() || it->finalized)
        return badMedia(QStringLiteral("Invalid media_id."));
    QByteArray data;
    int expected = 0;
    // The keys have to run 0, 1, 2 and so on without a gap: with 0, 1, 3 the loop stops at 3,
    // where it expected 2. An upload without segments passes only if its announced total was 0.
    for (auto s = it->segments.constBegin(); s != it->segments.constEnd(); ++s, ++expected) {
        if (s.key() != expected)
            return badMedia(QStringLiteral("Segments are missing."));
        data += s.value();
    }
    if (data.size() != it->totalBytes)
        return badMedia(QStringLiteral("File size does not match total_bytes."));
    QString extension;
    // The announced type may be a pattern such as "image/*": the bytes decide where they can.
    QString mediaType = it->mediaType;
    // Only these three image formats are recognised by their first bytes. Anything else, videos
    // included, keeps the type announced at INIT.
    if (data.startsWith("GIF8"))
        mediaType = QStringLiteral("image/gif");
    else if (data.startsWith("\x89PNG"))
        mediaType = QStringLiteral("image/png");
    else if (data.startsWith("\xFF\xD8"))
        mediaType = QStringLiteral("image/jpeg");
    const QByteArray type = MediaFiles::contentTypeFor(mediaType, &extension);
    it->fileName = QStringLiteral("upload-") + it->id + QLatin1Char('.') + extension;
    // From here on the bytes live in c.state.media under the file name, so the segments can be
    // dropped instead of being held twice.
    c.state.media.insert(it->fileName, {type, data});
    it->segments.clear();
    it->finalized = true;
    QJsonObject reply = mediaReply(*it);
    reply.insert(QStringLiteral("size"), data.size());
    if (type.startsWith("image/")) {
        const QImage image = QImage::fromData(data);
        it->width = image.width();
        it->height = image.height();
        reply.insert(QStringLiteral("image"), QJsonObject{{QStringLiteral("image_type"), QString::fromLatin1(type)},
                                                          {QStringLiteral("w"), it->width},
                                                          {QStringLiteral("h"), it->height}});
    } else if (type.startsWith("video/")) {
        reply.insert(QStringLiteral("video"), QJsonObject{{QStringLiteral("video_type"), QString::fromLatin1(type)}});
    }
    if (needsProcessing(it->category)) {
        // Has to be set before processingInfo runs, since that reads the state from the upload.
        it->processing = QStringLiteral("pending");
        reply.insert(QStringLiteral("processing_info"), processingInfo(*it, c.config));
    }
    HttpResponse response = Reply::json(reply, 201);
    // The wider the image, the shorter the wait: with a delay of 1000 ms, a width of 300 waits 400
    // ms and a width of 500 or more does not wait. Uploads finalized together can thus be answered
    // in another order than they were sent. The width is above 0 only for images that could be
    // decoded.
    if (c.config.imageFinalizeDelayMs > 0 && it->width > 0)
        response.delayMs = std::max(0, c.config.imageFinalizeDelayMs - 2 * it->width);
    return response;
}

HttpResponse status(RouteContext& c) {
    auto it = c.state.uploads.find(c.param("media_id"));
    if (it == c.state.uploads.end() || !it->finalized)
        return badMedia(QStringLiteral("Invalid media_id."));
    if (it->processing.isEmpty())
        return badMedia(QStringLiteral("This media needs no processing."));
    // Each request counts as one poll until an end state is reached. With processingPolls at 2 the
    // first reports in_progress and the second succeeded, or failed if the configuration asks for
    // that; with 0 or 1 the first poll already ends it. End states stay as they are.
    if (it->processing != QLatin1String("succeeded") && it->processing != QLatin1String("failed")) {
        ++it->statusPolls;
        if (it->statusPolls >= c.config.processingPolls)
            it->processing = c.config.failProcessing ? QStringLiteral("failed") : QStringLiteral("succeeded");
        else
            it->processing = QStringLiteral("in_progress");
    }
    QJsonObject reply = mediaReply(*it);
    reply.insert(QStringLiteral("processing_info"), processingInfo(*it, c.config));
    return Reply::json(reply);
}

// Commands are compared exactly, so "init" in lower case is refused. STATUS is refused here as
// well, because it belongs to the GET route on the same path.
HttpResponse upload(RouteContext& c) {
    const QString command = c.param("command");
    if (command == QLatin1String("INIT"))
        return init(c);
    if (command == QLatin1String("APPEND"))
        return append(c);
    if (command == QLatin1String("FINALIZE"))
        return finalize(c);
    return badMedia(QStringLiteral("Invalid command."));
}

HttpResponse uploadStatus(RouteContext& c) {
    if (c.param("command") != QLatin1String("STATUS"))
        return badMedia(QStringLiteral("Invalid command."));
    return status(c);
}

} // namespace

void addMediaUploadRoutes(QList<Route>& routes) {
    routes.append({"POST", QStringLiteral("media/upload.json"), upload});
    routes.append({"GET", QStringLiteral("media/upload.json"), uploadStatus});
}

} // namespace nuvra::service
