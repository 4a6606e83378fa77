#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

class QPainter;

namespace nuvra::kit {

// The keyboard's place on a control that draws none of its own (a flat button, a slider, a list
// with no selected row): a ring in its palette's highlight colour just inside its edge, over
// everything the control holds and whatever lies over it (an empty list's message). The ring is
// shown while the control has the focus and its window follows the keyboard (once a Tab press
// moved the focus there, as the desktop's styles draw their focus), and while shown() holds when
// given (a list rings only while none of its rows is selected, a selected row being its own mark;
// it calls refresh() when that changes).
//
// The ring is a child of the control's parent while shown (of the control while hidden), follows
// the control and goes with it; it takes no input: clicks and the wheel go to what lies under it.
class FocusRing : public QWidget {
    Q_OBJECT
public:
    static FocusRing* attach(QWidget* control, std::function<bool()> shown = {});

    // Whether the control's focus is the keyboard's, so that its place must be drawn.
    static bool showsKeyboardFocus(const QWidget* control);
    // The ring inside rect, for a control that draws its own.
    static void paint(QPainter& painter, const QRectF& rect, const QPalette& palette, qreal radius = 6);

    void setRadius(qreal radius);
    // Shows or hides the ring as the control's focus and shown() now say.
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    FocusRing(QWidget* control, std::function<bool()> shown);

    QPointer<QWidget> control_;
    std::function<bool()> shown_;
    qreal radius_ = 6;
};

} // namespace nuvra::kit
