/*
 * Holds drawn pictures in one list, the latest used first, and carries it between runs through a
 * single file. find and learn both go through load, which reads the file once; a learned picture
 * marks the list dirty and starts one delayed save, and another save runs on aboutToQuit. encode
 * writes the magic, fingerprint and count, then each key with its picture; decode gives back the
 * whole list or nothing. The list and flags have no lock, so only finished bytes leave the main
 * thread.
 */
#include "kit/KeptIcons.h"

#include "kit/KeptFile.h"
#include "platform/DispatchQueue.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDateTime>
#include <QFileInfo>
#include <QTimer>

#include <chrono>

namespace nuvra::kit::KeptIcons {
namespace {

constexpr quint32 kMagic = 0x4e494331; // the file's format; a new one starts empty
// The icons of the first screens and then some; a kept file stays small to read.
constexpr qsizetype kMaxPictures = 96;
constexpr std::chrono::milliseconds kSaveDelay{5000};

} // namespace

namespace detail {
QString fingerprint() {
    const QFileInfo program(QCoreApplication::applicationFilePath());
    // The separator keeps neighbouring numbers apart: size 12 with time 345 must not read the same
    // as size 123 with time 45.
    return QString::fromLatin1(qVersion()) + QChar(0x1F) + QString::number(program.size()) + QChar(0x1F) +
           QString::number(program.lastModified().toMSecsSinceEpoch());
}
} // namespace detail

namespace {

class Kept {
public:
    static Kept& shared() {
        static Kept kept;
        return kept;
    }

    // Moves a found picture to the front without setting dirty_, so the new order reaches the file
    // only along with a newly learned picture.
    std::optional<QImage> find(const QString& key) {
        load();
        for (qsizetype i = 0; i < pictures_.size(); ++i) {
            if (pictures_[i].first != key)
                continue;
            // Drawn again: the last to go when the file is full.
            if (i > 0)
                pictures_.move(i, 0);
            return pictures_.front().second;
        }
        return std::nullopt;
    }

    void learn(const QString& key, const QImage& image) {
        load();
        if (image.isNull())
            return;
        // Makes room before adding: at 96 entries the last one goes, and the list ends at 96
        // again.
        while (pictures_.size() >= kMaxPictures)
            pictures_.removeLast();
        pictures_.prepend({key, image});
        QCoreApplication* app = QCoreApplication::instance();
        // dirty_ also tells that a save is pending: ten pictures learned within five seconds of
        // the first share its one timer, which is not restarted.
        if (std::exchange(dirty_, true) || path_.isEmpty() || !app)
            return;
        QTimer::singleShot(kSaveDelay, app, [] { Kept::shared().saveLater(); });
        if (!std::exchange(quitHooked_, true))
            QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { Kept::shared().save(); });
    }

    void use(const QString& path) {
        path_ = path;
        loaded_ = false;
        load();
    }

    // The bytes are made here, on the main thread, and written on the background queue.
    void saveLater() {
        if (!std::exchange(dirty_, false) || path_.isEmpty())
            return;
        // The lambda owns its path and bytes, so later changes to the list or to path_ cannot
        // reach a write under way.
        platform::DispatchQueue::global(platform::QualityOfService::Background)
            .async([path = path_, bytes = detail::encode(pictures_, fingerprint_)] { KeptFile::write(path, bytes); });
    }

    bool save() {
        if (!std::exchange(dirty_, false) || path_.isEmpty())
            return true;
        return KeptFile::write(path_, detail::encode(pictures_, fingerprint_));
    }

private:
    Kept() : path_(KeptFile::defaultPath(QStringLiteral("icon-pictures"))) {}

    void load() {
        if (std::exchange(loaded_, true))
            return;
        if (fingerprint_.isEmpty())
            fingerprint_ = detail::fingerprint();
        // When use switches the path, pictures learned but not yet saved for the former one are
        // dropped here and do not end up in the new file.
        dirty_ = false;
        pictures_ = detail::decode(KeptFile::read(path_), fingerprint_).value_or(detail::Pictures{});
    }

    QString path_;
    QString fingerprint_;
    detail::Pictures pictures_;
    bool loaded_ = false;
    bool dirty_ = false;
    bool quitHooked_ = false;
};

} // namespace

std::optional<QImage> find(const QString& key) {
    return Kept::shared().find(key);
}

void learn(const QString& key, const QImage& image) {
    Kept::shared().learn(key, image);
}

namespace detail {

QByteArray encode(const Pictures& pictures, const QString& fingerprint) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Pins the encoding whichever Qt runs; decode must set the same version before its first read.
    out.setVersion(QDataStream::Qt_6_0);
    out << kMagic << fingerprint << quint32(pictures.size());
    for (const auto& [key, picture] : pictures) {
        out << key;
        KeptFile::writePicture(out, picture);
    }
    return bytes;
}

std::optional<Pictures> decode(const QByteArray& bytes, const QString& fingerprint) {
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0, count = 0;
    QString kept;
    in >> magic >> kept >> count;
    // A count beyond what the bytes could hold is a damaged file.
    if (in.status() != QDataStream::Ok || magic != kMagic || kept != fingerprint || count > quint32(bytes.size()))
        return std::nullopt;
    Pictures pictures;
    for (quint32 i = 0; i < count; ++i) {
        QString key;
        in >> key;
        // A failed read of the key needs no check of its own: the stream keeps its error status,
        // and readPicture refuses it.
        std::optional<QImage> image = KeptFile::readPicture(in, bytes.size());
        if (!image)
            return std::nullopt;
        pictures.append({key, std::move(*image)});
    }
    if (in.status() != QDataStream::Ok)
        return std::nullopt;
    return pictures;
}

void keepIn(const QString& path) {
    Kept::shared().use(path);
}

bool save() {
    return Kept::shared().save();
}

} // namespace detail

} // namespace nuvra::kit::KeptIcons
