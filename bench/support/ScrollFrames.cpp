#include "support/ScrollFrames.h"

#include "support/FrameClock.h"
#include "support/FrameLog.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

PaintWatch::PaintWatch(QWidget* within) : within_(within) {
    qApp->installEventFilter(this);
}

PaintWatch::~PaintWatch() {
    qApp->removeEventFilter(this);
}

bool PaintWatch::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint && within_ && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget == within_ || within_->isAncestorOf(widget))
            ++paints_;
    }
    return false;
}

void PaintWatch::requirePainted(const char* what) const {
    if (paints_ > 0)
        return;
    std::fprintf(stderr, "%s: nothing painted: is its window shown?\n", what);
    std::abort();
}

void paintWindowAsOnScreen(QWidget& anyWidgetOfTheWindow) {
    // Qt's repaint manager asks for the window's repaint with a posted update request; delivering it
    // paints the dirty region into the window's backing store and flushes it.
    QCoreApplication::sendPostedEvents(anyWidgetOfTheWindow.window(), QEvent::UpdateRequest);
}

double scrollFrame(QAbstractScrollArea& area, int position, const char* label, size_t index, double* cpuMs) {
    static FrameLog log;
    log.start();
    const FrameClock clock;
    QScrollBar* bar = area.verticalScrollBar();
    bar->setValue(std::clamp(position, 0, bar->maximum()));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    log.mark();
    paintWindowAsOnScreen(area);
    log.mark();
    QCoreApplication::processEvents();
    log.mark();
    const double ms = clock.wallMs();
    if (cpuMs)
        *cpuMs = clock.cpuMs();
    log.finish(label, index, ms);
    return ms;
}

std::vector<double> scrollThrough(QAbstractScrollArea& area, int step, std::vector<double>* cpuFrames) {
    QScrollBar* bar = area.verticalScrollBar();
    bar->setValue(0);
    QCoreApplication::processEvents();
    const PaintWatch watch(area.viewport());
    std::vector<double> frames;
    static int passes = 0;
    const std::string label = "pass " + std::to_string(++passes);
    for (int position = 0;; position += step) {
        double cpu = 0;
        frames.push_back(scrollFrame(area, position, label.c_str(), frames.size(), &cpu));
        if (cpuFrames)
            cpuFrames->push_back(cpu);
        if (position >= bar->maximum())
            break;
    }
    if (frames.size() > 1)
        watch.requirePainted(label.c_str());
    return frames;
}
