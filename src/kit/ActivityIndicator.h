#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

namespace nuvra::kit {

// A spinning activity indicator: twelve spokes fading round, drawn in one colour. It spins only
// while started and visible; hidesWhenStopped (on by default) hides it when stopped.
class ActivityIndicator : public QWidget {
    Q_OBJECT
public:
    explicit ActivityIndicator(QWidget* parent = nullptr);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }
    void setHidesWhenStopped(bool hides);
    void setColor(const QColor& color);
    QColor color() const { return color_; }

    QSize sizeHint() const override { return {24, 24}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QVariantAnimation* spin_;
    QColor color_ = Qt::gray;
    int step_ = 0;
    bool animating_ = false;
    bool hidesWhenStopped_ = true;
};

} // namespace nuvra::kit
