#include "model/TextPositions.h"

#include <QTextBoundaryFinder>
#include <gtest/gtest.h>

using namespace nuvra::model;

namespace {

qsizetype segmentedCount(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

// The fast paths (one unit or one scalar per character) must agree with real segmentation.
TEST(TextPositions, CountsAgreeWithSegmentation) {
    const char* texts[] = {
        "plain ascii", "line\r\nbreak", "caf\xC3\xA9 d\xC3\xA9j\xC3\xA0", "Cafe\xCC\x81 LINK", "\xE6\x9D\xB1\xE4\xBA\xAC \xE3\x81\x82",
        "\xF0\x9F\x98\x80 smile", "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD skin", "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA flag",
        "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7 family", "\xE2\x9D\xA4\xEF\xB8\x8F heart",
        "\xE1\x84\x80\xE1\x85\xA1 jamo", "\xE0\xB8\x81\xE0\xB8\xB3 thai", "\xF0\x9D\x90\x81old \xE2\x80\x94 \xE2\x80\xA6",
    };
    for (const char* utf8 : texts) {
        const QString text = QString::fromUtf8(utf8);
        SCOPED_TRACE(utf8);
        EXPECT_EQ(text::characterCount(text), segmentedCount(text));
        // After n characters: the same cut as segmentation gives.
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
        for (qsizetype n = 1; n <= segmentedCount(text); ++n)
            EXPECT_EQ(text::offsetAfterCharacters(text, n), finder.toNextBoundary()) << n;
        EXPECT_EQ(text::offsetAfterCharacters(text, 1000), text.size());
    }
}

TEST(TextPositions, ScalarsCountSurrogatePairsOnce) {
    const QString text = QString::fromUtf8("a\xF0\x9F\x98\x80" "b");
    EXPECT_EQ(text::scalarCount(text), 3);
    EXPECT_EQ(text::offsetAfterScalars(text, 2), 3);
    EXPECT_EQ(text::offsetAfterScalars(text, 9), 4);
}

}  // namespace
