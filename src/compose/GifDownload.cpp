/*
 * Downloads a GIF into a local attachment file and reports the outcome through one callback. The
 * download's finished signal and a 60-second timer share that callback, and whichever comes first
 * empties it before calling it, so the other finds nothing to call.
 */
#include "compose/GifDownload.h"

#include "compose/AttachmentFiles.h"
#include "kit/FileDownload.h"
#include "platform/MainThread.h"

#include <QFile>
#include <QTimer>

namespace nuvra::compose {

namespace {

constexpr int kDeadlineMs = 60000;
constexpr qint64 kDiskMarginBytes = 64LL * 1024 * 1024;

// Both GIF signatures, "GIF87a" and "GIF89a", begin with these four bytes. A file that cannot be
// opened or is shorter counts as no GIF.
bool startsAsGif(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(4) == "GIF8";
}

} // namespace

void downloadGif(const QUrl& url, QObject* context, std::function<void(std::optional<QUrl>)> done) {
    platform::assertMainThread();
    // The download lives with the context, so closing the screen ends it.
    const QString path = newAttachmentPath(AttachmentType::gif);
    auto* download =
        new kit::FileDownload(url, path, {.maxBytes = kMaxGifDownloadBytes, .diskMarginBytes = kDiskMarginBytes},
                              kit::FileDownload::Keep::file, context);
    auto finished = std::make_shared<std::function<void(std::optional<QUrl>)>>(std::move(done));
    QObject::connect(download, &kit::FileDownload::finished, context, [download, path, finished](bool ok) {
        download->deleteLater();
        std::optional<QUrl> file;
        if (ok && startsAsGif(path))
            file = QUrl::fromLocalFile(path);
        else
            QFile::remove(path);
        if (*finished)
            std::exchange(*finished, nullptr)(file);
    });
    // The download is the timer's context, so deleting the download drops the timer too.
    QTimer::singleShot(kDeadlineMs, download, [download, finished] {
        download->cancel();
        download->deleteLater();
        if (*finished)
            std::exchange(*finished, nullptr)(std::nullopt);
    });
    download->start();
}

} // namespace nuvra::compose
