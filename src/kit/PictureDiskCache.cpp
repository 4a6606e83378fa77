/*
 * Stores byte bodies as files named by a hash of their key and holds their total size in tally_,
 * so that a store need not list the folder each time. The first store counts the folder; later
 * ones adjust the count and call trim once it passes the bound. store and remove hold the mutex
 * around tally_, and tallyOnce and trim rely on their caller holding it.
 */
#include "kit/PictureDiskCache.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace nuvra::kit {

namespace {

constexpr char kSuffix[] = ".picture";

} // namespace

PictureDiskCache::PictureDiskCache(QString folder, qint64 maxBytes) : folder_(std::move(folder)), maxBytes_(maxBytes) {}

QString PictureDiskCache::fileFor(const QString& key) const {
    const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex();
    return folder_ + QLatin1Char('/') + QString::fromLatin1(hash) + QLatin1String(kSuffix);
}

bool PictureDiskCache::contains(const QString& key) const {
    return QFileInfo::exists(fileFor(key));
}

std::optional<QByteArray> PictureDiskCache::read(const QString& key, qint64 maxBytes) const {
    QFile file(fileFor(key));
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxBytes)
        return std::nullopt;
    QByteArray body = file.readAll();
    if (body.size() != file.size() || body.isEmpty())
        return std::nullopt;
    // Its time of use, for the trim: the least recently used go first.
    file.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime);
    return body;
}

void PictureDiskCache::store(const QString& key, const QByteArray& body) {
    // The file just stored is spared by trim, so it must fit well within the three quarters trim
    // aims for. With a bound of 400 bytes, bodies over 100 are refused.
    if (body.isEmpty() || body.size() > maxBytes_ / 4)
        return;
    std::lock_guard lock(mutex_);
    tallyOnce();
    if (!QDir().mkpath(folder_))
        return;
    const QString path = fileFor(key);
    // Taken before the commit replaces the file; 0 if there is none. Replacing 300 bytes with 500
    // adds 200 to the tally.
    const qint64 replaced = QFileInfo(path).size();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size() || !file.commit())
        return;
    tally_ += body.size() - replaced;
    if (tally_ > maxBytes_)
        trim(path);
}

void PictureDiskCache::remove(const QString& key) {
    std::lock_guard lock(mutex_);
    const QString path = fileFor(key);
    const qint64 size = QFileInfo(path).size();
    // A negative tally means nothing is counted yet; the first store will count without this file.
    if (QFile::remove(path) && tally_ >= 0)
        tally_ -= size;
}

void PictureDiskCache::tallyOnce() {
    if (tally_ >= 0)
        return;
    tally_ = 0;
    const QDir dir(folder_);
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        // A link to a folder is not entered, so nothing in the folder it points to is deleted.
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.absoluteFilePath()).removeRecursively();
        else if (!entry.fileName().endsWith(QLatin1String(kSuffix)))
            QFile::remove(entry.absoluteFilePath());
        else
            tally_ += entry.size();
    }
}

void PictureDiskCache::trim(const QString& kept) {
    const QDir dir(folder_);
    // The oldest first.
    const QFileInfoList files = dir.entryInfoList(QStringList{QStringLiteral("*") + QLatin1String(kSuffix)},
                                                  QDir::Files, QDir::Time | QDir::Reversed);
    for (const QFileInfo& file : files) {
        // With a bound of 400, a tally of 410 is brought to 300 or less, which leaves room before
        // the next trim.
        if (tally_ <= maxBytes_ * 3 / 4)
            break;
        if (file.absoluteFilePath() != QFileInfo(kept).absoluteFilePath() && QFile::remove(file.absoluteFilePath()))
            tally_ -= file.size();
    }
}

} // namespace nuvra::kit
