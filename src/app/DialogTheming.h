#pragma once

#include "platform/NotificationCenter.h"

#include <QObject>

namespace nuvra::app {

// Gives every dialog of the application (alerts, sheets, forms, wherever they were made) the
// current theme's dialog palette as it is first shown, and again at each theme change while it is
// open, so none keeps the desktop's light colours in the dark theme. A dialog's own themed content
// keeps the colours it sets itself.
class DialogTheming : public QObject {
public:
    // Installs the one filter on the application (main thread, once a QApplication exists).
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit DialogTheming(QObject* parent);

    platform::NotificationToken themeChanges_;
};

} // namespace nuvra::app
