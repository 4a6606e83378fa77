#pragma once

#include "app/Themed.h"
#include "kit/ActivityIndicator.h"
#include "status/AvatarView.h"

#include <QWidget>

namespace nuvra::timeline_screens {

// The cover of a list screen while it waits for its first data: the main background with a
// spinner in the middle (gray on a light theme, white on a dark one). The owner sizes it and shows
// or hides it.
class TimelineLoadingView : public QWidget, public app::ResponderTheme {
    Q_OBJECT
public:
    explicit TimelineLoadingView(QWidget* parent = nullptr);

    kit::ActivityIndicator* indicator() const { return indicator_; }
    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    kit::ActivityIndicator* indicator_;
    QColor background_;
};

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
