/*
 * Keeps preview files on disk under an index in memory that weighs each by its size in bytes. A
 * file lives as long as its index entry: eviction, replacement and clearing destroy the entry, and
 * its destructor removes the file. A returned path is therefore good only until its entry leaves.
 */
#include "compose/GifPreviewCache.h"

#include "platform/MainThread.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStandardPaths>

namespace nuvra::compose {

// The index is not stored, so files of an earlier run could never be found or evicted through it.
GifPreviewCache::GifPreviewCache() : copies_(kMaxBytes) {
    QDir leftovers(folder());
    for (const QString& name : leftovers.entryList({QStringLiteral("*.mp4")}, QDir::Files))
        leftovers.remove(name);
}

GifPreviewCache::~GifPreviewCache() = default;

GifPreviewCache::Copy::~Copy() {
    QFile::remove(path);
}

QString GifPreviewCache::folder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QLatin1String("/Nuvra/gif-previews");
}

std::optional<QString> GifPreviewCache::file(const QUrl& url) {
    platform::assertMainThread("GifPreviewCache::file");
    const Copy* copy = copies_.object(url);
    if (!copy)
        return std::nullopt;
    if (!QFile::exists(copy->path)) {
        copies_.remove(url);
        return std::nullopt;
    }
    return copy->path;
}

std::optional<QString> GifPreviewCache::insert(const QUrl& url, const QByteArray& data) {
    platform::assertMainThread("GifPreviewCache::insert");
    const qsizetype cost = std::max<qsizetype>(1, data.size());
    // QCache deletes an object that costs more than its limit at once, and the returned path would
    // then name a removed file.
    if (cost > copies_.maxCost() || !QDir().mkpath(folder()))
        return std::nullopt;
    // Each copy gets a new name, so when an address is inserted again the old entry's destructor
    // removes the old file and not the new one.
    const QString path = folder() + QLatin1Char('/') + QString::number(QDateTime::currentMSecsSinceEpoch()) +
                         QLatin1Char('-') + QString::number(QRandomGenerator::global()->generate64(), 36) +
                         QStringLiteral(".mp4");
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.commit())
        return std::nullopt;
    copies_.insert(url, new Copy{path}, cost);
    return path;
}

void GifPreviewCache::clear() {
    platform::assertMainThread("GifPreviewCache::clear");
    copies_.clear();
}

GifPreviewCache& gifPreviewCache() {
    static GifPreviewCache cache;
    return cache;
}

} // namespace nuvra::compose
