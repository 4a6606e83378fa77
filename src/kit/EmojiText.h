#pragma once

#include <QByteArray>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QTextLayout>
#include <optional>
#include <utility>
#include <vector>

namespace nuvra::kit {

// Colour emoji kept out of Qt's text shaping.
//
// Qt's FreeType engine keeps no glyph cache for a bitmap font drawn at a size it does not hold (a
// colour emoji font), so every measuring and every drawing of such an emoji decodes its picture
// again. Texts are therefore laid out with each colour emoji replaced by a stand-in of the same
// UTF-16 length and of the emoji's advance, and the emoji are drawn over the stand-ins from a
// process-wide cache of pictures, each rendered once.
//
// Everything here may run on any thread (texts are measured on worker threads too). What is
// learnt of a font (its emoji advance, which characters it draws itself) is kept for the process;
// pictures are kept in a cache bounded by their bytes.

// A grapheme cluster drawn as a colour emoji: its UTF-16 range in the text and the font it is
// drawn with.
struct EmojiCluster {
    int start = 0;
    int length = 0;
    QFont font;
};

// The clusters of a text that are emoji (an emoji presentation character, or an emoji followed by
// U+FE0F, a skin tone or a joined part; flags, keycaps and joined sequences are one cluster each)
// and that the font at their position draws from a fallback font, as its own font lacks them. A
// character the text font draws itself stays text, as it looks the same as without this.
// fontAt(position) gives the font of a position.
template <class FontAt>
std::vector<EmojiCluster> findEmojiClusters(QStringView text, FontAt fontAt);

// Whether the text may hold an emoji at all; a cheap test before the cluster search.
bool mayHoldEmoji(QStringView text);

// The text with each cluster replaced by a placeholder character followed by zero-width fillers
// that join it into one grapheme and keep the line breaks an emoji allows around it.
QString emojiStandIn(const QString& text, const std::vector<EmojiCluster>& clusters);

// Formats that give each placeholder the advance of an emoji of its font (the same for every
// emoji of a font). They go after the text's own formats, which they override.
QList<QTextLayout::FormatRange> emojiFormats(const std::vector<EmojiCluster>& clusters);

// The advance of a colour emoji in a font: that of the family the system shows emoji in
// (fontconfig's "emoji"), at the font's size and style.
qreal emojiAdvance(const QFont& font);

// Draws the clusters of a text laid out from its stand-in, each over its placeholder.
void drawEmoji(QPainter& painter, const QTextLayout& layout, const QString& text,
               const std::vector<EmojiCluster>& clusters, int visibleLength);

// One emoji rendered once: the image (device pixel ratio set) and the point of it that lies on
// the baseline at the start of the advance, in device-independent pixels.
struct EmojiPicture {
    QImage image;
    QPointF origin;
    qreal advance = 0;
};
// The picture of an emoji cluster in a font at a device pixel ratio, from the shared bounded cache.
EmojiPicture emojiPicture(const QString& cluster, const QFont& font, qreal devicePixelRatio);

namespace detail {
struct EmojiCandidate {
    int start = 0;
    int length = 0;
    char32_t first = 0;
};
std::vector<EmojiCandidate> emojiCandidates(QStringView text);
bool fontDrawsItself(const QFont& font, char32_t codePoint);

// What is kept of the emoji between runs, by font key (pictures by cluster, font key and ratio).
struct KeptEmojiData {
    QString family;
    QHash<QString, std::pair<qreal, qreal>> advances; // the emoji's and the placeholder's
    QHash<QString, QHash<char32_t, bool>> drawsItself;
    QHash<QString, EmojiPicture> pictures;
    QStringList recentPictures; // the pictures' keys, the one drawn last first
};
// The kept file's bytes, and back; none for a file of another fingerprint or one cut short.
QByteArray encodeKeptEmoji(const KeptEmojiData& data, const QString& fingerprint);
std::optional<KeptEmojiData> decodeKeptEmoji(const QByteArray& bytes, const QString& fingerprint);
// The process keeps its emoji in `path` from now on, taking what the file holds (tests).
void keepEmojiIn(const QString& path);
// Writes what was learnt since the file was read; whether the file holds it.
bool saveKeptEmoji();
// Forgets the facts and pictures held in memory, the file's included (tests).
void forgetEmoji();
} // namespace detail

template <class FontAt>
std::vector<EmojiCluster> findEmojiClusters(QStringView text, FontAt fontAt) {
    std::vector<EmojiCluster> clusters;
    if (!mayHoldEmoji(text))
        return clusters;
    for (const detail::EmojiCandidate& candidate : detail::emojiCandidates(text)) {
        QFont font = fontAt(candidate.start);
        if (!detail::fontDrawsItself(font, candidate.first))
            clusters.push_back({candidate.start, candidate.length, std::move(font)});
    }
    return clusters;
}

} // namespace nuvra::kit
