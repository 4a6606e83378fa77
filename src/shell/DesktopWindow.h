#pragma once

#include "app/ResponderTheme.h"

#include <QMainWindow>
#include <QPoint>
#include <QSize>

#include <optional>

namespace nuvra::shell {

// Where a window was and how large (its content, without the desktop's frame), to open it there
// again.
struct WindowFrame {
    QPoint position;
    QSize size;
    bool maximized = false;

    friend bool operator==(const WindowFrame&, const WindowFrame&) = default;
};

// The top-level window of a scene (main, column and placeholder windows). Its content, the
// "root view controller", is the central widget and can be replaced. On every theme change it
// takes the palette's colours, forces its interface style light or dark unless the user follows
// the system, and tells the desktop window its appearance through the bridge.
class DesktopWindow : public QMainWindow, public app::ResponderTheme {
    Q_OBJECT
public:
    explicit DesktopWindow(QWidget* parent = nullptr);

    // Replaces the content; the old content is hidden and deleted later, so the call may come from
    // it (once the new content's first rows are shown when its columns are held back).
    void setRootViewController(QWidget* root);
    QWidget* rootViewController() const { return centralWidget(); }

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;

    // The window's place and size now (its size before it was maximized, when it is).
    WindowFrame frame() const;
    // The first show puts the window there instead of where its scene sized it: at that size (at
    // least its minimum) and, when the place still lies on a screen, at that place. Either way the
    // window opens inside its screen's available area (WindowPlacement.h); one without a kept place
    // opens over the window the user works in.
    void setRestoredFrame(const std::optional<WindowFrame>& frame) { restoredFrame_ = frame; }
    void setVisible(bool visible) override;

signals:
    // The user closed the window (it is hidden, not deleted: its scene deletes it).
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void openInsideScreen();
    QPoint clearOfOtherWindows(QPoint wanted) const;

    bool light_ = true;
    bool opened_ = false;
    std::optional<WindowFrame> restoredFrame_;
};

} // namespace nuvra::shell
