// The one attachment of a message: the attach menu, its sources and the preview.
#include "messages/ConversationViewController.h"
#include "app/FileDialogs.h"
#include "model/Announcements.h"

#include "compose/AttachmentFiles.h"
#include "compose/GifDownload.h"
#include "compose/GifSearchViewController.h"
#include "compose/VideoExport.h"
#include "messages/AttachmentImage.h"
#include "platform/Guarded.h"

#include "app/EventAlertView.h"
#include "platform/NotificationCenter.h"

#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace nuvra::messages {

namespace {
// A message's picture is at most 3 MiB.
constexpr qint64 kMaxMessageImageBytes = 3 * 1024 * 1024;
} // namespace

// Builds the attach menu on each click and does nothing while an attachment is held, so one has to
// be removed before the menu offers another. The GIF entry appears only when the GIF search
// reports itself available; the file entry is there in either case.
void ConversationViewController::pickMedia() {
    if (currentAttachment_)
        return;
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("attachMenu"));
    // The controller is the menu's parent, so without this flag each opened menu would live on
    // until the controller itself is destroyed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (compose::GifSearchViewController::isAvailable())
        menu->addAction(tr("Search Gif"), this, &ConversationViewController::showGifSearch);
    menu->addAction(tr("Pick File"), this, &ConversationViewController::showFilePicker);
    // Raises the menu by its own height so that it opens upwards from the button: with the
    // button's top at global y 700 and a menu 60 high, the menu starts at y 640. popup returns at
    // once, and the chosen action runs later from the event loop.
    menu->popup(attachmentButton_->mapToGlobal(QPoint(0, 0)) - QPoint(0, menu->sizeHint().height()));
}

void ConversationViewController::showGifSearch() {
    auto* search = new compose::GifSearchViewController;
    search->didSelectGif = platform::guarded(this, [this](const compose::Gif& gif) { attachRemoteGif(gif.url); });
    auto* sheet = new QDialog(window());
    sheet->setObjectName(QStringLiteral("gifSheet"));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    // Adding the search view to the layout makes the sheet its parent, so it is deleted together
    // with the sheet when that closes.
    layout->addWidget(search);
    // Takes the window's size but at least 480 by 560, each side on its own: a 400 by 900 window
    // gives a 480 by 900 sheet.
    sheet->resize(window()->size().expandedTo(QSize(480, 560)));
    sheet->open();
}

// The result arrives in a callback, so the state tested by pickMedia may have changed by then and
// is tested again before the GIF is attached. A failed download posts an error and leaves the
// current attachment as it is.
void ConversationViewController::attachRemoteGif(const QUrl& url) {
    compose::downloadGif(url, this, [this](const std::optional<QUrl>& file) {
        if (!file) {
            model::Announcements::postError(tr("Cannot load the GIF"));
            return;
        }
        // A file picked while the GIF loaded is the attachment now.
        if (currentAttachment_) {
            // No attachment will refer to this download, so its file is deleted here instead of
            // being left on disk.
            QFile::remove(file->toLocalFile());
            return;
        }
        setAttachment(*file, std::nullopt, compose::AttachmentType::gif, std::nullopt);
    });
}

// The dialog is opened without blocking; attachFile runs when a file is accepted, and a cancelled
// dialog changes nothing.
void ConversationViewController::showFilePicker() {
    QFileDialog* dialog = app::makeOpenFileDialog(
        window(), tr("Pick File"), QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
        tr("Pictures and videos (*.png *.jpg *.jpeg *.gif *.webp *.bmp *.mp4 *.mov *.m4v *.webm *.mkv)"));
    dialog->setObjectName(QStringLiteral("messageFilePicker"));
    connect(dialog, &QFileDialog::fileSelected, this, &ConversationViewController::attachFile);
    dialog->open();
}

// Sorts the picked file by MIME type. A video is imported and shown through a preview, a picture
// within the size limit is imported as a file, and a larger one is compressed by attachImage. A
// file that cannot be imported or decoded ends the call with the current attachment untouched.
void ConversationViewController::attachFile(const QString& path) {
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    if (type.name().startsWith(QLatin1String("video/"))) {
        const auto copy = compose::importVideoFile(path);
        if (!copy)
            return;
        const auto preview = compose::makeVideoPreview(copy->toLocalFile());
        // If no preview could be made, the video copy's own URL stands in for it. The last
        // argument carries the copy in both cases, so the video can still be found when the main
        // URL is a preview picture.
        setAttachment(preview ? *preview : *copy, std::nullopt, compose::AttachmentType::video, copy);
        return;
    }
    // Decoding doubles as the test that the file really is a picture; the decoded pixels are used
    // further only when the file is over the limit.
    QImage image(path);
    if (image.isNull())
        return;
    QFile file(path);
    // The limit is inclusive: a file of exactly 3,145,728 bytes is imported, and one byte more
    // sends it to compression.
    if (file.size() <= kMaxMessageImageBytes) {
        if (const auto copy = compose::importImageFile(path))
            setAttachment(*copy, std::nullopt, compose::AttachmentType::image, std::nullopt);
        return;
    }
    attachImage(image, std::nullopt, compose::AttachmentType::image);
}

// Writes the image as a JPEG within the message limit to a new attachment path, then makes that
// file the attachment. setAttachment comes last, so a failed compression or write keeps the
// earlier attachment.
void ConversationViewController::attachImage(const QImage& image, const std::optional<QString>& assetId,
                                             compose::AttachmentType type) {
    const std::optional<QByteArray> data = compose::compressedJPEG(image, kMaxMessageImageBytes);
    if (!data)
        return;
    QFile file(compose::newAttachmentPath(QStringLiteral("jpg")));
    if (!file.open(QIODevice::WriteOnly) || file.write(*data) != data->size())
        return;
    // Closing flushes the buffered bytes, so the file is complete before the preview reads it
    // through its URL.
    file.close();
    setAttachment(QUrl::fromLocalFile(file.fileName()), assetId, type, std::nullopt);
}

void ConversationViewController::setAttachment(const QUrl& url, const std::optional<QString>& assetId,
                                               compose::AttachmentType type, const std::optional<QUrl>& videoLocalUrl) {
    // attachFile does not test for a held attachment, so one may still be here; its file is
    // deleted before the record that names it is overwritten.
    if (currentAttachment_)
        compose::deleteAttachmentFile(*currentAttachment_);
    compose::Attachment attachment;
    attachment.url = url;
    attachment.assetId = assetId;
    attachment.type = type;
    attachment.videoLocalUrl = videoLocalUrl;
    showAttachment(attachment);
}

// Stores the attachment and brings the widgets in line with it: preview shown, attach button
// hidden. It deletes nothing, so replacing an attachment together with its file goes through
// setAttachment.
void ConversationViewController::showAttachment(const compose::Attachment& attachment) {
    currentAttachment_ = attachment;
    // The target size is in device pixels: an 80 by 80 view on a screen with ratio 2 asks for 160
    // by 160, which keeps the preview sharp.
    showAttachmentImage(*attachmentView_->image(), attachment.url,
                        attachmentView_->size() * attachmentView_->devicePixelRatio());
    attachmentView_->videoOverlay()->setVisible(attachment.type == compose::AttachmentType::video);
    attachmentView_->gifOverlay()->setVisible(attachment.type == compose::AttachmentType::gif);
    attachmentView_->show();
    attachmentButton_->hide();
}

// Undoes showAttachment but leaves the file on disk, unlike setAttachment. A caller that wants the
// file gone must delete it first, because the reset drops its URL.
void ConversationViewController::removeCurrentAttachment() {
    currentAttachment_.reset();
    attachmentView_->image()->clear();
    attachmentView_->hide();
    attachmentButton_->show();
}

} // namespace nuvra::messages
