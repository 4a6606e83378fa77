#include "compose/AttachmentViewCell.h"

#include "kit/Icons.h"
#include "kit/ImageView.h"

#include <QLabel>
#include <QPainter>

namespace nuvra::compose {

namespace {
constexpr int kMarkSide = 30;
constexpr int kMarkGlyph = 18;

QPixmap checkMark(const QColor& tint, qreal ratio) {
    QPixmap mark(QSize(kMarkSide, kMarkSide) * ratio);
    mark.setDevicePixelRatio(ratio);
    mark.fill(Qt::transparent);
    QPainter painter(&mark);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    painter.drawEllipse(QRectF(0, 0, kMarkSide, kMarkSide));
    const QPixmap glyph =
        kit::Icons::pixmap(QStringLiteral("Checkmark"), QSize(kMarkGlyph, kMarkGlyph), Qt::white, ratio);
    const qreal inset = (kMarkSide - kMarkGlyph) / 2.0;
    painter.drawPixmap(QRectF(inset, inset, kMarkGlyph, kMarkGlyph), glyph, QRectF(glyph.rect()));
    return mark;
}
} // namespace

AttachmentViewCell::AttachmentViewCell(int side, QWidget* parent)
    : QPushButton(parent),
      imageView_(new kit::ImageView(this)),
      selectionOverlay_(new QWidget(this)),
      selection_(new QLabel(this)) {
    setCheckable(true);
    setFixedSize(side, side);
    imageView_->setGeometry(rect());
    imageView_->setAttribute(Qt::WA_TransparentForMouseEvents);
    imageView_->setContentMode(kit::ImageView::ContentMode::AspectFill);
    selectionOverlay_->setGeometry(rect());
    selectionOverlay_->setAttribute(Qt::WA_TransparentForMouseEvents);
    selectionOverlay_->setAttribute(Qt::WA_StyledBackground);
    selectionOverlay_->setStyleSheet(QStringLiteral("background: rgba(0,0,0,128);"));
    selection_->setFixedSize(kMarkSide, kMarkSide);
    selection_->move((side - kMarkSide) / 2, (side - kMarkSide) / 2);
    selection_->setAttribute(Qt::WA_TransparentForMouseEvents);
    showSelection(false);
    connect(this, &QPushButton::toggled, this, &AttachmentViewCell::showSelection);
}

void AttachmentViewCell::applyColors(const QColor& background, const QColor& tint) {
    setStyleSheet(QStringLiteral("QPushButton { border: none; background: %1; }").arg(background.name()));
    selection_->setPixmap(checkMark(tint, devicePixelRatioF()));
}

void AttachmentViewCell::showSelection(bool selected) {
    selectionOverlay_->setVisible(selected);
    selection_->setVisible(selected);
    selectionOverlay_->raise();
    selection_->raise();
}

} // namespace nuvra::compose
