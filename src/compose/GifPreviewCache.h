#pragma once

#include <QByteArray>
#include <QCache>
#include <QString>
#include <QUrl>

#include <optional>

namespace nuvra::compose {

// The local copies of the GIF previews the grid has fetched, by the address each came from, so a
// preview shown again (a tile scrolled back in, the same GIF in the next results) plays from disk
// instead of downloading again. The copies are files of the application's own folder
// ("$XDG_CACHE_HOME/Nuvra/gif-previews"); at most kMaxBytes of them are kept, the least recently
// used going first, and a copy's file is deleted when it leaves. Files an earlier run left behind
// are deleted when the cache is first used. Main thread only.
class GifPreviewCache {
public:
    static constexpr qsizetype kMaxBytes = 64 * 1024 * 1024;

    GifPreviewCache();
    GifPreviewCache(const GifPreviewCache&) = delete;
    GifPreviewCache& operator=(const GifPreviewCache&) = delete;
    ~GifPreviewCache();

    // The copy of this address, marked as used now; none when there is none (or its file went away).
    std::optional<QString> file(const QUrl& url);
    // Writes the preview's bytes as the copy of this address, replacing one before; the copy's file,
    // none when it cannot be written or is larger than the whole cache.
    std::optional<QString> insert(const QUrl& url, const QByteArray& data);
    // Removes every copy and deletes their files.
    void clear();
    int count() const { return int(copies_.count()); }

    static QString folder();

private:
    // Deletes its file when the cache lets it go.
    struct Copy {
        QString path;
        ~Copy();
    };
    QCache<QUrl, Copy> copies_;
};

// The one cache of the process, made on first use.
GifPreviewCache& gifPreviewCache();

} // namespace nuvra::compose
