/*
 * Answers image fetches from the disk for files that pass a path check and refuses the others with
 * an error text. The allowed folder and the picked files are kept in resolved form, and a
 * requested path is resolved the same way before it is compared, so different spellings of one
 * file match. A fetch checks and reads on a pool worker, then hands the outcome back on the main
 * thread, where a shared flag can still drop it.
 */
#include "kit/LocalImageDataLoader.h"

#include "platform/MainThread.h"
#include "platform/ThreadPools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>

namespace nuvra::kit {

namespace {
// The path with "..", "." and every symbolic link resolved, when it names an existing regular file.
QString resolvedFile(const QString& path) {
    if (path.isEmpty())
        return {};
    const QFileInfo info(path);
    // A relative path would depend on the process's working directory, so it is refused.
    if (!info.isAbsolute())
        return {};
    const QString resolved = info.canonicalFilePath();
    if (resolved.isEmpty() || !QFileInfo(resolved).isFile())
        return {};
    return resolved;
}
} // namespace

LocalImageDataLoader::LocalImageDataLoader(const QString& allowedFolder) {
    if (!allowedFolder.isEmpty()) {
        // Made first, because canonicalFilePath gives an empty string for a folder that does not
        // exist, and an empty folder_ allows no folder.
        QDir().mkpath(allowedFolder);
        folder_ = QFileInfo(allowedFolder).canonicalFilePath();
    }
}

QUrl LocalImageDataLoader::urlForFile(const QString& path) {
    return QUrl::fromLocalFile(path);
}

bool LocalImageDataLoader::allowPickedFile(const QString& path) {
    const QString resolved = resolvedFile(path);
    if (resolved.isEmpty())
        return false;
    picked_.insert(resolved);
    return true;
}

QString LocalImageDataLoader::allowedPath(const QString& path) const {
    return allowedPath(path, folder_, picked_);
}

QString LocalImageDataLoader::allowedPath(const QString& path, const QString& folder, const QSet<QString>& picked) {
    const QString resolved = resolvedFile(path);
    if (resolved.isEmpty())
        return {};
    // The added slash keeps siblings out: with the folder /a/pics, /a/pics/x.png passes and
    // /a/pics2/x.png does not.
    if (!folder.isEmpty() && resolved.startsWith(folder + QLatin1Char('/')))
        return resolved;
    return picked.contains(resolved) ? resolved : QString();
}

std::function<void()> LocalImageDataLoader::fetch(const QUrl& url, Done done) {
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    const auto deliver = [cancelled, done](const QByteArray& data, const QString& error) {
        platform::runOnMain([cancelled, done, data, error] {
            // Looked at on the main thread just before done, so a cancel made there earlier wins
            // even when the read has finished.
            if (!cancelled->load())
                done(data, error);
        });
    };
    if (!url.isLocalFile()) {
        deliver({}, QStringLiteral("Not a local file: %1").arg(url.toDisplayString()));
        return [cancelled] { cancelled->store(true); };
    }
    // Checked and read on the worker: resolving the path touches the disk too.
    const QString path = url.toLocalFile();
    // The worker gets its own copies of the folder and the set, so a file picked meanwhile on the
    // main thread neither races with it nor changes this fetch.
    platform::startPoolWork(platform::QualityOfService::UserInitiated,
                            [path, folder = folder_, picked = picked_, deliver, cancelled] {
                                if (cancelled->load())
                                    return;
                                const QString resolved = allowedPath(path, folder, picked);
                                if (resolved.isEmpty()) {
                                    deliver({}, QStringLiteral("File not allowed: %1").arg(path));
                                    return;
                                }
                                QFile file(resolved);
                                // A file of exactly 64 MiB still passes.
                                if (file.size() > kMaxFileBytes) {
                                    deliver({}, QStringLiteral("File too large: %1").arg(path));
                                    return;
                                }
                                if (!file.open(QIODevice::ReadOnly)) {
                                    deliver({}, file.errorString());
                                    return;
                                }
                                deliver(file.readAll(), QString());
                            });
    return [cancelled] { cancelled->store(true); };
}

} // namespace nuvra::kit
