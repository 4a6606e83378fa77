#pragma once

#include <QByteArray>
#include <QString>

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

} // namespace nuvra::kit::KeptFile
