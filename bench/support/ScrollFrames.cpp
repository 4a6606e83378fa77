#include "support/ScrollFrames.h"

#include "support/FrameLog.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <string>

double scrollFrame(QAbstractScrollArea& area, QImage& canvas, int position, const char* label, size_t index) {
    static FrameLog log;
    log.start();
    QElapsedTimer timer;
    timer.start();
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
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    log.finish(label, index, ms);
    return ms;
}

std::vector<double> scrollThrough(QAbstractScrollArea& area, int step) {
    QImage canvas(area.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QScrollBar* bar = area.verticalScrollBar();
    bar->setValue(0);
    QCoreApplication::processEvents();
    std::vector<double> frames;
    static int passes = 0;
    const std::string label = "pass " + std::to_string(++passes);
    for (int position = 0;; position += step) {
        frames.push_back(scrollFrame(area, canvas, position, label.c_str(), frames.size()));
        if (position >= bar->maximum())
            break;
    }
    return frames;
}
