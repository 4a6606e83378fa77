#pragma once

#include "app/ResponderTheme.h"
#include "status/ToggleButton.h"

#include <QAbstractButton>
#include <QLocale>
#include <QWidget>

namespace nuvra::status {

// The count under a CounterButton's icon: a flat text button, its title centred and its font
// shrunk to fit the width; a different title colour while pressed.
class CounterLabel : public QAbstractButton {
    Q_OBJECT
public:
    explicit CounterLabel(QWidget* parent = nullptr);
    void setTitleColors(const QColor& normal, const QColor& highlighted);
    QColor titleColor() const { return normal_; }
    QColor highlightedTitleColor() const { return highlighted_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QColor normal_;
    QColor highlighted_;
};

// An icon button with an optional count under it (retweets, likes) on the focused status.
// Highlighting shows the selected icon in the highlight tint.
class CounterButton : public QWidget, public app::ResponderTheme {
    Q_OBJECT
public:
    static constexpr int kButtonHeight = 48;
    static constexpr int kIconSide = 26;

    CounterButton(const QString& image, const QString& selectedImage, qint64 count, QWidget* parent = nullptr);

    ToggleIconButton* button() const { return button_; }
    CounterLabel* label() const { return label_; }
    QColor normalTintColor() const { return normalTintColor_; }
    QColor highlightedTintColor() const { return highlightedTintColor_; }
    bool isHighlighted() const { return isHighlighted_; }
    void setHighlighted(bool highlighted);
    bool isSelected() const { return isHighlighted_; }
    QString image() const { return image_; }
    QString selectedImage() const { return selectedImage_; }
    const QLocale& numberLocale() const { return locale_; }
    void setNumberLocale(const QLocale& locale) { locale_ = locale; }

    // Below 1 the count is hidden; otherwise the locale's grouped whole number.
    void setCount(qint64 count);

    QSize sizeHint() const override;
    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;
    void onTextSizeChange(double size) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutParts();

    ToggleIconButton* button_;
    CounterLabel* label_;
    QColor normalTintColor_ = Qt::red;
    QColor highlightedTintColor_ = Qt::red;
    bool isHighlighted_ = false;
    QString image_;
    QString selectedImage_;
    QLocale locale_;
};

} // namespace nuvra::status
