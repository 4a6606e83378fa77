#pragma once

#include <QImage>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// The icons drawn from their SVG in earlier runs, kept in the cache folder ("icon-pictures"), so
// that a start draws none of its first screens' icons again: parsing and rendering an SVG is most
// of what a first screen's icon costs. Read on first use; what a run draws is written back a few
// seconds later (on a background queue) and as the application quits. Qt's version and the
// program's file (its size and time: the icons are built into it) make the file's fingerprint: a
// file of another build is not used. Main thread only, as the icons' cache is.
namespace nuvra::kit::KeptIcons {

// The picture drawn for the key in an earlier run, if the file holds it.
std::optional<QImage> find(const QString& key);
// A picture drawn now, to be kept.
void learn(const QString& key, const QImage& image);

namespace detail {
// Qt's version and the program file's size and time.
QString fingerprint();
// The pictures by key, the one drawn last first.
using Pictures = QList<std::pair<QString, QImage>>;
// The kept file's bytes, and back; none for a file of another fingerprint or one cut short.
QByteArray encode(const Pictures& pictures, const QString& fingerprint);
std::optional<Pictures> decode(const QByteArray& bytes, const QString& fingerprint);
// The process keeps its icons in `path` from now on, taking what the file holds (tests).
void keepIn(const QString& path);
// Writes what was drawn since the file was read, and waits for it; whether the file holds it.
bool save();
} // namespace detail

} // namespace nuvra::kit::KeptIcons
