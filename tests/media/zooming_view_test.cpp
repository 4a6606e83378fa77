#include "kit/Motion.h"
#include "media/ZoomingScrollView.h"

#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

using nuvra::media::ZoomingScrollView;

namespace {

class ZoomingView : public ::testing::Test {
protected:
    void SetUp() override { nuvra::kit::setReducedMotionOverride(true); }
    void TearDown() override { nuvra::kit::setReducedMotionOverride(std::nullopt); }

    // A view of 400 x 300 showing a picture of the size, fitted.
    void open(QSizeF picture) {
        view.resize(400, 300);
        view.setMaximumZoomScale(2);
        view.addViewForZooming(new QWidget);
        view.setZoomedSize(picture);
        view.show();
        view.scaleToFit();
    }
    QRect shown() const { return view.viewForZooming()->geometry(); }

    ZoomingScrollView view;
};

TEST_F(ZoomingView, FitsAPictureOfEachShapeWholeAndCentredWithoutEnlargingIt) {
    struct Case {
        QSizeF picture;
        double minimum;
        QRect shown;
    };
    const Case cases[] = {
        {{800, 600}, 0.5, {0, 0, 400, 300}},              // the view's own shape
        {{1600, 400}, 0.25, {0, 100, 400, 100}},          // a panorama: margins above and below
        {{300, 1200}, 0.25, {163, 0, 75, 300}},           // a tall one: margins at the sides, whole pixels
        {{200, 100}, 1.0, {100, 100, 200, 100}},          // smaller than the view: never enlarged
        {{4000, 3000}, 0.1, {0, 0, 400, 300}},            // a camera's picture
        {{401, 1}, float(400.0 / 401), {0, 150, 400, 0}}, // a sliver
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(c.picture.width()).arg(c.picture.height()).toStdString());
        open(c.picture);
        EXPECT_FLOAT_EQ(float(view.minimumZoomScale()), float(c.minimum));
        EXPECT_EQ(view.zoomScale(), view.minimumZoomScale());
        EXPECT_TRUE(view.isZoomedToFit());
        EXPECT_EQ(shown(), c.shown);
        EXPECT_EQ(view.contentOffset(), QPointF(0, 0));
    }
}

TEST_F(ZoomingView, ResizingRefitsOrKeepsThePointAtTheCentre) {
    open({800, 600});
    view.fitOnSizeChange = true;
    view.setZoomScale(1);
    view.setContentOffset({100, 50});
    view.resize(200, 300);
    EXPECT_FLOAT_EQ(float(view.zoomScale()), 0.25f) << "refitted to the new size";
    EXPECT_EQ(shown(), QRect(0, 75, 200, 150));

    view.fitOnSizeChange = false;
    view.resize(400, 300);
    view.scaleToFit();
    view.setZoomScale(1);
    // The picture's point (300, 250) at the centre.
    view.setContentOffset({100, 100});
    EXPECT_EQ(view.zoomedPoint({200, 150}), QPointF(300, 250));
    view.resize(300, 200);
    EXPECT_EQ(view.zoomScale(), 1.0);
    EXPECT_EQ(view.zoomedPoint({150, 100}), QPointF(300, 250)) << "the centre stays at the centre";
    // Near an edge the offset is held inside the content: no empty area beyond it.
    view.setContentOffset({500, 400});
    EXPECT_EQ(view.contentOffset(), QPointF(500, 400));
    view.resize(500, 400);
    EXPECT_EQ(view.contentOffset(), QPointF(300, 200));

    // Kept to the edge it touched.
    view.stickToBounds = true;
    view.setContentOffset({0, 200});
    view.resize(350, 250);
    EXPECT_EQ(view.contentOffset(), QPointF(0, 350)) << "the left and bottom edges stay at the border";
}

TEST_F(ZoomingView, ADoubleClickZoomsIntoThePointAndAnotherFitsAgain) {
    open({800, 600});
    QSignalSpy began(&view, &ZoomingScrollView::willBeginZooming);
    QSignalSpy ended(&view, &ZoomingScrollView::didEndZooming);
    QTest::mouseDClick(&view, Qt::LeftButton, {}, QPoint(100, 75));
    EXPECT_EQ(view.zoomScale(), 2.0);
    EXPECT_EQ(view.contentSize(), QSizeF(1600, 1200));
    // The clicked point (the picture's (200, 150)) comes to the centre.
    EXPECT_EQ(view.zoomedPoint({200, 150}), QPointF(200, 150));
    QTest::mouseDClick(&view, Qt::LeftButton, {}, QPoint(300, 200));
    EXPECT_TRUE(view.isZoomedToFit());
    EXPECT_EQ(shown(), QRect(0, 0, 400, 300));
    EXPECT_EQ(began.count(), 2);
    EXPECT_EQ(ended.count(), 2);

    // The wheel zooms around the pointer, between the fitting and the maximum scale.
    QWheelEvent in(QPointF(100, 100), view.mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, 240), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    const QPointF under = view.zoomedPoint({100, 100});
    QCoreApplication::sendEvent(&view, &in);
    EXPECT_GT(view.zoomScale(), view.minimumZoomScale());
    EXPECT_NEAR(view.zoomedPoint({100, 100}).x(), under.x(), 1.0) << "the point under the pointer stays";
    EXPECT_NEAR(view.zoomedPoint({100, 100}).y(), under.y(), 1.0);
    for (int i = 0; i < 20; ++i)
        QCoreApplication::sendEvent(&view, &in);
    EXPECT_EQ(view.zoomScale(), 2.0);

    // Zoomed in, a drag pans; at the fitting scale it is the host's drag.
    QSignalSpy drags(&view, &ZoomingScrollView::unpannedDrag);
    const QPointF before = view.contentOffset();
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(200, 150));
    QTest::mouseMove(&view, QPoint(150, 120));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(150, 120));
    EXPECT_EQ(view.contentOffset(), before + QPointF(50, 30));
    EXPECT_EQ(drags.count(), 0);
    view.setZoomScale(view.minimumZoomScale());
    QSignalSpy taps(&view, &ZoomingScrollView::tapped);
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(200, 150));
    QTest::mouseMove(&view, QPoint(200, 200));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(200, 200));
    EXPECT_EQ(drags.count(), 3) << "began, changed, ended";
    EXPECT_EQ(taps.count(), 0);
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(200, 150));
    EXPECT_EQ(taps.count(), 1);
}

} // namespace
