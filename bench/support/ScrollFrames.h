#pragma once

#include <QObject>
#include <QPointer>

#include <cstddef>
#include <vector>

class QAbstractScrollArea;
class QWidget;

// One frame: the scroll bar moved to `position`, the window's repaint of what that left dirty (as
// on screen: the moved pixels copied in the window's backing store, the uncovered band and any
// changed rows painted), then what that posted handled; its time in milliseconds, and in `cpuMs`
// (when given) the main thread's CPU time in it. The area's window must be shown. With
// NUVRA_FRAME_LOG set, a long frame is logged as frame `index` of `label` (see FrameLog.h).
double scrollFrame(QAbstractScrollArea& area, int position, const char* label, size_t index, double* cpuMs = nullptr);

// One pass from the top to the bottom, `step` pixels a frame: the time of every frame in
// milliseconds, each frame as above; the main thread's CPU time of each frame goes into `cpuFrames`
// when given. Stops the program if the viewport never painted (a window not shown measures nothing).
std::vector<double> scrollThrough(QAbstractScrollArea& area, int step, std::vector<double>* cpuFrames = nullptr);

// The window's own repaint of what is dirty in it, as the event loop would do it for the next frame.
void paintWindowAsOnScreen(QWidget& anyWidgetOfTheWindow);

// Counts the paint events `within` and the widgets inside it receive while it lives (a row that
// covers its list's viewport paints, the viewport itself does not); `requirePainted` stops the
// program when there were none, so a bench whose window was never shown cannot report frames that
// drew nothing.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* within);
    ~PaintWatch() override;
    int paints() const { return paints_; }
    void requirePainted(const char* what) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> within_; // may go before the watch
    int paints_ = 0;
};
