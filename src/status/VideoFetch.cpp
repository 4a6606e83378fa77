#include "status/VideoFetch.h"

#include "platform/MainThread.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace nuvra::status {

namespace {

QString processTag() {
    return QString::number(QCoreApplication::applicationPid());
}

// What an earlier run left there (a crash keeps its files): gone before this run adds its own. A
// file of a process still running (another test program, say) stays.
void removeLeftFiles(const QString& folder) {
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : names) {
        const QString pid = name.section(QLatin1Char('-'), 0, 0);
        if (pid == processTag() || QFileInfo::exists(QStringLiteral("/proc/") + pid))
            continue;
        QFile::remove(QDir(folder).filePath(name));
    }
}

} // namespace

VideoBounds& videoBounds() {
    static VideoBounds bounds;
    return bounds;
}

kit::FileDownload::Limits videoLimits(bool animatedGif) {
    const VideoBounds& bounds = videoBounds();
    return {.maxBytes = animatedGif ? bounds.gifBytes : bounds.videoBytes, .diskMarginBytes = bounds.diskMarginBytes};
}

QString playbackFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/playback");
}

std::unique_ptr<kit::FileDownload> fetchForPlaying(const QUrl& url, bool animatedGif, QObject* parent) {
    platform::assertMainThread("fetchForPlaying");
    static bool tidied = false;
    if (!std::exchange(tidied, true))
        removeLeftFiles(playbackFolder());
    static quint64 next = 0;
    const QString name = QStringLiteral("%1-%2.mp4").arg(processTag()).arg(++next);
    return std::make_unique<kit::FileDownload>(url, QDir(playbackFolder()).filePath(name), videoLimits(animatedGif),
                                               kit::FileDownload::Keep::nothing, parent);
}

} // namespace nuvra::status
