/*
 * Packs a list of JPEG pictures into one MP4 held in memory, nesting byte arrays from the inside
 * out. Small helpers write big-endian numbers and wrap a payload in a sized box with a four-letter
 * type; motionJpegMp4() prepares the payloads, and a lambda then assembles the movie box from
 * them. That lambda runs twice, first to measure the box and then with the real position of the
 * picture data. Times are in milliseconds, because both time scales are 1000.
 */
#include "MotionJpegMp4.h"

namespace nuvra::service {

namespace {

void put32(QByteArray& out, quint32 value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char((value >> shift) & 0xff));
}

void put16(QByteArray& out, quint16 value) {
    out.append(char(value >> 8));
    out.append(char(value & 0xff));
}

QByteArray box(const char* type, const QByteArray& payload) {
    QByteArray out;
    // The size field also counts its own four bytes and the type's four, so the 20-byte ftyp
    // payload is announced as 28.
    put32(out, quint32(payload.size() + 8));
    out.append(type, 4);
    return out + payload;
}

// A box with a version byte and three flag bytes before its payload.
QByteArray fullBox(const char* type, quint32 versionAndFlags, const QByteArray& payload) {
    QByteArray head;
    put32(head, versionAndFlags);
    return box(type, head + payload);
}

QByteArray unityMatrix() {
    // Identity transform: the first two diagonal entries are 1.0 in 16.16 fixed point, the last is
    // 1.0 in 2.30.
    QByteArray out;
    for (quint32 v : {0x00010000u, 0u, 0u, 0u, 0x00010000u, 0u, 0u, 0u, 0x40000000u})
        put32(out, v);
    return out;
}

} // namespace

QByteArray motionJpegMp4(QSize size, const QList<QByteArray>& frames, int frameMs) {
    const int width = size.width(), height = size.height();
    const int frameCount = int(frames.size());
    const quint32 duration = quint32(frameCount * frameMs);

    QByteArray ftypPayload("isom", 4);
    put32(ftypPayload, 0x200);
    ftypPayload.append("isomiso2mp41", 12);
    const QByteArray ftyp = box("ftyp", ftypPayload);

    QByteArray mvhd;
    put32(mvhd, 0);
    put32(mvhd, 0);
    put32(mvhd, 1000);
    put32(mvhd, duration);
    put32(mvhd, 0x00010000);
    put16(mvhd, 0x0100);
    mvhd.append(10, '\0');
    mvhd += unityMatrix();
    mvhd.append(24, '\0');
    put32(mvhd, 2);

    QByteArray tkhd;
    put32(tkhd, 0);
    put32(tkhd, 0);
    put32(tkhd, 1);
    put32(tkhd, 0);
    put32(tkhd, duration);
    tkhd.append(8, '\0');
    put16(tkhd, 0);
    put16(tkhd, 0);
    put16(tkhd, 0);
    put16(tkhd, 0);
    tkhd += unityMatrix();
    // 16.16 fixed point: a width of 640 becomes 0x02800000.
    put32(tkhd, quint32(width) << 16);
    put32(tkhd, quint32(height) << 16);

    QByteArray mdhd;
    put32(mdhd, 0);
    put32(mdhd, 0);
    put32(mdhd, 1000);
    put32(mdhd, duration);
    put16(mdhd, 0x55c4); // "und"
    put16(mdhd, 0);

    QByteArray hdlr;
    put32(hdlr, 0);
    hdlr.append("vide", 4);
    hdlr.append(12, '\0');
    // 13 bytes, not 12: the literal's terminating zero belongs to the name field.
    hdlr.append("VideoHandler", 13);

    QByteArray vmhd;
    put16(vmhd, 0);
    vmhd.append(6, '\0');
    QByteArray dref;
    put32(dref, 1);
    // Flag 1 says that the pictures are in this same file, so the box carries no address.
    dref += fullBox("url ", 1, {});
    const QByteArray dinf = box("dinf", fullBox("dref", 0, dref));

    QByteArray entry;
    entry.append(6, '\0');
    put16(entry, 1); // data reference index
    entry.append(16, '\0');
    put16(entry, width);
    put16(entry, height);
    put32(entry, 0x00480000);
    put32(entry, 0x00480000);
    put32(entry, 0);
    put16(entry, 1);
    QByteArray compressor(32, '\0');
    // A length byte, then the ten letters it counts; replacing ten bytes with ten keeps the field
    // at its fixed 32.
    compressor[0] = 10;
    compressor.replace(1, 10, "Photo JPEG");
    entry += compressor;
    put16(entry, 0x18);
    put16(entry, 0xffff);
    QByteArray stsd;
    put32(stsd, 1);
    stsd += box("jpeg", entry);

    QByteArray stts;
    put32(stts, 1);
    put32(stts, frameCount);
    put32(stts, quint32(frameMs));
    QByteArray stsc;
    // One chunk holds all the frames, so one entry here and one offset in stco are enough.
    put32(stsc, 1);
    put32(stsc, 1);
    put32(stsc, frameCount);
    put32(stsc, 1);
    QByteArray stsz;
    // Zero here means there is no common size, so one size per frame must follow, in the order in
    // which the frames are joined.
    put32(stsz, 0);
    put32(stsz, frameCount);
    for (const QByteArray& frame : frames)
        put32(stsz, quint32(frame.size()));

    // The chunk offset depends on the movie box's size, which does not depend on the offset's value.
    const auto movie = [&](quint32 chunkOffset) {
        QByteArray stco;
        put32(stco, 1);
        put32(stco, chunkOffset);
        const QByteArray stbl =
            box("stbl", fullBox("stsd", 0, stsd) + fullBox("stts", 0, stts) + fullBox("stsc", 0, stsc) +
                            fullBox("stsz", 0, stsz) + fullBox("stco", 0, stco));
        const QByteArray minf = box("minf", fullBox("vmhd", 1, vmhd) + dinf + stbl);
        const QByteArray mdia = box("mdia", fullBox("mdhd", 0, mdhd) + fullBox("hdlr", 0, hdlr) + minf);
        const QByteArray trak = box("trak", fullBox("tkhd", 3, tkhd) + mdia);
        return box("moov", fullBox("mvhd", 0, mvhd) + trak);
    };
    // The extra 8 skips the mdat header, so the offset points at the first byte of the first JPEG.
    const quint32 dataOffset = quint32(ftyp.size() + movie(0).size() + 8);
    return ftyp + movie(dataOffset) + box("mdat", frames.join());
}

} // namespace nuvra::service
