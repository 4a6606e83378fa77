#include "support/ScrollFrames.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

std::vector<double> scrollThrough(QAbstractScrollArea& area, int step) {
    QImage canvas(area.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QScrollBar* bar = area.verticalScrollBar();
    bar->setValue(0);
    QCoreApplication::processEvents();
    std::vector<double> frames;
    for (int position = 0;; position += step) {
        QElapsedTimer timer;
        timer.start();
        bar->setValue(std::min(position, bar->maximum()));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QPainter painter(&canvas);
        area.viewport()->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        painter.end();
        QCoreApplication::processEvents();
        frames.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (position >= bar->maximum())
            break;
    }
    return frames;
}
