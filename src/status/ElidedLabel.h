#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QString>
#include <QWidget>

namespace nuvra::status {

// One line of text cut at the tail with an ellipsis when it does not fit; cheaper than a QLabel
// for the names of a status row, which are laid out by their cell.
class ElidedLabel : public QWidget {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return text_; }
    void setTextFont(const QFont& font);
    QFont textFont() const { return font_; }
    void setTextColor(const QColor& color);
    QColor textColor() const { return color_; }
    void setAlignment(Qt::Alignment alignment);
    Qt::Alignment alignment() const { return alignment_; }
    void setBackgroundColor(const QColor& color);
    QColor backgroundColor() const { return background_; }

    // The width of the whole text and the height of a line.
    int naturalWidth() const;
    int lineHeight() const;
    // The text as drawn at the current width.
    QString shownText() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The label as painted, kept while nothing it shows changes, so a repaint (every scroll step of
    // its row) is one copy instead of shaping the text again.
    const QPixmap& picture();
    struct PictureKey {
        QString text;
        QFont font;
        QRgb color = 0;
        QRgb background = 0;
        bool hasBackground = false;
        int alignment = 0;
        QSize size;
        qreal devicePixelRatio = 0;
        bool operator==(const PictureKey&) const = default;
        // The same key in the shared pixmap cache, with the font as its key text.
        QString sharedName(const QString& fontKey) const;
    };
    QPixmap picture_;
    PictureKey pictureKey_;

    QString text_;
    QFont font_;
    QString fontKey_; // font_.key(), made when first needed: a new colour looks the picture up again
    QColor color_;
    QColor background_;
    Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter;
    mutable int naturalWidth_ = -1;
    mutable int lineHeight_ = -1;
    // Whether the text holds colour emoji, which are measured and drawn apart from Qt's shaping
    // (see kit/EmojiText.h); -1 until known.
    bool holdsEmoji() const;
    mutable int holdsEmoji_ = -1;
};

} // namespace nuvra::status
