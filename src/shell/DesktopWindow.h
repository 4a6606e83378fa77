#pragma once

#include "app/Themed.h"

#include <QMainWindow>

namespace nuvra::shell {

// The top-level window of a scene (main, column and placeholder windows). Its content, the
// "root view controller", is the central widget and can be replaced. On every theme change it
// takes the palette's colours, forces its interface style light or dark unless the user follows
// the system, and tells the desktop window its appearance through the bridge.
class DesktopWindow : public QMainWindow, public app::ResponderTheme {
    Q_OBJECT
public:
    explicit DesktopWindow(QWidget* parent = nullptr);

    // Replaces the content; the old content is deleted later, so the call may come from it.
    void setRootViewController(QWidget* root);
    QWidget* rootViewController() const { return centralWidget(); }

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;

signals:
    // The user closed the window (it is hidden, not deleted: its scene deletes it).
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool light_ = true;
};

} // namespace nuvra::shell
