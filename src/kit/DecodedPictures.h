#pragma once

#include "kit/ImageRequest.h"

#include <QHash>
#include <QString>

namespace nuvra::kit {

// The image loader's decoded pictures in memory, by cache key, in two bounds:
// - the pictures no one else holds (no view shows them: rows scrolled far away, tiles recycled)
//   are kept within `unheldBytes`, the least recently used going first, so that scrolling back
//   finds the last screens' pictures at once while a long list read to its end holds no more than
//   that of what it has left behind;
// - all of them within `totalBytes`, the least recently used going first whoever holds them (a
//   holder keeps its own copy of a picture dropped here).
// Held means a copy of the pixmap (or of an animation's bytes) lives outside this store; the
// bounds are kept as pictures come in, which is the only way the memory grows. Main thread only.
class DecodedPictures {
public:
    DecodedPictures(qint64 totalBytes, qint64 unheldBytes) : totalBytes_(totalBytes), unheldBytes_(unheldBytes) {}

    // The picture under the key, now the most recently used; null if none.
    const ImageResult* find(const QString& key);
    // Returns how many bytes of other pictures it dropped to keep the bounds.
    qint64 insert(const QString& key, const ImageResult& result);
    // Forgets every picture no one else holds (a closed screen's): they come back from the disk
    // cache when asked for again.
    void dropUnheld();
    void clear() { entries_.clear(); }

    struct Usage {
        int pictures = 0;
        qint64 bytes = 0;
        int unheldPictures = 0;
        qint64 unheldBytes = 0;
    };
    Usage usage() const;
    qint64 unheldBudget() const { return unheldBytes_; }

    // What a picture costs in memory: its pixels and, for an animation, its encoded bytes.
    static qint64 bytesOf(const ImageResult& result);

private:
    struct Entry {
        ImageResult result;
        qint64 bytes = 0;
        quint64 lastUse = 0;
    };
    static bool isHeld(const Entry& entry);
    // Drops the least recently used pictures no one holds until they fit their bound, then any
    // until all fit theirs; the newest counts as unheld (its views may not keep it).
    qint64 trim(const QString& newest);

    qint64 totalBytes_;
    qint64 unheldBytes_;
    QHash<QString, Entry> entries_;
    quint64 uses_ = 0;
};

} // namespace nuvra::kit
