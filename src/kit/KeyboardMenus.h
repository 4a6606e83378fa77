#pragma once

#include <QObject>

namespace nuvra::kit {

// A menu the keyboard opened (the menu key, Space on a button with a menu, a shortcut) starts on
// its first enabled entry, as the desktop's own menus do, so that the first Return chooses rather
// than only highlights. A menu a pointer opened starts with none, the entry under the pointer
// being the pointer's to mark.
class KeyboardMenus : public QObject {
public:
    // Installs the one filter on the application (main thread, once a QApplication exists).
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;

    // Whether a key, not a press of the pointer, came last (the pointer's moves alone do not
    // count: a window or menu appearing under it moves it too).
    bool keyboardLast_ = false;
};

} // namespace nuvra::kit
