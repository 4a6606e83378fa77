#pragma once

#include "compose/Attachment.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QUrl>

#include <optional>

namespace nuvra::compose {

// The service's limit for one uploaded picture.
inline constexpr qint64 kMaxImageBytes = 5 * 1024 * 1024;

// A new, unused file name in the attachments folder for the kind ("jpg", "gif", "mov"). Names
// carry the time and a random part, so two attachments made in the same instant never share one.
QString newAttachmentPath(AttachmentType type);
QString newAttachmentPath(const QString& extension);

// JPEG at quality 100, then 95, 90 ... 0 until the data fit kMaxImageBytes; none when even
// quality 0 does not fit or the picture cannot be encoded.
std::optional<QByteArray> compressedJPEG(const QImage& image, qint64 limit = kMaxImageBytes);

// Writes a picture (pasted, from the camera or a preview) as JPEG into a new attachment file.
std::optional<QUrl> writeImageFile(const QImage& image, AttachmentType type);

// Takes in a picked picture file: it must decode; one within the limit is copied unchanged, a
// larger one is re-encoded as JPEG. None when it cannot be read, decoded or stored.
std::optional<QUrl> importImageFile(const QString& path);

// Copies a picked video into the attachments folder.
std::optional<QUrl> importVideoFile(const QString& path);

// Removes the attachment's file when it lies inside the attachments folder; anything else (a
// picked original, a remote address) is left alone, as is a video's own file.
void deleteAttachmentFile(const Attachment& attachment);

} // namespace nuvra::compose
