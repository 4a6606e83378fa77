#pragma once

#include "kit/ImageRequest.h"

#include <QSet>
#include <QString>

namespace nuvra::kit {

// Reads pictures from the disk for the image loader (attachment, draft and picker thumbnails):
// only files inside one allowed folder (the composer's attachments folder, given by whoever sets
// the loader up) and files registered one by one (a picture the user picked in a file dialog). A
// path that leaves the folder once ".." and symbolic links are resolved, one that is not a regular
// file, and one larger than maxFileBytes are refused. Requests name files by "file:" URLs
// (urlForFile) and carry this loader (ImageRequest::loader); the file is read on a worker thread and
// decoded off the main thread by the image loader. Made and used on the main thread.
class LocalImageDataLoader : public ImageDataLoader {
public:
    static constexpr qint64 kMaxFileBytes = 64LL * 1024 * 1024;

    // An empty folder allows no folder, only registered files.
    explicit LocalImageDataLoader(const QString& allowedFolder);

    static QUrl urlForFile(const QString& path);
    // Allows the file the user picked (it may lie anywhere); false when it is no readable file.
    bool allowPickedFile(const QString& path);
    // The resolved path the loader would read for `path`, or an empty string when it is refused.
    QString allowedPath(const QString& path) const;

    std::function<void()> fetch(const QUrl& url, Done done) override;

private:
    static QString allowedPath(const QString& path, const QString& folder, const QSet<QString>& picked);

    QString folder_;       // resolved, without a trailing separator; empty: none
    QSet<QString> picked_; // resolved paths
};

} // namespace nuvra::kit
