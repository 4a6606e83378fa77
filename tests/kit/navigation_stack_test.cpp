/*
 * Exercises a navigation stack through its public calls and through the key, mouse, touch and
 * wheel events a user would cause. Screens are plain widgets whose title, back title and bar items
 * hang on a NavigationItem; pushing one hands it to the stack, and popping it leads to its
 * deferred deletion. The tests follow what has to move with the top screen: the bar's texts and
 * items, visibility, the keyboard focus and the pictures held in memory. Whether a push or pop
 * slides depends on an environment variable, which outlives a test, so the tests that depend on it
 * set it first.
 */
#include "kit/ImageLoader.h"
#include "kit/ImageView.h"
#include "kit/LocalImageDataLoader.h"
#include "kit/NavigationStack.h"
#include "support/EventLoopWaits.h"
#include "support/OutsideText.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QSpontaneKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace nuvra::kit;

namespace {

// Returns a screen without a parent for the stack to take. Leaving backTitle out keeps the item's
// default, while an empty string is passed on and means an arrow with no text, so the two are not
// the same.
QWidget* screen(const QString& title, std::optional<QString> backTitle = std::nullopt) {
    auto* made = new QWidget;
    NavigationItem::of(made)->setTitle(title);
    if (backTitle)
        NavigationItem::of(made)->setBackTitle(backTitle);
    return made;
}

// The window is 360 wide, which puts the third of the width that a back swipe must pass at 120.
class Stack : public ::testing::Test {
protected:
    void SetUp() override {
        stack.resize(360, 600);
        stack.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&stack));
    }
    NavigationStack stack;
};

// A popped screen's pictures leave the loader's memory once the screen is gone; a picture the
// screen below still shows stays.
TEST_F(Stack, APoppedScreenTakesItsPicturesOutOfMemoryAndLeavesThoseShownBelow) {
    QTemporaryDir folder;
    auto local = std::make_shared<LocalImageDataLoader>(folder.path());
    // Writes a small picture and returns the request for it. The request doubles as the key for
    // asking the loader's memory later, so the same one is kept for both.
    auto request = [&](const QString& name, Qt::GlobalColor colour) {
        QImage image(16, 12, QImage::Format_RGB32);
        image.fill(colour);
        EXPECT_TRUE(image.save(folder.filePath(name)));
        return ImageRequest{LocalImageDataLoader::urlForFile(folder.filePath(name)), {}, {}, local};
    };
    const ImageRequest below = request(QStringLiteral("below.png"), Qt::red);
    const ImageRequest popped = request(QStringLiteral("popped.png"), Qt::blue);
    // The view is a child of the screen and goes with it. The token ends with this call, so from
    // then on the view's pixmap is what shows the picture is still in use.
    auto shown = [&](QWidget* screen, const ImageRequest& picture) {
        auto* view = new ImageView(screen);
        view->resize(16, 12);
        bool loaded = false;
        ImageLoadToken token = ImageLoader::shared().load(picture, [&](const ImageResult& result) {
            view->setPixmap(result.pixmap);
            loaded = true;
        });
        EXPECT_TRUE(waitFor([&] { return loaded; }));
    };
    QWidget* root = screen(QStringLiteral("Root"));
    stack.push(root, false);
    shown(root, below);
    QWidget* top = screen(QStringLiteral("Top"));
    stack.push(top, false);
    shown(top, popped);
    // Without this the check after the pop would also pass for a picture that had never been in
    // memory.
    ASSERT_TRUE(ImageLoader::shared().cachedResult(popped));

    stack.pop(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // as the event loop does
    // The picture may leave memory a little after the screen does, so this waits up to two seconds
    // instead of looking once.
    EXPECT_TRUE(waitFor([&] { return !ImageLoader::shared().cachedResult(popped); }, 2000));
    EXPECT_TRUE(ImageLoader::shared().cachedResult(below));
}

TEST_F(Stack, PushAndPopShowTheTopScreenTitleAndBackButton) {
    qputenv("NUVRA_REDUCED_MOTION", "1");
    QWidget* root = screen(QStringLiteral("Timeline"), QString());
    stack.push(root);
    EXPECT_EQ(stack.titleLabel()->text(), QStringLiteral("Timeline"));
    EXPECT_TRUE(stack.backButton()->isHidden());
    // A QPointer turns null when its widget is deleted, which lets the end of the test ask whether
    // the popped screens are gone.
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
    // The bar does not hold the item directly: one container sits between them, hence the two
    // steps up.
    EXPECT_EQ(item->parentWidget()->parentWidget(), stack.bar());

    QPointer<QWidget> third = screen(QStringLiteral("Profile"));
    stack.push(third);
    // The middle screen gave no back title, so the button falls back to the default text. The
    // button is named by the screen below, not by the one on top.
    EXPECT_EQ(stack.backButton()->text(), QStringLiteral("‹ Back"));
    EXPECT_FALSE(item->isVisible());

    QTest::mouseClick(stack.backButton(), Qt::LeftButton);
    EXPECT_EQ(stack.topScreen(), detail);
    // The key goes to the screen and not to the stack, so it has to find its way up for the pop to
    // happen.
    QTest::keyClick(detail, Qt::Key_Escape);
    EXPECT_EQ(stack.topScreen(), root);
    EXPECT_TRUE(root->isVisible());
    QTest::keyClick(root, Qt::Key_Escape);
    EXPECT_EQ(stack.count(), 1) << "the root stays";
    // Deletion is deferred and no event loop runs here, so the pending deletes are carried out by
    // hand before the pointers are read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(detail.isNull());
    EXPECT_TRUE(third.isNull());
}

TEST_F(Stack, TheTitleShowsANameAsItIsAndLoadsNothingItNames) {
    qputenv("NUVRA_REDUCED_MOTION", "1");
    FileOpenProbe probe;
    // If the probe were not watching, its finding that nothing was opened would mean nothing.
    ASSERT_TRUE(probe.watching());
    const QString name = probe.markup(QStringLiteral("Eve"));
    stack.push(screen(name));
    // Painting is forced because a label may put off reading what its text names until it is
    // drawn.
    stack.grab();
    EXPECT_EQ(stack.titleLabel()->text(), name);
    // Plain text is what keeps a name with tags in it from being read as rich text.
    EXPECT_EQ(stack.titleLabel()->textFormat(), Qt::PlainText);
    EXPECT_FALSE(probe.opened()) << "the title read " << probe.path().toStdString();
}

// A screen that takes an item out of its list still owns it: the bar gives it back, hidden, and
// the screen may use it and show it again; it goes when the screen goes.
TEST_F(Stack, AnItemTakenOutOfTheBarGoesBackToItsScreen) {
    qputenv("NUVRA_REDUCED_MOTION", "1");
    stack.push(screen(QStringLiteral("Timeline")));
    QPointer<QWidget> detail = screen(QStringLiteral("Tweet"));
    QPointer<QToolButton> item = new QToolButton;
    NavigationItem::of(detail)->setRightItems({item});
    stack.push(detail);
    ASSERT_TRUE(item->isVisible());

    NavigationItem::of(detail)->setRightItems({});
    // Runs any delete the bar may have queued for the item, so that an item wrongly given up would
    // be gone by the next line.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(item.isNull()) << "the bar deleted an item its screen owns";
    EXPECT_EQ(item->parentWidget(), detail.data());
    EXPECT_FALSE(item->isVisible());
    // The screen is on top, so the change reaches the bar at once, without another push.
    NavigationItem::of(detail)->setRightItems({item});
    EXPECT_TRUE(item->isVisible());
    EXPECT_EQ(item->parentWidget()->parentWidget(), stack.bar());

    // An item given while another screen is on top never reaches the bar: it still goes with
    // its screen.
    QPointer<QToolButton> hidden = new QToolButton;
    // The root is covered at this point, so its item waits hidden as the root's own child until
    // the pop below brings the root up.
    NavigationItem::of(stack.rootScreen())->setRightItems({hidden});
    EXPECT_EQ(hidden->parentWidget(), stack.rootScreen());
    EXPECT_FALSE(hidden->isVisible());

    stack.pop(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(detail.isNull());
    EXPECT_TRUE(item.isNull()) << "the item goes with its screen";
    EXPECT_TRUE(hidden->isVisible()) << "the root's item shows once the root is on top";
}

// A screen shown where no bar takes its items (on its own, outside a stack) does not show them:
// they would sit over its content, and a table beneath one could no longer scroll by moving its
// pixels.
TEST(NavigationItemTest, ItemsNoBarTookStayHiddenWhenTheirScreenShows) {
    QWidget alone;
    alone.resize(300, 400);
    QPointer<QToolButton> item = new QToolButton;
    NavigationItem::of(&alone)->setRightItems({item});
    EXPECT_EQ(item->parentWidget(), &alone) << "the screen owns the item";
    alone.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&alone));
    // Qt shows a widget's children along with it unless they were hidden explicitly, so the item
    // has to have been hidden by its own flag.
    EXPECT_FALSE(item->isVisible());
}

TEST_F(Stack, PushSlidesUnlessMotionIsReduced) {
    // Set to 0 and not left alone, since the other tests set it to 1 in the same process.
    qputenv("NUVRA_REDUCED_MOTION", "0");
    stack.push(screen(QStringLiteral("Root")));
    QWidget* next = screen(QStringLiteral("Next"));
    stack.push(next);
    EXPECT_TRUE(stack.isTransitioning());
    // Right after the push the new screen is still off to the right, and it comes to rest at x =
    // 0.
    EXPECT_GT(next->x(), 0);
    // Events are pumped by hand to let the slide run, with a limit of two seconds so that a slide
    // that never ends fails the test instead of hanging it.
    QDeadlineTimer deadline(2000);
    while (stack.isTransitioning() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(stack.isTransitioning());
    EXPECT_EQ(next->pos(), QPoint(0, 0));

    // Changed between the push and the pop of one stack, so the setting has to be read at each
    // move and not once at the start.
    qputenv("NUVRA_REDUCED_MOTION", "1");
    stack.pop();
    EXPECT_FALSE(stack.isTransitioning());
    EXPECT_EQ(stack.titleLabel()->text(), QStringLiteral("Root"));
}

// A touchpad scroll as the window system delivers it: to the widget under the pointer, handed
// up to the parents while nobody takes it.
void touchpadScroll(QWidget* under, QPoint delta, Qt::ScrollPhase phase) {
    const QPoint at = under->rect().center();
    QWheelEvent event(at, under->mapToGlobal(at), delta, delta, Qt::NoButton, Qt::NoModifier, phase, false);
    // Marks the event as coming from the window system, which is how Qt tells a real scroll from
    // one made by the program.
    QSpontaneKeyEvent::setSpontaneous(&event);
    // Called directly because sendEvent would clear the mark just set.
    qApp->notify(under, &event);
}

TEST_F(Stack, TheBackSwipePopsPastAThirdOfTheWidthAndPutsTheScreenBackOtherwise) {
    qputenv("NUVRA_REDUCED_MOTION", "1");
    // Static, so one device is registered and used again instead of a new one for each run.
    static QPointingDevice* touchScreen = QTest::createTouchDevice();
    struct Case {
        const char* name;
        bool touch;
        int fromX;           // touch: where the finger lands
        QList<QPoint> moves; // touch: finger positions relative to the start; touchpad: deltas
        bool pops;
    };
    // The limit is 120. Touch positions count from the start, so 200 pops and 90 does not;
    // touchpad deltas add up, so 30 + 60 + 60 = 150 pops and 30 + 40 = 70 does not. A drag that
    // starts away from the edge, a vertical scroll and one to the left do not pop, however long
    // they are.
    const Case cases[] = {
        {"touch from the edge, most of the way", true, 4, {{60, 0}, {200, 6}}, true},
        {"touch from the edge, a little", true, 4, {{40, 0}, {90, 0}}, false},
        {"touch away from the edge", true, 120, {{200, 0}}, false},
        {"touchpad towards the right", false, 0, {{30, 2}, {60, 0}, {60, -3}}, true},
        {"touchpad, a short way", false, 0, {{30, 0}, {40, 0}}, false},
        {"touchpad, up and down", false, 0, {{2, 40}, {0, 80}}, false},
        {"touchpad towards the left", false, 0, {{-60, 0}, {-120, 0}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case from a single screen, whether or not the case before it popped.
        stack.setRoot(screen(QStringLiteral("Timeline")));
        QPointer<QWidget> detail = screen(QStringLiteral("Tweet"));
        // The scroll lands on this label inside the screen, so it reaches the stack only by being
        // passed up through the parents.
        auto* content = new QLabel(QStringLiteral("text"), detail);
        content->resize(300, 300);
        stack.push(detail);
        const int y = stack.contentArea()->y() + 200;
        if (c.touch) {
            const QPoint start(c.fromX, y);
            QTest::touchEvent(&stack, touchScreen).press(0, start);
            for (const QPoint& move : c.moves)
                QTest::touchEvent(&stack, touchScreen).move(0, start + move);
            // A short drag from the edge must be followed while the finger is down, although it
            // ends without a pop. This shows that the screen was really moved and put back, not
            // left alone throughout.
            if (c.fromX <= NavigationStack::kEdgeSwipeWidth && !c.pops) {
                EXPECT_TRUE(stack.isBackSwiping());
            }
            QTest::touchEvent(&stack, touchScreen).release(0, start + c.moves.last());
        } else {
            touchpadScroll(content, c.moves.first(), Qt::ScrollBegin);
            for (const QPoint& delta : c.moves.mid(1))
                touchpadScroll(content, delta, Qt::ScrollUpdate);
            touchpadScroll(content, QPoint(), Qt::ScrollEnd);
        }
        EXPECT_FALSE(stack.isBackSwiping());
        EXPECT_EQ(stack.count(), c.pops ? 1 : 2);
        EXPECT_EQ(stack.titleLabel()->text(), c.pops ? QStringLiteral("Timeline") : QStringLiteral("Tweet"));
        if (!c.pops) {
            // An abandoned swipe has to leave no trace: the top screen fills the content area
            // again and the one below is hidden again.
            EXPECT_EQ(detail->geometry(), stack.contentArea()->rect()) << "put back in place";
            EXPECT_TRUE(stack.rootScreen()->isHidden());
        }
    }
}

TEST_F(Stack, NoBackSwipeWithOneScreenOrWhenTheScreenTurnsItOff) {
    qputenv("NUVRA_REDUCED_MOTION", "1");
    stack.push(screen(QStringLiteral("Timeline")));
    touchpadScroll(stack.topScreen(), {80, 0}, Qt::ScrollBegin);
    EXPECT_FALSE(stack.isBackSwiping()) << "nothing to go back to";
    touchpadScroll(stack.topScreen(), {0, 0}, Qt::ScrollEnd);
    stack.push(screen(QStringLiteral("Tweet")));
    // The scroll that follows adds up to 280, far past 120, so it is the switch and not the
    // distance that stops the pop.
    stack.setBackSwipeEnabled(false);
    touchpadScroll(stack.topScreen(), {80, 0}, Qt::ScrollBegin);
    touchpadScroll(stack.topScreen(), {200, 0}, Qt::ScrollUpdate);
    touchpadScroll(stack.topScreen(), {0, 0}, Qt::ScrollEnd);
    EXPECT_EQ(stack.count(), 2);
    stack.setBackSwipeEnabled(true);
    // A touchpad that sends no phases: the swipe ends when the events stop.
    touchpadScroll(stack.topScreen(), {100, 0}, Qt::NoScrollPhase);
    // The first 100 falls short of 120 and the second takes the sum to 200. With no end phase the
    // swipe is still open here, and the pop comes only once the events have stopped for a while,
    // which is why the count is waited for.
    touchpadScroll(stack.topScreen(), {100, 0}, Qt::NoScrollPhase);
    EXPECT_TRUE(stack.isBackSwiping());
    EXPECT_TRUE(waitFor([&] { return stack.count() == 1; }, 2000));
    EXPECT_FALSE(stack.isBackSwiping());
}

TEST_F(Stack, TheBannerRestsBehindTheBarAndShowsBelowIt) {
    qputenv("NUVRA_REDUCED_MOTION", "1");
    auto* banner = new QLabel(QStringLiteral("Bookmarked"));
    stack.setBannerView(banner);
    EXPECT_TRUE(banner->isHidden());
    // At rest the banner's lower edge lines up with the bar's, so the bar covers it. It keeps 12
    // free on each side, which leaves 336 of the 360.
    EXPECT_EQ(banner->geometry(), QRect(12, NavigationStack::kBarHeight - 42, 360 - 24, 42));
    stack.showBanner();
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(banner->geometry(), QRect(12, NavigationStack::kBarHeight + 6, 360 - 24, 42));
    stack.hideBanner();
    EXPECT_TRUE(banner->isHidden());
    // The offset runs from the bar's lower edge to the banner's top, so a hidden banner 42 high
    // stands at -42, and one on show at 6.
    EXPECT_EQ(stack.bannerTopOffset(), -42);
}

} // namespace

namespace {

// A screen of a search field over a list, both taking focus, and a label that takes none.
struct ListScreen {
    // Declared first because the widgets below take it as their parent while the members are
    // initialised. There is no destructor: the widgets belong to the screen, and the screen to the
    // stack once it is pushed.
    QWidget* screen = new QWidget;
    QLabel* title = new QLabel(QStringLiteral("Rows"), screen);
    // Made before the list, so it comes first in the focus order, and the label ahead of it takes
    // no focus.
    QLineEdit* search = new QLineEdit(screen);
    QListWidget* rows = new QListWidget(screen);
    ListScreen() {
        auto* layout = new QVBoxLayout(screen);
        layout->addWidget(title);
        layout->addWidget(search);
        layout->addWidget(rows);
        rows->addItems({QStringLiteral("one"), QStringLiteral("two")});
    }
};

} // namespace

// Back from a screen pushed over it (by Escape, as by any pop), the keyboard is where it was on the
// screen below (the list it opened a row of), not on the screen itself; a screen that had it
// nowhere gets it on its first widget that takes it.
TEST_F(Stack, GoingBackPutsTheFocusWhereItWasOnTheScreenBelow) {
    qputenv("NUVRA_REDUCED_MOTION", "1");
    stack.activateWindow();
    // A widget has the focus only while its window is the active one, so without this the focus
    // checks below could not hold.
    QApplication::setActiveWindow(&stack);
    ListScreen below;
    stack.push(below.screen);
    below.rows->setFocus();
    ASSERT_TRUE(below.rows->hasFocus());

    auto* opened = new QWidget;
    auto* reply = new QToolButton(opened);
    reply->setFocusPolicy(Qt::StrongFocus);
    stack.push(opened);
    // Takes the focus off the list, so finding it there after the pop means it was put back and
    // not that it never left.
    reply->setFocus();
    QTest::keyClick(reply, Qt::Key_Escape);
    EXPECT_EQ(stack.topScreen(), below.screen);
    EXPECT_EQ(QApplication::focusWidget(), below.rows) << "the focus went back to the list";

    ListScreen other;
    stack.push(other.screen);
    other.screen->setFocus(); // the screen itself, which takes no focus
    stack.push(new QWidget);
    stack.pop();
    // The label is passed over because it takes no focus, which makes the search field the first
    // that does.
    EXPECT_EQ(QApplication::focusWidget(), other.search) << "the screen's first widget that takes the focus has it";
}
