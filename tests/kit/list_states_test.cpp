// The views a list shows instead of, or after, its rows: the loading cover, the empty state with
// its error form, and the load-more footer.
#include "support/EventLoopWaits.h"

#include "kit/EmptyStateView.h"
#include "kit/LoadingCover.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace nuvra::kit;

namespace {

// Light and dark differ in background and text but share the highlight, so a test can tell a
// colour that follows the theme from one that follows the tint.
QPalette listPalette(bool dark) {
    QPalette palette;
    palette.setColor(QPalette::Window, dark ? QColor(0x15, 0x20, 0x2b) : QColor(0xf5, 0xf8, 0xfa));
    palette.setColor(QPalette::WindowText, dark ? QColor(0x8b, 0x98, 0xa5) : QColor(0x53, 0x64, 0x71));
    palette.setColor(QPalette::Highlight, QColor(0xe0, 0x24, 0x5e));
    return palette;
}

TEST(EmptyStateViewTest, PlainMessageOrErrorWithTryAgain) {
    EmptyStateView view;
    view.setPalette(listPalette(false));
    view.resize(320, 400);
    view.show();
    // Visibility and geometry are read below, so the window has to be on screen first; a child of
    // a window that is not shown never counts as visible.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QSignalSpy tryAgain(&view, &EmptyStateView::tryAgain);

    view.showMessage(QStringLiteral("No Tweets"));
    EXPECT_FALSE(view.isError());
    EXPECT_TRUE(view.messageLabel()->isVisible());
    EXPECT_FALSE(view.tryAgainButton()->isVisible());
    // A pixel this near the corner lies clear of the label and the button, so it shows the bare
    // background.
    EXPECT_EQ(view.grab().toImage().pixelColor(3, 3), QColor(0xf5, 0xf8, 0xfa));

    view.showError(QStringLiteral("The timeline could not be loaded."));
    EXPECT_TRUE(view.isError());
    EXPECT_EQ(view.message(), QStringLiteral("The timeline could not be loaded."));
    ASSERT_TRUE(view.tryAgainButton()->isVisible());
    EXPECT_EQ(view.tryAgainButton()->text(), QStringLiteral("Try Again"));
    // The button sits under the message.
    EXPECT_GT(view.tryAgainButton()->geometry().top(), view.messageLabel()->geometry().bottom());
    // Titled in the tint.
    const QImage button = view.tryAgainButton()->grab().toImage();
    // Counts strongly coloured pixels whose hue is within 12 of 342, about the hue of the
    // highlight (224, 36, 94). Greys fail on saturation, and asking for more than ten rather than
    // an exact count leaves room for fonts and antialiasing.
    int tinted = 0;
    for (int y = 0; y < button.height(); ++y)
        for (int x = 0; x < button.width(); ++x)
            if (button.pixelColor(x, y).hsvSaturation() > 150 && std::abs(button.pixelColor(x, y).hue() - 342) < 12)
                ++tinted;
    EXPECT_GT(tinted, 10);

    QTest::mouseClick(view.tryAgainButton(), Qt::LeftButton);
    EXPECT_EQ(tryAgain.count(), 1);

    // Going back to a plain message has to undo the error form, or the button would stay under a
    // text that has nothing to retry.
    view.showMessage(QStringLiteral("No Tweets"));
    EXPECT_FALSE(view.tryAgainButton()->isVisible());
}

TEST(LoadingCoverTest, SpinsCentredInAColourThatShowsOnItsBackground) {
    LoadingCover cover;
    cover.setPalette(listPalette(false));
    cover.resize(300, 500);
    cover.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&cover));
    EXPECT_TRUE(cover.indicator()->isAnimating());
    EXPECT_EQ(cover.indicator()->geometry().center(), cover.rect().center());
    EXPECT_EQ(cover.grab().toImage().pixelColor(3, 3), QColor(0xf5, 0xf8, 0xfa));
    EXPECT_EQ(cover.indicator()->color(), QColor(Qt::gray));
    // The palette changes while the cover is on show, so the spinner has to pick its colour again:
    // grey on the light background, white on the dark one.
    cover.setPalette(listPalette(true));
    EXPECT_EQ(cover.indicator()->color(), QColor(Qt::white));
    EXPECT_EQ(cover.grab().toImage().pixelColor(3, 3), QColor(0x15, 0x20, 0x2b));
    // A new size has to move the spinner too; a position worked out once would leave it at the
    // centre of the old 300 by 500.
    cover.resize(200, 200);
    EXPECT_EQ(cover.indicator()->geometry().center(), cover.rect().center());
}

// Fading out, the cover lets the list under it through in proportion, its spinner with it.
TEST(LoadingCoverTest, FadesOutOverWhatIsUnderIt) {
    QWidget list;
    QPalette red;
    red.setColor(QPalette::Window, QColor(255, 0, 0));
    list.setPalette(red);
    list.setAutoFillBackground(true);
    list.resize(300, 500);
    // The list is the cover's parent and deletes it, so the test does not.
    auto* cover = new LoadingCover(&list);
    cover->setPalette(listPalette(false));
    cover->resize(list.size());
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    struct Case {
        double opacity;
        QColor corner;
        int spinnerAlpha;
    };
    // Half way, each channel is the mean of cover and list: red (245 + 255) / 2 = 250, green 248 /
    // 2 = 124, blue 250 / 2 = 125, which is 0xfa, 0x7c, 0x7d. The spinner's alpha is half of 255,
    // rounded to 128.
    for (const Case& c : {Case{1.0, QColor(0xf5, 0xf8, 0xfa), 255}, Case{0.5, QColor(0xfa, 0x7c, 0x7d), 128},
                          Case{0.0, QColor(255, 0, 0), 0}}) {
        cover->setOpacity(c.opacity);
        // The list is grabbed, not the cover, because the blend exists only in the picture of both
        // together.
        const QColor corner = list.grab().toImage().pixelColor(3, 3);
        EXPECT_NEAR(corner.red(), c.corner.red(), 2) << c.opacity;
        EXPECT_NEAR(corner.green(), c.corner.green(), 2) << c.opacity;
        EXPECT_NEAR(corner.blue(), c.corner.blue(), 2) << c.opacity;
        EXPECT_NEAR(cover->indicator()->color().alpha(), c.spinnerAlpha, 1) << c.opacity;
    }
    // Its spinner keeps the fade across a change of palette.
    cover->setOpacity(0.5);
    // The new palette gives the spinner a new base colour, and the alpha set before must be put on
    // it again. The colour and the alpha are compared apart, as rgb() leaves the alpha out.
    cover->setPalette(listPalette(true));
    EXPECT_EQ(cover->indicator()->color().rgb(), QColor(Qt::white).rgb());
    EXPECT_NEAR(cover->indicator()->color().alpha(), 128, 1);
}

TEST(LoadMoreFooterTest, SpinnerInTheTintWhileLoading) {
    LoadMoreFooter footer;
    footer.setPalette(listPalette(false));
    footer.resize(300, LoadMoreFooter::kDefaultHeight);
    footer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&footer));
    EXPECT_EQ(footer.height(), LoadMoreFooter::kDefaultHeight);
    // The footer is on show here, so the spinner is hidden in its own right and not because its
    // parent is.
    EXPECT_FALSE(footer.indicator()->isVisible());
    footer.startAnimating();
    EXPECT_TRUE(footer.isAnimating());
    EXPECT_TRUE(footer.indicator()->isVisible());
    EXPECT_EQ(footer.indicator()->color(), QColor(0xe0, 0x24, 0x5e));
    // Only the horizontal centre is checked; the spinner's height within the footer is left free.
    EXPECT_EQ(footer.indicator()->geometry().center().x(), footer.rect().center().x());
    // A copy of the footer's own palette with one role changed, so a new spinner colour can come
    // from nothing but the highlight.
    QPalette other = footer.palette();
    other.setColor(QPalette::Highlight, Qt::green);
    footer.setPalette(other);
    EXPECT_EQ(footer.indicator()->color(), QColor(Qt::green));
    footer.stopAnimating();
    EXPECT_FALSE(footer.indicator()->isVisible());
}

} // namespace
