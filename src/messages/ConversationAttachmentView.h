#pragma once

#include "app/ResponderTheme.h"
#include "kit/ImageView.h"
#include "status/StatusMediaView.h"

#include <QLabel>
#include <QToolButton>

#include <functional>

namespace nuvra::messages {

// The preview of the one attachment of the message being written: the picture, a remove button,
// and the badge of a video or a GIF.
class ConversationAttachmentView : public QWidget, public app::ResponderTheme {
    Q_OBJECT
public:
    explicit ConversationAttachmentView(QWidget* parent = nullptr);

    std::function<void()> onRemove;
    kit::ImageView* image() const { return image_; }
    QToolButton* removeButton() const { return removeButton_; }
    status::StatusMediaView::VideoOverlay* videoOverlay() const { return videoOverlay_; }
    QLabel* gifOverlay() const { return gifOverlay_; }

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    kit::ImageView* image_;
    QToolButton* removeButton_;
    status::StatusMediaView::VideoOverlay* videoOverlay_;
    QLabel* gifOverlay_;
};

} // namespace nuvra::messages
