#include "users/EditProfileViewController.h"

#include "app/FileDialogs.h"
#include "api/TwitterClient.h"
#include "compose/CameraCapture.h"
#include "compose/CameraViewController.h"
#include "kit/GrowingTextEdit.h"
#include "kit/LocalImageDataLoader.h"
#include "model/Announcements.h"
#include "model/UserCopies.h"
#include "platform/DispatchQueue.h"
#include "platform/BackgroundTasks.h"
#include "platform/Guarded.h"
#include "platform/LogCategories.h"
#include "platform/MainThread.h"
#include "store/Realm.h"
#include "timelines/TimelineAccount.h"

#include <QBuffer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QStandardPaths>

namespace nuvra::users {

namespace {
constexpr int kHeaderBlockHeight = 200;
constexpr int kAvatarSide = 72;
constexpr int kQualityStep = 5;

// The stored account when there is one: the form opens with what the store holds now.
model::Account freshAccount(const model::Account& account) {
    if (const store::RealmRef realm = store::Realm::openDefault()) {
        const model::Account stored = model::Account::find(*realm, account.id());
        if (!stored.isNull())
            return stored;
    }
    return account;
}

// The text of a field, or none when it is what the form opened with: an untouched field is not
// sent, so the service keeps it as it is (an expanded website stays whole).
std::optional<QString> changed(const QString& now, const std::optional<QString>& before) {
    if (now == before.value_or(QString()))
        return std::nullopt;
    return now;
}
} // namespace

EditProfileViewController::EditProfileViewController(const model::Account& account, QWidget* parent)
    : FormSheet(tr("Edit profile"), parent),
      account_(freshAccount(account)),
      headerBlock_(new QWidget),
      header_(new kit::ImageView(headerBlock_)),
      avatar_(new status::AvatarView(headerBlock_)),
      name_(new kit::FormTextFieldRow(tr("Name"), account_.name())),
      location_(new kit::FormTextFieldRow(tr("Location"), account_.location())),
      website_(new kit::FormTextFieldRow(tr("Website"), account_.website())),
      bio_(new kit::FormTextViewRow(tr("Bio"), account_.desc())) {
    setObjectName(QStringLiteral("EditProfileViewController"));
    headerBlock_->setFixedHeight(kHeaderBlockHeight);
    header_->setContentMode(kit::ImageView::ContentMode::AspectFill);
    header_->setAccessibleName(tr("Header photo"));
    header_->setCursor(Qt::PointingHandCursor);
    header_->installEventFilter(this);
    avatar_->setAccessibleName(tr("Profile photo"));
    avatar_->setCursor(Qt::PointingHandCursor);
    avatar_->installEventFilter(this);
    addRow(headerBlock_);
    addSpacing(12);
    addRow(name_);
    addRow(location_);
    addRow(website_);
    addRow(bio_);
    showStoredPictures();
}

void EditProfileViewController::showStoredPictures() {
    avatar_->setImage(account_.profileImageUrl());
    const QUrl banner(account_.profileBackgroundImageUrl().value_or(QString()));
    if (banner.isValid() && !banner.scheme().isEmpty()) {
        kit::ImageRequest request;
        request.kind = kit::ImageKind::banner;
        header_->setImageUrl(banner, request);
    } else {
        header_->clear();
    }
}

void EditProfileViewController::resizeEvent(QResizeEvent* event) {
    FormSheet::resizeEvent(event);
    header_->setGeometry(0, 0, headerBlock_->width(), kHeaderBlockHeight);
    avatar_->setGeometry((headerBlock_->width() - kAvatarSide) / 2, (kHeaderBlockHeight - kAvatarSide) / 2, kAvatarSide,
                         kAvatarSide);
}

bool EditProfileViewController::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && watched == header_)
        avatar_->setGeometry((headerBlock_->width() - kAvatarSide) / 2, (kHeaderBlockHeight - kAvatarSide) / 2,
                             kAvatarSide, kAvatarSide);
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == avatar_) {
            choosePicture(Picture::avatar);
            return true;
        }
        if (watched == header_) {
            choosePicture(Picture::header);
            return true;
        }
    }
    return FormSheet::eventFilter(watched, event);
}

void EditProfileViewController::save() {
    setSaving(true);
    api::ProfileUpdate update;
    update.name = changed(name_->textField()->text(), account_.name());
    update.location = changed(location_->textField()->text(), account_.location());
    update.url = changed(website_->textField()->text(), account_.website());
    update.description = changed(bio_->textView()->text(), account_.desc());
    const QString accountId = account_.id();
    // The application quits only once the answer is stored, even when its last window closes first.
    const platform::BackgroundTasks::Identifier task =
        platform::BackgroundTasks::begin(QStringLiteral("profile-edit-task"));
    timelines::TimelineAccount::of(account_).clientOrUnavailable()->saveProfile(
        update,
        [accountId, task, close = platform::guarded(this, [this] { dismiss(); })](const api::JSON& json,
                                                                                  const api::HTTPResponse&) {
            // The store takes the answer even when the form has gone.
            const std::optional<model::Account> answered = model::Account::fromJson(json, QString(), QString());
            const std::optional<model::User> user = model::User::fromJson(json);
            if (const store::RealmRef realm = store::Realm::openDefault(); realm && answered) {
                model::Account stored = model::Account::find(*realm, accountId);
                if (!stored.isNull())
                    (void)realm->safeWrite([&] {
                        stored.copyProfile(*answered);
                        // Every row of the account shows the new profile, the older ones too.
                        if (user)
                            model::refreshStoredCopies(*realm, *user);
                    });
            }
            close();
            platform::BackgroundTasks::end(task);
        },
        [task, failed = platform::guarded(this, [this](const api::RequestError& error) {
                   showSaveFailure(tr("Cannot update profile"), error);
               })](const api::RequestError& error) {
            qCInfo(lcUsers) << "profile update failed:" << error.description();
            failed(error);
            platform::BackgroundTasks::end(task);
        });
}

QMenu* EditProfileViewController::choosePicture(Picture picture) {
    QWidget* anchor = picture == Picture::avatar ? static_cast<QWidget*>(avatar_) : header_;
    auto* menu =
        new QMenu(picture == Picture::avatar ? tr("Update your profile photo") : tr("Update your header photo"), this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(tr("Browse Library"), this, [this, picture] { browseLibrary(picture); });
    if (compose::cameraAvailable())
        menu->addAction(tr("Camera"), this, [this, picture] { openCamera(picture); });
    menu->addSeparator();
    menu->addAction(tr("Cancel"));
    menu->popup(anchor->mapToGlobal(anchor->rect().center()));
    return menu;
}

QFileDialog* EditProfileViewController::browseLibrary(Picture picture) {
    QFileDialog* dialog = app::makeOpenFileDialog(
        this, picture == Picture::avatar ? tr("Update your profile photo") : tr("Update your header photo"),
        QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
        tr("Pictures (*.png *.jpg *.jpeg *.gif *.webp *.bmp)"));
    connect(dialog, &QFileDialog::fileSelected, this,
            [this, picture](const QString& path) { uploadPictureFile(picture, path); });
    dialog->open();
    return dialog;
}

compose::CameraViewController* EditProfileViewController::openCamera(Picture picture) {
    auto* camera = new compose::CameraViewController(std::make_unique<compose::CameraCapture>());
    camera->didTakePhoto =
        platform::guarded(this, [this, picture](const QUrl& file) { uploadPictureFile(picture, file.toLocalFile()); });
    camera->present(window());
    return camera;
}

void EditProfileViewController::uploadPictureFile(Picture picture, const QString& path) {
    const auto unreadable = [] { model::Announcements::postError(tr("Cannot read the picture")); };
    if (!pictureFiles_)
        pictureFiles_ = std::make_shared<kit::LocalImageDataLoader>(QString());
    if (!pictureFiles_->allowPickedFile(path)) {
        unreadable();
        return;
    }
    // Read by the kit's loader on a worker and decoded on another: a large photo never holds the
    // form's thread.
    const auto upload =
        platform::guarded(this, [this, picture](const QImage& image) { uploadPicture(picture, image); });
    (void)pictureFiles_->fetch(kit::LocalImageDataLoader::urlForFile(path), [upload, path,
                                                                             unreadable](const QByteArray& data,
                                                                                         const QString& error) {
        if (!error.isEmpty()) {
            qCInfo(lcUsers) << "cannot read the picked picture" << path << ":" << error;
            unreadable();
            return;
        }
        platform::DispatchQueue::global(platform::QualityOfService::UserInitiated).async([upload, data, unreadable] {
            const QImage image = QImage::fromData(data);
            platform::runOnMain([upload, image, unreadable] {
                if (image.isNull())
                    unreadable();
                else
                    upload(image);
            });
        });
    });
}

qint64 EditProfileViewController::uploadLimit(Picture picture) const {
    return limitOverride_.value_or(limitBytes(picture));
}

qint64 EditProfileViewController::limitBytes(Picture picture) {
    const double megabytes = picture == Picture::avatar ? kAvatarLimitMegabytes : kHeaderLimitMegabytes;
    return qint64(megabytes * 1024 * 1024);
}

std::optional<QByteArray> EditProfileViewController::encodeForUpload(const QImage& image, qint64 limit, int* quality) {
    for (int q = 100; q >= 0; q -= kQualityStep) {
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "JPEG", q))
            return std::nullopt;
        if (data.size() <= limit) {
            if (quality)
                *quality = q;
            return data;
        }
    }
    return std::nullopt;
}

void EditProfileViewController::uploadPicture(Picture picture, const QImage& image) {
    if (picture == Picture::avatar)
        avatar_->setPixmap(QPixmap::fromImage(image));
    else
        header_->setPixmap(QPixmap::fromImage(image));
    const std::shared_ptr<api::TwitterClient> client = timelines::TimelineAccount::of(account_).clientOrUnavailable();
    const QString accountId = account_.id();
    // The form shows again what the service still has.
    // The application quits only once the upload has ended, even when its last window closes first.
    const platform::BackgroundTasks::Identifier task =
        platform::BackgroundTasks::begin(QStringLiteral("profile-picture-task"));
    const auto failed = [task, showStored =
                                   platform::guarded(this, [this] { showStoredPictures(); })](const QString& message) {
        model::Announcements::postError(message);
        showStored();
        platform::BackgroundTasks::end(task);
    };
    platform::DispatchQueue::global(platform::QualityOfService::UserInitiated)
        .async([client, accountId, picture, image, failed, task, limit = uploadLimit(picture)] {
            const std::optional<QByteArray> data = encodeForUpload(image, limit);
            platform::runOnMain([client, accountId, picture, data, failed, task] {
                if (!data) {
                    failed(tr("The picture is too large to upload"));
                    return;
                }
                auto success = [accountId, picture, task](const api::JSON& json, const api::HTTPResponse&) {
                    const std::optional<model::Account> answered = model::Account::fromJson(json, QString(), QString());
                    const store::RealmRef realm = store::Realm::openDefault();
                    model::Account stored =
                        answered && realm ? model::Account::find(*realm, accountId) : model::Account();
                    const std::optional<model::User> user = model::User::fromJson(json);
                    if (!stored.isNull())
                        (void)realm->safeWrite([&] {
                            if (picture == Picture::avatar)
                                stored.setProfileImageUrl(answered->profileImageUrl());
                            else
                                stored.setProfileBackgroundImageUrl(answered->profileBackgroundImageUrl());
                            if (user)
                                model::refreshStoredCopies(*realm, *user);
                        });
                    platform::BackgroundTasks::end(task);
                };
                auto failure = [failed, picture](const api::RequestError& error) {
                    qCInfo(lcUsers) << "picture upload failed:" << error.description();
                    failed(picture == Picture::avatar ? tr("Cannot update the profile photo")
                                                      : tr("Cannot update the header photo"));
                };
                if (picture == Picture::avatar)
                    client->uploadProfileImage(*data, {}, std::move(success), std::move(failure));
                else
                    client->uploadProfileBanner(*data, {}, std::move(success), std::move(failure));
            });
        });
}

} // namespace nuvra::users
