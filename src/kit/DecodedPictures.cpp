/*
 * Keeps decoded pictures in a hash and evicts them by age and by whether anyone else shares their
 * data. Sharing is read from Qt's implicit reference counts, so no view has to report taking or
 * releasing a picture. Lookups and inserts stamp entries from one rising counter, and each insert
 * ends in a trim that works through those stamps, oldest first.
 */
#include "kit/DecodedPictures.h"

#include <algorithm>
#include <vector>

namespace nuvra::kit {

qint64 DecodedPictures::bytesOf(const ImageResult& result) {
    const QPixmap& pixmap = result.pixmap;
    // Four bytes a pixel, so 100 by 50 costs 20000; widening before multiplying avoids int
    // overflow, and the minimum of 1 gives even a null picture a cost.
    return std::max<qint64>(1, qint64(pixmap.width()) * pixmap.height() * 4 + result.animationData.size());
}

bool DecodedPictures::isHeld(const Entry& entry) {
    // An empty byte array is never "detached" (it shares the empty data): only real bytes count.
    const ImageResult& result = entry.result;
    return !result.pixmap.isDetached() || (!result.animationData.isEmpty() && !result.animationData.isDetached());
}

const ImageResult* DecodedPictures::find(const QString& key) {
    const auto found = entries_.find(key);
    if (found == entries_.end())
        return nullptr;
    found->lastUse = ++uses_;
    // Points into the hash, so it must not be kept across a later insert, dropUnheld or clear.
    return &found->result;
}

qint64 DecodedPictures::insert(const QString& key, const ImageResult& result) {
    entries_.insert(key, Entry{result, bytesOf(result), ++uses_});
    return trim(key);
}

void DecodedPictures::dropUnheld() {
    entries_.removeIf([](const QHash<QString, Entry>::iterator& it) { return !isHeld(it.value()); });
}

DecodedPictures::Usage DecodedPictures::usage() const {
    Usage usage;
    for (const Entry& entry : entries_) {
        ++usage.pictures;
        usage.bytes += entry.bytes;
        if (!isHeld(entry)) {
            ++usage.unheldPictures;
            usage.unheldBytes += entry.bytes;
        }
    }
    return usage;
}

qint64 DecodedPictures::trim(const QString& newest) {
    struct Candidate {
        quint64 lastUse;
        QString key;
        qint64 bytes;
        bool held;
    };
    std::vector<Candidate> candidates;
    candidates.reserve(size_t(entries_.size()));
    qint64 total = 0;
    qint64 unheld = 0;
    for (auto it = entries_.cbegin(); it != entries_.cend(); ++it) {
        // The caller holds the newest picture while handing it to its views, which may not keep it.
        const bool held = it.key() != newest && isHeld(it.value());
        candidates.push_back({it->lastUse, it.key(), it->bytes, held});
        total += it->bytes;
        unheld += held ? 0 : it->bytes;
    }
    if (total <= totalBytes_ && unheld <= unheldBytes_)
        return 0;
    const qint64 before = total;
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate& a, const Candidate& b) { return a.lastUse < b.lastUse; });
    // First pass: with a bound of 100 and two unheld pictures of 60, the older goes and 60 remain.
    for (const Candidate& candidate : candidates) {
        if (unheld <= unheldBytes_)
            break;
        if (candidate.held)
            continue;
        entries_.remove(candidate.key);
        unheld -= candidate.bytes;
        total -= candidate.bytes;
    }
    for (const Candidate& candidate : candidates) {
        if (total <= totalBytes_)
            break;
        // Entries the first pass removed return false here, so their bytes are not subtracted
        // twice.
        if (entries_.remove(candidate.key))
            total -= candidate.bytes;
    }
    return before - total;
}

} // namespace nuvra::kit
