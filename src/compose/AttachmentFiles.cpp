#include "compose/AttachmentFiles.h"

#include "model/AttachmentFolder.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRandomGenerator>

namespace nuvra::compose {

namespace {
QString extensionOf(AttachmentType type) {
    switch (type) {
    case AttachmentType::image: return QStringLiteral("jpg");
    case AttachmentType::gif: return QStringLiteral("gif");
    case AttachmentType::video: return QStringLiteral("mov");
    }
    return QStringLiteral("jpg");
}
} // namespace

QString newAttachmentPath(AttachmentType type) {
    return newAttachmentPath(extensionOf(type));
}

QString newAttachmentPath(const QString& extension) {
    const QString folder = model::attachmentsFolder();
    QDir().mkpath(folder);
    for (;;) {
        const QString name = QString::number(QDateTime::currentMSecsSinceEpoch()) + QLatin1Char('-') +
                             QString::number(QRandomGenerator::global()->generate64(), 36) + QLatin1Char('.') +
                             extension;
        const QString path = folder + QLatin1Char('/') + name;
        if (!QFileInfo::exists(path))
            return path;
    }
}

std::optional<QByteArray> compressedJPEG(const QImage& image, qint64 limit) {
    if (image.isNull())
        return std::nullopt;
    for (int quality = 100; quality >= 0; quality -= 5) {
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "JPEG", quality))
            return std::nullopt;
        if (data.size() <= limit)
            return data;
    }
    return std::nullopt;
}

namespace {
std::optional<QUrl> writeData(const QByteArray& data, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size()) {
        file.remove();
        return std::nullopt;
    }
    return QUrl::fromLocalFile(path);
}
} // namespace

std::optional<QUrl> writeImageFile(const QImage& image, AttachmentType type) {
    const std::optional<QByteArray> data = compressedJPEG(image);
    if (!data)
        return std::nullopt;
    return writeData(*data, newAttachmentPath(type));
}

std::optional<QUrl> importImageFile(const QString& path) {
    QImageReader reader(path);
    const QByteArray format = reader.format();
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    if (QFileInfo(path).size() > kMaxImageBytes)
        return writeImageFile(image, AttachmentType::image);
    const QString extension = format.isEmpty() ? QStringLiteral("jpg") : QString::fromLatin1(format).toLower();
    const QString target = newAttachmentPath(extension);
    if (!QFile::copy(path, target))
        return std::nullopt;
    return QUrl::fromLocalFile(target);
}

std::optional<QUrl> importVideoFile(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    const QString target = newAttachmentPath(suffix.isEmpty() ? QStringLiteral("mov") : suffix);
    if (!QFile::copy(path, target))
        return std::nullopt;
    return QUrl::fromLocalFile(target);
}

void deleteAttachmentFile(const Attachment& attachment) {
    if (!attachment.url.isLocalFile())
        return;
    const QString path = attachment.url.toLocalFile();
    if (model::isInsideFolder(path, model::attachmentsFolder()))
        QFile::remove(path);
}

} // namespace nuvra::compose
