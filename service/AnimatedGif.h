#pragma once

#include <QByteArray>

namespace nuvra::service {

// An animated GIF of `frames` frames, each one colour over the whole canvas, looping for ever at ten
// frames a second. A run of one colour compresses to a few kilobytes a frame, so a picture that
// decodes to gigabytes is small to send.
QByteArray onePlainColourAnimation(int width, int height, int frames);

} // namespace nuvra::service
