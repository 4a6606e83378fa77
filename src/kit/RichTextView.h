#pragma once

#include "kit/AttributedText.h"
#include "kit/TextLayoutCache.h"
#include "kit/TextPictures.h"

#include <QList>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>
#include <array>
#include <optional>

namespace nuvra::kit {

// A link of a shown text: its UTF-16 range and its value.
struct TextLink {
    int start = 0;
    int end = 0;
    QString value;
    bool operator==(const TextLink& other) const = default;
};

// A painted text view with tappable and long-pressable links. The text is laid out once per
// width (and per text and style revision) with QTextLayout and reused for measuring, painting and
// hit-testing. Presses outside links are ignored, so they reach the parent (a cell selects its
// row); hovering a link shows the pointing hand and underlines it; a link is "long-pressed" when
// the press is held for longPressInterval(). A context-menu click passes on to the parent, whose
// menu names what lies under the pointer (the link among others), unless the view is told to read
// it as a long press (for owners without a menu of their own).
class RichTextView : public QWidget {
    Q_OBJECT
public:
    explicit RichTextView(QWidget* parent = nullptr);
    ~RichTextView() override;

    void setAttributedText(AttributedText text);
    const AttributedText& attributedText() const { return text_; }
    QString text() const { return text_.text(); }

    // Colour of links (the theme's tint) and of a pressed link (the muted tint). Invalid: the
    // text's own colours.
    void setLinkColor(const QColor& color);
    QColor linkColor() const { return style_.linkColor; }
    void setActiveLinkColor(const QColor& color);
    QColor activeLinkColor() const { return activeLinkColor_; }

    // 0: any number of lines; 1: a single line elided at the tail; n: at most n lines.
    void setMaximumLineCount(int count);
    int maximumLineCount() const { return style_.maximumLineCount; }

    // The opaque colour the view lies on (its cell's background), or invalid when what lies behind
    // is not one known colour. When set, the text's picture is painted onto that colour, so showing
    // it is a plain copy instead of a blend, and the view paints every pixel of itself.
    void setOpaqueBackground(const QColor& color);
    QColor opaqueBackground() const { return opaqueBackground_; }

    void setLongPressInterval(int milliseconds) { longPressTimer_.setInterval(milliseconds); }
    // Whether a context-menu click on a link counts as its long press; off by default.
    void setContextClickLongPresses(bool on) { contextClickLongPresses_ = on; }
    bool contextClickLongPresses() const { return contextClickLongPresses_; }
    int longPressInterval() const { return longPressTimer_.interval(); }

    // The link under a point in the view's coordinates, if any.
    std::optional<TextLink> linkAt(const QPoint& point) const;
    // Where the link of an index among the text's links lies in the view: a rectangle a line it
    // spans, none where it is cut off.
    QList<QRect> linkRects(int index) const;

    // Whether the links are stops of the Tab key, for a view whose owner's keys reach no link (a
    // profile's bio): Tab and Shift+Tab go from link to link in the text's order before they leave
    // the view, the link the keyboard is on wears the focus ring, and Return or Space taps it. Off
    // by default: a status row's menu key offers its links.
    void setLinksTakeFocus(bool on);
    bool linksTakeFocus() const { return linksTakeFocus_; }
    // The index among the text's links of the link the keyboard is on, while the view has the focus.
    std::optional<int> focusedLink() const;
    std::optional<TextLink> hoveredLink() const { return hoveredLink_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The layout for a width, made on first use and kept while width, text and style stay. Its
    // height and line count also go to the shared TextMetricsCache, which heightForWidth() reads
    // first, so measuring a text measured before (or prepared on a worker) lays nothing out.
    const LaidOutText& layoutFor(int width) const;
    // Lays the text out and paints it into the view's cache now (idle time), so showing the view
    // later only blits.
    void preparePaint();
    // The same a part at a time: the layout at the view's width, else the picture; false when
    // both were ready (nothing was done), so a caller can spread the work over idle turns.
    bool preparePaintPart();

signals:
    // The link's value exactly as the text holds it (TextLink::value); what it means is the
    // caller's to read, as a URL parser would rewrite private values (case, hosts).
    void linkTapped(const QString& value);
    void linkLongPressed(const QString& value, const QPoint& point);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void styleChanged();
    // Hands the picture of the view's new look to a text layout worker when the view shows on
    // screen at its text's height, so a restyle's paint takes it drawn (see TextPictures).
    void startPicture();
    bool liesInSight() const;
    const LaidOutText* keptLayout(int width) const;
    void setHovered(std::optional<TextLink> link);
    void fireLongPress();
    void updateFocusPolicy();
    void focusLink(int index);
    void paintFocusedLink(QPainter& painter) const;

    AttributedText text_;
    TextLayoutStyle style_;
    QColor activeLinkColor_;
    QColor opaqueBackground_;
    quint64 styleGeneration_ = 1;
    mutable std::array<LaidOutText, 2> layouts_;
    mutable int nextSlot_ = 0;

    // The painted text, kept while nothing it shows changes, so scrolling only blits it.
    struct PaintKey {
        quint64 revision = 0;
        quint64 styleGeneration = 0;
        int width = -1;
        QSize size;
        qreal devicePixelRatio = 0;
        QRgb base = 0;
        QRgb fill = 0;
        int hoveredStart = -1;
        int pressedStart = -1;
        QRgb activeLink = 0;
        bool operator==(const PaintKey&) const = default;
    };
    QColor baseColor() const;
    PaintKey paintKey() const;
    void drawText(QPainter& painter, const LaidOutText& laid, const QColor& base) const;
    // The size in pixels of the view's cached picture; none when the view is empty or too large to cache.
    std::optional<QSize> cachedPixels() const;
    // The cached picture of the text at the current size, made when missing or stale; null when the
    // view is too large to cache.
    // The picture for the current look, painted unless it is ready; `painted` says whether it was.
    const QPixmap* cachedPicture(bool* painted = nullptr);
    QPixmap painted_;
    PaintKey paintedKey_;
    // The picture a worker draws, for the look its key names.
    std::shared_ptr<TextPictureJob> pictureJob_;
    PaintKey pictureJobKey_;

    std::optional<TextLink> hoveredLink_;
    std::optional<TextLink> pressedLink_;
    QPoint pressPoint_;
    bool longPressFired_ = false;
    bool contextClickLongPresses_ = false;
    QTimer longPressTimer_;
    bool linksTakeFocus_ = false;
    int focusedLink_ = -1;
};

} // namespace nuvra::kit
