#pragma once

#include <QByteArray>
#include <QString>

#include <mutex>
#include <optional>

namespace nuvra::kit {

// The bodies of pictures fetched before, on disk, so they come back without the network on the
// next launch: one file a picture in `folder`, named by a hash of its key (the key never names a
// path), written whole or not at all. Once the files pass maxBytes the least recently used go
// first, down to three quarters of it. The folder is the cache's own: anything else in it, such as
// the network layer's cache that used to live there, is removed at the first tally. Any thread.
class PictureDiskCache {
public:
    PictureDiskCache(QString folder, qint64 maxBytes);

    const QString& folder() const { return folder_; }
    // Whether a body is kept for the key (a look at the disk, no read).
    bool contains(const QString& key) const;
    // The body kept for the key, if there is one of at most maxBytes; it counts as used now.
    std::optional<QByteArray> read(const QString& key, qint64 maxBytes) const;
    void store(const QString& key, const QByteArray& body);
    void remove(const QString& key);

    // The file that holds (or would hold) the key's body.
    QString fileFor(const QString& key) const;

private:
    void tallyOnce();
    // Down to three quarters of the bound, the least recently used first; `kept` (just stored) stays.
    void trim(const QString& kept);

    QString folder_;
    qint64 maxBytes_;
    std::mutex mutex_;
    qint64 tally_ = -1; // the bytes of the files, once counted
};

} // namespace nuvra::kit
