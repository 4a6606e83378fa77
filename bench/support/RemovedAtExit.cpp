#include "support/RemovedAtExit.h"

#include <QDir>
#include <QStringList>

namespace {

struct FoldersRemovedAtExit {
    QStringList paths;
    ~FoldersRemovedAtExit() {
        for (const QString& path : paths)
            QDir(path).removeRecursively();
    }
};

} // namespace

void removeFolderAtExit(const QString& path) {
    static FoldersRemovedAtExit folders;
    folders.paths.append(path);
}
