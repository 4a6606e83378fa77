#include "kit/KeptFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSaveFile>
#include <QStandardPaths>

namespace nuvra::kit::KeptFile {

QString defaultPath(const QString& name) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + name;
}

QByteArray read(const QString& path) {
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool write(const QString& path, const QByteArray& bytes) {
    // A save queued for later and the one as the application quits may meet.
    static QMutex writing;
    QMutexLocker lock(&writing);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace nuvra::kit::KeptFile
