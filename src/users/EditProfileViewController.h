#pragma once

#include "kit/ImageView.h"
#include "model/Account.h"
#include "status/AvatarView.h"
#include "kit/FormTextRows.h"
#include "users/FormSheet.h"

#include <QByteArray>
#include <QImage>

#include <memory>
#include <optional>

class QFileDialog;
class QMenu;

namespace nuvra::compose {
class CameraViewController;
}

namespace nuvra::kit {
class LocalImageDataLoader;
}

namespace nuvra::users {

// The account's own profile as a form: the header picture with the avatar on it, then name,
// location, website and bio. A picture picked from a file or taken with the camera is shown at once and uploaded on its own
// (JPEG, lowered in quality steps of 5 until it fits its limit); "Save" sends only the texts that
// were changed. On success the stored account takes the service's answer; a refused save says
// "Cannot update profile" and keeps what was typed; a refused or too large picture says so and the
// form shows the picture the service still has. Main thread only.
class EditProfileViewController : public FormSheet {
    Q_OBJECT
public:
    enum class Picture { avatar, header };
    static constexpr double kAvatarLimitMegabytes = 2;
    static constexpr double kHeaderLimitMegabytes = 3;

    explicit EditProfileViewController(const model::Account& account, QWidget* parent = nullptr);

    kit::FormTextFieldRow* nameRow() const { return name_; }
    kit::FormTextFieldRow* locationRow() const { return location_; }
    kit::FormTextFieldRow* websiteRow() const { return website_; }
    kit::FormTextViewRow* bioRow() const { return bio_; }
    status::AvatarView* avatar() const { return avatar_; }
    kit::ImageView* headerImage() const { return header_; }

    void save() override;
    // What a click on the avatar or the header offers, as a menu at it: "Browse Library", "Camera"
    // (where a camera can be had) and "Cancel".
    QMenu* choosePicture(Picture picture);
    // The file dialog on the pictures folder for the avatar or the header.
    QFileDialog* browseLibrary(Picture picture);
    // The camera sheet; its photo is shown and uploaded as a picked file is.
    compose::CameraViewController* openCamera(Picture picture);
    // Reads the picked file (off the main thread), then shows and uploads it; a file that is no
    // picture says "Cannot read the picture".
    void uploadPictureFile(Picture picture, const QString& path);
    // Shows the picture and uploads it.
    void uploadPicture(Picture picture, const QImage& image);
    // The most a picture of this form may take once encoded; limitBytes unless set.
    void setUploadLimit(qint64 bytes) { limitOverride_ = bytes; }
    qint64 uploadLimit(Picture picture) const;

    // The JPEG sent for a picture: quality 100, then 95, 90, ... down to 0 until the data is at most
    // `limitBytes`; none when even quality 0 is larger. `quality` receives the quality used.
    static std::optional<QByteArray> encodeForUpload(const QImage& image, qint64 limitBytes, int* quality = nullptr);
    static qint64 limitBytes(Picture picture);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showStoredPictures();

    model::Account account_;
    QWidget* headerBlock_;
    kit::ImageView* header_;
    status::AvatarView* avatar_;
    kit::FormTextFieldRow* name_;
    kit::FormTextFieldRow* location_;
    kit::FormTextFieldRow* website_;
    kit::FormTextViewRow* bio_;
    std::shared_ptr<kit::LocalImageDataLoader> pictureFiles_;
    std::optional<qint64> limitOverride_;
};

} // namespace nuvra::users
