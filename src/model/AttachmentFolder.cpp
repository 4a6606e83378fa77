/*
 * Gives the attachment folder's path and tests containment on canonical paths.
 */
#include "model/AttachmentFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace nuvra::model {

QString attachmentsFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QLatin1String("/Nuvra/attachments");
}

bool isInsideFolder(const QString& path, const QString& folder) {
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    const QString canonicalPath = QFileInfo(path).canonicalFilePath();
    // canonicalFilePath gives an empty string for a path that does not exist.
    if (canonicalFolder.isEmpty() || canonicalPath.isEmpty())
        return false;
    // The closing slash keeps siblings out: "/c/att2/x" starts with "/c/att" but not with
    // "/c/att/".
    const QString prefix =
        canonicalFolder.endsWith(QLatin1Char('/')) ? canonicalFolder : canonicalFolder + QLatin1Char('/');
    return canonicalPath.startsWith(prefix) && canonicalPath.size() > prefix.size();
}

} // namespace nuvra::model
