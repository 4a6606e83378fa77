#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QSlider;

namespace nuvra::media {

// The player's control bar: play or pause, the elapsed time, the seek slider (milliseconds) and the
// length. Its buttons' actions are the player's. Main thread only.
class VideoControlsView : public QWidget {
    Q_OBJECT
public:
    explicit VideoControlsView(QWidget* parent = nullptr);

    QPushButton* play() const { return play_; }
    QSlider* slider() const { return slider_; }
    QLabel* currentTime() const { return currentTime_; }
    QLabel* totalTime() const { return totalTime_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPushButton* play_;
    QSlider* slider_;
    QLabel* currentTime_;
    QLabel* totalTime_;
};

} // namespace nuvra::media
