#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>
#include <optional>
#include <vector>

namespace nuvra::kit {

class GrowingTextEdit;

enum class KeyboardEventType { willShow, didShow, willHide, didHide, willChangeFrame, didChangeFrame };
enum class KeyboardState { initial, showing, shown, hiding, hidden, changing };

// One change of the on-screen keyboard, in window coordinates.
struct KeyboardEvent {
    KeyboardEventType type = KeyboardEventType::willShow;
    QRect keyboardFrameBegin;
    QRect keyboardFrameEnd;
    int curve = 0;
    double duration = 0;
    std::optional<bool> isLocal = true;
    int deltaY() const { return keyboardFrameEnd.y() - keyboardFrameBegin.y(); }
};

KeyboardState stateAfter(KeyboardEventType type);

// Follows the input method's on-screen keyboard as an editor reports it and hands typed events to
// the closures a screen registered. On a desktop without a virtual keyboard nothing is reported
// and the observer stays inert.
class KeyboardObserver : public QObject {
    Q_OBJECT
public:
    explicit KeyboardObserver(QObject* parent = nullptr);

    KeyboardState state() const { return state_; }
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }

    void observe(std::function<void(const KeyboardEvent&)> closure);
    // Follows the editor's keyboard rectangle.
    void watch(GrowingTextEdit* editor);
    // Sets the state, then (while enabled) calls every closure in registration order.
    void notify(const KeyboardEvent& event);

    // The bottom inset that keeps content anchored to `view`'s bottom above the keyboard: zero
    // when nothing is covered, negative by the covered height.
    static int bottomInset(const QWidget* view, const KeyboardEvent& event);

private:
    void keyboardChanged(const QRect& rectangle);

    KeyboardState state_ = KeyboardState::initial;
    bool enabled_ = true;
    std::vector<std::function<void(const KeyboardEvent&)>> closures_;
    QPointer<GrowingTextEdit> editor_;
    QRect lastFrame_;
};

} // namespace nuvra::kit
