#pragma once

#include "kit/ActivityIndicator.h"

#include <QWidget>

namespace nuvra::kit {

// The cover of a list while it waits for its first rows: the palette's Window colour with a
// spinner in the middle, white on a dark background and gray on a light one. It spins from the
// start; the owner sizes it, shows it over the list and hides it when the rows come, or fades it
// out over them by animating `opacity`. The cover paints its own fade: a graphics effect would
// render it into a picture of its own every frame and blend that, where a translucent fill costs a
// fraction of it.
class LoadingCover : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal opacity READ opacity WRITE setOpacity)
public:
    explicit LoadingCover(QWidget* parent = nullptr);

    ActivityIndicator* indicator() const { return indicator_; }
    // 1 is opaque (the rows under it are not seen), 0 lets the rows through.
    qreal opacity() const { return opacity_; }
    void setOpacity(qreal opacity);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateIndicatorColor();

    ActivityIndicator* indicator_;
    qreal opacity_ = 1.0;
};

// The footer of a list that loads older rows as its end comes into sight: a spinner in the
// palette's Highlight, centred, shown while loading.
class LoadMoreFooter : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDefaultHeight = 76;

    explicit LoadMoreFooter(QWidget* parent = nullptr);

    ActivityIndicator* indicator() const { return indicator_; }
    void startAnimating() { indicator_->startAnimating(); }
    void stopAnimating() { indicator_->stopAnimating(); }
    bool isAnimating() const { return indicator_->isAnimating(); }

protected:
    void changeEvent(QEvent* event) override;

private:
    ActivityIndicator* indicator_;
};

} // namespace nuvra::kit
