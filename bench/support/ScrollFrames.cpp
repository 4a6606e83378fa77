#include "support/ScrollFrames.h"

#include "support/FrameClock.h"
#include "support/FrameLog.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <string>

double scrollFrame(QAbstractScrollArea& area, QImage& canvas, int position, const char* label, size_t index,
                   double* cpuMs) {
    static FrameLog log;
    log.start();
    const FrameClock clock;
    QScrollBar* bar = area.verticalScrollBar();
    bar->setValue(std::clamp(position, 0, bar->maximum()));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    log.mark();
    QPainter painter(&canvas);
    area.viewport()->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.end();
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
    QImage canvas(area.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QScrollBar* bar = area.verticalScrollBar();
    bar->setValue(0);
    QCoreApplication::processEvents();
    std::vector<double> frames;
    static int passes = 0;
    const std::string label = "pass " + std::to_string(++passes);
    for (int position = 0;; position += step) {
        double cpu = 0;
        frames.push_back(scrollFrame(area, canvas, position, label.c_str(), frames.size(), &cpu));
        if (cpuFrames)
            cpuFrames->push_back(cpu);
        if (position >= bar->maximum())
            break;
    }
    return frames;
}
