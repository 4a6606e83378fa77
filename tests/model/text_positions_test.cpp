#include "model/TextPositions.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace nuvra::model;

namespace {

struct BreakCase {
    QString line;
    QString text;
    QList<qsizetype> boundaries; // UTF-16 offsets after each character
};

// The cases of the Unicode grapheme break test file: code points with "÷" (break) or "×" (no
// break) between them.
QList<BreakCase> graphemeBreakCases() {
    QFile file(QStringLiteral(NUVRA_GRAPHEME_BREAK_TEST));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<BreakCase> cases;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine());
        const QString body = line.section(QLatin1Char('#'), 0, 0).trimmed();
        if (body.isEmpty())
            continue;
        BreakCase c{line.trimmed(), {}, {}};
        for (const QString& token : body.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (token == QStringLiteral("\u00F7")) {
                if (!c.text.isEmpty())
                    c.boundaries.append(c.text.size());
            } else if (token != QStringLiteral("\u00D7")) {
                const char32_t codePoint = token.toUInt(nullptr, 16);
                c.text += QString::fromUcs4(&codePoint, 1);
            }
        }
        cases.append(c);
    }
    return cases;
}

// Counting characters, and cutting after n of them, agree with every case of the Unicode test
// file, through the fast paths and the full segmentation alike.
TEST(TextPositions, CharactersAreExtendedGraphemeClusters) {
    const QList<BreakCase> cases = graphemeBreakCases();
    ASSERT_GT(cases.size(), 500) << NUVRA_GRAPHEME_BREAK_TEST;
    for (const BreakCase& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        ASSERT_EQ(text::characterCount(c.text), c.boundaries.size());
        for (qsizetype n = 1; n <= c.boundaries.size(); ++n)
            EXPECT_EQ(text::offsetAfterCharacters(c.text, n), c.boundaries[n - 1]) << n;
        EXPECT_EQ(text::offsetAfterCharacters(c.text, 1000), c.text.size());
    }
}

TEST(TextPositions, ScalarsCountSurrogatePairsOnce) {
    const QString text = QString::fromUtf8("a\xF0\x9F\x98\x80"
                                           "b");
    EXPECT_EQ(text::scalarCount(text), 3);
    EXPECT_EQ(text::offsetAfterScalars(text, 2), 3);
    EXPECT_EQ(text::offsetAfterScalars(text, 9), 4);
}

} // namespace
