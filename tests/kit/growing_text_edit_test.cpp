/*
 * Types and clicks in an editor inside a shown window and checks its height, its placeholder and
 * its caret signals. The fixture measures the height of the empty editor and the line spacing once
 * the layout has settled, and the tests state expected heights in terms of these two.
 */
#include "kit/GrowingTextEdit.h"

#include <QGuiApplication>
#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace nuvra::kit;

namespace {

struct EditorFixture : ::testing::Test {
    void SetUp() override {
        window.resize(360, 400);
        auto* layout = new QVBoxLayout(&window);
        editor = new GrowingTextEdit;
        // The stretch takes the window's spare height, so the editor is only as tall as it asks to
        // be.
        layout->addStretch();
        layout->addWidget(editor);
        QFont font = editor->font();
        font.setPixelSize(16);
        editor->setFont(font);
        TextAttributes attributes{font, QColor(Qt::red), 0};
        editor->setPlaceholder(AttributedText(QStringLiteral("Direct message"), attributes));
        editor->setMaximumLineCount(4);
        window.show();
        editor->setFocus();
        // Lets the pending show and layout events run; heights read before that would not be
        // final.
        QCoreApplication::processEvents();
        line = editor->fontMetrics().lineSpacing();
        oneLine = editor->height();
    }
    // Owned by the window, which becomes its parent through the layout and deletes it.
    GrowingTextEdit* editor = nullptr;
    QWidget window;
    int line = 0;
    int oneLine = 0;
};

// Needs an exact match, so pixels blended at the edges of letters do not count.
bool hasPixelOf(const QImage& image, QColor color) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == color)
                return true;
    return false;
}

} // namespace

TEST_F(EditorFixture, GrowsLineByLineUpToItsLimitThenScrolls) {
    QSignalSpy heights(editor, &GrowingTextEdit::heightChanged);
    EXPECT_GE(oneLine, line);
    EXPECT_FALSE(editor->isScrolling());
    struct Step {
        int lines;
        int expectedHeight;
        bool scrolling;
    };
    // The steps build on each other. With a limit of four lines, seven keep the height of four,
    // oneLine + 3 × line, and scroll.
    const Step steps[] = {{2, oneLine + line, false}, {4, oneLine + 3 * line, false}, {7, oneLine + 3 * line, true}};
    // Starts at 1 because the empty editor already shows one line: two lines take one Return.
    int typed = 1;
    for (const Step& step : steps) {
        for (; typed < step.lines; ++typed) {
            QTest::keyClick(editor, Qt::Key_Return);
            QTest::keyClicks(editor, QStringLiteral("line"));
        }
        EXPECT_EQ(editor->height(), step.expectedHeight) << step.lines << " lines";
        EXPECT_EQ(editor->isScrolling(), step.scrolling) << step.lines << " lines";
    }
    EXPECT_EQ(heights.count(), 3) << "two lines, three, four; then no more growth";
    // The caret rectangle is in the editor's coordinates and is moved into the viewport's before
    // the two are compared.
    EXPECT_TRUE(
        editor->viewport()->rect().contains(editor->caretRectangle().translated(-editor->viewport()->pos()).center()))
        << "the caret's line stays in sight while it scrolls";

    // A height limit below the line limit wins.
    editor->setMaximumGrowthHeight(oneLine + line);
    EXPECT_EQ(editor->height(), oneLine + line);
    // Deleting the text shrinks it back to one line.
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Delete);
    EXPECT_EQ(editor->height(), oneLine);
}

TEST_F(EditorFixture, ThePlaceholderShowsOnlyWhileEmptyInItsOwnColour) {
    EXPECT_TRUE(editor->isShowingPlaceholder());
    EXPECT_TRUE(hasPixelOf(editor->grab().toImage(), QColor(Qt::red)));
    QTest::keyClicks(editor, QStringLiteral("hi"));
    EXPECT_FALSE(editor->isShowingPlaceholder());
    EXPECT_FALSE(hasPixelOf(editor->grab().toImage(), QColor(Qt::red)));
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClick(editor, Qt::Key_Backspace);
    EXPECT_TRUE(editor->isShowingPlaceholder());
}

TEST_F(EditorFixture, CaretMovesAreSignalledWithTheCaretRectangle) {
    QSignalSpy carets(editor, &GrowingTextEdit::caretChanged);
    QTest::keyClicks(editor, QStringLiteral("abc"));
    // One signal for each typed character.
    ASSERT_EQ(carets.count(), 3);
    const QRect afterTyping = carets.last().first().toRect();
    QTest::keyClick(editor, Qt::Key_Home);
    ASSERT_EQ(carets.count(), 4);
    const QRect atStart = carets.last().first().toRect();
    EXPECT_LT(atStart.x(), afterTyping.x());
    EXPECT_EQ(atStart, editor->caretRectangle());
    // A click in the text moves the caret too.
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, QPoint(editor->viewport()->width() - 4, 4));
    EXPECT_EQ(carets.count(), 5);
    EXPECT_EQ(editor->textCursor().position(), 3);
    EXPECT_TRUE(editor->keyboardRectangle().isEmpty()) << "no on-screen keyboard here";
}
