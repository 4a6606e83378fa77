#include "app/ThemeTransition.h"
#include "app/ResponderTheme.h"
#include "kit/Motion.h"
#include "kit/TableView.h"
#include "kit/TableViewCell.h"
#include "platform/UserDefaults.h"

#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <gtest/gtest.h>

using namespace nuvra::app;

namespace {

// A themed part of a window that fills itself with its palette's main background and counts its
// paints.
class ThemedPart : public QWidget, public ResponderTheme {
public:
    ThemedPart() {
        setMinimumSize(60, 60);
        registerForThemeChanges();
    }
    void onThemeChange(const Theme& theme, const QColor&, const QColor&) override {
        background = theme.mainBackground();
        update();
    }
    QColor background;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        ++paints;
        QPainter(this).fillRect(rect(), background);
    }
};

// A window with a sidebar and a content part, as the main window has.
struct Window {
    QWidget window;
    ThemedPart* sidebar = new ThemedPart;
    ThemedPart* content = new ThemedPart;
    Window() {
        auto* layout = new QHBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(sidebar);
        layout->addWidget(content);
        window.resize(200, 100);
    }
    // What the window shows on its screen (its backing store's picture), not a new rendering.
    QColor shownAt(const ThemedPart* part) const {
        const QImage shown = window.screen()->grabWindow(window.winId()).toImage();
        return shown.pixelColor(part->geometry().center());
    }
};

class ThemeTransitionTest : public testing::Test {
protected:
    void SetUp() override {
        // The suite runs under reduced motion; these tests are about the fade itself.
        hadReducedMotionEnv_ = qEnvironmentVariableIsSet("NUVRA_REDUCED_MOTION");
        reducedMotionEnv_ = qgetenv("NUVRA_REDUCED_MOTION");
        qunsetenv("NUVRA_REDUCED_MOTION");
        nuvra::kit::setReducedMotionOverride(false);
        nuvra::platform::UserDefaults::standard().setValue(QStringLiteral("useSystemTintMode"), false);
        Theme::setStyle(false, ThemeStyle::Light);
    }
    void TearDown() override {
        ThemeTransition::finishAll();
        nuvra::kit::setReducedMotionOverride(std::nullopt);
        if (hadReducedMotionEnv_)
            qputenv("NUVRA_REDUCED_MOTION", reducedMotionEnv_);
        nuvra::platform::UserDefaults::standard().remove(QStringLiteral("selectedThemeStyle"));
        nuvra::platform::UserDefaults::standard().remove(QStringLiteral("useSystemTintMode"));
        Theme::reloadResolver();
    }
    static bool fadeEnded() { return ThemeTransition::fadingWindowCount() == 0; }

private:
    bool hadReducedMotionEnv_ = false;
    QByteArray reducedMotionEnv_;
};

const QColor& light() {
    return Theme::desktopLight()->mainBackground();
}
const QColor& dark() {
    return Theme::desktopDark()->mainBackground();
}

TEST_F(ThemeTransitionTest, AWindowShownAMomentAgoChangesAtOnceAndPaintsAllOfItself) {
    Window w;
    w.window.show();
    // Not on screen yet: there is no picture of it to fade from.
    Theme::setStyle(false, ThemeStyle::Dark);
    EXPECT_EQ(ThemeTransition::fadingWindowCount(), 0);

    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
    QTRY_COMPARE_WITH_TIMEOUT(w.shownAt(w.sidebar), dark(), 5000);
    EXPECT_EQ(w.shownAt(w.content), dark());

    // On screen and painted, it fades.
    Theme::setStyle(false, ThemeStyle::Light);
    EXPECT_EQ(ThemeTransition::fadingWindowCount(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(fadeEnded(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(w.shownAt(w.sidebar), light(), 5000);
    EXPECT_EQ(w.shownAt(w.content), light());
}

TEST_F(ThemeTransitionTest, TheFadeBlendsTwoKeptPicturesAndEndsOnTheLiveWindow) {
    Window w;
    w.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
    QTRY_COMPARE_WITH_TIMEOUT(w.shownAt(w.content), light(), 5000);
    const int paintsBefore = w.content->paints;

    QElapsedTimer sinceChange;
    sinceChange.start();
    Theme::setStyle(false, ThemeStyle::Dark);
    ASSERT_EQ(ThemeTransition::fadingWindowCount(), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(w.shownAt(w.content), light()) << "the fade starts from the old picture";
    EXPECT_EQ(w.content->background, dark()) << "while the window itself is restyled at once";

    // Sample what the window shows through the fade: it moves from the old colour to the new.
    std::vector<QColor> shown;
    std::vector<qint64> shownAt;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (fadeEnded())
                return true;
            shownAt.push_back(sinceChange.elapsed());
            shown.push_back(w.shownAt(w.content));
            return false;
        },
        10000));
    ASSERT_GE(shown.size(), 3u);
    const auto between = [](const QColor& c) {
        return c != light() && c != dark() && c.red() <= light().red() && c.red() >= dark().red();
    };
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), between)) << "a blend of the two pictures is shown";
    // Each step is a blend of the two at one opacity, however many steps it was drawn over: its
    // channels agree on the old picture's part within a few levels.
    for (size_t i = 0; i < shown.size(); ++i) {
        const QColor& c = shown[i];
        const double part = double(c.red() - dark().red()) / (light().red() - dark().red());
        // The fade is linear in time; a late frame shows an earlier step, never a later one.
        EXPECT_GE(part, 1.0 - double(shownAt[i]) / ThemeTransition::kDurationMs - 0.05) << "at " << shownAt[i] << " ms";
        EXPECT_NEAR(c.green(), dark().green() + part * (light().green() - dark().green()), 3) << c.name().toStdString();
        EXPECT_NEAR(c.blue(), dark().blue() + part * (light().blue() - dark().blue()), 3) << c.name().toStdString();
    }
    // The window's own parts were painted for the two pictures and once more when the fade ended,
    // not in each of its frames.
    QTRY_COMPARE_WITH_TIMEOUT(w.shownAt(w.content), dark(), 5000);
    EXPECT_EQ(w.shownAt(w.sidebar), dark());
    EXPECT_LE(w.content->paints - paintsBefore, 4);
}

// A rendering of the window during the fade (a grab of it) shows a step of the fade: the one its
// screen shows, or the step the still is about to paint, never an earlier one.
TEST_F(ThemeTransitionTest, AGrabOfTheWindowDuringTheFadeShowsItsStep) {
    Window w;
    w.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
    QTRY_COMPARE_WITH_TIMEOUT(w.shownAt(w.content), light(), 5000);
    const auto part = [](const QColor& c) { return double(c.red() - dark().red()) / (light().red() - dark().red()); };
    for (const bool early : {true, false}) {
        SCOPED_TRACE(early ? "before the new picture" : "during the fade");
        Theme::setStyle(false, ThemeStyle::Light);
        ThemeTransition::finishAll();
        QTRY_COMPARE_WITH_TIMEOUT(w.shownAt(w.content), light(), 5000);
        Theme::setStyle(false, ThemeStyle::Dark);
        ASSERT_EQ(ThemeTransition::fadingWindowCount(), 1);
        if (!early)
            QTRY_VERIFY_WITH_TIMEOUT(part(w.shownAt(w.content)) > 0.2 && part(w.shownAt(w.content)) < 0.8, 5000);
        const QColor grabbed = w.window.grab().toImage().pixelColor(w.content->geometry().center());
        const QColor shown = w.shownAt(w.content);
        if (early) {
            EXPECT_EQ(grabbed, light()) << "the old picture";
        } else {
            // The still's step is at most a few frames ahead of the screen's.
            EXPECT_LE(part(grabbed), part(shown) + 0.02) << grabbed.name().toStdString();
            EXPECT_GE(part(grabbed), part(shown) - 0.15) << grabbed.name().toStdString();
            EXPECT_NEAR(grabbed.green(), dark().green() + part(grabbed) * (light().green() - dark().green()), 3);
            EXPECT_NEAR(grabbed.blue(), dark().blue() + part(grabbed) * (light().blue() - dark().blue()), 3);
        }
        EXPECT_EQ(ThemeTransition::fadingWindowCount(), 1) << "the grab leaves the fade going";
        QTRY_VERIFY_WITH_TIMEOUT(fadeEnded(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(w.shownAt(w.content), dark(), 5000);
    }
}

// A fade that runs to its end leaves the screen on the new picture, which is the window's own: the
// window is not painted again for it. A part that changed under the still during the fade is
// painted when the fade ends.
TEST_F(ThemeTransitionTest, AFadeEndsOnItsNewPictureAndThenPaintsWhatChangedUnderIt) {
    const QColor changedTo(200, 30, 40);
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "a part changed during the fade" : "nothing changed");
        Window w;
        w.window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
        QTRY_COMPARE_WITH_TIMEOUT(w.shownAt(w.content), light(), 5000);
        Theme::setStyle(false, ThemeStyle::Dark);
        ASSERT_EQ(ThemeTransition::fadingWindowCount(), 1);
        // The new picture is taken once the screen shows a step of the fade.
        QTRY_VERIFY_WITH_TIMEOUT(w.shownAt(w.content) != light(), 5000);
        const int contentPaints = w.content->paints;
        const int sidebarPaints = w.sidebar->paints;
        if (changed) {
            w.content->background = changedTo;
            w.content->update();
        }
        QTRY_VERIFY_WITH_TIMEOUT(fadeEnded(), 5000);
        // What the end of the fade leaves to paint is painted in the loop's next turn.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        if (changed) {
            EXPECT_EQ(w.shownAt(w.content), changedTo);
        } else {
            EXPECT_EQ(w.shownAt(w.content), dark());
            EXPECT_EQ(w.content->paints, contentPaints) << "the window is not painted again";
            EXPECT_EQ(w.sidebar->paints, sidebarPaints);
            // The window goes on painting its parts' changes.
            w.content->background = changedTo;
            w.content->update();
            QTRY_COMPARE_WITH_TIMEOUT(w.shownAt(w.content), changedTo, 5000);
        }
        EXPECT_EQ(w.shownAt(w.sidebar), dark());
        Theme::setStyle(false, ThemeStyle::Light);
        ThemeTransition::finishAll();
    }
}

// The old picture is the one the screen shows, taken from the window's backing store: no part of
// the window is painted for it, except what the window still owed the screen.
TEST_F(ThemeTransitionTest, TheOldPictureIsTheShownOneWithThePaintTheWindowOwed) {
    Window w;
    w.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
    QTRY_COMPARE_WITH_TIMEOUT(w.shownAt(w.content), light(), 5000);
    const int sidebarPaints = w.sidebar->paints;
    const QColor owed(200, 30, 40);
    w.content->background = owed;
    w.content->update();

    Theme::setStyle(false, ThemeStyle::Dark);
    ASSERT_EQ(ThemeTransition::fadingWindowCount(), 1);
    EXPECT_EQ(w.sidebar->paints, sidebarPaints) << "the shown picture is copied, not painted again";
    QCoreApplication::processEvents();
    EXPECT_EQ(w.shownAt(w.content), owed) << "the paint owed before the change is in the old picture";
    EXPECT_EQ(w.shownAt(w.sidebar), light());
    QTRY_VERIFY_WITH_TIMEOUT(fadeEnded(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(w.shownAt(w.content), dark(), 5000);
}

// Until the fade's first frame the screen's picture is the old one, left as the store holds it;
// a part of the window that paints over it meanwhile leaves nothing behind when it goes.
TEST_F(ThemeTransitionTest, APartShownOverTheOldPictureAndHiddenAgainLeavesNothingBehind) {
    class Overlay : public QWidget {
    public:
        using QWidget::QWidget;

    protected:
        void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::red); }
    };
    for (const bool raised : {false, true}) {
        SCOPED_TRACE(raised ? "a part raised" : "a new part");
        Window w;
        w.window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
        QTRY_COMPARE_WITH_TIMEOUT(w.shownAt(w.content), light(), 5000);
        Overlay* overlay = nullptr;
        if (raised) {
            overlay = new Overlay(&w.window);
            overlay->setGeometry(w.content->geometry());
            overlay->hide();
        }
        Theme::setStyle(false, ThemeStyle::Dark);
        ASSERT_EQ(ThemeTransition::fadingWindowCount(), 1);
        QCoreApplication::processEvents();
        if (raised) {
            overlay->raise();
        } else {
            overlay = new Overlay(&w.window);
            overlay->setGeometry(w.content->geometry());
        }
        overlay->show();
        QCoreApplication::processEvents();
        EXPECT_EQ(w.shownAt(w.content), QColor(Qt::red));
        overlay->hide();
        QCoreApplication::processEvents();
        EXPECT_NE(w.shownAt(w.content), QColor(Qt::red)) << "the old picture, or the fade, is shown again";
        ThemeTransition::finishAll();
        Theme::setStyle(false, ThemeStyle::Light);
        ThemeTransition::finishAll();
    }
}

TEST_F(ThemeTransitionTest, InputAResizeOrAHideDuringTheFadeShowsTheLiveWindowAtOnce) {
    const struct {
        const char* name;
        void (*act)(Window&);
    } cases[] = {
        {"a key", [](Window& w) { QTest::keyClick(&w.window, Qt::Key_A); }},
        {"a click", [](Window& w) { QTest::mouseClick(w.content, Qt::LeftButton); }},
        {"a resize", [](Window& w) { w.window.resize(260, 120); }},
        {"hidden and shown again",
         [](Window& w) {
             w.window.hide();
             w.window.show();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Window w;
        w.window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
        Theme::setStyle(false, ThemeStyle::Dark);
        ASSERT_EQ(ThemeTransition::fadingWindowCount(), 1);
        QCoreApplication::processEvents();
        c.act(w);
        EXPECT_EQ(ThemeTransition::fadingWindowCount(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(w.shownAt(w.content), dark(), 5000);
        Theme::setStyle(false, ThemeStyle::Light);
        ThemeTransition::finishAll();
    }
}

// A row that paints its palette's main background and counts the themes it was handed.
class ThemedRow : public nuvra::kit::TableViewCell, public ResponderTheme {
public:
    ThemedRow() : TableViewCell(QStringLiteral("row")) { registerForThemeChanges(); }
    void onThemeChange(const Theme& theme, const QColor&, const QColor&) override {
        ++restyles;
        background = theme.mainBackground();
        update();
    }
    int preferredHeight(int) const override { return 40; }
    QColor background;
    int restyles = 0;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), background); }
};

class Rows : public nuvra::kit::TableViewDataSource {
public:
    int numberOfRows(const nuvra::kit::TableView&, int) const override { return 200; }
    nuvra::kit::TableViewCell* cellForRow(nuvra::kit::TableView& table, nuvra::kit::IndexPath) override {
        return table.dequeueReusableCell(QStringLiteral("row"));
    }
};

// Two notches of the mouse wheel down over the table.
void wheel(nuvra::kit::TableView& table) {
    const QPointF at(100, 100);
    QWheelEvent event(at, table.viewport()->mapToGlobal(at), QPoint(), QPoint(0, -240), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(table.viewport(), &event);
}

TEST_F(ThemeTransitionTest, ARowScrolledIntoViewAfterAChangeShowsTheNewTheme) {
    nuvra::kit::setReducedMotionOverride(true);
    Rows rows;
    nuvra::kit::TableView table;
    std::vector<ThemedRow*> made;
    table.registerCell(QStringLiteral("row"), [&made] {
        made.push_back(new ThemedRow);
        return made.back();
    });
    table.setDataSource(&rows);
    table.resize(200, 200);
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    // Rows down the table, then back at the top: rows that left the viewport wait in the pool.
    for (int i = 0; i < 10; ++i)
        wheel(table);
    QTRY_VERIFY_WITH_TIMEOUT(table.contentOffset() > 800, 5000);
    table.scrollToTop();
    QCoreApplication::processEvents();
    ASSERT_GT(table.reusePoolSize(), 0);

    Theme::setStyle(false, ThemeStyle::Dark);
    int restyledNow = 0;
    for (const ThemedRow* row : made)
        if (row->isVisible()) {
            EXPECT_EQ(row->background, dark()) << "a shown row changes at once";
        } else {
            restyledNow += row->background == dark();
        }
    EXPECT_EQ(restyledNow, 0) << "a row off screen changes when it is shown";

    for (int i = 0; i < 10; ++i)
        wheel(table);
    QTRY_VERIFY_WITH_TIMEOUT(table.contentOffset() > 800, 5000);
    QCoreApplication::processEvents();
    const QImage shown = table.screen()->grabWindow(table.winId()).toImage();
    for (int y = 10; y < table.viewport()->height(); y += 40)
        EXPECT_EQ(shown.pixelColor(table.viewport()->mapTo(&table, QPoint(100, y))), dark()) << "at " << y;
    for (const ThemedRow* row : made) {
        if (row->isVisible()) {
            EXPECT_EQ(row->background, dark());
        }
    }
}

} // namespace
