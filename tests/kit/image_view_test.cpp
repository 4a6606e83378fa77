// An image view keeps its picture as shown (placed, scaled, clipped to its corners) between paints;
// every change of what it shows must reach the next paint.

#include "kit/ImageView.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace nuvra::kit;

namespace {

// The colours run from corner to corner, so another scale, crop or offset moves them and shows in
// a comparison of pixels, which a plain fill would hide.
QPixmap gradientPicture(QSize size, QColor from, QColor to) {
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    painter.fillRect(image.rect(), gradient);
    // Painting ends before the image is read, so the conversion takes the finished fill.
    painter.end();
    return QPixmap::fromImage(image);
}

struct Shown {
    QPixmap pixmap;
    ImageView::ContentMode mode = ImageView::ContentMode::AspectFill;
    qreal cornerRadius = 0;
    QColor background;
    QSize size{60, 40};
};

// Sets all five properties each time, so a second call on the same view leaves nothing of the
// first, and what a case changed is the one value that differs.
void show(ImageView& view, const Shown& shown) {
    view.setPixmap(shown.pixmap);
    view.setContentMode(shown.mode);
    view.setCornerRadius(shown.cornerRadius);
    view.setBackgroundColor(shown.background);
    view.resize(shown.size);
}

// Both sides are brought to one format, because QImage counts images of different formats as
// unequal even when they look the same.
QImage painted(QWidget& view) {
    return view.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

TEST(ImageView, EveryChangeOfWhatItShowsReachesTheNextPaint) {
    // The picture is 2:1 and the view 3:2, so filling and fitting have room to differ.
    const Shown first{gradientPicture({120, 60}, Qt::red, Qt::blue), ImageView::ContentMode::AspectFill, 6,
                      QColor(Qt::gray)};
    struct Case {
        const char* name;
        std::function<void(Shown&)> change;
    };
    const std::vector<Case> cases = {
        {"another picture",
         [](Shown& s) {
             s.pixmap = gradientPicture({120, 60}, Qt::green, Qt::black);
         }},
        {"another content mode", [](Shown& s) { s.mode = ImageView::ContentMode::AspectFit; }},
        {"other corners", [](Shown& s) { s.cornerRadius = 20; }},
        {"no corners", [](Shown& s) { s.cornerRadius = 0; }},
        {"another background", [](Shown& s) { s.background = QColor(Qt::yellow); }},
        {"another size", [](Shown& s) { s.size = QSize(90, 30); }},
        {"no picture", [](Shown& s) { s.pixmap = QPixmap(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shown next = first;
        c.change(next);
        ImageView reused;
        show(reused, first);
        // This paint has to come before the change: without it the view would have nothing old to
        // show by mistake.
        const QImage before = painted(reused);
        show(reused, next);
        ImageView fresh;
        show(fresh, next);
        const QImage expected = painted(fresh);
        // Guards the next check: a change nobody can see would pass it even if the view painted
        // its old picture.
        EXPECT_NE(expected, before) << "the change shows";
        EXPECT_EQ(painted(reused), expected);
    }
}
