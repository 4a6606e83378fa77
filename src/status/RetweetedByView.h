#pragma once

#include "app/ResponderTheme.h"
#include "model/Status.h"
#include "kit/AttributedText.h"
#include "kit/ImageView.h"
#include "kit/RichTextView.h"
#include "status/AvatarView.h"

#include <QWidget>
#include <optional>

namespace nuvra::status {

// The line under a retweet naming who retweeted it: the retweet symbol, that account's avatar and
// "@name retweeted" with "@name" in the tint. It takes no taps itself: the owning cell watches it.
class RetweetedByView : public QWidget, public app::ResponderTheme {
    Q_OBJECT
public:
    explicit RetweetedByView(QWidget* parent = nullptr);

    // Fills the row from the outer (retweeting) status; a status that is no retweet changes nothing.
    void configure(const model::Status& status);

    kit::ImageView* indicator() const { return indicator_; }
    AvatarView* avatar() const { return avatar_; }
    kit::RichTextView* label() const { return label_; }
    std::optional<std::pair<int, int>> highlightRange() const { return highlightRange_; }
    QColor highlightColor() const { return highlightColor_; }
    QColor selectedHighlightColor() const { return selectedHighlightColor_; }
    // Shows the pressed title (the screen name in the muted tint) or the normal one.
    void setHighlighted(bool highlighted);

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;
    void onTextSizeChange(double size) override;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    kit::AttributedText title(const QString& text, const QColor& highlight) const;
    void applyTitles();
    void placeParts();

    kit::ImageView* indicator_;
    AvatarView* avatar_;
    kit::RichTextView* label_;
    QColor highlightColor_ = Qt::black;
    QColor selectedHighlightColor_ = Qt::red;
    std::optional<std::pair<int, int>> highlightRange_;
    kit::TextAttributes titleAttrs_;
    QString titleText_;
    bool highlighted_ = false;
};

} // namespace nuvra::status
