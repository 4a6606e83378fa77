#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <functional>

class QMenu;
class QMessageBox;
class QWidget;

namespace nuvra::kit {

// The styles of an alert's or action sheet's actions.
enum class AlertActionStyle { Default, Cancel, Destructive };

struct AlertAction {
    QString title;
    AlertActionStyle style = AlertActionStyle::Default;
    std::function<void()> handler; // may be empty
};

// Shows a window-modal message box over `parent` with the title, the message (either may be
// empty) and one button per action in its role (default: accept, cancel: reject, destructive:
// destructive); the first default-style action is the default button, a cancel-style one answers
// Escape. The pressed action's handler runs after the box closes. The box deletes itself.
QMessageBox* showAlert(QWidget* parent, const QString& title, const QString& message,
                       const QList<AlertAction>& actions);

// Shows the actions as a menu at the anchor (anchorWidget's coordinates), under a title section
// when given. Cancel-style actions are not items: dismissing the menu is the cancel, and runs
// their handler. Destructive items are marked (the property "destructive" and a bold font). The
// chosen item's handler runs after the menu closes. The menu deletes itself.
QMenu* showActionSheet(QWidget* anchorWidget, const QRect& anchorRect, const QString& title,
                       const QList<AlertAction>& actions);

} // namespace nuvra::kit
