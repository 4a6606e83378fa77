#pragma once

#include "app/ResponderTheme.h"
#include "model/Status.h"
#include "kit/RichTextView.h"

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>
#include <optional>

namespace nuvra::status {

// The wrapping line naming whom a status replies to ("Replying to @anna, @ben and 2 others"), with
// everything after "Replying to " in the accent colour. A press turns that part to the muted
// accent, which fades back after release. Taps are the owner's: it watches the label.
class InReplyToLabel : public kit::RichTextView, public app::ResponderTheme {
    Q_OBJECT
public:
    explicit InReplyToLabel(QWidget* parent = nullptr);

    // Builds and shows the line; false (label unchanged) when the status is no reply.
    bool configure(const model::Status& status);

    // The line's text for a status, and where its highlight starts and how long it is (UTF-16).
    struct Line {
        QString text;
        int highlightStart = 0;
        int highlightLength = 0;
    };
    static std::optional<Line> lineFor(const model::Status& status);

    std::optional<std::pair<int, int>> highlightRange() const { return highlightRange_; }
    QColor highlightColor() const { return highlightColor_; }
    QColor selectedHighlightColor() const { return selectedHighlightColor_; }
    bool isShowingPress() const { return inactiveText_.has_value(); }
    // The delay before the fade back and its length, in milliseconds.
    static constexpr int kFadeDelay = 10;
    static constexpr int kFadeDuration = 200;

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;
    void onTextSizeChange(double size) override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    kit::AttributedText withHighlight(const kit::AttributedText& text, const QColor& color) const;
    void fadeBack();
    void cancelPress();
    // The shown line again in the current attributes and colours.
    void restyle();

    std::optional<std::pair<int, int>> highlightRange_;
    std::optional<kit::AttributedText> inactiveText_;
    kit::TextAttributes attrs_;
    QColor highlightColor_ = Qt::black;
    QColor selectedHighlightColor_ = Qt::red;
    QPointer<QVariantAnimation> fade_;
};

class InReplyToView : public QWidget {
    Q_OBJECT
public:
    explicit InReplyToView(QWidget* parent = nullptr);
    InReplyToLabel* label() const { return label_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return label_->heightForWidth(width); }
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    InReplyToLabel* label_;
};

} // namespace nuvra::status
