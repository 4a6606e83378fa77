#pragma once

#include "kit/AttributedText.h"

#include <QTextEdit>

namespace nuvra::kit {

// The plain-text input of the composer and the message bar. It grows with its text from one line
// up to a maximum (a number of lines, a height, or both: the smaller wins), then keeps that height
// and scrolls. While empty it shows a placeholder in the placeholder's own font and colour. It
// tells its owner when its height or its caret changes, and where the input method's on-screen
// keyboard covers it.
class GrowingTextEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit GrowingTextEdit(QWidget* parent = nullptr);

    QString text() const { return toPlainText(); }

    void setPlaceholder(const AttributedText& placeholder);
    const AttributedText& placeholder() const { return placeholder_; }
    bool isShowingPlaceholder() const;

    // Lines the input grows to before it scrolls; 0: no line limit.
    void setMaximumLineCount(int lines);
    int maximumLineCount() const { return maximumLines_; }
    // Pixels the input grows to before it scrolls; 0: no height limit.
    void setMaximumGrowthHeight(int height);
    int maximumGrowthHeight() const { return maximumGrowthHeight_; }

    // The height the text asks for, within the limits.
    int preferredHeight() const;
    // Whether the text is taller than the input may grow, so it scrolls.
    bool isScrolling() const;

    // The caret's rectangle in the editor's coordinates.
    QRect caretRectangle() const;
    // The part of the editor the input method's on-screen keyboard covers (editor coordinates);
    // empty without an on-screen keyboard.
    QRect keyboardRectangle() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void heightChanged(int height);
    void caretChanged(const QRect& caretRectangle);
    void keyboardRectangleChanged(const QRect& keyboardRectangle);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateHeight();
    int contentHeight() const;
    int chromeHeight() const; // frame and document margins around the text

    AttributedText placeholder_;
    int maximumLines_ = 0;
    int maximumGrowthHeight_ = 0;
    int height_ = 0;
};

} // namespace nuvra::kit
