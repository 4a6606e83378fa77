/*
 * Copies through a QSaveFile in pieces of 1 MiB, so a large source is not held whole in memory. A
 * failure before commit() leaves the target as it was.
 */
#include "platform/FileCopy.h"

#include <QFile>
#include <QSaveFile>

namespace nuvra::platform {

std::optional<QString> copyReplacing(const QString& source, const QString& target) {
    QFile from(source);
    if (!from.open(QIODevice::ReadOnly))
        return from.errorString();
    QSaveFile to(target);
    if (!to.open(QIODevice::WriteOnly))
        return to.errorString();
    constexpr qint64 chunk = 1 << 20;
    while (!from.atEnd()) {
        const QByteArray bytes = from.read(chunk);
        // An empty read alone does not tell a failure from the end of the file, so error()
        // decides.
        if (bytes.isEmpty() && from.error() != QFileDevice::NoError) {
            to.cancelWriting();
            return from.errorString();
        }
        if (to.write(bytes) != bytes.size()) {
            to.cancelWriting();
            return to.errorString();
        }
    }
    if (!to.commit())
        return to.errorString();
    return std::nullopt;
}

} // namespace nuvra::platform
