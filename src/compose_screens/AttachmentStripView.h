#pragma once

#include "compose/Attachment.h"

#include <QColor>
#include <QList>
#include <QWidget>

#include <functional>
#include <memory>

class QHBoxLayout;
class QPushButton;

namespace nuvra::kit {
class LocalImageDataLoader;
class ImageView;
} // namespace nuvra::kit

namespace nuvra::compose_screens {

// One attachment's thumbnail with its remove button, its GIF or video badge and, while it is
// being prepared, a spinner. A screen reader hears it by its kind and its place among the
// attachments (index of count), and its remove button by the same words.
class AttachmentCellView : public QWidget {
    Q_OBJECT
public:
    AttachmentCellView(const compose::Attachment& attachment, int index, int count,
                       const std::shared_ptr<kit::LocalImageDataLoader>& loader, QWidget* parent = nullptr);
    QUrl imageUrl() const { return imageUrl_; }
    QPushButton* removeButton() const { return removeButton_; }
    std::function<void()> onRemove;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QUrl imageUrl_;
    compose::Attachment attachment_;
    kit::ImageView* image_;
    QPushButton* removeButton_;
};

// The composer's strip of attachment thumbnails, squares of 124 in list order.
class AttachmentStripView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kItemSide = 124;
    explicit AttachmentStripView(QWidget* parent = nullptr);
    void reload(const QList<compose::Attachment>& attachments);
    QList<AttachmentCellView*> cells() const { return cells_; }
    void setBackground(const QColor& color);
    // Called with a cell's url when its remove button is pressed.
    std::function<void(const QUrl&)> didRemove;

private:
    QHBoxLayout* layout_;
    QList<AttachmentCellView*> cells_;
    std::shared_ptr<kit::LocalImageDataLoader> loader_;
};

} // namespace nuvra::compose_screens
