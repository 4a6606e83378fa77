#pragma once

#include <QByteArray>
#include <QList>
#include <QSize>

namespace nuvra::service {

// A real, playable MPEG-4 file (ISO base media, one video track of these JPEG pictures, one every
// frameMs milliseconds), written here because the machine has no H.264 encoder to call. Its movie
// box comes before the data, so a player starts while it downloads.
QByteArray motionJpegMp4(QSize size, const QList<QByteArray>& frames, int frameMs);

} // namespace nuvra::service
