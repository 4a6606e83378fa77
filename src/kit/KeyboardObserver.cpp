/*
 * Turns each rectangle the watched editor reports into a pair of events, a will and a did, chosen
 * by whether the former and the new frame are empty. lastFrame_ carries the former frame from one
 * report to the next, also across a change of editor. Both events go through notify back to back,
 * so state_ passes through showing, hiding or changing on its way to shown or hidden.
 */
#include "kit/KeyboardObserver.h"

#include "kit/GrowingTextEdit.h"

namespace nuvra::kit {

KeyboardState stateAfter(KeyboardEventType type) {
    switch (type) {
    case KeyboardEventType::willShow: return KeyboardState::showing;
    case KeyboardEventType::didShow: return KeyboardState::shown;
    case KeyboardEventType::willHide: return KeyboardState::hiding;
    case KeyboardEventType::didHide: return KeyboardState::hidden;
    case KeyboardEventType::willChangeFrame: return KeyboardState::changing;
    case KeyboardEventType::didChangeFrame: return KeyboardState::shown;
    }
    return KeyboardState::initial;
}

KeyboardObserver::KeyboardObserver(QObject* parent) : QObject(parent) {}

void KeyboardObserver::observe(std::function<void(const KeyboardEvent&)> closure) {
    closures_.push_back(std::move(closure));
}

void KeyboardObserver::watch(GrowingTextEdit* editor) {
    if (editor_)
        disconnect(editor_, nullptr, this, nullptr);
    editor_ = editor;
    if (editor)
        connect(editor, &GrowingTextEdit::keyboardRectangleChanged, this, &KeyboardObserver::keyboardChanged);
}

void KeyboardObserver::notify(const KeyboardEvent& event) {
    state_ = stateAfter(event.type);
    if (!enabled_)
        return;
    // Loops over a copy, as a closure that calls observe would otherwise grow the vector under the
    // loop; the newcomer first hears the next event.
    const auto closures = closures_;
    for (const auto& closure : closures)
        closure(event);
}

void KeyboardObserver::keyboardChanged(const QRect& rectangle) {
    if (!editor_)
        return;
    // The editor's own coordinates become its window's; an empty rectangle becomes a null frame,
    // which stands for a hidden keyboard below.
    const QRect frame =
        rectangle.isEmpty() ? QRect() : QRect(editor_->mapTo(editor_->window(), rectangle.topLeft()), rectangle.size());
    const QRect begin = lastFrame_;
    lastFrame_ = frame;
    const bool showing = !frame.isEmpty();
    const bool wasShowing = !begin.isEmpty();
    const KeyboardEventType will = showing
                                       ? (wasShowing ? KeyboardEventType::willChangeFrame : KeyboardEventType::willShow)
                                       : KeyboardEventType::willHide;
    const KeyboardEventType did = showing
                                      ? (wasShowing ? KeyboardEventType::didChangeFrame : KeyboardEventType::didShow)
                                      : KeyboardEventType::didHide;
    notify({will, begin, frame, 0, 0.25, true});
    notify({did, begin, frame, 0, 0.25, true});
}

int KeyboardObserver::bottomInset(const QWidget* view, const KeyboardEvent& event) {
    if (!view || !view->window())
        return 0;
    const QWidget* window = view->window();
    const QRect frame(view->mapTo(window, QPoint(0, 0)), view->size());
    const int gapBelow = window->height() - frame.height() - frame.y();
    // In a window 800 high, a view at y 100 and 600 high leaves a gap of 100; a keyboard 300 high
    // then covers 200, and the inset is -200.
    const int covered = event.keyboardFrameEnd.height() - gapBelow;
    return -covered;
}

} // namespace nuvra::kit
