#include "kit/RichTextView.h"
#include "kit/IdleSlice.h"
#include "kit/TextLayoutAhead.h"
#include "kit/TextMetricsCache.h"
#include "support/EventLoopWaits.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

using namespace nuvra::kit;

namespace {

bool spinUntil(const bool& flag) {
    QElapsedTimer timer;
    timer.start();
    while (!flag && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return flag;
}

// Six statuses' texts in a 15 px font, "status <n> <words>", with the shared layouts emptied.
QList<AttributedText> sixStatusTexts(const char* words) {
    QFont font = QApplication::font();
    font.setPixelSize(15);
    TextMetricsCache::shared().clear();
    QList<AttributedText> texts;
    for (int i = 0; i < 6; ++i)
        texts.append(
            AttributedText(QStringLiteral("status %1 %2").arg(i).arg(QLatin1String(words)), {font, Qt::black, 1.5}));
    return texts;
}

} // namespace

// Texts laid out ahead on the workers measure exactly as the main thread lays them out: scripts
// that need font fallback and shaping, emoji, newlines, words longer than the width, line limits.
TEST(TextMetricsCache, PreparedOnWorkersMatchesTheMainThreadLayout) {
    QFont font = QApplication::font();
    font.setPixelSize(15);
    QFont bold = font;
    bold.setBold(true);
    const QStringList samples = {
        QStringLiteral("@anna a short status"),
        QStringLiteral("release morning the coffee thread about a new build of timelines with faster scrolling "
                       "today \U0001F642 #topic3 https://t.co/x12"),
        QString::fromUtf8("日本語のテキストと English が混ざった長めの文章です。改行なしで続きます。"),
        QString::fromUtf8("مرحبا بالعالم هذا نص عربي طويل بما يكفي ليلتف على عدة أسطر في العرض الضيق"),
        QString::fromUtf8("👨‍👩‍👧‍👦 family 🇩🇪 flag 👍🏽 thumbs"),
        QStringLiteral("first line\nsecond line\n\nfourth after an empty one"),
        QStringLiteral("https://example.org/a/very/long/address/without/any/spaces/that/cannot/break/at/a/word"),
    };
    const QList<TextLayoutStyle> styles = {{QColor(), 0}, {QColor(), 1}, {QColor(), 2}};
    TextMetricsCache& cache = TextMetricsCache::shared();
    for (const TextLayoutStyle& style : styles) {
        for (const int width : {120, 376}) {
            cache.clear();
            QList<AttributedText> texts;
            for (const QString& sample : samples)
                for (const QFont& f : {font, bold})
                    texts.append(AttributedText(sample, {f, Qt::black, 1.5}));
            bool done = false;
            cache.prepare(texts, style, width, [&] { done = true; });
            ASSERT_TRUE(spinUntil(done));
            for (const AttributedText& text : texts) {
                SCOPED_TRACE(QStringLiteral("%1 at %2, lines %3")
                                 .arg(text.text())
                                 .arg(width)
                                 .arg(style.maximumLineCount)
                                 .toStdString());
                const auto prepared = cache.find(*TextLayoutKey::of(text, style, width));
                ASSERT_TRUE(prepared);
                EXPECT_EQ(*prepared, TextMetricsCache::measure(layOutText(text, style, width)));
            }
        }
    }
}

// A view measures from the shared cache; links and colours do not change a text's measurements, and
// a text with its own font ranges is never sent to the workers.
TEST(TextMetricsCache, ViewsShareMeasurementsAndDoneRunsOnce) {
    QFont font = QApplication::font();
    font.setPixelSize(15);
    TextMetricsCache& cache = TextMetricsCache::shared();
    cache.clear();
    AttributedText plain(QStringLiteral("#news and more words that wrap at a narrow width"), {font, Qt::black, 1.5});
    AttributedText linked = plain;
    linked.addLink(0, 5, QStringLiteral("hashtag://news"));
    AttributedText withFont = plain;
    QFont big = font;
    big.setPixelSize(30);
    withFont.addFont(0, 5, big);

    int doneCount = 0;
    cache.prepare({plain, withFont}, {}, 100, [&] { ++doneCount; });
    ASSERT_TRUE(waitFor([&] { return doneCount > 0; }));
    EXPECT_EQ(doneCount, 1);
    EXPECT_FALSE(TextLayoutKey::of(withFont, {}, 100)) << "font ranges stay on the main thread";

    const auto prepared = cache.find(*TextLayoutKey::of(linked, {QColor(Qt::blue), 0}, 100));
    ASSERT_TRUE(prepared) << "the links of a text do not change its key";
    RichTextView view;
    view.setLinkColor(Qt::blue);
    view.setAttributedText(linked);
    EXPECT_EQ(view.heightForWidth(100), prepared->height);
    EXPECT_EQ(view.layoutFor(100).height, prepared->height);

    // Nothing to do: done runs at once.
    int again = 0;
    cache.prepare({plain}, {}, 100, [&] { ++again; });
    EXPECT_EQ(again, 1);
}

// Texts laid out ahead on the main thread are the lines a view then paints: laid out in later
// turns, in order, until their rows fill the height asked for, and the next layOut replaces a
// pending one with its own `done`.
TEST(TextLayoutAhead, LaysOutInLaterTurnsUntilTheRowsFillTheHeightAndTheViewsPaintThoseLines) {
    TextMetricsCache& cache = TextMetricsCache::shared();
    const QList<AttributedText> texts = sixStatusTexts("with enough words to wrap onto a second line");
    const TextLayoutStyle style{QColor(Qt::blue), 0};
    constexpr int width = 160;
    const int textHeight = layOutText(texts.first(), style, width).height;
    constexpr int beside = 40;
    const auto laidOut = [&](int i) { return cache.findLayout(*TextLayoutKey::of(texts.at(i), style, width)); };

    TextLayoutAhead ahead;
    int replaced = 0;
    int done = 0;
    ahead.layOut(texts, style, width, 100, beside, [&] { ++replaced; });
    // Three rows of text and what is beside it fill this.
    ahead.layOut(texts, style, width, 3 * (textHeight + beside) - 1, beside, [&] { ++done; });
    EXPECT_TRUE(ahead.isRunning());
    EXPECT_FALSE(laidOut(0)) << "nothing in the caller's turn";
    ASSERT_TRUE(waitFor([&] { return done > 0; }));
    EXPECT_FALSE(ahead.isRunning());
    EXPECT_EQ(replaced, 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(laidOut(i)) << i;
    EXPECT_FALSE(laidOut(3)) << "the rows were filled";

    RichTextView view;
    view.setLinkColor(Qt::blue);
    view.setAttributedText(texts.at(1));
    EXPECT_EQ(view.layoutFor(width).layout, laidOut(1)->layout) << "the view paints the lines made ahead";
    QCoreApplication::processEvents();
    EXPECT_EQ(done, 1);
}

// Idle work of other kinds that spent the pass's slice leaves the texts laid out ahead one text for
// that pass; in a pass of their own they go on within their turn's budget.
TEST(TextLayoutAhead, LaysOutOneTextInAPassWhoseIdleSliceOtherWorkSpent) {
    TextMetricsCache& cache = TextMetricsCache::shared();
    const QList<AttributedText> texts = sixStatusTexts("with a few words");
    const TextLayoutStyle style{QColor(Qt::blue), 0};
    constexpr int width = 200;
    const auto laidOutCount = [&] {
        int count = 0;
        for (const AttributedText& text : texts)
            count += cache.findLayout(*TextLayoutKey::of(text, style, width)) ? 1 : 0;
        return count;
    };
    // Posted first, so it runs before the texts' turn in the same pass.
    QTimer::singleShot(0, [] { idle_slice::charge(idle_slice::kSliceNs); });
    TextLayoutAhead ahead;
    bool done = false;
    ahead.layOut(texts, style, width, 100'000, 0, [&] { done = true; });
    QCoreApplication::processEvents();
    EXPECT_EQ(laidOutCount(), 1);
    ASSERT_TRUE(waitFor([&] { return done; }));
    EXPECT_EQ(laidOutCount(), 6);
}
