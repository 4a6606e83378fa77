#pragma once

#include "app/ResponderTheme.h"
#include "model/Status.h"
#include "kit/RichTextView.h"
#include "status/AvatarView.h"
#include "status/ElidedLabel.h"
#include "status/InReplyToView.h"
#include "status/StatusMediaView.h"

#include <QWidget>
#include <utility>
#include <vector>

namespace nuvra::status {

// The rounded box of a quoted status: the author's avatar, name and "@" screen name, the in-reply-
// to line, the text with its entities in the tint (not links), and the media strip. The
// arrangement is chosen once from "statusCellLayout": compact (2) puts a 70 x 70 thumbnail beside
// the text, the others a 16:9 strip under it. The box reports no taps of its own; media taps go to
// imageDelegate through the strip.
class QuotedStatusView : public QWidget, public app::ResponderTheme {
    Q_OBJECT
public:
    explicit QuotedStatusView(QWidget* parent = nullptr);

    void setImageDelegate(StatusMediaViewDelegate* delegate);
    StatusMediaViewDelegate* imageDelegate() const { return iv->delegate(); }

    // Fills the box from the quoted status itself; replaces all of its content.
    void configure(const model::Status& status);

    // The text shown for a status: displayText with the display entities in highlightColor.
    kit::AttributedText colouredText(const model::Status& status) const;
    // What the shown text is made of: the display text and the ranges of its display entities
    // (UTF-16, end exclusive). Kept so a theme or text-size change rebuilds the text whole.
    struct TextInputs {
        QString text;
        std::vector<std::pair<int, int>> entityRanges;
    };
    static TextInputs textInputs(const model::Status& status);

    bool isCompact() const { return compact_; }

    AvatarView* avatar;
    ElidedLabel* name;
    ElidedLabel* screenName;
    kit::RichTextView* text;
    InReplyToView* inReplyTo;
    StatusMediaView* iv;

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;
    void onTextSizeChange(double size) override;
    // Shown, the box lays its parts out once its row has placed it (see the definition).
    void setVisible(bool visible) override;

protected:
    virtual QWidget* buildHeader();
    virtual void layoutRegular();
    virtual void layoutCompact();
    void paintEvent(QPaintEvent* event) override;

private:
    kit::AttributedText colouredText(const TextInputs& inputs) const;
    void reapplyTextAttributes();

    TextInputs shown_;
    kit::TextAttributes textAttributes_;
    QColor highlightColor_ = Qt::red;
    QColor background_;
    bool compact_ = false;
};

} // namespace nuvra::status
