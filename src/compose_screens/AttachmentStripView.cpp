/*
 * Shows the attachments of a post being written as a row of square thumbnails, each with a remove
 * button in its corner. The strip's reload throws away the old cells and builds a new one for each
 * attachment, and a cell reads its attachment at construction, so a change of status shows after
 * another reload. A press on the remove button runs the cell's onRemove, which the strip has bound
 * to the attachment's url, and that runs didRemove. The strip itself drops nothing from the list:
 * the receiver of didRemove does that. One image loader, made for the attachments folder, is
 * shared by the strip with its cells.
 */
#include "compose_screens/AttachmentStripView.h"

#include "kit/Icons.h"
#include "kit/ImageView.h"
#include "kit/LocalImageDataLoader.h"
#include "model/AttachmentFolder.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace nuvra::compose_screens {

using compose::AttachmentType;

namespace {

// What a screen reader says of the thumbnail: its kind, as the picture picker names its tiles, and
// its place among several.
QString spokenAttachmentName(AttachmentType type, int index, int count) {
    QString kind;
    switch (type) {
    case AttachmentType::image: kind = AttachmentCellView::tr("Picture"); break;
    case AttachmentType::gif: kind = AttachmentCellView::tr("GIF"); break;
    case AttachmentType::video: kind = AttachmentCellView::tr("Video"); break;
    }
    // The index counts from 0 but is spoken from 1, and the place is among all attachments, not
    // those of the same kind: a video after one picture is "Video 2 of 2", while a lone video is
    // just "Video".
    return count > 1 ? AttachmentCellView::tr("%1 %2 of %3").arg(kind).arg(index + 1).arg(count) : kind;
}

} // namespace

AttachmentCellView::AttachmentCellView(const compose::Attachment& attachment, int index, int count,
                                       const std::shared_ptr<kit::LocalImageDataLoader>& loader, QWidget* parent)
    : QWidget(parent),
      imageUrl_(attachment.url),
      attachment_(attachment),
      image_(new kit::ImageView(this)),
      removeButton_(new QPushButton(this)) {
    // The fixed size is what lets the children below be placed by hand, without a layout to follow
    // later resizes.
    setFixedSize(AttachmentStripView::kItemSide, AttachmentStripView::kItemSide);
    image_->setGeometry(rect());
    image_->setContentMode(kit::ImageView::ContentMode::AspectFill);
    image_->setCornerRadius(6);
    const QString name = spokenAttachmentName(attachment.type, index, count);
    image_->setAccessibleName(name);
    if (attachment.status == compose::AttachmentStatus::loading)
        image_->setAccessibleDescription(tr("Loading"));
    // A picture is requested for a ready attachment alone; with another status the image view is
    // left without one.
    if (attachment.status == compose::AttachmentStatus::ready) {
        kit::ImageRequest request;
        // Up to 248 pixels a side for a square of 124, so a display with two pixels to the unit
        // still gets full detail.
        request.maxPixelSize = QSize(2 * AttachmentStripView::kItemSide, 2 * AttachmentStripView::kItemSide);
        // A file on disk goes through the shared loader, under the url which that loader's own
        // urlForFile makes for it; another url is passed as it is, with the request's default
        // loader.
        if (attachment.url.isLocalFile()) {
            request.loader = loader;
            image_->setImageUrl(kit::LocalImageDataLoader::urlForFile(attachment.url.toLocalFile()), request);
        } else {
            image_->setImageUrl(attachment.url, request);
        }
    }
    removeButton_->setGeometry(8, 8, 40, 40);
    removeButton_->setIcon(kit::Icons::icon(QStringLiteral("xmark"), Qt::white));
    removeButton_->setIconSize(QSize(16, 16));
    removeButton_->setAccessibleName(tr("Remove %1").arg(name));
    removeButton_->setCursor(Qt::PointingHandCursor);
    // The radius is half the button's side of 40, which makes it a circle.
    removeButton_->setStyleSheet(
        QStringLiteral("QPushButton { background: rgba(0,0,0,153); border-radius: 20px; border: none; }"));
    // onRemove is read at the click, not here, because the strip assigns it after the constructor
    // has returned.
    connect(removeButton_, &QPushButton::clicked, this, [this] {
        if (onRemove)
            onRemove();
    });
}

void AttachmentCellView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto badge = [&](const QString& text) {
        QFont font = painter.font();
        font.setPixelSize(12);
        font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        const QFontMetrics metrics(font);
        // The box ends 8 pixels short of the right and bottom edges. In a cell of 124, a text 30
        // wide and 15 high gives a box from x 80, y 97, sized 36 by 19, so it ends at 116 both
        // ways.
        const QRect box(width() - 8 - metrics.horizontalAdvance(text) - 6, height() - 8 - metrics.height() - 4,
                        metrics.horizontalAdvance(text) + 6, metrics.height() + 4);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 204));
        painter.drawRoundedRect(box, 2, 2);
        painter.setPen(Qt::white);
        painter.drawText(box, Qt::AlignCenter, text);
    };
    if (attachment_.status == compose::AttachmentStatus::loading) {
        painter.setPen(QPen(Qt::gray, 3));
        // Qt counts arc angles in sixteenths of a degree: 270 * 16 is three quarters of a circle,
        // starting at three o'clock. The return after it keeps the GIF and video marks off a cell
        // that is still loading.
        painter.drawArc(QRect(width() / 2 - 16, height() / 2 - 16, 32, 32), 0, 270 * 16);
        return;
    }
    if (attachment_.type == AttachmentType::gif)
        badge(QStringLiteral("GIF"));
    if (attachment_.type == AttachmentType::video) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 153));
        painter.drawEllipse(rect().center(), 22, 22);
        // Half the icon's side of 20 is taken off the centre, so the icon sits in the middle of
        // the disc of radius 22.
        kit::Icons::icon(QStringLiteral("play.fill"), Qt::white)
            .paint(&painter, QRect(rect().center() - QPoint(10, 10), QSize(20, 20)));
    }
}

AttachmentStripView::AttachmentStripView(QWidget* parent)
    : QWidget(parent),
      layout_(new QHBoxLayout(this)),
      loader_(std::make_shared<kit::LocalImageDataLoader>(model::attachmentsFolder())) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(8);
    // The stretch takes the spare width, so the cells gather at the start of the row; reload
    // relies on it being the last item.
    layout_->addStretch(1);
    setFixedHeight(kItemSide);
    setAccessibleName(tr("Attachments"));
}

void AttachmentStripView::reload(const QList<compose::Attachment>& attachments) {
    // Later: the remove button that asked for this reload is still emitting.
    for (AttachmentCellView* cell : std::as_const(cells_)) {
        // deleteLater leaves the cell alive until control is back in the event loop, so it is
        // taken out of the layout and hidden at once; otherwise old and new cells would share the
        // row until then.
        layout_->removeWidget(cell);
        cell->hide();
        cell->deleteLater();
    }
    cells_.clear();
    for (const compose::Attachment& attachment : attachments) {
        // The size of cells_ before the append is the new cell's index: 0 for the first.
        auto* cell = new AttachmentCellView(attachment, int(cells_.size()), int(attachments.size()), loader_, this);
        const QUrl url = attachment.url;
        cell->onRemove = [this, url] {
            if (didRemove)
                didRemove(url);
        };
        // Inserting at the count of cells so far puts the cell after its forerunners and before
        // the stretch.
        layout_->insertWidget(int(cells_.size()), cell);
        cells_.append(cell);
    }
}

void AttachmentStripView::setBackground(const QColor& color) {
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    setPalette(p);
}

} // namespace nuvra::compose_screens
