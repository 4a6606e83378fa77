#include "kit/EmojiText.h"

#include "kit/KeptFile.h"
#include "platform/DispatchQueue.h"

#include <QCache>
#include <QCoreApplication>
#include <QDataStream>
#include <QDateTime>
#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QMutex>
#include <QPaintDevice>
#include <QRawFont>
#include <QScreen>
#include <QStandardPaths>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <tuple>
#include <unicode/brkiter.h>
#include <unicode/uchar.h>

namespace nuvra::kit {

namespace {

// A pictograph that fonts for text carry, with the line breaks of an emoji on either side.
constexpr char16_t kPlaceholder = 0x261A;
// Zero-width non-joiners: no break before them, and after them the breaks the placeholder allows.
constexpr char16_t kFiller = 0x200C;
// An emoji whose advance is that of every emoji of a colour emoji font.
constexpr char32_t kReferenceEmoji = 0x1F44D;

constexpr char32_t kTextPresentation = 0xFE0E;
constexpr char32_t kEmojiPresentation = 0xFE0F;
constexpr char32_t kJoiner = 0x200D;

bool qualifiesAsEmoji(char32_t c) {
    return c == kEmojiPresentation || c == kJoiner || u_hasBinaryProperty(UChar32(c), UCHAR_EMOJI_MODIFIER);
}

char32_t codePointAt(QStringView text, qsizetype* i) {
    const QChar c = text.at(*i);
    ++*i;
    if (c.isHighSurrogate() && *i < text.size() && text.at(*i).isLowSurrogate())
        return QChar::surrogateToUcs4(c, text.at((*i)++));
    return c.unicode();
}

// Whether a grapheme cluster is shown as an emoji: an emoji presentation character not asked to
// be text, or an emoji whose cluster asks for emoji presentation (a variation selector, a skin
// tone or a joined part).
bool isEmojiCluster(QStringView cluster, char32_t* first) {
    qsizetype i = 0;
    const char32_t c = codePointAt(cluster, &i);
    *first = c;
    if (u_hasBinaryProperty(UChar32(c), UCHAR_EMOJI_PRESENTATION))
        return i >= cluster.size() || cluster.at(i).unicode() != kTextPresentation;
    if (!u_hasBinaryProperty(UChar32(c), UCHAR_EMOJI) && !u_hasBinaryProperty(UChar32(c), UCHAR_EXTENDED_PICTOGRAPHIC))
        return false;
    while (i < cluster.size())
        if (qualifiesAsEmoji(codePointAt(cluster, &i)))
            return true;
    return false;
}

// What the emoji of this machine's fonts gave in earlier runs (the emoji family's name, the fonts'
// advances, which characters they draw themselves, the pictures drawn last), so that a start
// measures and draws none of them again: loading the emoji font and decoding its pictures is
// most of what the first screen's emoji cost. Read from the cache folder on first use; what a run
// learns is written back a few seconds later and as the application quits. The fonts' files, the
// fontconfig configuration and caches, Qt's version and the screen's resolution make the file's
// fingerprint: a file of other fonts is not used.
class KeptEmoji {
public:
    static KeptEmoji& shared() {
        static KeptEmoji kept(KeptFile::defaultPath(QStringLiteral("emoji-facts")), currentFingerprint());
        return kept;
    }

    std::optional<QString> family() {
        QMutexLocker lock(&mutex_);
        return data_.family.isEmpty() ? std::nullopt : std::optional<QString>(data_.family);
    }
    std::optional<std::pair<qreal, qreal>> advances(const QString& fontKey) {
        QMutexLocker lock(&mutex_);
        const auto found = data_.advances.constFind(fontKey);
        return found == data_.advances.cend() ? std::nullopt : std::optional<std::pair<qreal, qreal>>(*found);
    }
    std::optional<bool> drawsItself(const QString& fontKey, char32_t c) {
        QMutexLocker lock(&mutex_);
        const auto font = data_.drawsItself.constFind(fontKey);
        if (font == data_.drawsItself.cend())
            return std::nullopt;
        const auto found = font->constFind(c);
        return found == font->cend() ? std::nullopt : std::optional<bool>(*found);
    }
    std::optional<EmojiPicture> picture(const QString& key) {
        QMutexLocker lock(&mutex_);
        const auto found = data_.pictures.constFind(key);
        if (found == data_.pictures.cend())
            return std::nullopt;
        // Drawn again: the last to go when the file is full. (Read once a run: the process's own
        // cache holds it from then on.)
        data_.recentPictures.removeOne(key);
        data_.recentPictures.prepend(key);
        return *found;
    }

    void learnFamily(const QString& family) {
        QMutexLocker lock(&mutex_);
        data_.family = family;
        changed();
    }
    void learnAdvances(const QString& fontKey, qreal emoji, qreal placeholder) {
        QMutexLocker lock(&mutex_);
        data_.advances.insert(fontKey, {emoji, placeholder});
        changed();
    }
    void learnDrawsItself(const QString& fontKey, char32_t c, bool draws) {
        QMutexLocker lock(&mutex_);
        data_.drawsItself[fontKey].insert(c, draws);
        changed();
    }
    void learnPicture(const QString& key, const EmojiPicture& picture) {
        QMutexLocker lock(&mutex_);
        if (picture.image.isNull())
            return;
        // The emoji drawn last, those of the first screens; a kept file stays small to read.
        while (data_.recentPictures.size() >= kMaxKeptPictures)
            data_.pictures.remove(data_.recentPictures.takeLast());
        data_.pictures.insert(key, picture);
        data_.recentPictures.prepend(key);
        changed();
    }

    void use(const QString& path) {
        QMutexLocker lock(&mutex_);
        path_ = path;
        data_ = read(path_, fingerprint_);
        dirty_ = false;
    }
    bool save() {
        QMutexLocker lock(&mutex_);
        if (!dirty_ || path_.isEmpty())
            return true;
        if (!KeptFile::write(path_, detail::encodeKeptEmoji(data_, fingerprint_)))
            return false;
        dirty_ = false;
        return true;
    }
    void forget() {
        QMutexLocker lock(&mutex_);
        data_ = {};
        dirty_ = false;
    }

private:
    static constexpr qsizetype kMaxKeptPictures = 64;
    static constexpr std::chrono::milliseconds kSaveDelay{5000};

    KeptEmoji(QString path, QString fingerprint) : path_(std::move(path)), fingerprint_(std::move(fingerprint)) {
        data_ = read(path_, fingerprint_);
    }

    static QString currentFingerprint() {
        QStringList parts{QString::fromLatin1(qVersion())};
        if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            if (const QScreen* screen = app->primaryScreen())
                parts << QString::number(screen->logicalDotsPerInchY());
        QStringList places = QStandardPaths::standardLocations(QStandardPaths::FontsLocation);
        places << QStringLiteral("/usr/share/fonts") << QStringLiteral("/usr/local/share/fonts")
               << QStringLiteral("/etc/fonts") << QStringLiteral("/etc/fonts/conf.d")
               << QStringLiteral("/var/cache/fontconfig")
               << QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                      QStringLiteral("/fontconfig")
               << QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                      QStringLiteral("/fontconfig");
        // The times alone: the same fonts seen from a home folder moved elsewhere are the same.
        for (const QString& place : std::as_const(places)) {
            const QFileInfo info(place);
            parts << (info.exists() ? QString::number(info.lastModified().toMSecsSinceEpoch()) : QStringLiteral("-"));
        }
        return parts.join(QChar(0x1F));
    }

    static detail::KeptEmojiData read(const QString& path, const QString& fingerprint) {
        return detail::decodeKeptEmoji(KeptFile::read(path), fingerprint).value_or(detail::KeptEmojiData{});
    }

    // Called with the mutex held.
    void changed() {
        if (dirty_)
            return;
        dirty_ = true;
        if (path_.isEmpty())
            return;
        platform::DispatchQueue::global(platform::QualityOfService::Background).asyncAfter(kSaveDelay, [] {
            KeptEmoji::shared().save();
        });
        if (!quitHooked_) {
            if (QCoreApplication* app = QCoreApplication::instance()) {
                quitHooked_ = true;
                QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { KeptEmoji::shared().save(); });
            }
        }
    }

    QMutex mutex_;
    QString path_;
    const QString fingerprint_;
    detail::KeptEmojiData data_;
    bool dirty_ = false;
    bool quitHooked_ = false;
};

// The text font's size and style in the family the system shows emoji in (fontconfig's "emoji"),
// which a text font falls back to for them. Asking for it directly spares a text font the search
// through its fallback families that an emoji would start.
QFont emojiFont(const QFont& font) {
    static const QString kFamily = [] {
        if (std::optional<QString> kept = KeptEmoji::shared().family())
            return *kept;
        QString named = QFontInfo(QFont(QStringLiteral("emoji"))).family();
        KeptEmoji::shared().learnFamily(named);
        return named;
    }();
    QFont emoji = font;
    emoji.setFamilies({kFamily});
    return emoji;
}

// Lays the layout's text out on one line, unwrapped, with the metrics status texts use.
QTextLine layOutOneLine(QTextLayout& layout) {
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setUseDesignMetrics(true);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    return line;
}

qreal naturalAdvance(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    const QTextLine line = layOutOneLine(layout);
    return line.isValid() ? line.naturalTextWidth() : 0;
}

// What is known of a font: its emoji advance, its placeholder's advance, and which candidate
// characters it draws itself. Measured once per font for the whole process.
struct FontFacts {
    qreal emojiAdvance = -1;
    qreal placeholderAdvance = -1;
    QHash<char32_t, bool> drawsItself;
};

class FontFactsCache {
public:
    static FontFactsCache& shared() {
        static FontFactsCache cache;
        return cache;
    }

    bool drawsItself(const QFont& font, char32_t c) {
        const QString key = font.key();
        {
            QMutexLocker lock(&mutex_);
            const FontFacts& facts = facts_[key];
            if (const auto known = facts.drawsItself.constFind(c); known != facts.drawsItself.cend())
                return *known;
        }
        // The font's own face, without its fallbacks (which a QFontMetrics would search).
        const std::optional<bool> kept = KeptEmoji::shared().drawsItself(key, c);
        const bool draws = kept ? *kept : QRawFont::fromFont(font).supportsCharacter(c);
        if (!kept)
            KeptEmoji::shared().learnDrawsItself(key, c, draws);
        QMutexLocker lock(&mutex_);
        facts_[key].drawsItself.insert(c, draws);
        return draws;
    }

    // The emoji's and the placeholder's advances.
    std::pair<qreal, qreal> advances(const QFont& font) {
        const QString key = font.key();
        {
            QMutexLocker lock(&mutex_);
            const FontFacts& facts = facts_[key];
            if (facts.emojiAdvance >= 0)
                return {facts.emojiAdvance, facts.placeholderAdvance};
        }
        qreal emoji = 0, placeholder = 0;
        if (const auto kept = KeptEmoji::shared().advances(key)) {
            std::tie(emoji, placeholder) = *kept;
        } else {
            emoji = naturalAdvance(QString::fromUcs4(&kReferenceEmoji, 1), emojiFont(font));
            placeholder = naturalAdvance(QString(QChar(kPlaceholder)), font);
            KeptEmoji::shared().learnAdvances(key, emoji, placeholder);
        }
        QMutexLocker lock(&mutex_);
        FontFacts& facts = facts_[key];
        facts.emojiAdvance = emoji;
        facts.placeholderAdvance = placeholder;
        return {emoji, placeholder};
    }

    void clear() {
        QMutexLocker lock(&mutex_);
        facts_.clear();
    }

private:
    QMutex mutex_;
    QHash<QString, FontFacts> facts_;
};

EmojiPicture renderEmoji(const QString& cluster, const QFont& font, qreal ratio) {
    QTextLayout layout(cluster, font);
    const QTextLine line = layOutOneLine(layout);
    EmojiPicture picture;
    if (!line.isValid())
        return picture;
    // A pixel of room on every side for glyphs that reach past their advance or line.
    constexpr int kMargin = 1;
    const int ascent = int(std::ceil(line.ascent()));
    const QSizeF size(std::ceil(line.naturalTextWidth()) + 2 * kMargin,
                      ascent + std::ceil(line.descent()) + 2 * kMargin);
    picture.image = QImage((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    picture.image.setDevicePixelRatio(ratio);
    picture.image.fill(Qt::transparent);
    picture.origin = QPointF(kMargin, kMargin + ascent);
    picture.advance = line.naturalTextWidth();
    QPainter painter(&picture.image);
    layout.draw(&painter, QPointF(kMargin, kMargin + ascent - line.ascent()));
    return picture;
}

class PictureCache {
public:
    static PictureCache& shared() {
        static PictureCache cache;
        return cache;
    }

    EmojiPicture find(const QString& cluster, const QFont& font, qreal ratio) {
        const QString key = cluster + QChar(0x1F) + font.key() + QChar(0x1F) + QString::number(ratio);
        {
            QMutexLocker lock(&mutex_);
            if (const EmojiPicture* kept = pictures_.object(key))
                return *kept;
        }
        EmojiPicture picture;
        if (std::optional<EmojiPicture> kept = KeptEmoji::shared().picture(key)) {
            picture = std::move(*kept);
        } else {
            picture = renderEmoji(cluster, emojiFont(font), ratio);
            KeptEmoji::shared().learnPicture(key, picture);
        }
        QMutexLocker lock(&mutex_);
        pictures_.insert(key, new EmojiPicture(picture), std::max<qsizetype>(1, picture.image.sizeInBytes()));
        return picture;
    }

    void clear() {
        QMutexLocker lock(&mutex_);
        pictures_.clear();
    }

private:
    // Some thousands of emoji at text sizes.
    static constexpr qsizetype kMaxBytes = 8 * 1024 * 1024;
    QMutex mutex_;
    QCache<QString, EmojiPicture> pictures_{kMaxBytes};
};

} // namespace

namespace detail {

namespace {
constexpr quint32 kKeptMagic = 0x4e454d31; // the file's format; a new one starts empty
} // namespace

QByteArray encodeKeptEmoji(const KeptEmojiData& data, const QString& fingerprint) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << kKeptMagic << fingerprint << data.family;
    out << quint32(data.advances.size());
    for (auto it = data.advances.cbegin(); it != data.advances.cend(); ++it)
        out << it.key() << double(it->first) << double(it->second);
    out << quint32(data.drawsItself.size());
    for (auto font = data.drawsItself.cbegin(); font != data.drawsItself.cend(); ++font) {
        out << font.key() << quint32(font->size());
        for (auto it = font->cbegin(); it != font->cend(); ++it)
            out << quint32(it.key()) << it.value();
    }
    // The pictures in the order of their last drawing, the last first.
    QStringList keys;
    for (const QString& key : data.recentPictures)
        if (data.pictures.contains(key) && !keys.contains(key))
            keys.append(key);
    for (auto it = data.pictures.cbegin(); it != data.pictures.cend(); ++it)
        if (!keys.contains(it.key()))
            keys.append(it.key());
    out << quint32(keys.size());
    for (const QString& key : std::as_const(keys)) {
        const EmojiPicture& picture = data.pictures[key];
        out << key << double(picture.origin.x()) << double(picture.origin.y()) << double(picture.advance);
        KeptFile::writePicture(out, picture.image);
    }
    return bytes;
}

std::optional<KeptEmojiData> decodeKeptEmoji(const QByteArray& bytes, const QString& fingerprint) {
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    QString kept;
    KeptEmojiData data;
    in >> magic >> kept >> data.family;
    if (in.status() != QDataStream::Ok || magic != kKeptMagic || kept != fingerprint)
        return std::nullopt;
    // Counts beyond what the bytes could hold are a damaged file.
    const auto plausible = [&](quint32 count) {
        return in.status() == QDataStream::Ok && count <= quint32(bytes.size());
    };
    quint32 count = 0;
    in >> count;
    if (!plausible(count))
        return std::nullopt;
    for (quint32 i = 0; i < count; ++i) {
        QString key;
        double emoji = 0, placeholder = 0;
        in >> key >> emoji >> placeholder;
        data.advances.insert(key, {emoji, placeholder});
    }
    in >> count;
    if (!plausible(count))
        return std::nullopt;
    for (quint32 i = 0; i < count; ++i) {
        QString key;
        quint32 characters = 0;
        in >> key >> characters;
        if (!plausible(characters))
            return std::nullopt;
        QHash<char32_t, bool>& draws = data.drawsItself[key];
        for (quint32 j = 0; j < characters; ++j) {
            quint32 c = 0;
            bool itself = false;
            in >> c >> itself;
            draws.insert(char32_t(c), itself);
        }
    }
    in >> count;
    if (!plausible(count))
        return std::nullopt;
    for (quint32 i = 0; i < count; ++i) {
        QString key;
        double x = 0, y = 0, advance = 0;
        in >> key >> x >> y >> advance;
        std::optional<QImage> image = KeptFile::readPicture(in, bytes.size());
        if (!image)
            return std::nullopt;
        EmojiPicture picture;
        picture.image = std::move(*image);
        picture.origin = QPointF(x, y);
        picture.advance = advance;
        data.pictures.insert(key, std::move(picture));
        data.recentPictures.append(key);
    }
    if (in.status() != QDataStream::Ok)
        return std::nullopt;
    return data;
}

void keepEmojiIn(const QString& path) {
    KeptEmoji::shared().use(path);
}

bool saveKeptEmoji() {
    return KeptEmoji::shared().save();
}

void forgetEmoji() {
    FontFactsCache::shared().clear();
    PictureCache::shared().clear();
    KeptEmoji::shared().forget();
}

std::vector<EmojiCandidate> emojiCandidates(QStringView text) {
    std::vector<EmojiCandidate> candidates;
    // ICU's clusters: Qt's split a flag that follows a pictograph into its two letters. One
    // iterator per thread, made once (making one reads its rules).
    thread_local std::unique_ptr<icu::BreakIterator> graphemes = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    if (!graphemes)
        return candidates;
    const icu::UnicodeString alias(false, reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
    graphemes->setText(alias);
    int start = graphemes->first();
    for (int end = graphemes->next(); end != icu::BreakIterator::DONE; end = graphemes->next()) {
        char32_t first = 0;
        // Plain characters need no lookup: emoji start beyond Latin-1 but for ©, ® and keycaps.
        const char16_t unit = text.at(start).unicode();
        if ((unit >= 0x2000 || end - start > 1) && isEmojiCluster(text.mid(start, end - start), &first))
            candidates.push_back({start, end - start, first});
        start = end;
    }
    // The iterator keeps the string it reads; the alias must not outlive the text.
    static const icu::UnicodeString kNothing;
    graphemes->setText(kNothing);
    return candidates;
}

bool fontDrawsItself(const QFont& font, char32_t codePoint) {
    return FontFactsCache::shared().drawsItself(font, codePoint);
}

} // namespace detail

bool mayHoldEmoji(QStringView text) {
    // Every emoji cluster holds a unit from U+2000 on (a surrogate, a symbol, or the U+FE0F of a
    // keycap or of a presented ©); most texts hold none.
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x2000; });
}

QString emojiStandIn(const QString& text, const std::vector<EmojiCluster>& clusters) {
    QString standIn = text;
    for (const EmojiCluster& cluster : clusters) {
        standIn[cluster.start] = QChar(kPlaceholder);
        for (int i = 1; i < cluster.length; ++i)
            standIn[cluster.start + i] = QChar(kFiller);
    }
    return standIn;
}

qreal emojiAdvance(const QFont& font) {
    return FontFactsCache::shared().advances(font).first;
}

QList<QTextLayout::FormatRange> emojiFormats(const std::vector<EmojiCluster>& clusters) {
    QList<QTextLayout::FormatRange> formats;
    formats.reserve(qsizetype(clusters.size()));
    for (const EmojiCluster& cluster : clusters) {
        const auto [emoji, placeholder] = FontFactsCache::shared().advances(cluster.font);
        QFont spaced = cluster.font;
        spaced.setLetterSpacing(QFont::AbsoluteSpacing, emoji - placeholder);
        QTextCharFormat format;
        format.setFont(spaced);
        // The fillers keep the text's font: they have no advance to stretch.
        formats.append({cluster.start, 1, format});
    }
    return formats;
}

EmojiPicture emojiPicture(const QString& cluster, const QFont& font, qreal devicePixelRatio) {
    return PictureCache::shared().find(cluster, font, devicePixelRatio);
}

void drawEmoji(QPainter& painter, const QTextLayout& layout, const QString& text,
               const std::vector<EmojiCluster>& clusters, int visibleLength) {
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPointF shift(painter.transform().dx(), painter.transform().dy());
    for (const EmojiCluster& cluster : clusters) {
        if (cluster.start >= visibleLength)
            break;
        const QTextLine line = layout.lineForTextPosition(cluster.start);
        if (!line.isValid())
            continue;
        const qreal from = line.cursorToX(cluster.start);
        const qreal to = line.cursorToX(cluster.start + cluster.length);
        const qreal box = std::abs(to - from);
        const EmojiPicture picture = emojiPicture(text.mid(cluster.start, cluster.length), cluster.font, ratio);
        if (picture.image.isNull())
            continue;
        // On whole device pixels, where the glyph of the emoji would have been drawn.
        const QPointF baseline =
            QPointF(std::floor(shift.x() + std::min(from, to)), std::round(shift.y() + line.y() + line.ascent())) -
            shift;
        if (picture.advance <= box + 0.5) {
            painter.drawImage(baseline - picture.origin, picture.image);
            continue;
        }
        // A sequence the emoji font lacks falls apart into several pictures: shrink it into its box.
        const qreal scale = box / picture.advance;
        const QSizeF size = picture.image.deviceIndependentSize() * scale;
        painter.drawImage(QRectF(baseline - picture.origin * scale, size), picture.image);
    }
}

} // namespace nuvra::kit
