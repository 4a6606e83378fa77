#pragma once

#include <QPointer>
#include <QWidget>
#include <optional>

namespace nuvra::kit {

// A panel that rises from the bottom edge of a window over a dimmed backdrop: what a popover
// becomes in a compact window. It closes on a click or tap on the backdrop, on Escape, when its
// grabber is dragged down by more than a third of its height, or by close(); it deletes itself
// when closed. It slides in and out (skipped under reduced motion).
class BottomSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int kGrabberArea = 20;
    static constexpr int kCornerRadius = 12;

    // Covers `window` (a top-level widget) and takes the content.
    BottomSheet(QWidget* content, QWidget* window);

    QWidget* content() const { return content_; }
    // The panel's frame in the sheet's (the window's) coordinates.
    QRect panelGeometry() const;
    void present();
    // Slides the panel out, then closes.
    void dismiss();

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int panelHeight() const;
    void placePanel(int offset);

    QPointer<QWidget> content_;
    QWidget* panel_ = nullptr;
    int offset_ = 0; // how far the panel is pushed below its resting place
    bool dismissing_ = false;
    bool pressedOnBackdrop_ = false;
    std::optional<int> dragStartY_;
};

} // namespace nuvra::kit
