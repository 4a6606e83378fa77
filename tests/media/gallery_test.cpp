/*
 * Drives the picture pager with real key, mouse and touch events and reads back what it shows: the
 * page, the zoom, the alphas of background and controls, and the status box. A test builds a
 * gallery over pictures named by URL, shows it, and waits on `loaded` before it works with the
 * picture, because zooming, dragging and sharing need one that has arrived. The steps inside a
 * test build on each other, so the state left by one gesture is the start of the next. Reduced
 * motion is overridden while a test runs.
 */
#include "MediaFixtures.h"
#include "kit/ActivityIndicator.h"
#include "kit/ImageView.h"
#include "kit/Motion.h"
#include "kit/RichTextView.h"
#include "media/GalleryViewController.h"
#include "media/ImageViewController.h"
#include "media/MediaStatusPreview.h"
#include "model/User.h"
#include "support/EventLoopWaits.h"
#include "support/ServiceSuite.h"

#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace nuvra;
using media::GalleryItem;
using media::GalleryViewController;
using media::ImageViewController;

namespace {

// The name is the screen name in upper case, so "anna" shows as "ANNA" and a check can tell the
// two apart. Both ids are fixed: statuses made here differ only in author and text, and the click
// test expects the id "70".
model::Status statusBy(const QString& screenName, const QString& text) {
    model::User user = model::User::make();
    user.setId(QStringLiteral("7"));
    user.setScreenName(screenName);
    user.setName(screenName.toUpper());
    model::Status status = model::Status::make();
    status.setId(QStringLiteral("70"));
    status.setUser(user);
    status.setText(text);
    status.setDisplayText(text);
    return status;
}

class Gallery : public ServiceSuite {
protected:
    // Several checks read the zoom scale or the controls' alpha straight after an event, with no
    // wait, so they count on motion being reduced.
    void SetUp() override {
        ServiceSuite::SetUp();
        kit::setReducedMotionOverride(true);
    }
    // The override is set through a free function and not held by the fixture, so it has to be
    // taken off here or it would carry over into the next test of the same process.
    void TearDown() override { kit::setReducedMotionOverride(std::nullopt); }

    // The name is resolved as a relative URL: a base ending in a slash keeps its whole path, while
    // one without it would lose its last segment.
    QUrl media(const QString& name) const { return service->baseUrl().resolved(QUrl(QStringLiteral("media/") + name)); }
    // The middle entry has no status, which lets the paging test see the status box go away and
    // come back. The sizes in the file names are the ones the tests expect of the decoded
    // pictures.
    QList<GalleryItem> three() const {
        return {{mediatest::photo(media(QStringLiteral("g1-800x600.jpg"))), statusBy("anna", "first words")},
                {mediatest::photo(media(QStringLiteral("g2-600x800.jpg"))), std::nullopt},
                {mediatest::photo(media(QStringLiteral("g3-1200x400.jpg"))), statusBy("ben", "third words")}};
    }
    // An error counts as loaded too, so a test that needs the picture must check hasError()
    // itself. A page that has stopped loading but has neither picture nor error keeps the wait
    // going, as does a gallery with no current page.
    static bool loaded(GalleryViewController& gallery) {
        ImageViewController* page = gallery.currentPage();
        return page && !page->isLoading() && (!page->image().isNull() || page->hasError());
    }
    // One device is made at the first call and kept for the process, so the press, the moves and
    // the release of a swipe all come from the same finger.
    static QPointingDevice* finger() {
        static QPointingDevice* device = QTest::createTouchDevice();
        return device;
    }
};

TEST_F(Gallery, OpensAtTheTappedPictureAndPagesByKeysAndSwipesWithoutWrapping) {
    GalleryViewController gallery(three(), 1);
    gallery.resize(800, 600);
    gallery.show();
    ASSERT_EQ(gallery.currentIndex(), 1);
    EXPECT_EQ(gallery.currentPage()->url(), media(QStringLiteral("g2-600x800.jpg")));
    // This has to come before the wait below, which lets the load finish and the spinner stop.
    EXPECT_TRUE(gallery.currentPage()->indicator()->isAnimating()) << "a spinner while the picture loads";
    ASSERT_TRUE(waitFor([&] { return loaded(gallery); }));
    ImageViewController* page = gallery.currentPage();
    EXPECT_FALSE(page->hasError());
    EXPECT_EQ(page->image().size(), QSize(600, 800));
    EXPECT_TRUE(page->scrollView()->isZoomedToFit());
    // The tighter side decides: 800/600 is 1.33 across but 600/800 is 0.75 down, so the picture
    // shows at 450x600.
    EXPECT_FLOAT_EQ(float(page->scrollView()->zoomScale()), 0.75f) << "the whole picture in the window";
    EXPECT_FALSE(gallery.statusPreview()->isVisible()) << "no status for this picture";

    struct Step {
        Qt::Key key;
        int index;
        const char* author; // the status box's, none when hidden
    };
    // Each step starts where the one before ended, from index 1. The second Right at 2 and the
    // second Left at 0 must change nothing, and End then jumps from 0 to 2.
    const Step steps[] = {
        {Qt::Key_Right, 2, "BEN"}, {Qt::Key_Right, 2, "BEN"}, {Qt::Key_Left, 1, nullptr},
        {Qt::Key_Left, 0, "ANNA"}, {Qt::Key_Left, 0, "ANNA"}, {Qt::Key_End, 2, "BEN"},
    };
    for (const Step& step : steps) {
        // Keys go to the widget that has the focus, as a user's would. focusWidget() is null when
        // no widget of the application has it, and then the gallery itself gets the key.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &gallery, step.key);
        EXPECT_EQ(gallery.currentIndex(), step.index);
        EXPECT_EQ(gallery.statusPreview()->isVisible(), step.author != nullptr);
        if (step.author) {
            EXPECT_EQ(gallery.statusPreview()->name()->text(), QString::fromLatin1(step.author));
        }
    }
    ASSERT_TRUE(waitFor([&] { return loaded(gallery); }));
    EXPECT_EQ(gallery.statusPreview()->text()->text(), QStringLiteral("third words"));

    // A finger's swipe to the right goes back one picture.
    QWidget* pager = gallery.pager();
    // The keys left the gallery at index 2. The finger goes from x 100 to 500 in four moves of 100
    // with only 2 pixels of drift down, so the swipe is plainly sideways. Each touchEvent()
    // temporary sends its event when the statement ends.
    QTest::touchEvent(pager, finger()).press(0, {100, 300});
    for (int step = 1; step <= 4; ++step)
        QTest::touchEvent(pager, finger()).move(0, {100 + 100 * step, 302});
    QTest::touchEvent(pager, finger()).release(0, {500, 302});
    // Both must hold at the same look: the index is back from 2 to 1 and the slide has come to
    // rest.
    EXPECT_TRUE(waitFor([&] { return gallery.currentIndex() == 1 && !gallery.pager()->isSliding(); }));

    // One picture does not page at all.
    GalleryViewController single({three().front()}, 0);
    single.resize(400, 300);
    single.show();
    EXPECT_FALSE(single.pager()->isSwipeEnabled());
    QTest::keyClick(single.pager(), Qt::Key_Right);
    EXPECT_EQ(single.currentIndex(), 0);
    EXPECT_TRUE(single.statusPreview()->isVisible());
}

TEST_F(Gallery, DraggingAPictureAwayClosesOnlyWhenFlung) {
    GalleryViewController gallery(three(), 0);
    gallery.resize(800, 600);
    gallery.show();
    ASSERT_TRUE(waitFor([&] { return loaded(gallery); }));
    QWidget* surface = gallery.currentPage()->scrollView();
    // The surface moves with the page while it is dragged, so every point is given in the
    // gallery's coordinates and mapped afresh at each call. A point mapped once would drift by as
    // much as the page had already moved.
    const auto at = [&](int y) { return surface->mapFrom(&gallery, QPoint(400, y)); };

    // Five moves of 20 pixels, each after 100 ms, make a drag of 100 pixels at about 0.2 pixels
    // per ms. The release comes another 100 ms later at the same point, so no speed is left in it.
    QTest::mousePress(surface, Qt::LeftButton, {}, at(300));
    for (int y = 320; y <= 400; y += 20)
        QTest::mouseMove(surface, at(y), 100);
    EXPECT_EQ(gallery.currentPage()->y(), 100) << "the picture follows the drag up and down only";
    EXPECT_LT(gallery.backgroundAlpha(), 1.0);
    EXPECT_EQ(gallery.controlsAlpha(), 0.0);
    QTest::mouseRelease(surface, Qt::LeftButton, {}, at(400), 100);
    EXPECT_TRUE(waitFor([&] { return gallery.currentPage()->y() == 0; })) << "a slow drag springs back";
    EXPECT_EQ(gallery.backgroundAlpha(), 1.0);
    EXPECT_EQ(gallery.controlsAlpha(), 1.0);
    EXPECT_TRUE(gallery.closeButton()->isVisible());

    // Made after the slow drag, so it counts the fling alone. That the slow drag closed nothing
    // shows in the close button still being visible.
    QSignalSpy closed(&gallery, &GalleryViewController::closed);
    QTest::mousePress(surface, Qt::LeftButton, {}, at(300));
    // From 300 to 140 in about 30 ms is more than 5 pixels per ms, against 0.2 in the slow drag.
    QTest::mouseMove(surface, at(280), 5);
    QTest::mouseMove(surface, at(220), 10);
    QTest::mouseMove(surface, at(150), 10);
    QTest::mouseRelease(surface, Qt::LeftButton, {}, at(140), 5);
    EXPECT_TRUE(waitFor([&] { return closed.count() == 1; })) << "a fling upwards closes";
    EXPECT_FALSE(gallery.isVisible());
}

TEST_F(Gallery, ZoomingHidesTheControlsAndAClickOnAFittedPictureTogglesThem) {
    GalleryViewController gallery(three(), 0);
    gallery.resize(800, 600);
    gallery.show();
    ASSERT_TRUE(waitFor([&] { return loaded(gallery); }));
    ImageViewController* page = gallery.currentPage();
    QWidget* surface = page->scrollView();
    // An 800x600 picture fits this window at scale 1.0, and the double click takes it to 2.0.
    QTest::mouseDClick(surface, Qt::LeftButton, {}, QPoint(400, 300));
    EXPECT_EQ(page->scrollView()->zoomScale(), 2.0);
    EXPECT_EQ(gallery.controlsAlpha(), 0.0);
    EXPECT_FALSE(gallery.closeButton()->isVisible());
    // Zoomed in, a drag pans and never closes.
    QSignalSpy closed(&gallery, &GalleryViewController::closed);
    // This goes 210 pixels up in about 10 ms, faster than the fling that closes a fitted picture
    // in the test above, so only the zoom can account for the page staying.
    QTest::mousePress(surface, Qt::LeftButton, {}, QPoint(400, 300));
    QTest::mouseMove(surface, QPoint(400, 100), 5);
    QTest::mouseRelease(surface, Qt::LeftButton, {}, QPoint(400, 90), 5);
    EXPECT_EQ(closed.count(), 0);
    EXPECT_EQ(page->y(), 0);
    // A click fits the picture again and brings the controls back.
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(400, 300));
    EXPECT_TRUE(page->scrollView()->isZoomedToFit());
    EXPECT_EQ(gallery.controlsAlpha(), 1.0);
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(400, 300));
    EXPECT_EQ(gallery.controlsAlpha(), 0.0) << "a click on a fitted picture hides them";
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(400, 300));
    EXPECT_EQ(gallery.controlsAlpha(), 1.0);

    // Share hands the picture to the opener; the status box opens the status.
    QList<QSize> shared;
    gallery.share = [&](const QPixmap& picture, QWidget* anchor) {
        shared.append(picture.size());
        EXPECT_EQ(anchor, gallery.actionButton());
    };
    // Stays empty until the handler runs, so a click that opens nothing fails the comparison
    // below.
    std::optional<QString> opened;
    gallery.didSelectStatus = [&](const model::Status& status) { opened = status.id(); };
    QTest::mouseClick(gallery.actionButton(), Qt::LeftButton);
    EXPECT_EQ(shared, QList<QSize>{QSize(800, 600)});
    QTest::mouseClick(gallery.statusPreview(), Qt::LeftButton, {}, QPoint(200, 20));
    EXPECT_EQ(opened, QStringLiteral("70"));
    QTest::keyClick(gallery.pager(), Qt::Key_Escape);
    EXPECT_FALSE(gallery.isVisible());
}

TEST_F(Gallery, APictureThatDoesNotArriveOrDecodeSaysSo) {
    const QUrl cases[] = {
        media(QStringLiteral("gone.xyz")),                                 // not found
        service->baseUrl().resolved(QUrl(QStringLiteral("p/abc/?__a=1"))), // not a picture
        QUrl(QStringLiteral("ftp://example.com/a.jpg")),                   // not a web address
    };
    for (const QUrl& url : cases) {
        SCOPED_TRACE(url.toString().toStdString());
        GalleryViewController gallery(QList<model::MediaEntity>{mediatest::photo(url)}, 0);
        gallery.resize(400, 300);
        gallery.show();
        ASSERT_TRUE(waitFor([&] { return loaded(gallery); }));
        EXPECT_TRUE(gallery.currentPage()->hasError());
        EXPECT_FALSE(gallery.currentPage()->indicator()->isAnimating()) << "no spinner turns for ever";
        EXPECT_TRUE(gallery.currentPage()->errorLabel()->isVisible());
        bool shared = false;
        // A handler is set so that `shared` staying false means the gallery held back the call,
        // not that there was nobody to call.
        gallery.share = [&](const QPixmap&, QWidget*) { shared = true; };
        QTest::mouseClick(gallery.actionButton(), Qt::LeftButton);
        EXPECT_FALSE(shared) << "nothing to share";
    }
}

// An animated picture's frames are decoded at the size the page shows them, zoomed or not, never
// above the picture as it was loaded for the page, and are not kept.
TEST_F(Gallery, AnAnimatedPicturePlaysAtTheSizeItIsShownZoomedOrNot) {
    GalleryViewController gallery(
        QList<model::MediaEntity>{mediatest::photo(media(QStringLiteral("animated-1200x800-6f.gif")))}, 0);
    gallery.resize(400, 300);
    gallery.show();
    ASSERT_TRUE(waitFor([&] { return loaded(gallery); }));
    ImageViewController* page = gallery.currentPage();
    kit::ImageView* view = page->imageView();
    ASSERT_TRUE(view->isAnimating());
    QMovie* movie = view->movie();
    EXPECT_EQ(movie->cacheMode(), QMovie::CacheNone);
    // The view's size in device pixels: 400 wide at a ratio of 2 is 800. It is worked out at each
    // call because zooming resizes the view.
    const auto shownPixels = [&] { return (QSizeF(view->size()) * view->devicePixelRatioF()).toSize(); };
    EXPECT_EQ(movie->scaledSize(), shownPixels());
    // The 3:2 picture is bound by the width of the 400x300 page: 400 wide leaves it about 267
    // high.
    EXPECT_LE(view->width(), 400) << "fitted to the page";

    QTest::mouseDClick(page->scrollView(), Qt::LeftButton, {}, QPoint(200, 150));
    ASSERT_EQ(page->scrollView()->zoomScale(), 2.0);
    EXPECT_GT(view->width(), 400) << "zoomed in";
    // boundedTo() takes the smaller value of each side, so a view 800 pixels wide over a 600 pixel
    // pixmap would expect frames 600 wide.
    EXPECT_EQ(movie->scaledSize(), shownPixels().boundedTo(view->pixmap().size()));
}

} // namespace
