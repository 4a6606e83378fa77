#pragma once

#include <QObject>

namespace nuvra::app {

// Gives every menu of the application the current theme's menu palette as it is first shown, so
// that no menu keeps the desktop's light colours in the dark theme, wherever it was made.
class MenuTheming : public QObject {
public:
    // Installs the one filter on the application (main thread, once a QApplication exists).
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

} // namespace nuvra::app
