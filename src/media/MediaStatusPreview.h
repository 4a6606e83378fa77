#pragma once

#include "app/ResponderTheme.h"
#include "kit/AttributedText.h"
#include "model/Status.h"

#include <QWidget>

class QLabel;

namespace nuvra::kit {
class RichTextView;
}
namespace nuvra::status {
class AvatarView;
}

namespace nuvra::media {

// The status box at the bottom of the picture pager: the author's avatar, name and screen name and
// the status text (a retweet shows the status it carries), white on translucent black. Its links are
// drawn but not followed: a click anywhere on the box is the pager's. Main thread only.
class MediaStatusPreview : public QWidget, public app::ResponderTheme {
    Q_OBJECT
public:
    explicit MediaStatusPreview(QWidget* parent = nullptr);

    void configure(const model::Status& status);

    QLabel* name() const { return name_; }
    QLabel* screenName() const { return screenName_; }
    kit::RichTextView* text() const { return text_; }

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;
    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override { return true; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    status::AvatarView* avatar_;
    QLabel* name_;
    QLabel* screenName_;
    kit::RichTextView* text_;
    kit::TextAttributes textAttributes_;
};

} // namespace nuvra::media
