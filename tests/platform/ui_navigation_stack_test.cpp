/*
 * Drives a NavigationStack in a real window: screens are pushed and popped, and the bar, the
 * visible screen, the sliding transition and the banner are checked after each step. Each test
 * gets a fresh stack from the fixture but sets NUVRA_REDUCED_MOTION itself, because the variable
 * belongs to the process and outlives the test.
 */
#include "platform/ui/NavigationStack.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace platform;

namespace {

QWidget* screen(const QString& title, std::optional<QString> backTitle = std::nullopt) {
    auto* made = new QWidget;
    NavigationItem::of(made)->setTitle(title);
    // Leaving backTitle out and passing an empty string differ: the first keeps the default "Back"
    // beside the arrow of the screen above, the second leaves the arrow alone.
    if (backTitle)
        NavigationItem::of(made)->setBackTitle(backTitle);
    return made;
}

class Stack : public ::testing::Test {
protected:
    void SetUp() override {
        stack.resize(360, 600);
        stack.show();
        // Visibility and input checks need a window that is really on screen. A fatal failure in
        // SetUp skips the test body.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&stack));
    }
    NavigationStack stack;
};

TEST_F(Stack, DISABLED_PushAndPopShowTheTopScreenTitleAndBackButton) {
    qputenv("NUVRA_REDUCED_MOTION", "1");
    QWidget* root = screen(QStringLiteral("Timeline"), QString());
    stack.push(root);
    EXPECT_EQ(stack.titleLabel()->text(), QStringLiteral("Timeline"));
    EXPECT_TRUE(stack.backButton()->isHidden());
    // QPointer turns null when the widget is destroyed, which lets the end of the test see that
    // popped screens are gone.
    QPointer<QWidget> detail = screen(QStringLiteral("Tweet"));
    auto* item = new QToolButton;
    NavigationItem::of(detail)->setRightItems({item});
    stack.push(detail);
    EXPECT_EQ(stack.topScreen(), detail);
    EXPECT_TRUE(detail->isVisible());
    EXPECT_FALSE(root->isVisible()) << "only the top screen shows";
    EXPECT_EQ(detail->geometry(), stack.contentArea()->rect());
    EXPECT_EQ(stack.titleLabel()->text(), QStringLiteral("Tweet"));
    EXPECT_EQ(stack.backButton()->text(), QStringLiteral("‹")) << "the root asked for an arrow without text";
    EXPECT_TRUE(item->isVisible());
    EXPECT_EQ(item->parentWidget()->parentWidget(), stack.bar());

    QPointer<QWidget> third = screen(QStringLiteral("Profile"));
    stack.push(third);
    EXPECT_EQ(stack.backButton()->text(), QStringLiteral("‹ Back"));
    EXPECT_FALSE(item->isVisible());

    QTest::mouseClick(stack.backButton(), Qt::LeftButton);
    EXPECT_EQ(stack.topScreen(), detail);
    QTest::keyClick(detail, Qt::Key_Escape);
    EXPECT_EQ(stack.topScreen(), root);
    EXPECT_TRUE(root->isVisible());
    QTest::keyClick(root, Qt::Key_Escape);
    EXPECT_EQ(stack.count(), 1) << "the root stays";
    // No event loop runs here, so pending deleteLater() calls are carried out by hand before the
    // pointers are checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(detail.isNull());
    EXPECT_TRUE(third.isNull());
}

TEST_F(Stack, PushSlidesUnlessMotionIsReduced) {
    qputenv("NUVRA_REDUCED_MOTION", "0");
    stack.push(screen(QStringLiteral("Root")));
    QWidget* next = screen(QStringLiteral("Next"));
    stack.push(next);
    EXPECT_TRUE(stack.isTransitioning());
    EXPECT_GT(next->x(), 0);
    // The slide advances only while events are processed; the deadline makes a stuck transition
    // fail after two seconds instead of hanging.
    QDeadlineTimer deadline(2000);
    while (stack.isTransitioning() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(stack.isTransitioning());
    EXPECT_EQ(next->pos(), QPoint(0, 0));

    // Changed on a live stack, so the setting must be looked up for each transition and not kept
    // from construction.
    qputenv("NUVRA_REDUCED_MOTION", "1");
    stack.pop();
    EXPECT_FALSE(stack.isTransitioning());
    EXPECT_EQ(stack.titleLabel()->text(), QStringLiteral("Root"));
}

TEST_F(Stack, TheBannerRestsBehindTheBarAndShowsBelowIt) {
    qputenv("NUVRA_REDUCED_MOTION", "1");
    auto* banner = new QLabel(QStringLiteral("Bookmarked"));
    stack.setBannerView(banner);
    EXPECT_TRUE(banner->isHidden());
    // At rest the lower edge of the banner meets that of the bar, barHeight - 42 + 42, so the bar
    // covers it whole. Shown, it sits 6 below the bar. The width is 360 less 12 on each side.
    EXPECT_EQ(banner->geometry(), QRect(12, NavigationStack::barHeight - 42, 360 - 24, 42));
    stack.showBanner();
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(banner->geometry(), QRect(12, NavigationStack::barHeight + 6, 360 - 24, 42));
    stack.hideBanner();
    EXPECT_TRUE(banner->isHidden());
    EXPECT_EQ(stack.bannerTopOffset(), -42);
}

} // namespace
