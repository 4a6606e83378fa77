#pragma once

#include <QWidget>

namespace nuvra::kit {

// How far a task has come, as a fraction from 0 to 1: a ring filling clockwise from the top, or a
// bar filling from the leading edge. The done part in the palette's Highlight, the rest in Mid.
// Screen readers read it as a progress bar whose value is the percentage.
class ProgressIndicator : public QWidget {
    Q_OBJECT
public:
    enum class Style { Ring, Bar };

    explicit ProgressIndicator(Style style = Style::Ring, QWidget* parent = nullptr);

    Style style() const { return style_; }
    void setStyle(Style style);
    double progress() const { return progress_; }
    // Clamped to 0…1; a value that is not a number counts as 0.
    void setProgress(double fraction);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Style style_;
    double progress_ = 0.0;
};

} // namespace nuvra::kit
