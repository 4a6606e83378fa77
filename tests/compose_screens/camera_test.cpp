/*
 * Drives the composer's camera sheet from the attach menu to the attached file, with a GStreamer
 * source string standing in for a camera. CameraTest names that source in an environment variable
 * before a composer opens; a test then picks Open Camera with real clicks and keys, waits until
 * the photo button is enabled, and takes a photo or closes the sheet. What comes back is checked
 * in the composer's attachments and in the attachment folder on disk. Sheets and captures are held
 * in QPointers across clicks, since closing a sheet destroys it while the test still has a pointer
 * to it.
 */
#include "ComposerFixture.h"

#include "compose/CameraCapture.h"
#include "compose/VideoTools.h"
#include "compose_screens/AttachmentStripView.h"
#include "compose/CameraViewController.h"
#include "platform/UserDefaults.h"

#include <QFileInfo>
#include <QImageReader>
#include <QMenu>
#include <QTimer>

#include <gst/gst.h>

using namespace composertest;
using compose::CameraViewController;

namespace {

// One colour, distinct in each channel, in a small size.
const QByteArray kSolidSource =
    "videotestsrc pattern=solid-color foreground-color=0xff3060c0 ! video/x-raw,width=64,height=48";

// Adds a known picture source to the composer fixture. The order in SetUp matters: GStreamer is
// initialised before its registry is asked for a factory, and the source is named before the base
// fixture and the test body run.
class CameraTest : public ComposerTest {
protected:
    void SetUp() override {
        gst_init(nullptr, nullptr);
        GstElementFactory* factory = gst_element_factory_find("videotestsrc");
        // Skipping here leaves SetUp before the base fixture has run. GoogleTest still calls
        // TearDown, which then finds a null window_ to delete and a variable that was not set,
        // both of which do nothing.
        if (!factory)
            GTEST_SKIP() << "GStreamer's videotestsrc is missing (package gstreamer1.0-plugins-base)";
        // gst_element_factory_find hands over a reference, and here the factory's existence is
        // what counts, so the reference is given back at once.
        gst_object_unref(factory);
        EXPECT_TRUE(compose::loadVideoToolsModule(QStringLiteral(NUVRA_VIDEO_TOOLS_MODULE)));
        qputenv("NUVRA_CAMERA_SOURCE", kSolidSource);
        ComposerTest::SetUp();
    }
    void TearDown() override {
        // The window goes first, with its deferred deletes, while the source is still named. The
        // variable belongs to the process, so it is removed afterwards to keep it out of later
        // tests.
        ComposerTest::TearDown();
        qunsetenv("NUVRA_CAMERA_SOURCE");
    }

    // Clicks the attach button and, in the menu it opens, picks `title` with the keyboard (or
    // closes the menu with Escape when it is not there). Returns the titles the menu offered.
    QStringList chooseInAttachMenu(const QString& title) {
        QStringList offered;
        QMenu* menu = composer_->attachButton()->menu();
        // The timer is armed before the click because a button's menu runs an event loop of its
        // own and the click returns when the menu has closed. The lambda runs inside that loop, so
        // the locals it captures by reference are still alive. If the menu does not appear within
        // the wait, the returned list is empty.
        QTimer::singleShot(0, menu, [&] {
            if (!waitFor([&] { return menu->isVisible(); }, 10000))
                return;
            QAction* chosen = nullptr;
            for (QAction* action : menu->actions()) {
                offered.append(action->text());
                if (action->text() == title)
                    chosen = action;
            }
            if (chosen)
                menu->setActiveAction(chosen);
            QTest::keyClick(menu, chosen ? Qt::Key_Return : Qt::Key_Escape);
        });
        QTest::mouseClick(composer_->attachButton(), Qt::LeftButton);
        return offered;
    }

    // Opens the camera from the menu; the sheet once it is on screen.
    CameraViewController* openCamera() {
        // The checks here are EXPECTs because a fatal assertion cannot be used in a function that
        // returns a value. After a failure the result may be null, so callers assert on the sheet
        // before they use it.
        const QStringList offered = chooseInAttachMenu(QStringLiteral("Open Camera"));
        EXPECT_TRUE(offered.contains(QStringLiteral("Open Camera"))) << offered.join(u',').toStdString();
        CameraViewController* sheet = nullptr;
        EXPECT_TRUE(waitFor([&] {
            sheet = window_->findChild<CameraViewController*>();
            return sheet && sheet->isVisible();
        }));
        return sheet;
    }

    static bool waitForFrames(CameraViewController* sheet) {
        // Either outcome ends the wait: the photo button enabled, or an error message. A camera
        // that fails is thus reported at once instead of after the timeout, and the second look at
        // the button tells the two apart.
        return waitFor([&] {
                   return sheet->takePhotoButton()->isEnabled() || !sheet->capture()->errorMessage().isEmpty();
               }) &&
               sheet->takePhotoButton()->isEnabled();
    }

    static bool nearColour(QRgb pixel, int red, int green, int blue) {
        // Each channel may be off by 8. For the source colour, red 0x30 is 48, so 40 to 56 passes,
        // while blue 0xc0 is 192, so 184 to 200 passes; a picture with red and blue swapped fails.
        return std::abs(qRed(pixel) - red) <= 8 && std::abs(qGreen(pixel) - green) <= 8 &&
               std::abs(qBlue(pixel) - blue) <= 8;
    }
};

TEST_F(CameraTest, TheCameraSheetShowsTheSourceAndItsPhotoIsAttachedAsAJpegImage) {
    ComposeViewController* composer = open();
    QPointer<CameraViewController> sheet = openCamera();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(waitForFrames(sheet)) << sheet->messageLabel()->text().toStdString();
    EXPECT_TRUE(sheet->messageLabel()->isHidden());
    const QImage shown = sheet->viewfinder()->grab().toImage();
    EXPECT_TRUE(nearColour(shown.pixel(shown.width() / 2, shown.height() / 2), 0x30, 0x60, 0xc0))
        << "the viewfinder draws the frames";

    // Held before the click because the photo closes the sheet, and the capture may go with it. A
    // null pointer and a capture that no longer runs therefore both count as stopped.
    QPointer<compose::CameraCapture> capture = sheet->capture();
    QTest::mouseClick(sheet->takePhotoButton(), Qt::LeftButton);
    EXPECT_TRUE(capture.isNull() || !capture->isRunning()) << "the camera stops with the photo";
    // Nothing waits between the click and this check, so the photo has to be attached by the time
    // the click returns. The assertion also guards the index below.
    ASSERT_EQ(composer->attachments().size(), 1);
    const compose::Attachment photo = composer->attachments()[0];
    EXPECT_EQ(photo.type, compose::AttachmentType::image);
    EXPECT_EQ(photo.status, compose::AttachmentStatus::ready);
    EXPECT_FALSE(photo.assetId.has_value());
    EXPECT_FALSE(photo.videoLocalUrl.has_value());
    const QFileInfo file(photo.url.toLocalFile());
    EXPECT_EQ(file.absolutePath(), QDir(model::attachmentsFolder()).absolutePath());
    QImageReader reader(file.filePath());
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    // 64 by 48 is the size kSolidSource asks for, so the saved photo has the frame's own size,
    // whatever size the viewfinder is drawn at.
    EXPECT_EQ(reader.read().size(), QSize(64, 48));
    EXPECT_TRUE(composer->attachmentView()->isVisible());
    ASSERT_EQ(composer->attachmentView()->cells().size(), 1);
    EXPECT_EQ(composer->attachmentView()->cells()[0]->imageUrl(), photo.url);
    EXPECT_TRUE(composer->tweetButton()->isEnabled()) << "a photo alone can be sent";
    EXPECT_TRUE(waitFor([&] { return sheet.isNull(); })) << "the sheet closes";
}

TEST_F(CameraTest, TheCameraObeysTheAttachmentRule) {
    // Two picked pictures and one photo make three, which leaves one place. The second half fills
    // that place behind the open sheet, then frees one again.
    ComposeViewController* composer = open();
    for (int width : {100, 200})
        composer->addPickedFile(pictureFile(width, QStringLiteral("p%1.png").arg(width)));
    QPointer<CameraViewController> sheet = openCamera();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(waitForFrames(sheet));
    QTest::mouseClick(sheet->takePhotoButton(), Qt::LeftButton);
    ASSERT_EQ(composer->attachments().size(), 3);
    ASSERT_TRUE(waitFor([&] { return sheet.isNull(); }));

    // The fourth place is taken while the sheet is open: the photo is not attached, nor kept.
    sheet = openCamera();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(waitForFrames(sheet));
    composer->addPickedFile(pictureFile(300, QStringLiteral("p300.png")));
    // Listed after the fourth picture has been added, so a file left behind by the refused photo
    // would be the difference between the two lists. The names come sorted, which lets the lists
    // be compared directly.
    const QStringList before = attachmentFiles();
    QTest::mouseClick(sheet->takePhotoButton(), Qt::LeftButton);
    EXPECT_EQ(composer->attachments().size(), 4);
    EXPECT_EQ(attachmentFiles(), before) << "the refused photo's file is gone";
    ASSERT_TRUE(waitFor([&] { return sheet.isNull(); }));
    EXPECT_FALSE(composer->attachButton()->isEnabled()) << "four pictures: no camera either";

    QTest::mouseClick(composer->attachmentView()->cells()[0]->removeButton(), Qt::LeftButton);
    ASSERT_EQ(composer->attachments().size(), 3);
    EXPECT_TRUE(composer->attachButton()->isEnabled());
    EXPECT_EQ(chooseInAttachMenu(QString()).filter(QStringLiteral("Camera")),
              QStringList{QStringLiteral("Open Camera")})
        << "a place is free again";
}

TEST_F(CameraTest, WithoutACameraTheMenuDoesNotOfferOne) {
    // SetUp named a source, so it is taken away again before the composer opens, together with the
    // one that may be stored in the user defaults. A real capture device would still bring the
    // menu entry, hence the skip below.
    qunsetenv("NUVRA_CAMERA_SOURCE");
    platform::UserDefaults::standard().remove(QStringLiteral("cameraSource"));
    if (compose::hasVideoCaptureDevice())
        GTEST_SKIP() << "this machine has a video capture device";
    open();
    const QStringList offered = chooseInAttachMenu(QString());
    // An empty list would mean that the menu did not open, and then the check for the missing
    // entry would pass without having tested anything.
    EXPECT_FALSE(offered.isEmpty());
    EXPECT_FALSE(offered.contains(QStringLiteral("Open Camera"))) << offered.join(u',').toStdString();
}

TEST_F(CameraTest, ACameraThatCannotStartSaysSoAndCancelClosesTheSheet) {
    // Replaces the source from SetUp with a name that is no GStreamer element. A source is still
    // configured, so the menu offers the camera and the failure shows up in the sheet.
    qputenv("NUVRA_CAMERA_SOURCE", "nuvranosuchcamerasource");
    ComposeViewController* composer = open();
    QPointer<CameraViewController> sheet = openCamera();
    ASSERT_TRUE(sheet);
    // Just the start of the message is compared; the rest of the text can vary without breaking
    // the test.
    ASSERT_TRUE(waitFor([&] {
        return sheet->messageLabel()->text().startsWith(QLatin1String("The camera cannot start"));
    })) << sheet->messageLabel()->text().toStdString();
    EXPECT_TRUE(sheet->messageLabel()->isVisible());
    EXPECT_FALSE(sheet->takePhotoButton()->isEnabled());
    EXPECT_FALSE(sheet->capture()->isRunning());
    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return sheet.isNull(); }));
    EXPECT_TRUE(composer->attachments().isEmpty());
    EXPECT_TRUE(attachmentFiles().isEmpty());
}

TEST_F(CameraTest, EscapeStopsTheCameraAndClosesTheSheet) {
    open();
    QPointer<CameraViewController> sheet = openCamera();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(waitForFrames(sheet));
    QPointer<compose::CameraCapture> capture = sheet->capture();
    // The key goes to the photo button, not to the sheet itself, so this covers Escape while a
    // control inside the sheet has the keys.
    QTest::keyClick(sheet->takePhotoButton(), Qt::Key_Escape);
    // Both pointers have to become null: the capture must be destroyed along with the sheet, not
    // left running behind it.
    EXPECT_TRUE(waitFor([&] { return sheet.isNull() && capture.isNull(); }));
    EXPECT_TRUE(composer_->attachments().isEmpty());
}

} // namespace
