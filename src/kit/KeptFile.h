#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

class QDataStream;

// The files in the cache folder that keep what a run learned for the next one (the icons'
// pictures, the emoji's facts): where they lie, read whole, and written in place at once.
namespace nuvra::kit::KeptFile {

// <cache folder>/<name>; empty where the system gives no cache folder.
QString defaultPath(const QString& name);
// The file's bytes; empty when the path is empty or the file cannot be read.
QByteArray read(const QString& path);
// Puts the bytes in place of the file (its folder made first, the old file kept until the new one
// is whole); whether the file holds them. One writer at a time, from any thread.
bool write(const QString& path, const QByteArray& bytes);

// A picture in a kept file: its device pixel ratio, width and height, then its premultiplied
// pixels row by row.
void writePicture(QDataStream& out, const QImage& picture);
// The picture at the stream's place in a file of `fileSize` bytes; none when the stream fails or
// the sizes are not those a picture of that file could have (a damaged file).
std::optional<QImage> readPicture(QDataStream& in, qsizetype fileSize);

} // namespace nuvra::kit::KeptFile
