/*
 * Covers the profile form from the widgets through the local service to the stored account. Text
 * fields go out together on Save, while a picture is encoded to fit a byte limit and uploaded by
 * itself as soon as it is chosen, from a file, the camera or a direct call. Success is seen in the
 * requests sent and in the account read after a realm refresh; a refused save shows an alert on
 * the form, and a failed picture shows a banner.
 */
#include "UsersFixture.h"

#include "compose/CameraViewController.h"
#include "compose/VideoTools.h"
#include "kit/NavigationItem.h"
#include "kit/NavigationStack.h"
#include "users/EditProfileViewController.h"
#include "users/LoadUserProfileView.h"

#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QVBoxLayout>

using namespace userstest;
using users::EditProfileViewController;

namespace {

const QString kUpdatePath = QStringLiteral("/1.1/account/update_profile.json");

// Random pixels compress badly, so the encoded size stays large and the quality has to drop. The
// fixed seed gives the same picture in each run.
QImage noise(int side) {
    QImage image(side, side, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < side; ++y) {
        // A pixel of Format_RGB32 takes 32 bits, so a scan line can be written as QRgb values; the
        // mask sets the top byte to ff, as the format expects.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < side; ++x)
            line[x] = random.generate() | 0xff000000u;
    }
    return image;
}

TEST(EditProfilePictures, APictureIsLoweredInStepsOfFiveUntilItFitsItsLimit) {
    QImage small(64, 64, QImage::Format_RGB32);
    small.fill(Qt::darkCyan);
    // Starts at a value no encoding can have, so the check below proves that the call wrote the
    // quality it used.
    int quality = -1;
    ASSERT_TRUE(EditProfileViewController::encodeForUpload(small, 2 * 1024 * 1024, &quality));
    EXPECT_EQ(quality, 100) << "a small picture goes at full quality";

    // 1400 by 1400 is 1,960,000 pixels of noise, enough to exceed the avatar's limit of 2,097,152
    // bytes at full quality.
    const QImage large = noise(1400);
    const qint64 avatarLimit = EditProfileViewController::limitBytes(EditProfileViewController::Picture::avatar);
    const qint64 headerLimit = EditProfileViewController::limitBytes(EditProfileViewController::Picture::header);
    EXPECT_EQ(avatarLimit, 2 * 1024 * 1024);
    EXPECT_EQ(headerLimit, 3 * 1024 * 1024);
    const std::optional<QByteArray> avatar = EditProfileViewController::encodeForUpload(large, avatarLimit, &quality);
    ASSERT_TRUE(avatar);
    EXPECT_LE(avatar->size(), avatarLimit);
    EXPECT_LT(quality, 100);
    // The quality goes down from 100 by fives, so the one that first fits is a multiple of 5.
    EXPECT_EQ(quality % 5, 0);
    int headerQuality = -1;
    ASSERT_TRUE(EditProfileViewController::encodeForUpload(large, headerLimit, &headerQuality));
    EXPECT_GE(headerQuality, quality) << "the header's larger limit needs no lower quality";

    // 1000 bytes are out of reach for this picture at any quality, and the result is then empty
    // rather than an oversized encoding.
    EXPECT_FALSE(EditProfileViewController::encodeForUpload(large, 1000, &quality))
        << "still too large at quality 0: nothing is sent";
}

class EditProfileTest : public UsersTest {
protected:
    void SetUp() override {
        UsersTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // the write below would go on with an account that may be null.
        if (HasFatalFailure())
            return;
        // Known starting values: the tests tell changed fields from untouched ones, and a refused
        // save from a stored one, by comparing with these.
        ASSERT_FALSE(realm().safeWrite([&] {
            account_.setName(QStringLiteral("Nuvra Demo"));
            account_.setWebsite(QStringLiteral("https://example.com/a/long/path"));
            account_.setDesc(QStringLiteral("Writes a desktop client"));
            account_.setLocation(QStringLiteral("Berlin"));
        }));
    }
    EditProfileViewController* present() {
        // The dialog owns the form through its layout, so presenting again deletes the form that
        // was shown before.
        sheet_ = std::make_unique<QDialog>();
        auto* layout = new QVBoxLayout(sheet_.get());
        auto* form = new EditProfileViewController(account_);
        layout->addWidget(form);
        sheet_->resize(480, 700);
        sheet_->show();
        return form;
    }
    std::unique_ptr<QDialog> sheet_;
};

TEST_F(EditProfileTest, SaveSendsOnlyTheChangedFieldsAndStoresTheAnswer) {
    EditProfileViewController* form = present();
    EXPECT_EQ(form->websiteRow()->textField()->text(), QStringLiteral("https://example.com/a/long/path"));
    // Selecting the text first makes the typed name replace the old one instead of being added to
    // it.
    form->nameRow()->textField()->selectAll();
    QTest::keyClicks(form->nameRow()->textField(), QStringLiteral("Demo Renamed"));
    // Emptying a field is a change too: "Berlin" becomes an empty location in the request, while
    // url and description are left out of it.
    form->locationRow()->textField()->clear();
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    EXPECT_TRUE(form->isSaving());
    ASSERT_TRUE(waitFor([&] { return !sheet_->isVisible(); }));
    const QList<QUrlQuery> sent = requestsTo(kUpdatePath);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].queryItemValue(QStringLiteral("name")), QStringLiteral("Demo Renamed"));
    EXPECT_TRUE(sent[0].hasQueryItem(QStringLiteral("location"))) << "an emptied field is sent empty";
    EXPECT_EQ(sent[0].queryItemValue(QStringLiteral("location")), QString());
    EXPECT_FALSE(sent[0].hasQueryItem(QStringLiteral("url"))) << "an untouched website stays whole";
    EXPECT_FALSE(sent[0].hasQueryItem(QStringLiteral("description"))) << "an untouched bio keeps its text";
    realm().refresh();
    EXPECT_EQ(account_.name(), QStringLiteral("Demo Renamed"));
}

// Once the service has taken an edit, every place that shows the account shows its new name and
// picture: every stored copy of its user (its older rows, in any account's store), and the title of
// a profile opened from an older row, before the edit or after it.
TEST_F(EditProfileTest, AfterAnEditEveryCopyOfTheAccountAndItsProfileTitleShowTheNewNameAndPicture) {
    // Parses a status the way a service answer is parsed, so the author's bio gets its hashtag
    // entity for #old. The holder is the account whose store keeps the row; the author is the demo
    // account in each case. Both arguments go into one arg() call, which fills %1 and %2 in a
    // single pass.
    const auto ownStatus = [](const QString& id, const QString& holder) {
        return model::Status::fromJsonArray(
                   api::JSON::fromData(QStringLiteral(R"([{"id_str": "%1", "full_text": "An older row of mine",
                           "created_at": "Wed Dec 23 10:00:00 +0000 2026",
                           "user": {"id_str": "%2", "name": "Nuvra Demo", "screen_name": "nuvra_demo",
                                    "profile_image_url_https": "https://pbs.twimg.com/profile_images/1/old.jpg",
                                    "description": "An older bio #old"}}])")
                                           .arg(id, kDemo)
                                           .toUtf8()),
                   holder)
            .front();
    };
    ASSERT_FALSE(realm().safeWrite([&] {
        realm().add(ownStatus(QStringLiteral("9001"), kDemo).object());
        realm().add(ownStatus(QStringLiteral("9002"), kDemo).object());
        realm().add(ownStatus(QStringLiteral("9001"), kAda).object()); // the same row in another account
    }));
    // Looks up users by id alone, so it finds copies held for other accounts too. It refreshes
    // first, to see what the form's save has committed.
    const auto copies = [&] {
        realm().refresh();
        std::vector<model::User> out;
        for (const store::Object& object :
             realm().objects(QStringLiteral("User")).filter(QStringLiteral("id = %@"), {kDemo}).objects())
            out.emplace_back(object);
        return out;
    };
    // One copy of the user for each stored status: two under the demo account and one under the
    // other.
    ASSERT_EQ(copies().size(), 3u);
    // A detached copy keeps the old name and picture whatever is stored later, so the profile
    // opened from it can show the new name only by learning of the edit.
    const model::User older(copies().front().object().detached());
    kit::NavigationStack stack;
    stack.resize(420, 800);
    auto* openBefore = new users::LoadUserProfileView(older, account_, true);
    openBefore->setScreenRoutes(&host_);
    openBefore->setRoutes(&host_);
    stack.setRoot(openBefore);
    stack.show();
    // The profile has to be open in full before the edit, or the test would not show that an open
    // one changes its title.
    ASSERT_TRUE(waitFor([&] { return openBefore->childView() != nullptr; }));

    // Texts and picture travel in separate requests, so the test makes two edits, and the second
    // form is presented only after the first sheet has closed.
    EditProfileViewController* form = present();
    form->nameRow()->textField()->selectAll();
    QTest::keyClicks(form->nameRow()->textField(), QStringLiteral("Nuvra Walker"));
    form->bioRow()->textView()->setPlainText(QStringLiteral("A new bio"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !sheet_->isVisible(); }));
    QImage picture(120, 120, QImage::Format_RGB32);
    picture.fill(QColor(240, 120, 20));
    auto* pictureForm = present();
    pictureForm->uploadPicture(EditProfileViewController::Picture::avatar, picture);
    // The older rows carry an address ending in old.jpg; one containing "avatar-" appears in the
    // account once the upload's answer has been stored.
    ASSERT_TRUE(waitFor([&] {
        realm().refresh();
        return account_.profileImageUrl().value_or(QString()).contains(QStringLiteral("avatar-"));
    }));

    for (const model::User& copy : copies()) {
        EXPECT_EQ(copy.name(), QStringLiteral("Nuvra Walker")) << "a row keeps the old name";
        EXPECT_EQ(copy.profileImageUrl(), account_.profileImageUrl().value_or(QString()))
            << "a row keeps the old picture";
        EXPECT_EQ(copy.desc(), std::optional<QString>(QStringLiteral("A new bio")));
        // The hashtag's position belonged to "An older bio #old" and would mark the wrong
        // characters in "A new bio".
        EXPECT_TRUE(copy.hashtagEntities().isEmpty()) << "the old bio's hashtag marks the new one";
    }
    EXPECT_TRUE(waitFor([&] { return kit::NavigationItem::of(openBefore)->title() == "Nuvra Walker"; }))
        << "the open profile's title keeps " << kit::NavigationItem::of(openBefore)->title().toStdString();
    // Opened from a copy that already has the new name, so its title is right at once; the profile
    // opened earlier is given time to change.
    auto* openAfter = new users::LoadUserProfileView(model::User(copies().back().object().detached()), account_, true);
    stack.push(openAfter, false);
    EXPECT_EQ(kit::NavigationItem::of(openAfter)->title(), QStringLiteral("Nuvra Walker"));
}

TEST_F(EditProfileTest, ARefusedSaveSaysCannotUpdateProfileAndKeepsTheTexts) {
    ASSERT_TRUE(service->setFault(QJsonObject{{QStringLiteral("route"), kUpdatePath},
                                              {QStringLiteral("status"), 403},
                                              {QStringLiteral("errorCode"), 120},
                                              {QStringLiteral("errorMessage"), QStringLiteral("Name is too long.")}}));
    EditProfileViewController* form = present();
    // Stays in the field after the refusal, so the user can correct it without typing it again.
    form->nameRow()->textField()->setText(QStringLiteral("A much longer name"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QMessageBox* alert = nullptr;
    ASSERT_TRUE(waitFor([&] { return (alert = form->findChild<QMessageBox*>()) != nullptr && alert->isVisible(); }));
    EXPECT_EQ(alert->text(), QStringLiteral("Cannot update profile"));
    EXPECT_EQ(alert->informativeText(), QStringLiteral("Name is too long."));
    EXPECT_TRUE(form->saveButton()->isVisible());
    EXPECT_EQ(form->nameRow()->textField()->text(), QStringLiteral("A much longer name"));
    alert->close();
    // The store still has the name from SetUp: the form's text is not written before the service
    // accepts it.
    EXPECT_EQ(account_.name(), QStringLiteral("Nuvra Demo"));
}

TEST_F(EditProfileTest, APickedAvatarIsUploadedAndStoredOrTheRefusalSaysSo) {
    // Created before the upload because it records only the banners announced while it lives.
    BannerRecorder banners;
    EditProfileViewController* form = present();
    QImage picture(120, 120, QImage::Format_RGB32);
    picture.fill(Qt::darkMagenta);
    form->uploadPicture(EditProfileViewController::Picture::avatar, picture);
    ASSERT_TRUE(waitFor([&] {
        realm().refresh();
        return account_.profileImageUrl().value_or(QString()).contains(QStringLiteral("avatar-"));
    }));
    EXPECT_EQ(requestsTo(QStringLiteral("/1.1/account/update_profile_image.json")).size(), 1);
    // A successful upload is silent: the new picture itself is the sign.
    EXPECT_TRUE(banners.posted.isEmpty());

    // Only the header's route is made to fail, and only after the avatar has gone through, so the
    // banner can belong to the header alone.
    ASSERT_TRUE(service->setFault(
        QJsonObject{{QStringLiteral("route"), QStringLiteral("/1.1/account/update_profile_banner.json")},
                    {QStringLiteral("status"), 500}}));
    form->uploadPicture(EditProfileViewController::Picture::header, picture);
    ASSERT_TRUE(waitFor([&] { return !banners.posted.isEmpty(); }));
    EXPECT_EQ(banners.posted, QStringList{QStringLiteral("-Cannot update the header photo")});
}

TEST_F(EditProfileTest, APickedFileIsReadAndUploadedOrWhyNotIsSaid) {
    BannerRecorder banners;
    EditProfileViewController* form = present();
    // Removes its files when the test ends, so all paths below lead into it.
    QTemporaryDir folder;
    const QString picturePath = folder.filePath(QStringLiteral("me.png"));
    QImage picture(120, 120, QImage::Format_RGB32);
    picture.fill(Qt::darkMagenta);
    ASSERT_TRUE(picture.save(picturePath));
    // Named like a picture but holding plain text, so the form can tell only by reading it.
    const QString notAPicture = folder.filePath(QStringLiteral("notes.png"));
    QFile notes(notAPicture);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("not a picture at all");
    notes.close();
    const QString noisyPath = folder.filePath(QStringLiteral("noise.png"));
    // 600 by 600 pixels of noise: a readable picture, but far too large for the small limit set
    // below.
    ASSERT_TRUE(noise(600).save(noisyPath));
    const QString uploads = QStringLiteral("/1.1/account/update_profile_image.json");
    // Answers the file dialog as a user would. The cast is needed because QFileDialog makes
    // accept() protected, while QDialog has it public; the call is virtual and still reaches the
    // file dialog.
    const auto pick = [&](const QString& path) {
        QFileDialog* dialog = form->browseLibrary(EditProfileViewController::Picture::avatar);
        ASSERT_TRUE(dialog);
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept(); // what its Open button does
    };

    // A file that is no picture, and one that stays too large at the lowest quality, send nothing.
    struct Case {
        QString path;
        const char* banner;
    };
    // Lowered to 1000 bytes so that a modest file is already too large at the lowest quality. The
    // text file fails earlier, at reading, and gets its own banner.
    form->setUploadLimit(1000);
    for (const Case& c :
         {Case{notAPicture, "-Cannot read the picture"}, Case{noisyPath, "-The picture is too large to upload"}}) {
        SCOPED_TRACE(c.banner);
        // Emptied for each case, or the wait would end at once on the banner of the case before.
        banners.posted.clear();
        pick(c.path);
        ASSERT_TRUE(waitFor([&] { return !banners.posted.isEmpty(); }));
        EXPECT_EQ(banners.posted, QStringList{QString::fromLatin1(c.banner)});
    }
    EXPECT_TRUE(requestsTo(uploads).isEmpty());

    // The usual limit must be back before the good picture is picked, so that its size is not what
    // decides.
    form->setUploadLimit(EditProfileViewController::limitBytes(EditProfileViewController::Picture::avatar));
    banners.posted.clear();
    pick(picturePath);
    ASSERT_TRUE(waitFor([&] {
        realm().refresh();
        return account_.profileImageUrl().value_or(QString()).contains(QStringLiteral("avatar-"));
    }));
    EXPECT_EQ(requestsTo(uploads).size(), 1);
    EXPECT_TRUE(banners.posted.isEmpty());
}

// A click on the avatar offers the library and the camera; the camera's photo is shown and uploaded.
TEST_F(EditProfileTest, TheCameraIsOfferedForThePictureAndItsPhotoIsUploaded) {
    // The camera needs this module, so it is loaded before the form offers the menu.
    ASSERT_TRUE(compose::loadVideoToolsModule(QStringLiteral(NUVRA_VIDEO_TOOLS_MODULE)));
    // A GStreamer description of a generated picture, one colour at 64 by 48, takes the place of a
    // device, so the test needs no camera. It is set before the camera is opened.
    qputenv("NUVRA_CAMERA_SOURCE", "videotestsrc pattern=solid-color foreground-color=0xff3060c0 ! "
                                   "video/x-raw,width=64,height=48");
    EditProfileViewController* form = present();
    QTest::mouseClick(form->avatar(), Qt::LeftButton);
    QMenu* menu = nullptr;
    // The menu opens as a popup outside the form's own widgets, so it is looked up as the
    // application's active popup.
    ASSERT_TRUE(
        waitFor([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; }, 10000));
    QStringList offered;
    QAction* camera = nullptr;
    for (QAction* action : menu->actions()) {
        // Separators are actions as well and would add empty texts to the list compared below.
        if (action->isSeparator())
            continue;
        offered << action->text();
        if (action->text() == QStringLiteral("Camera"))
            camera = action;
    }
    EXPECT_EQ(offered, (QStringList{"Browse Library", "Camera", "Cancel"}));
    ASSERT_NE(camera, nullptr);
    // Chooses the entry by keyboard: the action is made current, then Return triggers it.
    menu->setActiveAction(camera);
    QTest::keyClick(menu, Qt::Key_Return);

    compose::CameraViewController* sheet = nullptr;
    ASSERT_TRUE(waitFor(
        [&] {
            // The camera appears first and can take a photo only later, so the wait covers both:
            // the sheet exists and its button is enabled.
            sheet = form->window()->findChild<compose::CameraViewController*>();
            return sheet && sheet->takePhotoButton()->isEnabled();
        },
        20000));
    QTest::mouseClick(sheet->takePhotoButton(), Qt::LeftButton);
    const QString uploads = QStringLiteral("/1.1/account/update_profile_image.json");
    EXPECT_TRUE(waitFor([&] { return requestsTo(uploads).size() == 1; }, 20000)) << "the photo goes up as the avatar";
    // Environment variables belong to the whole process, so this one is taken back for the tests
    // that follow.
    qunsetenv("NUVRA_CAMERA_SOURCE");
}

} // namespace
