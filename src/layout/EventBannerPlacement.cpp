/*
 * Slides a banner up into a host widget from under its bottom edge, and back down again. The
 * banner belongs to the host only between the two calls.
 */
#include "layout/MacViewController.h"

#include <QPropertyAnimation>

#include <algorithm>

namespace nuvra::layout {

namespace {
constexpr int kBannerX = 100;
constexpr int kBannerMaxWidth = 300;
constexpr int kSlideMs = 300;
}  // namespace

void slideBannerIn(QWidget* host, QWidget* banner, int composeMidY) {
    banner->setParent(host);
    banner->adjustSize();
    const QSize fitted = banner->sizeHint();
    const int width = std::min(fitted.width(), kBannerMaxWidth);
    // Measured again at the capped width: text that asks for 420 pixels gets 300 and wraps onto
    // more lines.
    const int height = banner->hasHeightForWidth() ? banner->heightForWidth(width) : fitted.height();
    banner->setGeometry(kBannerX, host->height(), width, height);
    banner->show();
    banner->raise();
    auto* slide = new QPropertyAnimation(banner, "pos", banner);
    slide->setDuration(kSlideMs);
    // Centres the banner on composeMidY: 700 with a height of 60 puts its top at 670.
    slide->setEndValue(QPoint(kBannerX, composeMidY - height / 2));
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void slideBannerOut(QWidget* host, QWidget* banner) {
    auto* slide = new QPropertyAnimation(banner, "pos", banner);
    slide->setDuration(kSlideMs);
    slide->setEndValue(QPoint(banner->x(), host->height()));
    QPointer<QWidget> weak(banner);
    QObject::connect(slide, &QPropertyAnimation::finished, banner, [weak] {
        if (weak) {
            weak->hide();
            // From here the host no longer deletes the banner along with itself.
            weak->setParent(nullptr);
        }
    });
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

}  // namespace nuvra::layout
