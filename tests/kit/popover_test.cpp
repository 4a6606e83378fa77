/*
 * Checks the surfaces that open over a window: popovers, bottom sheets, alerts and action sheets,
 * along with the motion settings they follow. presentPopover() is called on a wide and on a narrow
 * window to see which kind of surface it picks, and the surfaces are then driven with keys, mouse
 * and touch. Closing often ends in a deletion that needs the event loop, so tests hold a QPointer
 * and wait for it to become null. Alert and menu handlers append to a shared list, which shows
 * which of them ran and how often.
 */
#include "support/EventLoopWaits.h"

#include "kit/Alerts.h"
#include "kit/BottomSheet.h"
#include "kit/Motion.h"
#include "kit/Popover.h"
#include "kit/PopoverPresentation.h"
#include "support/OutsideText.h"

#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointingDevice>
#include <QPushButton>
#include <QTest>
#include <QVariantAnimation>
#include <gtest/gtest.h>

using namespace nuvra::kit;

namespace {

// Reduced motion puts panels at their resting place at once, so geometry can be read right after
// showing. The width of 700 is what makes presentPopover() choose a popover; tests that want a
// sheet shrink the window first.
struct PresentFixture : ::testing::Test {
    void SetUp() override {
        setReducedMotionOverride(true);
        window.resize(700, 500);
        window.move(0, 0);
        // Created before the window is shown, because a child added to a visible window stays
        // hidden until it is shown itself. The window owns it.
        anchor = new QWidget(&window);
        anchor->setGeometry(300, 40, 80, 30);
        window.show();
        QCoreApplication::processEvents();
    }
    void TearDown() override { setReducedMotionOverride(std::nullopt); }
    QLabel* content() {
        auto* label = new QLabel(QStringLiteral("Popover content"));
        // The minimum size gives the tests a known lower bound: a popover is at least 200 wide,
        // and a sheet at least 80 high plus its grabber area.
        label->setMinimumSize(200, 80);
        return label;
    }
    QWidget window;
    QWidget* anchor = nullptr;
};

} // namespace

TEST_F(PresentFixture, AWideWindowShowsAPopoverWhoseArrowPointsAtTheAnchor) {
    QPointer<QWidget> shown = presentPopover(content(), anchor, anchor->rect());
    auto* popover = qobject_cast<Popover*>(shown.data());
    ASSERT_NE(popover, nullptr);
    EXPECT_TRUE(popover->isVisible());
    const QRect anchorGlobal(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    EXPECT_EQ(popover->arrowDirection(), Popover::ArrowDirection::Up) << "room below the anchor";
    // QRect::bottom() is the last row inside the rectangle, so the popover starts on the very next
    // one: an anchor at 40 with height 30 ends at row 69, and the popover begins at 70 in the same
    // coordinates.
    EXPECT_EQ(popover->geometry().top(), anchorGlobal.bottom() + 1);
    EXPECT_EQ(popover->mapToGlobal(popover->arrowTip()).x(), anchorGlobal.center().x());
    EXPECT_GE(popover->width(), 200);

    bool closed = false;
    QObject::connect(popover, &Popover::closed, [&closed] { closed = true; });
    QTest::keyClick(popover, Qt::Key_Escape);
    EXPECT_TRUE(closed);
    // From here on only the QPointer may be used; the plain popover pointer dangles once the
    // deletion has run.
    EXPECT_TRUE(waitFor([&] { return shown.isNull(); })) << "a closed popover deletes itself";
}

TEST_F(PresentFixture, AnAnchorLowOnTheScreenGetsThePanelAboveAndTheArrowStaysOffTheCorners) {
    auto* popover = new Popover(content());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The anchor ends 15 rows above the bottom of the screen, too little for content 80 high, and
    // close enough to the right edge that a centred panel would stick out.
    const QRect anchorRect(screen.right() - 20, screen.bottom() - 30, 16, 16);
    popover->showAt(anchorRect);
    EXPECT_EQ(popover->arrowDirection(), Popover::ArrowDirection::Down);
    EXPECT_EQ(popover->geometry().bottom(), anchorRect.top() - 1);
    EXPECT_LE(popover->geometry().right(), screen.right()) << "kept on the screen";
    // The panel is pushed left to stay on the screen, so the arrow can no longer sit in its
    // middle. It stops where its base would run into the rounded corner: one radius plus half the
    // arrow's width from the right edge.
    EXPECT_EQ(popover->arrowTip().x(), popover->width() - Popover::kCornerRadius - Popover::kArrowHalfWidth);
    popover->close();
}

// The window is shaped to the panel and its arrow: a desktop without compositing, which draws the
// see-through parts black, has none to draw, in either direction.
TEST_F(PresentFixture, ThePopoversWindowIsShapedToItsPanelAndArrow) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The first rectangle has room below and gives an arrow pointing up, the second sits near the
    // bottom edge and gives one pointing down. The points checked are derived from the direction
    // the popover reports.
    for (const QRect& anchorRect : {QRect(300, 40, 80, 30), QRect(300, screen.bottom() - 30, 16, 16)}) {
        auto* popover = new Popover(content());
        popover->showAt(anchorRect);
        const QRegion shape = popover->mask();
        // Without a mask the region would be empty and contain no point, so the checks for corners
        // lying outside would pass without proving anything.
        ASSERT_FALSE(shape.isEmpty());
        const bool up = popover->arrowDirection() == Popover::ArrowDirection::Up;
        // The window's height includes the arrow, which takes the top kArrowHeight rows when it
        // points up and the bottom ones when it points down. The body is what remains.
        const int bodyTop = up ? Popover::kArrowHeight : 0;
        const int bodyBottom = up ? popover->height() - 1 : popover->height() - 1 - Popover::kArrowHeight;
        for (const QPoint corner : {QPoint(0, bodyTop), QPoint(popover->width() - 1, bodyTop), QPoint(0, bodyBottom),
                                    QPoint(popover->width() - 1, bodyBottom)})
            EXPECT_FALSE(shape.contains(corner)) << corner.x() << "," << corner.y();
        // Beside the arrow, above or below the body, is outside too; the arrow's base and the body
        // are inside.
        EXPECT_FALSE(shape.contains(QPoint(Popover::kCornerRadius, up ? 1 : popover->height() - 2)));
        // Both rows are the second one out from the body, close to the arrow's wide base, so the
        // two directions are tested alike.
        EXPECT_TRUE(shape.contains(QPoint(
            popover->arrowTip().x(), up ? Popover::kArrowHeight - 2 : popover->height() - Popover::kArrowHeight + 1)));
        EXPECT_TRUE(shape.contains(popover->rect().center()));
        popover->close();
    }
}

TEST_F(PresentFixture, ACompactWindowShowsABottomSheetThatABackdropTapCloses) {
    window.resize(400, 500);
    QCoreApplication::processEvents();
    QPointer<QWidget> shown = presentPopover(content(), anchor, anchor->rect());
    auto* sheet = qobject_cast<BottomSheet*>(shown.data());
    ASSERT_NE(sheet, nullptr);
    // The sheet covers the whole window, so the backdrop belongs to it, and its panel coordinates
    // can be used as window coordinates for the touches below.
    EXPECT_EQ(sheet->geometry(), window.rect());
    EXPECT_EQ(sheet->panelGeometry().bottom(), window.height() - 1) << "at rest at once under reduced motion";
    EXPECT_EQ(sheet->panelGeometry().width(), 400);
    EXPECT_GE(sheet->panelGeometry().height(), 80 + BottomSheet::kGrabberArea);

    // A tap on the panel keeps it; a tap on the backdrop closes it.
    static QPointingDevice* screen = QTest::createTouchDevice();
    const QPoint onPanel = sheet->panelGeometry().center();
    QTest::touchEvent(&window, screen).press(0, onPanel, &window);
    QTest::touchEvent(&window, screen).release(0, onPanel, &window);
    QCoreApplication::processEvents();
    ASSERT_FALSE(shown.isNull());
    EXPECT_TRUE(sheet->isVisible());
    // Row 20 is backdrop only while the panel leaves the top of the window free; much taller
    // content would turn this into a tap on the panel.
    QTest::touchEvent(&window, screen).press(0, QPoint(200, 20), &window);
    QTest::touchEvent(&window, screen).release(0, QPoint(200, 20), &window);
    EXPECT_TRUE(waitFor([&] { return shown.isNull(); }));
}

TEST_F(PresentFixture, DraggingTheGrabberDownFarEnoughClosesTheSheet) {
    window.resize(400, 500);
    auto* sheet = new BottomSheet(content(), &window);
    QPointer<BottomSheet> guard(sheet);
    sheet->present();
    const QRect panel = sheet->panelGeometry();
    const QPoint grab(panel.center().x(), panel.top() + 8);

    // A short pull springs back.
    QTest::mousePress(sheet, Qt::LeftButton, {}, grab);
    // A fifth of the panel's height must not be enough to close it and half must be, so the limit
    // lies somewhere between the two.
    QTest::mouseMove(sheet, grab + QPoint(0, panel.height() / 5));
    EXPECT_EQ(sheet->panelGeometry().top(), panel.top() + panel.height() / 5) << "the panel follows the drag";
    QTest::mouseRelease(sheet, Qt::LeftButton, {}, grab + QPoint(0, panel.height() / 5));
    EXPECT_EQ(sheet->panelGeometry(), panel);

    // The same grab point works again because the panel has returned to exactly where it was.
    QTest::mousePress(sheet, Qt::LeftButton, {}, grab);
    QTest::mouseMove(sheet, grab + QPoint(0, panel.height() / 2));
    EXPECT_EQ(sheet->panelGeometry().top(), panel.top() + panel.height() / 2);
    bool closed = false;
    QObject::connect(sheet, &BottomSheet::closed, [&closed] { closed = true; });
    QTest::mouseRelease(sheet, Qt::LeftButton, {}, grab + QPoint(0, panel.height() / 2));
    EXPECT_TRUE(waitFor([&] { return closed; }));
    // The sheet may already be deleted when the wait ends, so it is looked at only through the
    // guard.
    EXPECT_TRUE(guard.isNull() || !guard->isVisible());
}

// Uses no fixture and therefore sets and clears the override itself. The order matters: animated
// first, then reduced, then with no override at all.
TEST(Motion, AnimationsAreCappedAndSkippedUnderReducedMotion) {
    setReducedMotionOverride(false);
    EXPECT_EQ(animationDuration(1000), kMaximumAnimationMs);
    EXPECT_EQ(animationDuration(120), 120);
    QWidget window;
    window.resize(400, 500);
    window.show();
    auto* sheet = new BottomSheet(new QLabel(QStringLiteral("x")), &window);
    sheet->present();
    // Coordinates grow downwards, and the resting top is the window's height minus the panel's. A
    // larger value means the panel is still below its place.
    EXPECT_GT(sheet->panelGeometry().top(), window.height() - sheet->panelGeometry().height()) << "still rising";
    EXPECT_TRUE(waitFor([&] { return sheet->panelGeometry().bottom() == window.height() - 1; }, 2000));

    setReducedMotionOverride(true);
    EXPECT_EQ(animationDuration(200), 0);
    auto* animation = new QVariantAnimation;
    animation->setStartValue(0);
    animation->setEndValue(10);
    animation->setDuration(200);
    // Starts at a value the animation does not produce, so a missing valueChanged signal is told
    // apart from both the start value 0 and the end value 10.
    int last = -1;
    QObject::connect(animation, &QVariantAnimation::valueChanged,
                     [&last](const QVariant& value) { last = value.toInt(); });
    bool finished = false;
    QObject::connect(animation, &QVariantAnimation::finished, [&finished] { finished = true; });
    startAnimation(animation);
    EXPECT_EQ(last, 10) << "jumps to its end value at once";
    EXPECT_TRUE(finished);

    // An override of true would make reducedMotion() true by itself, so it is cleared first to let
    // the environment variable decide. The variable is removed afterwards so that later tests do
    // not inherit it.
    setReducedMotionOverride(std::nullopt);
    qputenv("QT_ANIMATIONS", "0");
    EXPECT_TRUE(reducedMotion());
    qunsetenv("QT_ANIMATIONS");
}

namespace {

struct AlertFixture : ::testing::Test {
    void SetUp() override {
        window.resize(700, 500);
        window.show();
    }
    // The handlers capture the fixture and write into its list, so they must not run after the
    // test has ended. Cancel stands in the middle on purpose of the checks: its role and its
    // absence from the menu follow from its style, not from its position.
    QList<AlertAction> draftActions() {
        return {
            {QStringLiteral("Discard"), AlertActionStyle::Destructive,
             [this] { ran.append(QStringLiteral("discard")); }},
            {QStringLiteral("Cancel"), AlertActionStyle::Cancel, [this] { ran.append(QStringLiteral("cancel")); }},
            {QStringLiteral("Save draft"), AlertActionStyle::Default, [this] { ran.append(QStringLiteral("save")); }}};
    }
    QWidget window;
    QStringList ran;
};

// Compares the whole text, so a label that differs by a single character is not found. The result
// is null when nothing matches or the match is not a QPushButton.
QPushButton* buttonNamed(QMessageBox* box, const QString& text) {
    for (QAbstractButton* button : box->buttons())
        if (button->text() == text)
            return qobject_cast<QPushButton*>(button);
    return nullptr;
}

} // namespace

TEST_F(AlertFixture, AlertButtonsTakeTheirRolesAndRunTheirHandlerOnce) {
    QPointer<QMessageBox> box = showAlert(&window, QStringLiteral("Save Draft?"),
                                          QStringLiteral("You can save this Tweet and send it later."), draftActions());
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), QStringLiteral("Save Draft?"));
    EXPECT_EQ(box->informativeText(), QStringLiteral("You can save this Tweet and send it later."));
    const struct {
        const char* title;
        QMessageBox::ButtonRole role;
    } roles[] = {{"Discard", QMessageBox::DestructiveRole},
                 {"Cancel", QMessageBox::RejectRole},
                 {"Save draft", QMessageBox::AcceptRole}};
    for (const auto& row : roles) {
        QPushButton* button = buttonNamed(box, QString::fromLatin1(row.title));
        ASSERT_NE(button, nullptr) << row.title;
        EXPECT_EQ(box->buttonRole(button), row.role) << row.title;
    }
    EXPECT_EQ(box->defaultButton(), buttonNamed(box, QStringLiteral("Save draft")));
    QTest::mouseClick(buttonNamed(box, QStringLiteral("Save draft")), Qt::LeftButton);
    // Waits for both the box to be gone and a handler to have run, as either may come first. The
    // comparison after it then shows that Save ran once and that closing the box did not also
    // count as a cancel.
    EXPECT_TRUE(waitFor([&] { return box.isNull() && !ran.isEmpty(); }));
    EXPECT_EQ(ran, QStringList{QStringLiteral("save")});
}

TEST_F(AlertFixture, AnAlertShowsNamesAndTheServicesMessagesAsTheyAreAndLoadsNothingTheyName) {
    FileOpenProbe probe;
    // A probe that is not watching could not notice an opened file, and the check further down
    // would pass for the wrong reason.
    ASSERT_TRUE(probe.watching());
    const QString markup = probe.markup(QStringLiteral("Eve"));
    const struct {
        const char* what;
        QString title;
        QString message;
    } cases[] = {
        {"a name in the title", QStringLiteral("Block %1?").arg(markup), QStringLiteral("They will not see you.")},
        {"the service's message", QStringLiteral("Could not save"), markup},
        {"the message alone", QString(), QStringLiteral("Remove @%1?").arg(markup)},
    };
    for (const auto& c : cases) {
        QPointer<QMessageBox> box = showAlert(&window, c.title, c.message, draftActions());
        ASSERT_TRUE(box) << c.what;
        ASSERT_TRUE(waitFor([&] { return box->isVisible(); })) << c.what;
        // Rendering the box into a pixmap forces its labels to be laid out and painted, so a file
        // named in the markup would have been read by the time the probe is asked.
        box->grab();
        const QList<QLabel*> labels = labelsHolding(box, markup);
        // At least one label has to hold the markup, or the loop below would have nothing to check
        // and pass.
        ASSERT_FALSE(labels.isEmpty()) << c.what;
        for (QLabel* label : labels) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << c.what;
            EXPECT_TRUE(label->text() == c.title || label->text() == c.message) << c.what;
        }
        EXPECT_FALSE(probe.opened()) << c.what << ": the alert read " << probe.path().toStdString();
        // Each box is dismissed and gone before the next case opens its own.
        box->reject();
        ASSERT_TRUE(waitFor([&] { return box.isNull(); })) << c.what;
    }
}

TEST_F(AlertFixture, EscapeOnAnAlertIsItsCancelAction) {
    QPointer<QMessageBox> box = showAlert(&window, QString(), QStringLiteral("Remove @alice?"), draftActions());
    EXPECT_EQ(box->text(), QStringLiteral("Remove @alice?")) << "without a title the message is the text";
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_TRUE(waitFor([&] { return !ran.isEmpty(); }));
    EXPECT_EQ(ran, QStringList{QStringLiteral("cancel")});
}

TEST_F(AlertFixture, AnActionSheetIsAMenuWhoseDismissalIsTheCancel) {
    QPointer<QMenu> menu = showActionSheet(&window, QRect(100, 100, 40, 20), QStringLiteral("#tag"), draftActions());
    ASSERT_TRUE(menu);
    EXPECT_TRUE(waitFor([&] { return menu->isVisible(); }));
    QStringList items;
    QAction* discard = nullptr;
    for (QAction* action : menu->actions())
        if (!action->isSeparator()) {
            items.append(action->text());
            if (action->text() == QStringLiteral("Discard"))
                discard = action;
        }
    // Cancel is not offered as an item, and the title is not among the plain entries either; the
    // other two keep the order they were given in.
    EXPECT_EQ(items, (QStringList{QStringLiteral("Discard"), QStringLiteral("Save draft")}));
    ASSERT_NE(discard, nullptr);
    EXPECT_TRUE(discard->property("destructive").toBool());
    // The menu opens directly under the given rectangle, at its left edge: top 100 plus height 20
    // gives 120.
    EXPECT_EQ(menu->mapToGlobal(QPoint(0, 0)), window.mapToGlobal(QPoint(100, 120)));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(discard).center());
    EXPECT_TRUE(waitFor([&] { return !ran.isEmpty(); }));
    // Gives a cancel queued by the closing menu the chance to arrive before the list is compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, QStringList{QStringLiteral("discard")}) << "choosing an item is not a cancel";

    // Emptied so that the entry waited for below can only come from the second menu.
    ran.clear();
    menu = showActionSheet(&window, QRect(100, 100, 40, 20), QString(), draftActions());
    EXPECT_TRUE(waitFor([&] { return menu->isVisible(); }));
    QTest::keyClick(menu, Qt::Key_Escape);
    EXPECT_TRUE(waitFor([&] { return !ran.isEmpty(); }));
    EXPECT_EQ(ran, QStringList{QStringLiteral("cancel")});
}
