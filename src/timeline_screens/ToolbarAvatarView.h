#pragma once

#include "status/AvatarView.h"

#include <QWidget>

namespace nuvra::timeline_screens {

// The account's picture as a bar item: 80% of the bar item's height, square and centred.
class ToolbarAvatarView : public QWidget {
    Q_OBJECT
public:
    explicit ToolbarAvatarView(QWidget* parent = nullptr);
    status::AvatarView* avatar() const { return avatar_; }
    QSize sizeHint() const override { return {40, 40}; }

signals:
    void tapped();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    status::AvatarView* avatar_;
};

} // namespace nuvra::timeline_screens
