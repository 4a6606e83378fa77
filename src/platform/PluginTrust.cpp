#include "platform/PluginTrust.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QPluginLoader>

#include <sys/stat.h>
#include <unistd.h>

namespace nuvra::platform {

namespace {

enum class Place {
    file,   // the library itself
    folder, // the folder it lies in
    above,  // a folder further up
};

// Why the file or folder at `path` is not safe to load code from, or empty when it is. A folder
// above the plug-in's may be one that anyone may write when it is sticky (as /tmp is): there no one
// but its owner can rename or remove the folder below, which belongs to this user or root.
QString untrustedBecause(const QString& path, Place place) {
    const QString what = place == Place::file     ? QStringLiteral("the file")
                         : place == Place::folder ? QStringLiteral("the folder")
                                                  : QStringLiteral("the folder %1 above it").arg(path);
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("%1 cannot be read").arg(what);
    if (info.st_uid != ::geteuid() && info.st_uid != 0)
        return QStringLiteral("%1 belongs to another user").arg(what);
    const bool othersWrite = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    if (othersWrite && (place != Place::above || (info.st_mode & S_ISVTX) == 0))
        return QStringLiteral("%1 may be written by others").arg(what);
    return {};
}

// The plug-in's path with every symbolic link resolved, when it and every folder from it up to the
// root is safe to load code from; empty otherwise, with the reason in `reason`.
QString trustedCanonicalPath(const QString& path, QString* reason) {
    const QString file = QFileInfo(path).canonicalFilePath();
    QString why;
    if (file.isEmpty())
        why = QStringLiteral("there is no such file");
    else
        why = untrustedBecause(file, Place::file);
    QString folder = QFileInfo(file).absolutePath();
    for (Place place = Place::folder; why.isEmpty(); place = Place::above) {
        why = untrustedBecause(folder, place);
        const QString parent = QFileInfo(folder).absolutePath();
        if (parent == folder)
            break;
        folder = parent;
    }
    if (why.isEmpty())
        return file;
    if (reason)
        *reason = why;
    return {};
}

} // namespace

bool isTrustedPluginFile(const QString& path, QString* reason) {
    return !trustedCanonicalPath(path, reason).isEmpty();
}

std::unique_ptr<QPluginLoader> checkedPluginLoader(const QString& path, QLatin1StringView iid,
                                                   QLatin1StringView className, QString* reason) {
    // The file loaded is the one checked, not whatever a link in `path` points to by then.
    const QString checked = trustedCanonicalPath(path, reason);
    if (checked.isEmpty())
        return nullptr;
    auto loader = std::make_unique<QPluginLoader>(checked);
    // The metadata is read from the file without loading it.
    const QJsonObject metaData = loader->metaData();
    const bool named = metaData.value(QLatin1String("IID")).toString() == iid &&
                       (className.isEmpty() || metaData.value(QLatin1String("className")).toString() == className);
    if (!named) {
        if (reason)
            *reason = metaData.isEmpty() ? loader->errorString() : QStringLiteral("not the plug-in asked for");
        return nullptr;
    }
    return loader;
}

} // namespace nuvra::platform
