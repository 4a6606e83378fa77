#include "platform/PluginTrust.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QPluginLoader>

#include <sys/stat.h>
#include <unistd.h>

namespace nuvra::platform {

namespace {

// Why the file or folder at `path` is not safe to load code from, or empty when it is.
QString untrustedBecause(const QString& path, const char* what) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("the %1 cannot be read").arg(QLatin1String(what));
    if (info.st_uid != ::geteuid() && info.st_uid != 0)
        return QStringLiteral("the %1 belongs to another user").arg(QLatin1String(what));
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return QStringLiteral("the %1 may be written by others").arg(QLatin1String(what));
    return {};
}

} // namespace

bool isTrustedPluginFile(const QString& path, QString* reason) {
    // The library itself and the folder it lies in, symbolic links followed.
    const QString file = QFileInfo(path).canonicalFilePath();
    QString why;
    if (file.isEmpty())
        why = QStringLiteral("there is no such file");
    else if (why = untrustedBecause(file, "file"); why.isEmpty())
        why = untrustedBecause(QFileInfo(file).absolutePath(), "folder");
    if (why.isEmpty())
        return true;
    if (reason)
        *reason = why;
    return false;
}

std::unique_ptr<QPluginLoader> checkedPluginLoader(const QString& path, QLatin1StringView iid,
                                                   QLatin1StringView className, QString* reason) {
    if (!isTrustedPluginFile(path, reason))
        return nullptr;
    auto loader = std::make_unique<QPluginLoader>(path);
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
