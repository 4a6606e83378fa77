/*
 * Moves whole byte arrays between disk and memory, and flattens a QImage into a QDataStream and
 * back. Failures come back as an empty array, false or no picture. readPicture takes the fields in
 * the order and widths that writePicture puts them, so the two must change together.
 */
#include "kit/KeptFile.h"

#include <QDataStream>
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
    // Without commit, QSaveFile drops its temporary file and the old one stays; a folder that
    // could not be made shows here as a failed open.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

void writePicture(QDataStream& out, const QImage& picture) {
    // Fixes four bytes a pixel, so a row has no padding: 32 x 32 pixels take 4096 bytes.
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    out << double(image.devicePixelRatio()) << qint32(image.width()) << qint32(image.height());
    for (int y = 0; y < image.height(); ++y)
        out.writeRawData(reinterpret_cast<const char*>(image.constScanLine(y)), image.width() * 4);
}

std::optional<QImage> readPicture(QDataStream& in, qsizetype fileSize) {
    double ratio = 0;
    qint32 width = 0, height = 0;
    in >> ratio >> width >> height;
    // Weighed before allocating: a damaged header of 50000 x 50000 would ask for 10,000,000,000
    // bytes.
    if (in.status() != QDataStream::Ok || width <= 0 || height <= 0 || ratio <= 0 ||
        qint64(width) * height * 4 > fileSize)
        return std::nullopt;
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int row = 0; row < height; ++row)
        if (in.readRawData(reinterpret_cast<char*>(image.scanLine(row)), width * 4) != width * 4)
            return std::nullopt;
    image.setDevicePixelRatio(ratio);
    return image;
}

} // namespace nuvra::kit::KeptFile
