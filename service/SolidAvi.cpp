/*
 * Builds a complete AVI file in memory from nested RIFF chunks: the inner pieces are made first,
 * because riffChunk writes the finished size of its data in front of it. One bitmap is painted
 * once and repeated for each frame, while an index records where each copy starts.
 */
#include "SolidAvi.h"

namespace nuvra::service {

namespace {

void appendLittleEndian(QByteArray& bytes, quint32 value, int size = 4) {
    for (int i = 0; i < size; ++i)
        bytes.append(char((value >> (8 * i)) & 0xff));
}

QByteArray riffChunk(const char* id, const QByteArray& data) {
    QByteArray chunk(id, 4);
    // The size covers the data alone. The pad byte that follows odd data is not counted, as RIFF
    // requires: 5 bytes are stored as 6 but announced as 5.
    appendLittleEndian(chunk, quint32(data.size()));
    chunk += data;
    if (data.size() % 2)
        chunk.append('\0');
    return chunk;
}

QByteArray riffList(const char* type, const QByteArray& data) {
    return riffChunk("LIST", QByteArray(type, 4) + data);
}

} // namespace

QByteArray solidColourAvi(int width, int height, int frames, QRgb colour) {
    // Bitmap rows are padded to a multiple of 4 bytes: width 5 needs 15 bytes, and (15 + 3) & ~3
    // gives 16.
    const int stride = (width * 3 + 3) & ~3;
    const int frameSize = stride * height;
    QByteArray mainHeader;
    for (quint32 v : {40000u, quint32(frameSize * 25), 0u, 0x10u /* has an index */, quint32(frames), 0u, 1u,
                      quint32(frameSize), quint32(width), quint32(height), 0u, 0u, 0u, 0u})
        appendLittleEndian(mainHeader, v);
    QByteArray streamHeader("vidsDIB ", 8);
    for (quint32 v : {0u, 0u, 0u, 1u, 25u, 0u, quint32(frames), quint32(frameSize), 0xffffffffu, 0u})
        appendLittleEndian(streamHeader, v);
    for (quint32 v : {0u, 0u, quint32(width), quint32(height)})
        appendLittleEndian(streamHeader, v, 2);
    QByteArray bitmapInfo; // 24-bit BGR, bottom-up rows
    for (quint32 v : {40u, quint32(width), quint32(height)})
        appendLittleEndian(bitmapInfo, v);
    appendLittleEndian(bitmapInfo, 1, 2);
    appendLittleEndian(bitmapInfo, 24, 2);
    for (quint32 v : {0u, quint32(frameSize), 0u, 0u, 0u, 0u})
        appendLittleEndian(bitmapInfo, v);

    QByteArray pixels(frameSize, '\0');
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            char* p = pixels.data() + y * stride + x * 3;
            p[0] = char(qBlue(colour));
            p[1] = char(qGreen(colour));
            p[2] = char(qRed(colour));
        }
    QByteArray movie("movi", 4);
    QByteArray index;
    for (int i = 0; i < frames; ++i) {
        index += QByteArray("00db", 4);
        appendLittleEndian(index, 0x10); // key frame
        // Read before the frame is appended, so it is the offset of this frame's chunk counted
        // from the "movi" tag: 4 for the first.
        appendLittleEndian(index, quint32(movie.size()));
        appendLittleEndian(index, quint32(frameSize));
        movie += riffChunk("00db", pixels);
    }
    const QByteArray headers = riffChunk("avih", mainHeader) +
                               riffList("strl", riffChunk("strh", streamHeader) + riffChunk("strf", bitmapInfo));
    // movie already starts with its list type, so it goes through riffChunk; riffList would add a
    // second type.
    return riffChunk("RIFF", QByteArray("AVI ", 4) + riffList("hdrl", headers) + riffChunk("LIST", movie) +
                                 riffChunk("idx1", index));
}

} // namespace nuvra::service
