/*
 * Joins a plug-in's file name to its folder, looked up afresh on each call; an environment
 * variable set but empty counts as unset.
 */
#include "platform/PluginFolder.h"

#include <QCoreApplication>
#include <QDir>

namespace nuvra::platform {

QString pluginPath(const QString& fileName) {
    QString folder = qEnvironmentVariable("NUVRA_PLUGIN_DIR");
    if (folder.isEmpty())
        folder = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("plugins"));
    return QDir(folder).filePath(fileName);
}

} // namespace nuvra::platform
