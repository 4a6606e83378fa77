// Colour emoji are laid out as stand-ins and drawn from pictures; the texts around them must lay
// out, break, hit-test and elide as they would with the emoji shaped by Qt.

#include "kit/EmojiText.h"
#include "kit/RichTextView.h"
#include "kit/TextLayoutCache.h"

#include <QDataStream>
#include <QFile>
#include <QFontMetricsF>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <thread>
#include <tuple>

using namespace nuvra::kit;

namespace {

// The size is set in pixels, not points, so measured widths do not follow the screen's resolution.
// Each call builds an equal font, which lets texts laid out by different helpers be compared.
QFont textFont() {
    QFont font;
    font.setPixelSize(15);
    return font;
}

// Gives each cluster as (start, length), counted in UTF-16 units. An emoji above U+FFFF takes two
// units, so "a 🎉 b" gives {2, 2}. The callback returns the same font for every position.
std::vector<std::pair<int, int>> clustersOf(const QString& text) {
    std::vector<std::pair<int, int>> ranges;
    for (const EmojiCluster& cluster : findEmojiClusters(text, [](int) { return textFont(); }))
        ranges.emplace_back(cluster.start, cluster.length);
    return ranges;
}

// The text laid out by Qt with the emoji shaped, as it was before the stand-ins.
std::unique_ptr<QTextLayout> shapedLayout(const QString& text, int width) {
    // The wrap mode and the unrounded design metrics decide where lines end, so the reference is
    // only comparable while both options match those of the layout under test.
    auto layout = std::make_unique<QTextLayout>(text, textFont());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setUseDesignMetrics(true);
    layout->setTextOption(option);
    layout->beginLayout();
    // Each line needs its width before the next is created, because the width decides where the
    // next one starts. An invalid line means that the text is used up. Lines get no positions
    // here, so only their breaks and horizontal measures are of use.
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine())
        line.setLineWidth(width);
    layout->endLayout();
    return layout;
}

// Two layouts of one text break alike exactly when these lists are equal, and a failed comparison
// prints where they part.
std::vector<int> lineStarts(const QTextLayout& layout) {
    std::vector<int> starts;
    for (int i = 0; i < layout.lineCount(); ++i)
        starts.push_back(layout.lineAt(i).textStart());
    return starts;
}

// Looks at the distance between the strongest and the weakest channel. Black, white and the greys
// between them have 0, while pure blue has 255; a pale (200, 180, 150) has 50 and does not count.
bool isColourful(QRgb pixel) {
    const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
    return std::max({r, g, b}) - std::min({r, g, b}) > 60;
}

// The area is in image pixels and is clipped to the image. QRect's right() and bottom() name the
// last column and row inside it, hence the <= in both loops.
int colourfulPixels(const QImage& image, const QRect& area) {
    int count = 0;
    for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); ++y)
        for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); ++x)
            count += isColourful(image.pixel(x, y)) ? 1 : 0;
    return count;
}

// A file that cannot be opened gives an empty array, just as an empty file does; the callers
// notice when decoding fails.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The fingerprint a kept file was written with: the process's own, for a file it wrote.
QString fingerprintOf(const QByteArray& bytes) {
    // The fingerprint follows the magic number, which has to be read first to reach it. The fixed
    // stream version keeps the string's reading the same whichever Qt 6 is built with.
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    QString fingerprint;
    in >> magic >> fingerprint;
    return fingerprint;
}

} // namespace

TEST(EmojiText, FindsTheClustersShownAsColourEmoji) {
    struct Case {
        const char* name;
        QString text;
        std::vector<std::pair<int, int>> clusters;
    };
    // Lengths add up from UTF-16 units: the family is three emoji of two units and two joiners of
    // one, 3 × 2 + 2 = 8. Regional letters pair up from the start of their run, so three of them
    // give a flag {0, 4} and a lone letter {4, 2}.
    const std::vector<Case> cases = {
        {"plain text", QStringLiteral("plain text, 100% ok"), {}},
        {"CJK", QString::fromUtf8("東京 ありがとう"), {}},
        {"one emoji between words", QString::fromUtf8("a \U0001F389 b"), {{2, 2}}},
        {"emoji at the end", QString::fromUtf8("done \U0001F389"), {{5, 2}}},
        {"two in a row", QString::fromUtf8("\U0001F389\U0001F33B"), {{0, 2}, {2, 2}}},
        {"skin tone", QString::fromUtf8("\U0001F44D\U0001F3FD!"), {{0, 4}}},
        {"flag pair", QString::fromUtf8("\U0001F1E9\U0001F1EA"), {{0, 4}}},
        {"flag after a pictograph", QString::fromUtf8("\U0001F33B\U0001F1E9\U0001F1EA"), {{0, 2}, {2, 4}}},
        {"odd letter after a flag", QString::fromUtf8("\U0001F1E9\U0001F1EA\U0001F1EB"), {{0, 4}, {4, 2}}},
        {"two flags", QString::fromUtf8("\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7"), {{0, 4}, {4, 4}}},
        {"joined family", QString::fromUtf8("\U0001F468\u200D\U0001F469\u200D\U0001F467 x"), {{0, 8}}},
        {"text default with selector", QString::fromUtf8("\U0001F5E8\uFE0F"), {{0, 3}}},
        {"text default alone stays text", QString::fromUtf8("\U0001F5E8 \u00A9 \u2665 1"), {}},
        // The text font draws the digit itself, so the keycap stays text, as before.
        {"keycap", QString::fromUtf8("1\uFE0F\u20E3"), {}},
        {"emoji asked to be text", QString::fromUtf8("\U0001F389\uFE0E"), {}},
        // The text font draws these itself (as before): they stay text.
        {"in the text font", QString::fromUtf8("\U0001F600 \u2764\uFE0F"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(clustersOf(c.text), c.clusters);
    }
}

TEST(EmojiText, KeepsPositionsAdvancesAndLineBreaksOfTheShapedText) {
    // Holds one cluster each of a plain emoji, a skin tone, a flag and a joined family, then ten
    // sunflowers: 14 in all. No spaces stand between the sunflowers, so narrow widths have to
    // break between emoji.
    const QString text = QString::fromUtf8(
        "go \U0001F389 team \U0001F44D\U0001F3FD\U0001F1E9\U0001F1EA and \U0001F468\u200D\U0001F469\u200D\U0001F467 "
        "\U0001F33B\U0001F33B\U0001F33B\U0001F33B\U0001F33B\U0001F33B\U0001F33B\U0001F33B\U0001F33B\U0001F33B end");
    const AttributedText attributed(text, {textFont(), Qt::black, 0});
    const auto emoji = findEmojiClusters(text, [](int) { return textFont(); });
    ASSERT_EQ(emoji.size(), 14u);

    const LaidOutText wide = layOutText(attributed, {}, 2000);
    ASSERT_EQ(wide.layout->text().size(), text.size()) << "every UTF-16 position stays";
    const QTextLine line = wide.layout->lineAt(0);
    // The advance of a single emoji serves for all clusters: a flag or a family must take the
    // width of one picture, not the sum of its parts.
    const qreal shapedAdvance = QFontMetricsF(textFont()).horizontalAdvance(QString::fromUtf8("\U0001F389"));
    for (const EmojiCluster& cluster : emoji) {
        SCOPED_TRACE(cluster.start);
        EXPECT_NEAR(line.cursorToX(cluster.start + cluster.length) - line.cursorToX(cluster.start), shapedAdvance,
                    0.01);
    }
    const auto shaped = shapedLayout(text, 2000);
    EXPECT_NEAR(line.naturalTextWidth(), shaped->lineAt(0).naturalTextWidth(), 0.05);
    // This is the position of the "e" in "end". An error in the width of any emoji before it adds
    // up here, even one too small to show in a single cluster.
    EXPECT_NEAR(line.cursorToX(text.size() - 3), shaped->lineAt(0).cursorToX(text.size() - 3), 0.05)
        << "the text after the emoji sits where it did";

    // Narrow widths break the lines where the shaped text breaks them, emoji at line ends included.
    for (int width : {40, 61, 90, 120, 157, 200, 260}) {
        SCOPED_TRACE(width);
        const LaidOutText laid = layOutText(attributed, {}, width);
        // The reference is laid out anew for each width; only the breaks are compared, since the
        // layouts draw their emoji differently.
        const auto reference = shapedLayout(text, width);
        EXPECT_EQ(lineStarts(*laid.layout), lineStarts(*reference));
        EXPECT_EQ(laid.lineCount, reference->lineCount());
    }
}

TEST(EmojiText, ElidesOneLineBetweenClustersAndKeepsTheEmojiBeforeTheCut) {
    const QString text = QString::fromUtf8("\U0001F33B sunny \U0001F1E9\U0001F1EA days and more days to come");
    const AttributedText attributed(text, {textFont(), Qt::black, 0});
    // The 1 limits the layout to one line. With room for everything nothing is cut, so the shown
    // text equals the original and has no ellipsis.
    const LaidOutText whole = layOutText(attributed, {QColor(), 1}, 2000);
    EXPECT_EQ(whole.visibleLength, text.size());
    EXPECT_EQ(whole.shownText, text);
    for (int width : {30, 70, 95, 110, 150}) {
        SCOPED_TRACE(width);
        const LaidOutText laid = layOutText(attributed, {QColor(), 1}, width);
        // Makes sure that this width really cuts the text; the checks that follow are about a cut
        // text.
        ASSERT_LT(laid.visibleLength, text.size());
        EXPECT_EQ(laid.shownText, text.left(laid.visibleLength) + QChar(0x2026));
        // The ellipsis counts towards the width, so the cut must leave room for it. The 0.01
        // allows for rounding.
        EXPECT_LE(laid.layout->lineAt(0).naturalTextWidth(), width + 0.01);
        // The flag covers units 9 to 13: a cut at 11 would leave half of it, one regional letter,
        // before the ellipsis.
        for (const EmojiCluster& cluster : laid.emoji)
            EXPECT_LE(cluster.start + cluster.length, laid.visibleLength) << "no cluster is cut";
    }
    EXPECT_EQ(layOutText(attributed, {QColor(), 1}, 130).emoji.size(), 2u) << "the sun and the flag fit";
}

TEST(EmojiText, ALinkAfterEmojiHitTestsAndTheEmojiShowInColour) {
    // "@ann" at 14-18, after a flag and a thumb with a skin tone; a link "🎉go" at 19-23.
    const QString text = QString::fromUtf8("hi \U0001F1E9\U0001F1EA \U0001F44D\U0001F3FD! @ann \U0001F389go");
    AttributedText attributed(text, {textFont(), Qt::black, 0});
    attributed.addLink(14, 18, QStringLiteral("user://ann"));
    attributed.addLink(19, 23, QStringLiteral("hashtag://go"));
    RichTextView view;
    view.setAttributedText(attributed);
    // Blue passes isColourful() while black text and the white background do not, so colour in the
    // picture can come only from links and emoji.
    view.setLinkColor(Qt::blue);
    view.setOpaqueBackground(Qt::white);
    // The view gets the height it asks for at this width, so no part of the line is cut off from
    // clicks or from the grabbed picture.
    view.resize(400, view.heightForWidth(400));
    view.show();

    // Taken from the view's own layout at its present width, so that the points worked out below
    // match what the view draws and hit-tests.
    const QTextLine line = view.layoutFor(view.width()).layout->lineAt(0);
    // Aims at the middle of a range, well away from its edges, where rounding to whole pixels
    // could hit the neighbouring character.
    const auto centre = [&](int start, int end) {
        return QPoint(int((line.cursorToX(start) + line.cursorToX(end)) / 2), int(line.y() + line.height() / 2));
    };
    QSignalSpy taps(&view, &RichTextView::linkTapped);
    QTest::mouseClick(&view, Qt::LeftButton, {}, centre(14, 18));
    ASSERT_EQ(taps.size(), 1);
    EXPECT_EQ(taps.at(0).at(0).toString(), QStringLiteral("user://ann"));
    // Units 19 to 21 are the emoji alone, so this click lands on the picture and not on the "go"
    // behind it.
    QTest::mouseClick(&view, Qt::LeftButton, {}, centre(19, 21));
    ASSERT_EQ(taps.size(), 2) << "an emoji inside a link is part of it";
    EXPECT_EQ(taps.at(1).at(0).toString(), QStringLiteral("hashtag://go"));
    // The click point is in the middle of a cluster of four units, yet the answer must be its
    // first unit, 8, and not a position inside it.
    EXPECT_EQ(characterAt(*view.layoutFor(view.width()).layout, centre(8, 12)), 8) << "the thumb's cluster";

    const QImage image = view.grab().toImage();
    // A QRect made from two points includes both corners, so 1 is taken off the right and bottom
    // to keep out the neighbour's first column. The boxes are in the view's units and serve as
    // image pixels, which agrees at a device pixel ratio of 1.
    const auto box = [&](int start, int end) {
        return QRect(QPoint(int(line.cursorToX(start)), int(line.y())),
                     QPoint(int(line.cursorToX(end)) - 1, int(line.y() + line.height()) - 1));
    };
    for (const auto& [start, end] : std::vector<std::pair<int, int>>{{3, 7}, {8, 12}, {19, 21}}) {
        SCOPED_TRACE(start);
        EXPECT_GT(colourfulPixels(image, box(start, end)), 20) << "a colour emoji is drawn there";
    }
    // The counter-check: plain text must give no colourful pixel, or the counts above would prove
    // nothing about the emoji.
    EXPECT_EQ(colourfulPixels(image, box(0, 2)), 0) << "black text on white";
    EXPECT_GT(colourfulPixels(image, box(14, 18)), 20) << "the blue link";
}

// Texts are measured on worker threads while the main thread paints: the shared caches of font
// facts and pictures must give every thread the same answers. Each thread makes its own font from
// the font's description, as the text metrics cache's workers do: a QFont and its copies share
// one private part, whose engine cache Qt fills without a lock.
TEST(EmojiText, LaysOutAndDrawsFromSeveralThreadsAtOnce) {
    QFont font = textFont();
    font.setPixelSize(23); // a size no other test measured, so the threads fill the caches together
    // The threads share this string instead of the font, and each builds a QFont of its own from
    // it.
    const QString description = font.toString();
    const QString text = QString::fromUtf8("\U0001F33B sun \U0001F1EB\U0001F1F7 \U0001F44D\U0001F3FF and words");
    std::vector<std::thread> threads;
    // Both vectors have their full size before the threads start, and each thread writes only to
    // its own element, so the results need no lock.
    std::vector<std::vector<qreal>> advances(4);
    std::vector<int> pictures(4, 0);
    for (size_t t = 0; t < advances.size(); ++t)
        threads.emplace_back([&, t] {
            QFont own;
            own.fromString(description);
            const AttributedText attributed(text, {own, Qt::black, 0});
            for (int round = 0; round < 20; ++round) {
                const LaidOutText laid = layOutText(attributed, {}, 120);
                const QTextLine line = laid.layout->lineAt(0);
                // The text begins with the sunflower at units 0 to 2, so this distance is the
                // advance of one emoji.
                advances[t].push_back(line.cursorToX(2) - line.cursorToX(0));
                // The scale alternates between 1 and 2, so the threads ask for both sizes of each
                // picture at about the same time. A null picture adds nothing to the count.
                for (const EmojiCluster& cluster : laid.emoji)
                    pictures[t] += emojiPicture(text.mid(cluster.start, cluster.length), cluster.font, 1 + round % 2)
                                           .image.isNull()
                                       ? 0
                                       : 1;
            }
        });
    // The results are read only once every thread has finished.
    for (std::thread& thread : threads)
        thread.join();
    const qreal expected = emojiAdvance(font);
    for (size_t t = 0; t < advances.size(); ++t) {
        SCOPED_TRACE(t);
        // Three clusters, the sun, the flag and the thumb, in each of 20 rounds: 60 pictures, none
        // of them null.
        EXPECT_EQ(pictures[t], 20 * 3);
        for (const qreal advance : advances[t])
            EXPECT_NEAR(advance, expected, 0.01);
    }
}

// What a run learns of the emoji is kept for the next: the next start measures and draws the same
// emoji as a start that learns them again, and a file of other fonts or a damaged one is not used.
TEST(EmojiText, EmojiKeptBetweenRunsAreThoseMeasured) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("emoji-facts"));
    // Emoji are forgotten before the first measuring, so that it does not rest on what earlier
    // tests in this process learned.
    detail::keepEmojiIn(path);
    detail::forgetEmoji();
    const QFont font = textFont();
    const QString text = QString::fromUtf8("sun \U0001F33B and \U0001F44D\U0001F3FD");
    // Asks for everything the file is to hold, in the same way for both runs: the clusters, the
    // advance and the pictures at scale 2.
    const auto measure = [&] {
        const std::vector<EmojiCluster> clusters = findEmojiClusters(text, [&](int) { return font; });
        std::vector<EmojiPicture> pictures;
        for (const EmojiCluster& cluster : clusters)
            pictures.push_back(emojiPicture(text.mid(cluster.start, cluster.length), cluster.font, 2));
        return std::make_tuple(clusters.size(), emojiAdvance(font), pictures);
    };
    const auto [measuredCount, measuredAdvance, measuredPictures] = measure();
    ASSERT_EQ(measuredCount, 2u);
    ASSERT_TRUE(detail::saveKeptEmoji());

    // Stands in for a new start: what is in memory goes first, then the file just saved is named
    // again.
    detail::forgetEmoji();
    detail::keepEmojiIn(path);
    const auto [keptCount, keptAdvance, keptPictures] = measure();
    // Equal answers alone do not show that the file was read, since measuring again would give
    // them too. The altered file further down settles that.
    EXPECT_EQ(keptCount, measuredCount);
    EXPECT_DOUBLE_EQ(keptAdvance, measuredAdvance);
    ASSERT_EQ(keptPictures.size(), measuredPictures.size());
    for (size_t i = 0; i < keptPictures.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(keptPictures[i].image, measuredPictures[i].image);
        EXPECT_DOUBLE_EQ(keptPictures[i].image.devicePixelRatio(), 2.0);
        EXPECT_EQ(keptPictures[i].origin, measuredPictures[i].origin);
        EXPECT_DOUBLE_EQ(keptPictures[i].advance, measuredPictures[i].advance);
    }

    // What the file holds is what a start uses: a fact changed in it shows.
    const QByteArray bytes = readFile(path);
    const QString fingerprint = fingerprintOf(bytes);
    QFile probe(path + QStringLiteral(".probe"));
    ASSERT_TRUE(probe.open(QIODevice::WriteOnly));
    std::optional<detail::KeptEmojiData> data = detail::decodeKeptEmoji(bytes, fingerprint);
    ASSERT_TRUE(data);
    // Checked first because operator[] would quietly add an entry for a missing key, and the
    // changed advance would then prove nothing.
    ASSERT_TRUE(data->advances.contains(font.key()));
    // No emoji in a 15 pixel font is 42 wide, so that answer can only come from the file.
    data->advances[font.key()].first = 42;
    probe.write(detail::encodeKeptEmoji(*data, fingerprint));
    // Closing writes out what is still buffered; the file must be complete before it is named
    // below.
    probe.close();
    detail::forgetEmoji();
    detail::keepEmojiIn(probe.fileName());
    EXPECT_DOUBLE_EQ(emojiAdvance(font), 42);

    EXPECT_FALSE(detail::decodeKeptEmoji(bytes, fingerprint + QStringLiteral("other fonts")));
    // Cuts inside the four-byte magic number, in the middle, and just one byte before the end:
    // each must be refused as a whole, not read in part.
    for (const qsizetype cut : {qsizetype(3), bytes.size() / 2, bytes.size() - 1}) {
        SCOPED_TRACE(cut);
        EXPECT_FALSE(detail::decodeKeptEmoji(bytes.left(cut), fingerprint));
    }
    // The rest of the program keeps nothing of this folder.
    detail::forgetEmoji();
    // The folder is removed when this test ends, so later tests must not go on with a path inside
    // it.
    detail::keepEmojiIn(QString());
}

// A full file keeps the pictures drawn last: the emoji of today's first screens replace older ones.
TEST(EmojiText, AFullKeptFileKeepsThePicturesDrawnLast) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("emoji-facts"));
    detail::keepEmojiIn(path);
    detail::forgetEmoji();
    std::vector<QString> drawn;
    // Draws 80 different emoji, U+1F600 to U+1F64F, one after another, so their order in the
    // vector is the order of use.
    for (char32_t c = 0x1F600; c < 0x1F600 + 80; ++c) {
        drawn.push_back(QString::fromUcs4(&c, 1));
        ASSERT_FALSE(emojiPicture(drawn.back(), textFont(), 1).image.isNull());
    }
    ASSERT_TRUE(detail::saveKeptEmoji());
    const QByteArray bytes = readFile(path);
    const std::optional<detail::KeptEmojiData> kept = detail::decodeKeptEmoji(bytes, fingerprintOf(bytes));
    ASSERT_TRUE(kept);
    // A key starts with the cluster's text and a separator. Matching the separator too keeps an
    // emoji from being taken for a longer cluster that begins with it, such as one with a skin
    // tone.
    const auto keeps = [&](const QString& cluster) {
        return std::any_of(kept->pictures.keyBegin(), kept->pictures.keyEnd(),
                           [&](const QString& key) { return key.startsWith(cluster + QChar(0x1F)); });
    };
    // The bounds are loose on purpose of the check: more than a handful is kept, yet fewer than
    // the 80 drawn, so something had to go.
    EXPECT_GT(kept->pictures.size(), 16);
    EXPECT_LT(kept->pictures.size(), qsizetype(drawn.size()));
    EXPECT_TRUE(keeps(drawn.back()));
    EXPECT_FALSE(keeps(drawn.front()));
    // The list of recent pictures names as many as are kept, with the newest first.
    ASSERT_EQ(kept->recentPictures.size(), kept->pictures.size());
    EXPECT_TRUE(kept->recentPictures.front().startsWith(drawn.back()));
    detail::forgetEmoji();
    detail::keepEmojiIn(QString());
}
