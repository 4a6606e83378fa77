/*
 * Turns a list of actions into an open message box or menu and returns without waiting for an
 * answer. Handlers are posted to the application object rather than called from the box's or
 * menu's signal, so they run from the event loop and do not depend on the box or menu still
 * existing. Both widgets delete themselves on close, so a caller that keeps the returned pointer
 * has to watch for that.
 */
#include "kit/Alerts.h"

#include "kit/PlainTextLabel.h"

#include <QCoreApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <memory>

namespace nuvra::kit {

namespace {

QMessageBox::ButtonRole roleFor(AlertActionStyle style) {
    switch (style) {
    case AlertActionStyle::Cancel: return QMessageBox::RejectRole;
    case AlertActionStyle::Destructive: return QMessageBox::DestructiveRole;
    case AlertActionStyle::Default: break;
    }
    return QMessageBox::AcceptRole;
}

} // namespace

QMessageBox* showAlert(QWidget* parent, const QString& title, const QString& message,
                       const QList<AlertAction>& actions) {
    auto* box = new QMessageBox(parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Window modality needs a parent window to block; without one the box blocks the whole
    // application.
    box->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    box->setWindowTitle(title);
    // With an empty title the message moves up to the main text and no informative text is set.
    box->setText(title.isEmpty() ? message : title);
    if (!title.isEmpty())
        box->setInformativeText(message);
    box->setIcon(QMessageBox::NoIcon);
    showTextsPlain(box); // names and the service's messages
    // The map is shared with the click lambda, so it outlives this function.
    auto handlers = std::make_shared<QHash<QAbstractButton*, std::function<void()>>>();
    bool hasDefault = false;
    for (const AlertAction& action : actions) {
        QPushButton* button = box->addButton(action.title, roleFor(action.style));
        button->setAccessibleName(action.title);
        handlers->insert(button, action.handler);
        // Only the first default-style action gets Return, while a later cancel-style action takes
        // Escape from an earlier one.
        if (action.style == AlertActionStyle::Default && !hasDefault) {
            box->setDefaultButton(button);
            hasDefault = true;
        }
        if (action.style == AlertActionStyle::Cancel)
            box->setEscapeButton(button);
    }
    // A button that is not in the map yields an empty function and runs nothing, such as the OK
    // button Qt adds itself when there are no actions.
    QObject::connect(box, &QMessageBox::buttonClicked, box, [handlers](QAbstractButton* button) {
        const std::function<void()> handler = handlers->value(button);
        // After the box has closed, as a chosen alert action runs.
        if (handler)
            QMetaObject::invokeMethod(QCoreApplication::instance(), handler, Qt::QueuedConnection);
    });
    box->open();
    return box;
}

QMenu* showActionSheet(QWidget* anchorWidget, const QRect& anchorRect, const QString& title,
                       const QList<AlertAction>& actions) {
    auto* menu = new QMenu(anchorWidget);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (!title.isEmpty())
        menu->addSection(title);
    // Shared by the items and the hide handler, and it outlives the menu, because the check below
    // runs after the menu has hidden.
    auto chosen = std::make_shared<bool>(false);
    std::vector<std::function<void()>> cancels;
    for (const AlertAction& action : actions) {
        if (action.style == AlertActionStyle::Cancel) {
            if (action.handler)
                cancels.push_back(action.handler);
            continue;
        }
        QAction* item = menu->addAction(action.title);
        if (action.style == AlertActionStyle::Destructive) {
            item->setProperty("destructive", true);
            QFont font = item->font();
            font.setBold(true);
            item->setFont(font);
        }
        const std::function<void()> handler = action.handler;
        QObject::connect(item, &QAction::triggered, menu, [chosen, handler] {
            *chosen = true;
            if (handler)
                QMetaObject::invokeMethod(QCoreApplication::instance(), handler, Qt::QueuedConnection);
        });
    }
    // Hiding happens both on a choice and on a dismissal. The posted check runs after triggered()
    // has had its chance to set the flag, so either the chosen handler runs or the cancel handlers
    // do, not both.
    QObject::connect(menu, &QMenu::aboutToHide, menu, [chosen, cancels] {
        // triggered() comes after aboutToHide(): decide on the next turn.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [chosen, cancels] {
                if (*chosen)
                    return;
                for (const auto& cancel : cancels)
                    cancel();
            },
            Qt::QueuedConnection);
    });
    // QRect::bottom() is the last row inside the rectangle: an anchor with top 10 and height 20
    // has bottom 29, so the menu opens at 30.
    menu->popup(anchorWidget->mapToGlobal(QPoint(anchorRect.left(), anchorRect.bottom() + 1)));
    return menu;
}

} // namespace nuvra::kit
