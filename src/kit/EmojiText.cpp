#include "kit/EmojiText.h"

#include <QCache>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QMutex>
#include <QPaintDevice>
#include <QRawFont>
#include <algorithm>
#include <cmath>
#include <memory>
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

// The text font's size and style in the family the system shows emoji in (fontconfig's "emoji"),
// which a text font falls back to for them. Asking for it directly spares a text font the search
// through its fallback families that an emoji would start.
QFont emojiFont(const QFont& font) {
    static const QString family = QFontInfo(QFont(QStringLiteral("emoji"))).family();
    QFont emoji = font;
    emoji.setFamilies({family});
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
        const bool draws = QRawFont::fromFont(font).supportsCharacter(c);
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
        const qreal emoji = naturalAdvance(QString::fromUcs4(&kReferenceEmoji, 1), emojiFont(font));
        const qreal placeholder = naturalAdvance(QString(QChar(kPlaceholder)), font);
        QMutexLocker lock(&mutex_);
        FontFacts& facts = facts_[key];
        facts.emojiAdvance = emoji;
        facts.placeholderAdvance = placeholder;
        return {emoji, placeholder};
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
        EmojiPicture picture = renderEmoji(cluster, emojiFont(font), ratio);
        QMutexLocker lock(&mutex_);
        pictures_.insert(key, new EmojiPicture(picture), std::max<qsizetype>(1, picture.image.sizeInBytes()));
        return picture;
    }

private:
    // Some thousands of emoji at text sizes.
    static constexpr qsizetype kMaxBytes = 8 * 1024 * 1024;
    QMutex mutex_;
    QCache<QString, EmojiPicture> pictures_{kMaxBytes};
};

} // namespace

namespace detail {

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
    static const icu::UnicodeString nothing;
    graphemes->setText(nothing);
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
