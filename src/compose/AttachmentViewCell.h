#pragma once

#include <QColor>
#include <QPushButton>

class QLabel;

namespace nuvra::kit {
class ImageView;
}

namespace nuvra::compose {

// One tile of the picture picker: the thumbnail, and while the tile is checked a check mark in the
// middle over a dimming layer.
class AttachmentViewCell : public QPushButton {
    Q_OBJECT
public:
    explicit AttachmentViewCell(int side, QWidget* parent = nullptr);

    kit::ImageView* imageView() const { return imageView_; }
    QLabel* selectionMark() const { return selection_; }
    QWidget* selectionOverlay() const { return selectionOverlay_; }

    // The tile's background, and the check mark's circle (a white mark on the tint).
    void applyColors(const QColor& background, const QColor& tint);

private:
    void showSelection(bool selected);

    kit::ImageView* imageView_;
    QWidget* selectionOverlay_;
    QLabel* selection_;
};

} // namespace nuvra::compose
