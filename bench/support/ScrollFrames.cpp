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

std::vector<double> scrollThrough(QAbstractScrollArea& area, int step) {
    QImage canvas(area.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QScrollBar* bar = area.verticalScrollBar();
    bar->setValue(0);
    QCoreApplication::processEvents();
    std::vector<double> frames;
    static int passes = 0;
    const std::string label = "pass " + std::to_string(++passes);
    FrameLog log;
    for (int position = 0;; position += step) {
        log.start();
        QElapsedTimer timer;
        timer.start();
        bar->setValue(std::min(position, bar->maximum()));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        log.mark();
        QPainter painter(&canvas);
        area.viewport()->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        painter.end();
        log.mark();
        QCoreApplication::processEvents();
        log.mark();
        frames.push_back(double(timer.nsecsElapsed()) / 1e6);
        log.finish(label.c_str(), frames.size() - 1, frames.back());
        if (position >= bar->maximum())
            break;
    }
    return frames;
}
