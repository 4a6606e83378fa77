/*
 * Keeps a plain text editor as tall as its text, up to optional limits in lines and pixels, beyond
 * which it scrolls. Changes to the document's size, the limits or the widget's size lead to
 * updateHeight(), which compares preferredHeight() with the last height and acts only on a
 * difference. The placeholder is painted over an empty document, and signals report the height,
 * the caret and the part the on-screen keyboard covers.
 */
#include "kit/GrowingTextEdit.h"

#include "kit/AccessibleFactories.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QInputMethod>
#include <QPainter>
#include <QScrollBar>
#include <QTextDocument>
#include <cmath>

namespace nuvra::kit {

GrowingTextEdit::GrowingTextEdit(QWidget* parent) : QTextEdit(parent) {
    installAccessibleFactories();
    setAcceptRichText(false);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Tab moves on to the next widget instead of typing a tab, so the keyboard can leave the
    // editor.
    setTabChangesFocus(true);
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { updateHeight(); });
    // The placeholder may cover more than the text just typed, so the whole viewport is repainted
    // when it comes or goes.
    connect(this, &QTextEdit::textChanged, viewport(), qOverload<>(&QWidget::update));
    connect(this, &QTextEdit::cursorPositionChanged, this, [this] { emit caretChanged(caretRectangle()); });
    // The application has one input method for all its editors, so only the one with the focus
    // reports.
    connect(QGuiApplication::inputMethod(), &QInputMethod::keyboardRectangleChanged, this, [this] {
        if (hasFocus())
            emit keyboardRectangleChanged(keyboardRectangle());
    });
    updateHeight();
}

void GrowingTextEdit::setPlaceholder(const AttributedText& placeholder) {
    // Until the owner names the input, the placeholder says what it is for.
    if (accessibleName().isEmpty() || accessibleName() == placeholder_.text())
        setAccessibleName(placeholder.text());
    placeholder_ = placeholder;
    viewport()->update();
}

bool GrowingTextEdit::isShowingPlaceholder() const {
    return document()->isEmpty() && !placeholder_.text().isEmpty();
}

// Zero means no limit, and a negative number counts as zero; setMaximumGrowthHeight works the same
// way.
void GrowingTextEdit::setMaximumLineCount(int lines) {
    maximumLines_ = std::max(0, lines);
    updateHeight();
}

void GrowingTextEdit::setMaximumGrowthHeight(int height) {
    maximumGrowthHeight_ = std::max(0, height);
    updateHeight();
}

int GrowingTextEdit::chromeHeight() const {
    const QMargins margins = contentsMargins();
    return margins.top() + margins.bottom() + int(std::ceil(2 * document()->documentMargin()));
}

// The document's size includes its margin at top and bottom. It is taken off here because
// chromeHeight() adds it. An empty text still counts as one line.
int GrowingTextEdit::contentHeight() const {
    const qreal documentHeight = document()->size().height() - 2 * document()->documentMargin();
    const int lineHeight = fontMetrics().lineSpacing();
    return std::max(lineHeight, int(std::ceil(documentHeight)));
}

int GrowingTextEdit::preferredHeight() const {
    int height = contentHeight() + chromeHeight();
    if (maximumLines_ > 0)
        height = std::min(height, maximumLines_ * fontMetrics().lineSpacing() + chromeHeight());
    if (maximumGrowthHeight_ > 0)
        height = std::min(height, maximumGrowthHeight_);
    return std::max(height, fontMetrics().lineSpacing() + chromeHeight());
}

// Compares the height without limits to the limited one: 110 against 70 in the example above means
// it scrolls.
bool GrowingTextEdit::isScrolling() const {
    return contentHeight() + chromeHeight() > preferredHeight();
}

void GrowingTextEdit::updateHeight() {
    const int height = preferredHeight();
    if (height == height_)
        return;
    // Stored before setFixedHeight(), because the resize that follows calls updateHeight() again,
    // and that call must find nothing left to change.
    height_ = height;
    setFixedHeight(height);
    updateGeometry();
    // While it grows the whole text shows, so the caret's line must not stay scrolled away.
    if (!isScrolling())
        verticalScrollBar()->setValue(0);
    else
        ensureCursorVisible();
    emit heightChanged(height);
}

// cursorRect() counts from the viewport, so its position is added to get the editor's own
// coordinates.
QRect GrowingTextEdit::caretRectangle() const {
    return cursorRect().translated(viewport()->pos());
}

QRect GrowingTextEdit::keyboardRectangle() const {
    // The input method gives it in the window's coordinates.
    const QRectF keyboard = QGuiApplication::inputMethod()->keyboardRectangle();
    if (keyboard.isEmpty() || !window())
        return {};
    // For an editor at 500 to 600 down the window and a keyboard that starts at 560, this gives
    // the strip from 60 to 100. Without an overlap the result is empty.
    const QRect inEditor(mapFrom(window(), keyboard.toRect().topLeft()), keyboard.toRect().size());
    return inEditor.intersected(rect());
}

QSize GrowingTextEdit::sizeHint() const {
    return QSize(QTextEdit::sizeHint().width(), preferredHeight());
}

QSize GrowingTextEdit::minimumSizeHint() const {
    return QSize(QTextEdit::minimumSizeHint().width(), fontMetrics().lineSpacing() + chromeHeight());
}

void GrowingTextEdit::paintEvent(QPaintEvent* event) {
    QTextEdit::paintEvent(event);
    if (!isShowingPlaceholder())
        return;
    QPainter painter(viewport());
    const TextAttributes& attributes = placeholder_.attributes();
    painter.setFont(attributes.font);
    painter.setPen(attributes.foreground.isValid() ? attributes.foreground
                                                   : palette().color(QPalette::PlaceholderText));
    // The text starts at the document's margin, so the placeholder is inset by the same amount to
    // line up with it.
    const qreal margin = document()->documentMargin();
    const QRectF area = QRectF(viewport()->rect()).adjusted(margin, margin, -margin, -margin);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, placeholder_.text());
}

// A new width wraps the text differently, which can change the height it needs.
void GrowingTextEdit::resizeEvent(QResizeEvent* event) {
    QTextEdit::resizeEvent(event);
    updateHeight();
}

} // namespace nuvra::kit
