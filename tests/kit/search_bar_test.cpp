// The search bar typed into, cleared, confirmed and left as a user does: what it reports for each.
#include "support/EventLoopWaits.h"

#include "kit/SearchBar.h"

#include <QAction>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace nuvra::kit;

namespace {

// Each test starts with the bar's field focused in a shown, active window. A second line edit
// gives focus somewhere to go, so a test can end the editing by leaving the field.
class SearchBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window_);
        bar_ = new SearchBar;
        other_ = new QLineEdit;
        layout->addWidget(bar_);
        layout->addWidget(other_);
        // The three dark colours differ from one another, so the drawing test can tell the bar's
        // ground from the field's face by a single pixel.
        QPalette palette;
        palette.setColor(QPalette::Window, QColor(0x10, 0x20, 0x30));
        palette.setColor(QPalette::Base, QColor(0x40, 0x50, 0x60));
        palette.setColor(QPalette::Text, Qt::white);
        palette.setColor(QPalette::PlaceholderText, QColor(0xa0, 0xa0, 0xa0));
        window_.setPalette(palette);
        window_.resize(360, 120);
        window_.show();
        window_.activateWindow();
        // A widget gets keyboard focus only in the active window, so activation is awaited before
        // focus is asked for. A fatal failure here keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
        bar_->lineEdit()->setFocus();
        ASSERT_TRUE(waitFor([&] { return bar_->lineEdit()->hasFocus(); }, 5000));
    }
    // Finds the tool button the line edit made for the clear action by comparing default actions,
    // since the bar hands out only the action. Returns null if no button carries it, so the caller
    // asserts before clicking.
    QToolButton* clearButton() const {
        for (QToolButton* button : bar_->lineEdit()->findChildren<QToolButton*>())
            if (button->defaultAction() == bar_->clearAction())
                return button;
        return nullptr;
    }

    // Owns the bar and the other field: the layout makes them its children, so the raw pointers
    // below are never deleted here.
    QWidget window_;
    SearchBar* bar_ = nullptr;
    QLineEdit* other_ = nullptr;
};

TEST_F(SearchBarTest, TypingReportsEachChangeAndShowsTheClearButton) {
    QSignalSpy changed(bar_, &SearchBar::textChanged);
    QSignalSpy edited(bar_, &SearchBar::textEdited);
    EXPECT_FALSE(bar_->clearAction()->isVisible());
    QTest::keyClicks(bar_->lineEdit(), QStringLiteral("nuv"));
    EXPECT_EQ(bar_->text(), QStringLiteral("nuv"));
    // Three key strokes give "n", "nu" and "nuv", hence three reports from one keyClicks call.
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(edited.count(), 3);
    EXPECT_EQ(changed.last()[0].toString(), QStringLiteral("nuv"));
    ASSERT_TRUE(bar_->clearAction()->isVisible());

    // The clear button empties the field; the editing goes on.
    QSignalSpy finished(bar_, &SearchBar::editingFinished);
    QToolButton* clear = clearButton();
    ASSERT_TRUE(clear);
    // The action being visible does not stand in for the button being on screen, so the button is
    // awaited on its own before the click.
    ASSERT_TRUE(waitFor([&] { return clear->isVisible(); }, 5000));
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_TRUE(bar_->text().isEmpty());
    EXPECT_EQ(changed.last()[0].toString(), QString());
    EXPECT_EQ(edited.last()[0].toString(), QString());
    EXPECT_FALSE(bar_->clearAction()->isVisible());
    // This spy was made after the typing, so zero means that the click on the clear button did not
    // count as leaving the field.
    EXPECT_EQ(finished.count(), 0);

    // Set by the program: changed, not edited.
    const int edits = int(edited.count());
    bar_->setText(QStringLiteral("set"));
    EXPECT_EQ(changed.last()[0].toString(), QStringLiteral("set"));
    EXPECT_EQ(edited.count(), edits);
}

TEST_F(SearchBarTest, ReturnSearchesAndEndsTheEditingOnce) {
    QSignalSpy searched(bar_, &SearchBar::searchButtonClicked);
    QSignalSpy finished(bar_, &SearchBar::editingFinished);
    QTest::keyClicks(bar_->lineEdit(), QStringLiteral("nuvra"));
    QTest::keyClick(bar_->lineEdit(), Qt::Key_Return);
    ASSERT_EQ(searched.count(), 1);
    EXPECT_EQ(searched[0][0].toString(), QStringLiteral("nuvra"));
    // Return also takes the focus away, and losing focus ends the editing too. A count of one
    // shows that the two together report a single end.
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(bar_->lineEdit()->hasFocus());
    EXPECT_EQ(bar_->text(), QStringLiteral("nuvra"));
}

TEST_F(SearchBarTest, EscapeClearsAndEndsTheEditing) {
    QSignalSpy searched(bar_, &SearchBar::searchButtonClicked);
    QSignalSpy finished(bar_, &SearchBar::editingFinished);
    QSignalSpy changed(bar_, &SearchBar::textChanged);
    QTest::keyClicks(bar_->lineEdit(), QStringLiteral("abc"));
    QTest::keyClick(bar_->lineEdit(), Qt::Key_Escape);
    EXPECT_TRUE(bar_->text().isEmpty());
    EXPECT_EQ(changed.last()[0].toString(), QString());
    EXPECT_EQ(finished.count(), 1);
    // Escape ends the editing as Return does, but starts no search and leaves the field empty.
    EXPECT_EQ(searched.count(), 0);
    EXPECT_FALSE(bar_->lineEdit()->hasFocus());
}

TEST_F(SearchBarTest, LeavingTheFieldEndsTheEditingOnce) {
    QSignalSpy finished(bar_, &SearchBar::editingFinished);
    QTest::keyClicks(bar_->lineEdit(), QStringLiteral("x"));
    QTest::mouseClick(other_, Qt::LeftButton);
    // Focus is set outright, so the test does not depend on the simulated click moving it.
    other_->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(waitFor([&] { return other_->hasFocus(); }, 5000));
    EXPECT_EQ(finished.count(), 1);
    // Back and away again without typing: one more editing, one more end.
    QTest::mouseClick(bar_->lineEdit(), Qt::LeftButton);
    bar_->lineEdit()->setFocus(Qt::MouseFocusReason);
    other_->setFocus(Qt::MouseFocusReason);
    // The spy counts from the start of the test: one end from the first visit and one from the
    // second.
    EXPECT_EQ(finished.count(), 2);
}

TEST_F(SearchBarTest, DrawsTheBarAndTheFieldInThePalette) {
    const QImage image = bar_->grab().toImage();
    EXPECT_EQ(image.pixelColor(2, 2), QColor(0x10, 0x20, 0x30));
    // The geometry is used directly as a position in the bar's image, which holds while the field
    // is a direct child of the bar.
    const QRect field = bar_->lineEdit()->geometry();
    // Inside the field's face, clear of its text and icons: the Base colour.
    EXPECT_EQ(image.pixelColor(field.center().x(), field.top() + 2), QColor(0x40, 0x50, 0x60));
    EXPECT_EQ(bar_->lineEdit()->placeholderText(), QStringLiteral("Search"));
}

} // namespace
