// The separate media window: built from its activity alone, pictures paged by the arrow keys, a
// video or GIF playing; an activity it cannot show opens nothing.
#include "app/SceneOpeners.h"
#include "app/UserActivity.h"
#include "kit/Motion.h"
#include "media/ImageGalleryViewController.h"
#include "media/ImageViewController.h"
#include "media/ZoomingScrollView.h"
#include "media/VideoControlsView.h"
#include "media/VideoViewController.h"
#include "model/Account.h"
#include "shell/GallerySceneDelegate.h"
#include "shell/SceneSessions.h"
#include "support/EventLoopWaits.h"
#include "support/ServiceSuite.h"

#include <QPushButton>
#include <QTest>

using namespace nuvra;
using namespace nuvra::app;
using namespace nuvra::shell;

namespace {

// Stands in for the application's scene handling: a request made through SceneOpeners or
// requestSceneActivation() reaches the handler set here, which passes it to the sessions and keeps
// the resulting scene in opened. Reduced motion is forced on for the time of each test, and the
// tests read values such as buttonsAlpha() directly after the click that changes them.
class GalleryWindow : public ServiceSuite {
protected:
    void SetUp() override {
        // The base class comes first, as photo() needs its service to build addresses.
        ServiceSuite::SetUp();
        kit::setReducedMotionOverride(true);
        sessions = std::make_unique<SceneSessions>();
        setSceneActivationHandler([this](const UserActivity& activity) { opened = sessions->activate(activity); });
    }
    void TearDown() override {
        // The handler goes before the sessions do, because it calls into them; an activation in
        // between would reach a null pointer.
        setSceneActivationHandler(nullptr);
        sessions.reset();
        kit::setReducedMotionOverride(std::nullopt);
    }
    model::MediaEntity photo(const QString& name) const {
        model::MediaEntity entity = model::MediaEntity::make();
        entity.setType(model::MediaEntity::Type::photo);
        // The relative path is resolved against the service's base address, so the picture is
        // really fetched from the local service.
        entity.setMediaUrl(service->baseUrl().resolved(QUrl(QStringLiteral("media/") + name)).toString());
        return entity;
    }
    model::Account account() const {
        model::Account made = model::Account::make();
        made.setId(QStringLiteral("42"));
        return made;
    }

    std::unique_ptr<SceneSessions> sessions;
    // Result of the latest activation, null when nothing opened. It is not cleared when the scene
    // closes, so a test that activates repeatedly resets it first.
    SceneDelegate* opened = nullptr;
};

TEST_F(GalleryWindow, PicturesOfAStatusOpenAtTheirPositionAndPageWithTheArrowKeys) {
    // The position counts from zero: 2 is the last of the three pictures, which lets the first
    // Right key below test the end of the row.
    SceneOpeners::openGalleryWindow(account(),
                                    {photo("w1-800x600.jpg"), photo("w2-800x600.jpg"), photo("w3-800x600.jpg")}, 2);
    // The cast gives null both for a null scene and for one of another kind, so one check covers
    // both.
    auto* scene = qobject_cast<GallerySceneDelegate*>(opened);
    ASSERT_TRUE(scene);
    ASSERT_TRUE(scene->window());
    EXPECT_EQ(scene->window()->size(), GallerySceneDelegate::kInitialSize);
    EXPECT_TRUE(scene->hidesSemaphoreButtons());
    EXPECT_TRUE(waitFor([&] { return !scene->needsWindowSetup(); }));
    // QWIDGETSIZE_MAX is Qt's value for no maximum, so no size limit remains on the window after
    // its setup.
    EXPECT_EQ(scene->window()->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX)) << "resizable once set up";
    EXPECT_FALSE(scene->stateRestorationActivity());

    auto* pictures = scene->window()->findChild<media::ImageGalleryViewController*>();
    ASSERT_TRUE(pictures);
    EXPECT_EQ(pictures->urls().size(), 3);
    EXPECT_EQ(pictures->currentIndex(), 2);
    // These pointers can be null, as they are for a single picture, so both are checked before
    // they are clicked.
    ASSERT_TRUE(pictures->nextButton() && pictures->prevButton());
    // The keys page from wherever the focus is in the window.
    QWidget* keys = pictures->closeButton();
    // From here the index goes 2, 2 (Right at the end), 1 (Left), 0 (previous), 0 (previous at the
    // start), 1 (next): neither end wraps.
    QTest::keyClick(keys, Qt::Key_Right);
    EXPECT_EQ(pictures->currentIndex(), 2) << "no wrap-around";
    QTest::keyClick(keys, Qt::Key_Left);
    EXPECT_EQ(pictures->currentIndex(), 1);
    QTest::mouseClick(pictures->prevButton(), Qt::LeftButton);
    EXPECT_EQ(pictures->currentIndex(), 0);
    QTest::mouseClick(pictures->prevButton(), Qt::LeftButton);
    EXPECT_EQ(pictures->currentIndex(), 0);
    QTest::mouseClick(pictures->nextButton(), Qt::LeftButton);
    EXPECT_EQ(pictures->currentIndex(), 1);
    // The picture arrives asynchronously; the zooming below needs it loaded.
    ASSERT_TRUE(waitFor([&] { return pictures->currentPage() && !pictures->currentPage()->image().isNull(); }));

    // Zooming hides the four buttons; back at the fitted scale a click shows them again.
    QWidget* surface = pictures->currentPage()->scrollView();
    QTest::mouseDClick(surface, Qt::LeftButton, {}, QPoint(300, 300));
    EXPECT_EQ(pictures->buttonsAlpha(), 0.0);
    EXPECT_FALSE(pictures->nextButton()->isVisible());
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(300, 300));
    EXPECT_EQ(pictures->buttonsAlpha(), 1.0);

    QTest::mouseClick(pictures->closeButton(), Qt::LeftButton);
    // The session list is polled, as the scene may leave it only on a later turn of the event
    // loop.
    EXPECT_TRUE(waitFor([&] { return sessions->scenes().isEmpty(); }));
}

TEST_F(GalleryWindow, ThePictureZoomsWithTheKeysAndEscapeClosesTheWindow) {
    SceneOpeners::openGalleryWindow(account(), {photo("w1-800x600.jpg"), photo("w2-800x600.jpg")}, 0);
    auto* scene = qobject_cast<GallerySceneDelegate*>(opened);
    ASSERT_TRUE(scene && scene->window());
    ASSERT_TRUE(waitFor([&] { return !scene->needsWindowSetup(); }));
    scene->window()->activateWindow();
    // Qt matches window shortcuts against the active window, so the key presses wait until the
    // activation has happened.
    ASSERT_TRUE(QTest::qWaitForWindowActive(scene->window()));
    auto* pictures = scene->window()->findChild<media::ImageGalleryViewController*>();
    ASSERT_TRUE(pictures);
    ASSERT_TRUE(waitFor([&] { return pictures->currentPage() && !pictures->currentPage()->image().isNull(); }));
    media::ZoomingScrollView* zoom = pictures->currentPage()->scrollView();
    ASSERT_TRUE(zoom->isZoomedToFit());
    const double fitted = zoom->zoomScale();

    // The keys act from wherever the focus is in the window.
    QWidget* keys = pictures->closeButton();
    QTest::keyClick(keys, Qt::Key_Plus, Qt::ControlModifier);
    const double once = zoom->zoomScale();
    EXPECT_GT(once, fitted);
    EXPECT_EQ(pictures->buttonsAlpha(), 0.0) << "zoomed in, the buttons make way";
    // The equals key zooms in as well, since on many keyboards plus is the shifted form of that
    // key.
    QTest::keyClick(keys, Qt::Key_Equal, Qt::ControlModifier);
    const double twice = zoom->zoomScale();
    EXPECT_GT(twice, once);
    QTest::keyClick(keys, Qt::Key_Minus, Qt::ControlModifier);
    // One step back from two steps in must land strictly between the fitted scale and the larger
    // one: zooming out goes by steps and does not jump to the fit.
    EXPECT_LT(zoom->zoomScale(), twice);
    EXPECT_GT(zoom->zoomScale(), fitted);
    QTest::keyClick(keys, Qt::Key_0, Qt::ControlModifier);
    EXPECT_TRUE(zoom->isZoomedToFit());
    EXPECT_EQ(pictures->buttonsAlpha(), 1.0);
    QTest::keyClick(keys, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_TRUE(zoom->isZoomedToFit()) << "never below the fitting scale";

    QTest::keyClick(keys, Qt::Key_Escape);
    EXPECT_TRUE(waitFor([&] { return sessions->scenes().isEmpty(); }));
}

TEST_F(GalleryWindow, AVideoOrGifPlaysAndAnActivityThatCannotBeShownOpensNothing) {
    const QString video = service->baseUrl().resolved(QUrl(QStringLiteral("media/clip-320x180.mp4"))).toString();
    for (const bool gif : {false, true}) {
        // Cleared in each round, so that the second one cannot pass with the scene left from the
        // first.
        opened = nullptr;
        requestSceneActivation({ActivityTypes::kGallery,
                                {{ActivityKeys::kAccountId, QStringLiteral("42")},
                                 {ActivityKeys::kVideoUrl, video},
                                 {ActivityKeys::kIsGif, gif}}});
        auto* scene = qobject_cast<GallerySceneDelegate*>(opened);
        ASSERT_TRUE(scene && scene->window());
        auto* player = scene->window()->findChild<media::VideoViewController*>();
        ASSERT_TRUE(player);
        EXPECT_EQ(player->sourceUrl(), QUrl(video));
        EXPECT_FALSE(scene->hidesSemaphoreButtons()) << "a video's window keeps its title-bar buttons";
        EXPECT_EQ(player->controlView()->isVisible(), !gif) << "a GIF has no playback controls";
        // Closed before the next round opens its own window.
        scene->window()->close();
    }

    // Each row must be refused as a whole. One bad address spoils a list that also holds a good
    // one. The single string in place of a list and the number 12 in place of an address test the
    // value's type: QVariant would readily convert the string to a list of one entry and the
    // number to "12", so a plain conversion would let them through to the address check.
    const QVariantMap unshowable[] = {
        {},
        {{ActivityKeys::kAccountId, QStringLiteral("42")}},
        {{ActivityKeys::kEntities, QStringList{}}},
        {{ActivityKeys::kEntities,
          QStringList{QStringLiteral("https://pbs.example/1.jpg"), QStringLiteral("no address")}}},
        {{ActivityKeys::kEntities, QStringLiteral("https://pbs.example/1.jpg")}},
        {{ActivityKeys::kVideoUrl, 12}},
        // A player would open a local file or listen on a socket: only web addresses reach it.
        {{ActivityKeys::kVideoUrl, QStringLiteral("file://localhost/etc/hostname")}},
        {{ActivityKeys::kVideoUrl, QStringLiteral("udp://0.0.0.0:39555")}},
        {{ActivityKeys::kVideoUrl, QStringLiteral("http://example.com/clip.mp4")}},
    };
    for (const QVariantMap& info : unshowable) {
        // A marker that is not null and is never dereferenced. The handler must overwrite it with
        // null; had it started as null, a handler that was not called at all would pass too.
        opened = reinterpret_cast<SceneDelegate*>(1);
        requestSceneActivation({ActivityTypes::kGallery, info});
        EXPECT_EQ(opened, nullptr) << QVariant(info).toString().toStdString();
    }

    // A video address that is no address falls through to the pictures; a position outside them
    // shows the first; a single picture has no chevrons.
    requestSceneActivation({ActivityTypes::kGallery,
                            {{ActivityKeys::kVideoUrl, QStringLiteral("not a url")},
                             {ActivityKeys::kEntities, QStringList{photo("one.jpg").mediaUrl()}},
                             {ActivityKeys::kPosition, 7}}});
    // Three fallbacks in one request: the unusable video address gives way to the list, position 7
    // in a list of one becomes 0, and the lone picture gets no next button.
    ASSERT_TRUE(opened && opened->window());
    auto* pictures = opened->window()->findChild<media::ImageGalleryViewController*>();
    ASSERT_TRUE(pictures);
    EXPECT_EQ(pictures->currentIndex(), 0);
    EXPECT_EQ(pictures->nextButton(), nullptr);
    QTest::keyClick(pictures->pager(), Qt::Key_Right);
    EXPECT_EQ(pictures->currentIndex(), 0);
}

} // namespace
