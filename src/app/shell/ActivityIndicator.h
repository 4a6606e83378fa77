/*
 * Keeps a timer, a colour and a step counter as the whole state of a spinner, which its paint
 * handler turns into a picture.
 */
#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

namespace nuvra::shell {

// A small spinning indicator; hidden while stopped.
class ActivityIndicator : public QWidget {
    Q_OBJECT
public:
    explicit ActivityIndicator(QWidget* parent = nullptr);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return timer_.isActive(); }
    void setColor(const QColor& color);

    QSize sizeHint() const override { return {28, 28}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer timer_;
    QColor color_ = Qt::gray;
    // The faintest spoke, from 0 to 11; stopping leaves it, so a restart continues there.
    int step_ = 0;
};

}  // namespace nuvra::shell
