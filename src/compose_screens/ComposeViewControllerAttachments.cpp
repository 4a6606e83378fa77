// The composer's attachments: adding, removing, the attach menu and the pickers.
#include "compose/AttachmentFiles.h"
#include "app/FileDialogs.h"
#include "model/Announcements.h"
#include "compose/AttachmentPickerController.h"
#include "compose/CameraCapture.h"
#include "compose/VideoExport.h"
#include "compose/GifDownload.h"
#include "compose/GifSearchViewController.h"
#include "compose_screens/AttachmentStripView.h"
#include "compose/CameraViewController.h"
#include "compose_screens/ComposeTextField.h"
#include "compose_screens/ComposeViewController.h"

#include "app/EventAlertView.h"
#include "platform/NotificationCenter.h"
#include "platform/Guarded.h"

#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMimeDatabase>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace nuvra::compose_screens {

using compose::Attachment;
using compose::AttachmentType;

// Every way of attaching ends in attachments_: pickers, received files and the camera reach it
// through addAttachment, and a searched GIF through addRemoteGif, which adds a loading entry first
// and fills it in when the download ends. Each route asks compose::canAddAttachment before it
// appends, and a refused add returns silently, so callers that want to report it must check for
// themselves. Every change to the list is followed by attachmentsDidChange, which brings the
// strip, the menu, the button and the kept draft into line with it. The dialogs opened here return
// at once and deliver their results later through callbacks.
void ComposeViewController::addAttachment(const QUrl& url, const std::optional<QString>& assetId, AttachmentType type,
                                          const std::optional<QUrl>& videoLocalUrl) {
    if (!compose::canAddAttachment(attachments_, type))
        return;
    attachments_.append({compose::AttachmentStatus::ready, url, assetId, type, videoLocalUrl});
    attachmentsDidChange();
}

void ComposeViewController::addImage(const QImage& image, AttachmentType type, const std::optional<QString>& assetId) {
    // Asked before the write, so that a picture there is no room for leaves no file behind.
    if (!compose::canAddAttachment(attachments_, type))
        return;
    if (const auto file = compose::writeImageFile(image, type))
        addAttachment(*file, assetId, type);
}

void ComposeViewController::addRemoteGif(const QUrl& url) {
    if (!compose::canAddAttachment(attachments_, AttachmentType::gif))
        return;
    // The remote address holds the place while the file loads, so checks made in the meantime
    // already count this GIF.
    attachments_.append({compose::AttachmentStatus::loading, url, std::nullopt, AttachmentType::gif, std::nullopt});
    attachmentsDidChange();
    compose::downloadGif(url, this, [this, url](const std::optional<QUrl>& file) {
        // Entries may have been added or removed during the download, so the entry is looked up
        // again by address and loading status instead of by a remembered index. Should two match,
        // the last one is taken.
        int index = -1;
        for (int i = 0; i < attachments_.size(); ++i)
            if (attachments_[i].url == url && attachments_[i].status == compose::AttachmentStatus::loading)
                index = i;
        if (index < 0) { // removed while it loaded
            // No entry refers to the downloaded file any more, so nothing else here would delete
            // it.
            if (file)
                QFile::remove(file->toLocalFile());
            return;
        }
        if (!file) {
            // Taken out directly and not through removeAttachment, because the entry still holds
            // the remote address and has no local file to delete.
            attachments_.removeAt(index);
            attachmentsDidChange();
            model::Announcements::postError(tr("Cannot load the GIF"));
            return;
        }
        // From here on the entry names the local file, which is what removeAttachment passes on
        // for deletion.
        attachments_[index].url = *file;
        attachments_[index].status = compose::AttachmentStatus::ready;
        attachmentsDidChange();
    });
}

void ComposeViewController::removeAttachment(int index) {
    // An index outside the list is ignored, and nothing is refreshed.
    if (index < 0 || index >= attachments_.size())
        return;
    // The entry is moved out as a copy, which stays valid for the deletion after the list has let
    // go of it.
    const Attachment removed = attachments_.takeAt(index);
    compose::deleteAttachmentFile(removed);
    attachmentsDidChange();
}

void ComposeViewController::removeAllAttachments() {
    for (const Attachment& attachment : std::as_const(attachments_))
        compose::deleteAttachmentFile(attachment);
    // Emptied before the single refresh below, so the views are rebuilt once and not once per
    // entry.
    attachments_.clear();
    attachmentsDidChange();
}

bool ComposeViewController::canAddAttachment() const {
    // Asked without a type, for the attach button, which is enabled before the user has chosen
    // what to attach. Each add asks again with its own type.
    return compose::canAddAttachment(attachments_);
}

void ComposeViewController::attachmentsDidChange() {
    updateAttachMenu();
    // Must come before cells() is read below, since the tab order has to be built from the cells
    // of the new list.
    attachmentView_->reload(attachments_);
    attachmentView_->setVisible(!attachments_.isEmpty());
    // The thumbnails sit under the text: the Tab key goes from the text to their remove buttons.
    QWidget* previous = composeField_;
    // Each step links one button after the previous one: with two thumbnails the order is text,
    // first button, second button.
    for (AttachmentCellView* cell : attachmentView_->cells()) {
        QWidget::setTabOrder(previous, cell->removeButton());
        previous = cell->removeButton();
    }
    attachButton_->setEnabled(canAddAttachment());
    textDidChange();
    draftKeeper_.contentChanged();
}

void ComposeViewController::updateAttachMenu() {
    QMenu* menu = attachButton_->menu();
    // The same menu is refilled on every change; without this its entries would pile up.
    menu->clear();
    if (attachments_.isEmpty() && compose::GifSearchViewController::isAvailable())
        menu->addAction(tr("Search Gif"), this, &ComposeViewController::showGifSearch);
    menu->addAction(tr("Pick Picture"), this, &ComposeViewController::showPicturePicker);
    menu->addAction(tr("Pick File"), this, &ComposeViewController::showFilePicker);
    if (compose::cameraAvailable())
        menu->addAction(tr("Open Camera"), this, &ComposeViewController::showCamera);
}

void ComposeViewController::addPickedFile(const QString& path) {
    // The type is judged by name and content together. Whatever is not a video goes down the image
    // path, where a failed import adds nothing.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    if (type.name().startsWith(QLatin1String("video/"))) {
        if (!compose::canAddAttachment(attachments_, AttachmentType::video))
            return;
        const auto copy = compose::importVideoFile(path);
        if (!copy)
            return;
        const auto preview = compose::makeVideoPreview(copy->toLocalFile());
        // For a video the preview picture is the entry's url and the movie its videoLocalUrl. When
        // no preview could be made, the movie serves as both.
        addAttachment(preview ? *preview : *copy, std::nullopt, AttachmentType::video, copy);
        return;
    }
    if (!compose::canAddAttachment(attachments_, AttachmentType::image))
        return;
    if (const auto copy = compose::importImageFile(path))
        addAttachment(*copy, std::nullopt, AttachmentType::image);
}

void ComposeViewController::addReceivedFiles(const QStringList& paths) {
    const QMimeDatabase types;
    // Files are taken in order, each checked against the list the earlier ones left, so the order
    // of a mixed drop can decide which get attached.
    for (const QString& path : paths) {
        const QString name = QFileInfo(path).fileName();
        const QString type = types.mimeTypeForFile(path).name();
        QString refusal;
        if (type.startsWith(QLatin1String("video/"))) {
            if (!compose::canAddAttachment(attachments_, AttachmentType::video))
                refusal = tr("Cannot attach %1: a video goes alone in a tweet").arg(name);
        } else if (type.startsWith(QLatin1String("image/"))) {
            if (!compose::canAddAttachment(attachments_, AttachmentType::image))
                refusal = tr("Cannot attach %1: no room for another picture").arg(name);
        } else {
            refusal = tr("Cannot attach %1: only pictures and videos can be attached").arg(name);
        }
        if (refusal.isEmpty()) {
            // addPickedFile returns nothing, so success is read from the list having grown. Room
            // was checked just above, which leaves an unreadable file as the reason reported when
            // it has not.
            const qsizetype before = attachments_.size();
            addPickedFile(path);
            if (attachments_.size() == before)
                refusal = tr("Cannot attach %1: the file cannot be read").arg(name);
        }
        if (!refusal.isEmpty())
            model::Announcements::postError(refusal);
    }
}

namespace {
// Whatever the dialog did (a video's import keeps the loop busy a while, and a desktop may then
// give its window's place to another), the composer's window is the active one again when it
// closes, with the text ready to write in.
void giveBackFocusAfter(QDialog* dialog, QWidget* over) {
    QObject::connect(dialog, &QDialog::finished, over, [over = QPointer<QWidget>(over)] {
        // Waits for the next turn of the event loop, so the dialog has finished closing before the
        // window is raised. The composer may be gone or hidden by then, hence the check.
        QTimer::singleShot(0, over, [over] {
            if (!over || !over->isVisible())
                return;
            QWidget* window = over->window();
            window->raise();
            window->activateWindow();
            if (auto* composer = qobject_cast<ComposeViewController*>(over))
                composer->composeField()->setFocus(Qt::OtherFocusReason);
        });
    });
}
} // namespace

void ComposeViewController::showFilePicker() {
    QString filter = tr("Pictures (*.png *.jpg *.jpeg *.gif *.webp *.bmp)");
    // Movies are offered only while nothing is attached. The filter goes by file name alone;
    // addPickedFile still checks the type and the room.
    if (attachments_.isEmpty())
        filter = tr("Pictures and videos (*.png *.jpg *.jpeg *.gif *.webp *.bmp *.mp4 *.mov *.m4v *.webm *.mkv)");
    QFileDialog* dialog = app::makeOpenFileDialog(
        window(), tr("Pick File"), QStandardPaths::writableLocation(QStandardPaths::PicturesLocation), filter);
    dialog->setObjectName(QStringLiteral("composeFilePicker"));
    connect(dialog, &QFileDialog::fileSelected, this, &ComposeViewController::addPickedFile);
    giveBackFocusAfter(dialog, this);
    // Returns at once; the choice arrives through fileSelected, so the connections have to be made
    // before this.
    dialog->open();
}

namespace {
// The layout makes content a child of the sheet, and the sheet deletes itself on closing, so
// content goes with it. Callers must not keep either pointer beyond that.
QDialog* presentSheet(QWidget* over, QWidget* content, const QString& name, const QSize& size) {
    auto* sheet = new QDialog(over->window());
    sheet->setObjectName(name);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setWindowTitle(content->windowTitle());
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    sheet->resize(size);
    giveBackFocusAfter(sheet, over);
    sheet->open();
    return sheet;
}
} // namespace

void ComposeViewController::showPicturePicker() {
    // The picker's limit is four less what is attached, but at least 1: with one attached it is 3,
    // with four attached 1 and not 0. addAttachment still has the last word.
    auto* picker =
        new compose::AttachmentPickerController(compose::AttachmentPickerController::libraryItems(
                                                    QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)),
                                                4 - int(attachments_.size()) > 0 ? 4 - int(attachments_.size()) : 1);
    picker->setAllowsGifAndVideo(attachments_.isEmpty());
    // The picked item's own path is stored as the asset id, because the entry's url names the
    // imported file and could not be matched when the item is unpicked.
    picker->didPick = platform::guarded(this, [this](const compose::PickedItem& item) {
        switch (item.type) {
        case AttachmentType::image:
            if (const auto copy = compose::importImageFile(item.path))
                addAttachment(*copy, item.path, AttachmentType::image);
            break;
        // A GIF goes through the same import as a video, but gets neither a preview nor a
        // videoLocalUrl.
        case AttachmentType::gif:
            if (const auto copy = compose::importVideoFile(item.path))
                addAttachment(*copy, item.path, AttachmentType::gif);
            break;
        case AttachmentType::video:
            if (const auto copy = compose::importVideoFile(item.path)) {
                const auto preview = compose::makeVideoPreview(copy->toLocalFile());
                addAttachment(preview ? *preview : *copy, item.path, AttachmentType::video, copy);
            }
            break;
        }
    });
    picker->didUnpick = platform::guarded(this, [this](const QString& assetId) {
        for (int i = 0; i < attachments_.size(); ++i)
            if (attachments_[i].assetId == assetId) {
                // Returning right after the removal matters, as the indexes behind it have
                // shifted.
                removeAttachment(i);
                return;
            }
    });
    // The larger value is taken per dimension: a window of 400 by 900 gives a sheet of 480 by 900.
    presentSheet(this, picker, QStringLiteral("pictureSheet"), window()->size().expandedTo(QSize(480, 520)));
}

void ComposeViewController::showGifSearch() {
    auto* search = new compose::GifSearchViewController;
    // Only the address is handed over; the download belongs to the composer and can go on after
    // the sheet has closed.
    search->didSelectGif = platform::guarded(this, [this](const compose::Gif& gif) { addRemoteGif(gif.url); });
    presentSheet(this, search, QStringLiteral("gifSheet"), window()->size().expandedTo(QSize(480, 560)));
}

void ComposeViewController::showCamera() {
    auto* camera = new compose::CameraViewController(std::make_unique<compose::CameraCapture>());
    camera->didTakePhoto = platform::guarded(this, [this](const QUrl& file) {
        // The list may have filled while the sheet was open: the photo then goes.
        if (!compose::canAddAttachment(attachments_, AttachmentType::image)) {
            // The photo never became an entry, so removeAttachment would not reach its file.
            QFile::remove(file.toLocalFile());
            return;
        }
        addAttachment(file, std::nullopt, AttachmentType::image);
    });
    camera->present(window());
}

} // namespace nuvra::compose_screens
