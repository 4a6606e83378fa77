/*
 * Exercises a text view with links from the outside: simulated mouse input goes in, and signals,
 * grabbed pictures and layout objects are checked. Input tests turn character ranges into points
 * through the view's own layout, so they do not depend on the font's widths. Other tests compare
 * layout pointers to prove that lines are reused when only colours change, or when a second view
 * shows the same text. The picture tests compare whole images, once between preparing in parts and
 * at once, and once between a worker's drawing and the view's own. The last test needs no view and
 * checks how overlapping link ranges are cut.
 */
#include "kit/RichTextView.h"
#include "kit/TextMetricsCache.h"
#include "kit/TextPictures.h"

#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QThread>
#include <QTest>
#include <gtest/gtest.h>

using namespace nuvra::kit;

namespace {

// Gives each test a shown view with three links on one line. Ranges are half open, so the link 0-5
// covers "#news" and leaves out the space at 5. The height is asked for only after the text is
// set, since it depends on it.
struct RichTextFixture : ::testing::Test {
    void SetUp() override {
        QFont font;
        font.setPixelSize(15);
        // "#news" 0-5, "@ann" 10-14, "https://x.io" 19-31
        AttributedText text(QStringLiteral("#news and @ann see https://x.io ok"), {font, Qt::black, 1.5});
        text.addLink(0, 5, QStringLiteral("hashtag://news"));
        text.addLink(10, 14, QStringLiteral("user://12/ann"));
        text.addLink(19, 31, QStringLiteral("https://x.io"));
        view.setAttributedText(text);
        view.setLinkColor(Qt::blue);
        view.resize(600, view.heightForWidth(600));
        view.show();
    }
    // The centre of the characters [start, end) of the first line.
    QPoint pointInside(int start, int end) {
        const QTextLine line = view.layoutFor(view.width()).layout->lineAt(0);
        const qreal x = (line.cursorToX(start) + line.cursorToX(end)) / 2;
        return QPoint(int(x), int(line.y() + line.height() / 2));
    }
    RichTextView view;
};

} // namespace

TEST_F(RichTextFixture, ClickInsideALinkReportsItAndBetweenLinksNothing) {
    QSignalSpy taps(&view, &RichTextView::linkTapped);
    QTest::mouseClick(&view, Qt::LeftButton, {}, pointInside(10, 14));
    ASSERT_EQ(taps.size(), 1);
    EXPECT_EQ(taps.at(0).at(0).toString(), QStringLiteral("user://12/ann")) << "the value as the text holds it";

    QTest::mouseClick(&view, Qt::LeftButton, {}, pointInside(6, 9)); // "and"
    // Character 5 is the first one outside the range 0-5. A hit test that treated the end as
    // inclusive would report the hashtag here.
    QTest::mouseClick(&view, Qt::LeftButton, {}, pointInside(5, 6)); // the space after the hashtag
    EXPECT_EQ(taps.size(), 1);

    // The first character of one link and the last of another: 0 opens the range 0-5, and 30 is
    // the last inside 19-31.
    QTest::mouseClick(&view, Qt::LeftButton, {}, pointInside(0, 1));
    QTest::mouseClick(&view, Qt::LeftButton, {}, pointInside(30, 31));
    // Asserted rather than expected, because the lines below index into the recorded signals.
    ASSERT_EQ(taps.size(), 3);
    EXPECT_EQ(taps.at(1).at(0).toString(), QStringLiteral("hashtag://news"));
    EXPECT_EQ(taps.at(2).at(0).toString(), QStringLiteral("https://x.io"));

    EXPECT_FALSE(view.linkAt(QPoint(view.width() - 2, 5))) << "beyond the end of the line";
    EXPECT_FALSE(view.linkAt(QPoint(5, view.height() + 20))) << "below the text";
}

TEST_F(RichTextFixture, LongPressByHoldingReportsTheLinkNotATapAContextClickOnlyWhenAskedTo) {
    QSignalSpy taps(&view, &RichTextView::linkTapped);
    QSignalSpy longPresses(&view, &RichTextView::linkLongPressed);
    // A short interval, in milliseconds, keeps the test quick. The wait below runs the event loop
    // so that the hold can be noticed, and allows up to two seconds on a slow machine.
    view.setLongPressInterval(30);
    const QPoint point = pointInside(0, 5);
    QTest::mousePress(&view, Qt::LeftButton, {}, point);
    QTRY_COMPARE_WITH_TIMEOUT(longPresses.size(), 1, 2000);
    // The release follows a long press that was already reported, so it must not count as a tap as
    // well.
    QTest::mouseRelease(&view, Qt::LeftButton, {}, point);
    EXPECT_EQ(taps.size(), 0);
    EXPECT_EQ(longPresses.at(0).at(0).toString(), QStringLiteral("hashtag://news"));
    // The signal's second argument is the pressed point in the view's own coordinates, not in
    // global ones.
    EXPECT_EQ(longPresses.at(0).at(1).toPoint(), point);

    // By default a context click is the parent's: its menu names the link under the pointer.
    QContextMenuEvent passed(QContextMenuEvent::Mouse, pointInside(19, 25), view.mapToGlobal(pointInside(19, 25)));
    // Sent straight to the view, which has no parent here, so the accepted flag afterwards is the
    // view's own answer. An event left unaccepted is what Qt would pass on to a parent widget.
    QCoreApplication::sendEvent(&view, &passed);
    EXPECT_FALSE(passed.isAccepted());
    EXPECT_EQ(longPresses.size(), 1);

    // With this on, a context click on a link takes the same route as a hold and adds a second
    // long press. Beside a link the event is still left unaccepted.
    view.setContextClickLongPresses(true);
    QContextMenuEvent onLink(QContextMenuEvent::Mouse, pointInside(19, 25), view.mapToGlobal(pointInside(19, 25)));
    QCoreApplication::sendEvent(&view, &onLink);
    EXPECT_TRUE(onLink.isAccepted());
    ASSERT_EQ(longPresses.size(), 2);
    EXPECT_EQ(longPresses.at(1).at(0).toString(), QStringLiteral("https://x.io"));

    QContextMenuEvent offLink(QContextMenuEvent::Mouse, pointInside(6, 9), view.mapToGlobal(pointInside(6, 9)));
    QCoreApplication::sendEvent(&view, &offLink);
    EXPECT_FALSE(offLink.isAccepted()) << "the parent's context menu takes clicks beside links";
}

TEST_F(RichTextFixture, HoverShowsThePointingHandOverLinksOnly) {
    QTest::mouseMove(&view, pointInside(10, 14));
    // Asserted first because the next line dereferences the optional link.
    ASSERT_TRUE(view.hoveredLink());
    EXPECT_EQ(view.hoveredLink()->value, QStringLiteral("user://12/ann"));
    EXPECT_EQ(view.cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(&view, pointInside(6, 9));
    EXPECT_FALSE(view.hoveredLink());
    EXPECT_NE(view.cursor().shape(), Qt::PointingHandCursor);
}

// New colours alone (a theme change: the same text, fonts and links) keep the text's lines, and
// each range is painted in its new colour, drawn again from the glyphs already laid out.
TEST_F(RichTextFixture, NewColoursKeepTheLinesAndPaintEachRangeInItsNewColour) {
    // A known white ground lets the ink be found by darkness alone.
    view.setOpaqueBackground(Qt::white);
    // The most strongly inked pixel among the characters [start, end) of the first line.
    auto ink = [&](int start, int end) {
        // Grabbing paints the view, so the picture shows the colours set just before. Pixels at
        // the edge of a glyph are mixed with the white ground and come out lighter, so the darkest
        // pixel is the closest to the pure text colour. If nothing is drawn in the range the
        // result stays white.
        const QImage picture = view.grab().toImage();
        const QTextLine line = view.layoutFor(view.width()).layout->lineAt(0);
        QColor strongest(Qt::white);
        for (int x = int(line.cursorToX(start)); x < int(line.cursorToX(end)); ++x)
            for (int y = int(line.y()); y < int(line.y() + line.height()); ++y)
                if (const QColor c = picture.pixelColor(x, y); c.lightness() < strongest.lightness())
                    strongest = c;
        return strongest;
    };
    // A tolerance of 40 per channel allows for antialiasing and still tells the colours apart: red
    // (210, 0, 0) and orange (230, 120, 0) differ by 120 in green.
    auto inked = [](const QColor& seen, const QColor& wanted) {
        return std::abs(seen.red() - wanted.red()) < 40 && std::abs(seen.green() - wanted.green()) < 40 &&
               std::abs(seen.blue() - wanted.blue()) < 40;
    };
    // Builds a new text with the same words, font and link ranges as the one shown, so that
    // colours are the only difference. A changed font or range would give the view a reason to
    // break its lines again.
    auto recoloured = [&](const QColor& base, const QColor& mention) {
        AttributedText text(view.attributedText().text(), {view.attributedText().attributes().font, base, 1.5});
        for (const auto& link : view.attributedText().links().runs())
            text.addLink(link.start, link.end, link.value);
        text.addForeground(10, 14, mention);
        return text;
    };

    const QColor green(0, 120, 0), orange(230, 120, 0), red(210, 0, 0), violet(120, 0, 200), teal(0, 120, 130);
    view.setAttributedText(recoloured(green, orange));
    view.setLinkColor(red);
    // The result is not used: the call paints the view once, so that the pointer taken next
    // belongs to lines that have already been drawn.
    ink(0, 1);
    // Kept only to compare identity: the same address after a colour change means that the layout
    // was not built again.
    const QTextLayout* lines = view.layoutFor(view.width()).layout.get();
    EXPECT_TRUE(inked(ink(6, 9), green)) << "\"and\" in the base colour";
    EXPECT_TRUE(inked(ink(0, 5), red)) << "a link in the link colour";

    // Both rounds change the base and the link colour. Round 0 uses violet and green, round 1 teal
    // and orange, so neither round can pass on colours left over from the one before.
    for (int round = 0; round < 2; ++round) {
        view.setAttributedText(recoloured(round ? teal : violet, round ? green : teal));
        view.setLinkColor(round ? orange : green);
        EXPECT_TRUE(inked(ink(6, 9), round ? teal : violet)) << round;
        EXPECT_TRUE(inked(ink(0, 5), round ? orange : green)) << round;
        EXPECT_TRUE(inked(ink(19, 31), round ? orange : green)) << round;
        EXPECT_EQ(view.layoutFor(view.width()).layout.get(), lines) << "the lines stay, round " << round;
    }
}

// Prepared ahead a part at a time (the lines, then the picture), the view paints what it paints
// prepared at once; each new text needs both parts again.
TEST_F(RichTextFixture, PreparedAPartAtATimeItPaintsAsPreparedAtOnce) {
    view.setOpaqueBackground(Qt::white);
    RichTextView atOnce;
    atOnce.setLinkColor(Qt::blue);
    atOnce.setOpaqueBackground(Qt::white);
    // Both views need the same size, since the lines depend on the width and the images are
    // compared whole.
    atOnce.resize(view.size());
    std::vector<AttributedText> texts;
    for (const QString& words : {QStringLiteral("#one text that wraps at this width once the view is narrow"),
                                 QStringLiteral("#another text, on lines of its own")}) {
        texts.emplace_back(words, view.attributedText().attributes());
        texts.back().addLink(0, 4, QStringLiteral("hashtag://one"));
    }
    for (const AttributedText& text : texts) {
        SCOPED_TRACE(text.text().toStdString());
        // The second text replaces the first in the same view, so work already done for the first
        // must not count as done for the second.
        view.setAttributedText(text);
        atOnce.setAttributedText(text);
        atOnce.preparePaint();
        // The return value says whether there was a part to do: true for the lines, true for the
        // picture, then false. A caller can therefore repeat the call until it returns false.
        EXPECT_TRUE(view.preparePaintPart()) << "the lines";
        EXPECT_TRUE(view.preparePaintPart()) << "the picture";
        EXPECT_FALSE(view.preparePaintPart()) << "nothing left";
        EXPECT_EQ(view.grab().toImage(), atOnce.grab().toImage());
    }
}

TEST(RichTextLayout, LaysOutOncePerWidthAndWrapsWithEmojiRangesIntact) {
    QFont font;
    font.setPixelSize(15);
    // The emoji takes two UTF-16 units, so the space is at 2 and "#tag" covers 3-7. Link offsets
    // count these units and not visible characters.
    const QString text = QStringLiteral("\U0001F600 #tag ") + QString(QStringLiteral("word ")).repeated(40);
    AttributedText attributed(text, {font, Qt::black, 0});
    ASSERT_TRUE(attributed.addLink(3, 7, QStringLiteral("hashtag://tag")));
    // A range whose end lies past the text is refused and reported by the return value, not
    // clipped.
    EXPECT_FALSE(attributed.addLink(5, int(text.size()) + 1, QStringLiteral("x://"))) << "a range past the end";
    RichTextView view;
    view.setAttributedText(attributed);
    const LaidOutText& narrow = view.layoutFor(120);
    EXPECT_GT(narrow.lineCount, 5);
    // Compares addresses, not contents, and does so before another width is asked for.
    EXPECT_EQ(&view.layoutFor(120), &narrow) << "same width, same layout";
    const int wide = view.heightForWidth(800);
    EXPECT_LT(wide, view.heightForWidth(120));
    view.setMaximumLineCount(1);
    EXPECT_EQ(view.layoutFor(120).lineCount, 1);
    // One line at width 120 must be lower than the unlimited text at 800, which holds only while
    // these 208 units need more than one line at that width.
    EXPECT_LT(view.heightForWidth(120), wide);
}

TEST(RichTextLayout, AViewShowingATextLaidOutBeforeTakesItsLinesInItsOwnColours) {
    // The cache is shared by all views in the process, so it is emptied to make the first view's
    // lines come from this test alone.
    TextMetricsCache::shared().clear();
    QFont font;
    font.setPixelSize(15);
    // Makes an equal but separate text on each call, so sharing has to come from comparing
    // contents and not from passing the same object twice.
    auto statusText = [&](const QFont& in) {
        AttributedText text(QStringLiteral("#news and more words than one line holds at this width"),
                            {in, Qt::black, 0});
        text.addLink(0, 5, QStringLiteral("hashtag://news"));
        return text;
    };
    RichTextView first;
    first.setAttributedText(statusText(font));
    first.setLinkColor(Qt::blue);
    const LaidOutText& laid = first.layoutFor(200);
    ASSERT_GT(laid.lineCount, 1);

    // A recycled row's view given the same text: the same lines, in the colours it was given.
    RichTextView second;
    second.setAttributedText(statusText(font));
    second.setLinkColor(Qt::red);
    const LaidOutText& again = second.layoutFor(200);
    // The layout object is shared between the views, while the colours are held beside it for each
    // view. That is why the same lines can appear blue in one view and red in the other.
    EXPECT_EQ(again.layout.get(), laid.layout.get()) << "laid out once";
    EXPECT_EQ(again.height, laid.height);
    // Entry 2 holds the colour given to setLinkColor: red for the second view and blue for the
    // first. It is checked for null before it is read.
    ASSERT_NE(again.colours.at(2), nullptr);
    EXPECT_EQ(again.colours.at(2)->value, QColor(Qt::red));
    EXPECT_EQ(laid.colours.at(2)->value, QColor(Qt::blue)) << "the first view keeps its own colours";

    // Another width or another font breaks the lines anew.
    EXPECT_NE(second.layoutFor(260).layout.get(), laid.layout.get());
    QFont larger = font;
    larger.setPixelSize(19);
    RichTextView third;
    third.setAttributedText(statusText(larger));
    EXPECT_NE(third.layoutFor(200).layout.get(), laid.layout.get());
}

// A shown view restyled (new colours, or a new font and then its new height, as in a theme or a
// text-size change) hands its picture to a layout worker; the picture it then shows is the worker's,
// pixel for pixel the one the view draws itself on the main thread.
TEST(TextPicturesOnWorkers, AViewShowsTheWorkersPictureIdenticalToItsOwn) {
    QFont font;
    font.setPixelSize(15);
    QFont larger = font;
    larger.setPixelSize(19);
    struct Case {
        const char* name;
        QColor fill; // invalid: transparent
        int maximumLineCount;
        int width;
        // When set, the restyle goes from 15 to 19 pixels, so the view needs a new height as well
        // as a new picture.
        bool newFont;
        bool emoji = false;
    };
    const Case cases[] = {
        {"opaque, wrapped, new colours", QColor(21, 32, 43), 0, 170, false},
        {"transparent, new colours", QColor(), 0, 320, false},
        {"one line cut with an ellipsis", QColor(Qt::white), 1, 130, false},
        {"opaque, a new font, then its new height", QColor(Qt::white), 0, 200, true},
        {"with colour emoji", QColor(Qt::white), 0, 240, false, true},
    };
    // The emoji are added after all the ranged words, so the same offsets hold with and without
    // them. The second one is a thumb followed by a skin tone, two code points that form one
    // glyph.
    auto statusText = [](const QFont& in, const QColor& base, bool emoji) {
        AttributedText text(QStringLiteral("#news and @ann read https://x.io/a/long/path then more words") +
                                (emoji ? QStringLiteral(" \U0001F600 and \U0001F44D\U0001F3FD") : QString()),
                            {in, base, 1.5});
        text.addLink(0, 5, QStringLiteral("hashtag://news"));
        text.addLink(10, 14, QStringLiteral("user://12/ann"));
        text.addLink(20, 39, QStringLiteral("https://x.io/a/long/path"));
        text.addForeground(45, 50, QColor(200, 90, 0));
        return text;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QFont finalFont = c.newFont ? larger : font;
        QWidget window;
        window.resize(700, 300);
        // The final look drawn by the view itself.
        TextPictures::setEnabled(false);
        auto* own = new RichTextView(&window);
        own->setAttributedText(statusText(finalFont, Qt::red, c.emoji));
        own->setLinkColor(QColor(29, 155, 240));
        own->setMaximumLineCount(c.maximumLineCount);
        own->setOpaqueBackground(c.fill);
        // Set last, because the height depends on the text, its font and the line limit.
        own->setGeometry(0, 0, c.width, own->heightForWidth(c.width));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const QImage expected = own->grab().toImage();
        // The restyled view takes the same place in the window.
        own->hide();
        TextPictures::setEnabled(true);

        // The same view shown in another look first, then restyled into the final one.
        auto* restyled = new RichTextView(&window);
        restyled->setAttributedText(statusText(font, Qt::black, c.emoji));
        restyled->setLinkColor(Qt::blue);
        restyled->setMaximumLineCount(c.maximumLineCount);
        // A transparent case starts transparent too; an opaque one starts grey so that its fill
        // really changes.
        restyled->setOpaqueBackground(c.fill.isValid() ? QColor(Qt::gray) : QColor());
        restyled->setGeometry(0, 0, c.width, restyled->heightForWidth(c.width));
        restyled->show();
        // Paints the first look, so that what follows is a restyle of a view already drawn.
        restyled->grab();
        // The counters are static and run on from case to case, so only the difference from here
        // is checked.
        const int drawn = TextPictures::drawnCount();
        const int taken = TextPictures::takenCount();
        restyled->setLinkColor(QColor(29, 155, 240));
        restyled->setOpaqueBackground(c.fill);
        restyled->setAttributedText(statusText(finalFont, Qt::red, c.emoji));
        if (c.newFont)
            restyled->setGeometry(0, 0, c.width, restyled->heightForWidth(c.width));
        // Handed to a worker; no event may run before the grab, or the view's own repaint takes the
        // job back from a worker that has not begun it.
        TextPictures::flush();
        // Bounds the wait, so that a worker that never draws fails the count below instead of
        // hanging the test.
        QDeadlineTimer deadline(60000);
        // Yields without running the event loop, as the view must not repaint before the grab.
        while (TextPictures::drawnCount() == drawn && !deadline.hasExpired())
            QThread::yieldCurrentThread();
        // Exactly one picture for the whole restyle, even though several setters ran, and in the
        // new-font case a resize too.
        EXPECT_EQ(TextPictures::drawnCount(), drawn + 1);
        EXPECT_EQ(restyled->grab().toImage(), expected);
        // Equal pixels alone would not tell who drew them; this count shows that the view used the
        // worker's picture.
        EXPECT_EQ(TextPictures::takenCount(), taken + 1) << "the worker's picture shown";
    }
}

// Adding b at 4-8 cuts a from 2-6 down to 2-4, which leaves two runs. Then c at 0-10 covers both
// and leaves one run, and d at 3-4 splits c into 0-3 and 4-10 around itself, which makes three.
TEST(AttributedTextRuns, LaterRangesWinWhereTheyOverlap) {
    AttributedText text(QStringLiteral("0123456789"), {});
    text.addLink(2, 6, QStringLiteral("a"));
    text.addLink(4, 8, QStringLiteral("b"));
    ASSERT_EQ(text.links().runs().size(), 2u);
    EXPECT_EQ(text.linkAt(3), QStringLiteral("a"));
    EXPECT_EQ(text.linkAt(4), QStringLiteral("b"));
    EXPECT_EQ(text.linkAt(7), QStringLiteral("b"));
    EXPECT_FALSE(text.linkAt(8));
    text.addLink(0, 10, QStringLiteral("c"));
    EXPECT_EQ(text.links().runs().size(), 1u);
    text.addLink(3, 4, QStringLiteral("d"));
    EXPECT_EQ(text.links().runs().size(), 3u);
    EXPECT_EQ(text.linkAt(2), QStringLiteral("c"));
    EXPECT_EQ(text.linkAt(3), QStringLiteral("d"));
    EXPECT_EQ(text.linkAt(4), QStringLiteral("c"));
}
