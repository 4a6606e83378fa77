#pragma once

// What a screen reader and a keyboard user find in a widget tree: every visible, enabled control
// must have an accessible name and a role of a control, and the Tab key must reach it, unless it
// sits where the keyboard reaches it another way (said in the finding's exemption).
#include "kit/CollectionView.h"
#include "kit/CollectionViewCell.h"
#include "kit/SegmentedControl.h"
#include "kit/StepSlider.h"
#include "kit/Switch.h"
#include "kit/TableView.h"
#include "kit/TableViewCell.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QSet>
#include <QTabBar>
#include <QTextEdit>
#include <QWidget>
#include <functional>
#include <optional>

namespace a11ytest {

// A control: something a user presses, types into, moves or picks from.
inline bool isControl(const QWidget* widget) {
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLineEdit*>(widget) ||
           qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget) ||
           qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSlider*>(widget) ||
           qobject_cast<const QTabBar*>(widget) || qobject_cast<const QAbstractItemView*>(widget) ||
           qobject_cast<const nuvra::kit::TableView*>(widget) ||
           qobject_cast<const nuvra::kit::CollectionView*>(widget) ||
           qobject_cast<const nuvra::kit::SegmentedControl*>(widget) ||
           // Anything else the Tab key stops at is a control too (a row that opens, a picker, a
           // scroll area: a stop with nothing to say is a finding).
           (widget->focusPolicy() & Qt::TabFocus && !widget->focusProxy());
}

// Whether a screen reader offers to press it: a row or picture drawn as a button is a control
// too, and the keyboard must reach what the reader says can be pressed.
inline bool offersPress(QWidget* widget) {
    if (qobject_cast<const nuvra::kit::TableViewCell*>(widget) ||
        qobject_cast<const nuvra::kit::CollectionViewCell*>(widget))
        return false; // its list's arrow keys reach it
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    QAccessibleActionInterface* actions = face ? face->actionInterface() : nullptr;
    return actions && actions->actionNames().contains(QAccessibleActionInterface::pressAction());
}

// Roles that say nothing of what a control does.
inline bool isVagueRole(QAccessible::Role role) {
    switch (role) {
    case QAccessible::NoRole:
    case QAccessible::Client:
    case QAccessible::Pane:
    case QAccessible::Window:
    case QAccessible::Grouping:
    case QAccessible::Border:
    case QAccessible::Separator:
    case QAccessible::Whitespace:
    case QAccessible::StaticText:
    case QAccessible::Graphic: return true;
    default: return false;
    }
}

// The row or tile a widget sits in, if any.
inline const QWidget* enclosingCell(const QWidget* widget) {
    for (const QWidget* w = widget->parentWidget(); w; w = w->parentWidget())
        if (qobject_cast<const nuvra::kit::TableViewCell*>(w) || qobject_cast<const nuvra::kit::CollectionViewCell*>(w))
            return w;
    return nullptr;
}

inline QString describe(const QWidget* widget) {
    QStringList path;
    for (const QWidget* w = widget; w && path.size() < 4; w = w->parentWidget())
        path << QString::fromLatin1(w->metaObject()->className()) +
                    (w->objectName().isEmpty() ? QString() : QLatin1Char('#') + w->objectName());
    QString shown;
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        shown = button->text();
    return path.join(QStringLiteral(" < ")) + (shown.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(shown));
}

// The widgets the Tab key visits in the window, in its order.
inline QSet<const QWidget*> tabChain(QWidget* window) {
    QSet<const QWidget*> chain;
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
        if (w->focusPolicy() & Qt::TabFocus)
            chain.insert(w);
    return chain;
}

// The findings of one tree: a line a control, saying what is missing. Counts the controls seen
// into checked, when given.
inline QStringList audit(QWidget* root, int* checked = nullptr) {
    QStringList findings;
    const QSet<const QWidget*> chain = tabChain(root->window());
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* widget : std::as_const(widgets)) {
        if (!widget->isVisible() || !widget->isEnabled() || widget->isWindow())
            continue;
        const bool pressable = !isControl(widget) && offersPress(widget);
        if (!isControl(widget) && !pressable)
            continue;
        // A scroll bar moves with its view's keys; a view's viewport is its view.
        if (qobject_cast<QScrollBar*>(widget))
            continue;
        if (checked)
            ++*checked;
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
        const QString what = describe(widget);
        if (!face) {
            findings << what + QStringLiteral(": no accessible interface");
            continue;
        }
        if (face->text(QAccessible::Name).trimmed().isEmpty())
            findings << what + QStringLiteral(": no accessible name");
        if (isVagueRole(face->role()))
            findings << what + QStringLiteral(": role %1 is not a control's").arg(int(face->role()));
        // The buttons of a row or tile are its accessible children and actions; the keyboard reaches
        // the row through its list (the arrow keys) and acts on it from the screen it opens. A
        // field or a switch in a row (a form's) is for the Tab key all the same.
        const auto* button = qobject_cast<const QAbstractButton*>(widget);
        if (((button && !button->isCheckable()) || pressable) && enclosingCell(widget))
            continue;
        // A line edit's icon buttons: the field's own keys search and clear.
        if (button && qobject_cast<const QLineEdit*>(widget->parentWidget()))
            continue;
        const QWidget* target = widget;
        while (target->focusProxy())
            target = target->focusProxy();
        if (!(target->focusPolicy() & Qt::TabFocus) || !chain.contains(target))
            findings << what + QStringLiteral(": the Tab key does not reach it");
    }
    return findings;
}

// The controls of root the Tab key stops at that look the same with the keyboard's focus as
// without it: a keyboard user cannot see where the keys go. Each is focused as the Tab key focuses
// it and pictured with a margin (a ring may lie just outside it), then pictured again without the
// focus. The window must be the active one.
inline QStringList undrawnFocus(QWidget* root) {
    QStringList findings;
    QWidget* window = root->window();
    const QSet<const QWidget*> chain = tabChain(window);
    const QPointer<QWidget> before = QApplication::focusWidget();
    // What a press of the Tab key marks on its window: the focus now follows the keyboard.
    window->setAttribute(Qt::WA_KeyboardFocusChange);
    // Each picture lets events through: a reply that lands meanwhile may rebuild part of the screen
    // and delete controls listed here.
    QList<QPointer<QWidget>> widgets;
    widgets << root;
    for (QWidget* child : root->findChildren<QWidget*>())
        widgets << child;
    QSet<const QWidget*> seen;
    for (const QPointer<QWidget>& widget : std::as_const(widgets)) {
        if (!widget || !widget->isVisible() || !widget->isEnabled() || !isControl(widget) || widget->isWindow() ||
            qobject_cast<QScrollBar*>(widget))
            continue;
        QPointer<QWidget> target = widget.data();
        while (target->focusProxy())
            target = target->focusProxy();
        if (!chain.contains(target) || seen.contains(target) || !target->isVisible())
            continue;
        seen.insert(target);
        // None when the control went while events were let through.
        const auto picture = [&target]() -> std::optional<QImage> {
            QCoreApplication::processEvents();
            if (!target)
                return std::nullopt;
            QWidget* around = target->parentWidget() ? target->parentWidget() : target.data();
            const QRect area =
                around == target ? target->rect() : target->geometry().adjusted(-4, -4, 4, 4) & around->rect();
            return around->grab(area).toImage();
        };
        target->clearFocus();
        const std::optional<QImage> without = picture();
        if (!without)
            continue;
        target->setFocus(Qt::TabFocusReason);
        if (!target->hasFocus()) {
            findings << describe(target) + QStringLiteral(": takes no focus");
            continue;
        }
        const std::optional<QImage> with = picture();
        if (!with)
            continue;
        if (*with == *without)
            findings << describe(target) + QStringLiteral(": the focus is not drawn");
        target->clearFocus();
    }
    if (before)
        before->setFocus(Qt::OtherFocusReason);
    return findings;
}

// The pictures a screen reader finds in root's accessibility tree that say nothing: no name, or
// only the word "Image". A picture inside a control is the control's, which names it.
inline QStringList unnamedPictures(QWidget* root) {
    QStringList findings;
    const std::function<void(QAccessibleInterface*, bool, int)> walk = [&](QAccessibleInterface* face, bool inControl,
                                                                           int depth) {
        if (!face || depth > 40 || face->state().invisible)
            return;
        const QString name = face->text(QAccessible::Name).trimmed();
        if (face->role() == QAccessible::Graphic && !inControl && (name.isEmpty() || name == QLatin1String("Image")) &&
            face->object() && face->object()->isWidgetType())
            findings << describe(static_cast<QWidget*>(face->object())) + QStringLiteral(": a picture with no name");
        const bool control = inControl || !isVagueRole(face->role());
        for (int i = 0; i < face->childCount(); ++i)
            walk(face->child(i),
                 control && face->role() != QAccessible::List && face->role() != QAccessible::ListItem &&
                     face->role() != QAccessible::Dialog,
                 depth + 1);
    };
    walk(QAccessible::queryAccessibleInterface(root), false, 0);
    return findings;
}

} // namespace a11ytest
