#pragma once

#include <QStringList>
#include <QWidget>
#include <vector>

namespace nuvra::kit {

// A row of segments, one of them selected: a rounded frame in the palette's Button colour with a
// Mid border, the selected segment filled with Highlight and titled in HighlightedText, the others
// titled in ButtonText. A click on a segment or Left/Right (with focus) selects. Like Qt's
// controls, `currentIndexChanged` comes with every change of the selection, by the user or by
// setCurrentIndex, and `activated` only with the user's choice (also of the segment already
// selected). Segments are equally wide unless they follow their titles.
class SegmentedControl : public QWidget {
    Q_OBJECT
public:
    explicit SegmentedControl(const QStringList& titles = {}, QWidget* parent = nullptr);

    void setTitles(const QStringList& titles);
    const QStringList& titles() const { return titles_; }
    int count() const { return int(titles_.size()); }
    // -1: none selected.
    int currentIndex() const { return current_; }
    void setCurrentIndex(int index);
    // Each segment as wide as its title plus padding, rather than an equal share.
    void setSegmentWidthsFollowContent(bool follow);

    // A segment's frame in the control, and the segment at a point (-1: none).
    QRect segmentRect(int index) const;
    int segmentAt(const QPoint& point) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void currentIndexChanged(int index);
    void activated(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The segments' widths at the control's width.
    std::vector<int> widths() const;
    int titleWidth(int index) const;
    void choose(int index);

    QStringList titles_;
    int current_ = -1;
    int pressed_ = -1;
    bool followContent_ = false;
};

} // namespace nuvra::kit
