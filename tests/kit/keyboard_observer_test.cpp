/*
 * Drives a keyboard observer by hand, feeding it events and reading back its state, the closures
 * it calls and the numbers worked out from the keyboard's rectangles. Each event first moves the
 * state and then runs the closures in the order they were added, while disabling the observer
 * silences the closures but not the state. The last test connects it to a real editor instead and
 * expects silence when no virtual keyboard appears.
 */
#include "kit/GrowingTextEdit.h"
#include "kit/KeyboardObserver.h"

#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

using namespace nuvra::kit;

namespace {

TEST(KeyboardObserver, EachEventSetsTheStateThenReachesTheClosuresInOrder) {
    KeyboardObserver observer;
    EXPECT_EQ(observer.state(), KeyboardState::initial);
    QStringList heard;
    observer.observe([&](const KeyboardEvent&) { heard << QStringLiteral("first"); });
    observer.observe([&](const KeyboardEvent& event) {
        heard << QStringLiteral("second");
        // Checked inside the closure, because a check after notify could not tell whether the
        // state was set before or after the closures ran.
        EXPECT_EQ(observer.state(), stateAfter(event.type)) << "the state is set before any closure runs";
    });
    const std::pair<KeyboardEventType, KeyboardState> table[] = {
        {KeyboardEventType::willShow, KeyboardState::showing},
        {KeyboardEventType::didShow, KeyboardState::shown},
        {KeyboardEventType::willChangeFrame, KeyboardState::changing},
        {KeyboardEventType::didChangeFrame, KeyboardState::shown},
        {KeyboardEventType::willHide, KeyboardState::hiding},
        {KeyboardEventType::didHide, KeyboardState::hidden}};
    for (const auto& [type, state] : table) {
        heard.clear();
        observer.notify({type, QRect(0, 600, 800, 0), QRect(0, 300, 800, 300)});
        EXPECT_EQ(observer.state(), state);
        EXPECT_EQ(heard, (QStringList{"first", "second"}));
    }
    observer.setEnabled(false);
    heard.clear();
    // The table left the state at hidden, so finding showing afterwards proves this event was
    // taken in although no closure heard it.
    observer.notify({KeyboardEventType::willShow, {}, {}});
    EXPECT_TRUE(heard.isEmpty());
    EXPECT_EQ(observer.state(), KeyboardState::showing) << "the state follows while disabled";
    // The change is the end rectangle's top less the start's, 350 - 600 = -250, so a rising
    // keyboard gives a negative number.
    EXPECT_EQ((KeyboardEvent{KeyboardEventType::willShow, QRect(0, 600, 10, 0), QRect(0, 350, 10, 250)}.deltaY()),
              -250);
}

TEST(KeyboardObserver, TheBottomInsetIsThePartOfTheViewTheKeyboardCovers) {
    QWidget window;
    window.resize(400, 600);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 100);
    auto* view = new QWidget;
    layout->addWidget(view);
    window.show();
    // Lays the view out now, 500 high in the 600 window, since its geometry is what the inset is
    // measured against.
    window.layout()->activate();
    // The view ends 100 above the window's bottom: a keyboard 300 high covers 200 of it.
    EXPECT_EQ(KeyboardObserver::bottomInset(view, {KeyboardEventType::willShow, {}, QRect(0, 300, 400, 300)}), -200);
    // The inset is the keyboard's top less the view's bottom: 300 - 500 = -200 above, and here 560
    // - 500 = 60, positive because the keyboard does not reach the view.
    EXPECT_EQ(KeyboardObserver::bottomInset(view, {KeyboardEventType::willShow, {}, QRect(0, 560, 400, 40)}), 60)
        << "a keyboard lower than the gap is not clamped";
}

TEST(KeyboardObserver, WithoutAVirtualKeyboardAnEditorReportsNothing) {
    KeyboardObserver observer;
    GrowingTextEdit editor;
    observer.watch(&editor);
    int events = 0;
    observer.observe([&](const KeyboardEvent&) { ++events; });
    editor.show();
    editor.setFocus();
    editor.insertPlainText(QStringLiteral("text"));
    EXPECT_EQ(events, 0);
    EXPECT_EQ(observer.state(), KeyboardState::initial);
}

} // namespace
