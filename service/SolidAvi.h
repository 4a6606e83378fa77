#pragma once

#include <QByteArray>
#include <QRgb>

namespace nuvra::service {

// An uncompressed AVI of frames of one colour at 25 frames a second: it plays without any codec.
QByteArray solidColourAvi(int width, int height, int frames, QRgb colour);

} // namespace nuvra::service
