#pragma once

// What a screen reader and a keyboard user find in a widget tree: every visible, enabled control
// must have an accessible name and a role of a control, and the Tab key must reach it, unless it
// sits where the keyboard reaches it another way (said in the finding's exemption).
#include "kit/CollectionView.h"
#include "kit/CollectionViewCell.h"
#include "kit/RichTextView.h"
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
#include <QTest>
#include <QTextEdit>
#include <QWidget>
#include <algorithm>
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
        // A text whose links are Tab stops is read as text; its links are the controls.
        const auto* text = qobject_cast<const nuvra::kit::RichTextView*>(widget);
        if (isVagueRole(face->role()) && !(text && text->linksTakeFocus()))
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

// The nodes of root's accessibility tree a screen reader offers to act on (a control's role, a
// focus to take, an action) that it can name only by their role, and more than one node saying it
// has the focus (a reader follows the wrong one).
inline QStringList unnamedNodes(QWidget* root) {
    QStringList findings;
    QStringList focused;
    const auto describeFace = [](QAccessibleInterface* face) {
        QString what = QStringLiteral("role %1").arg(int(face->role()));
        if (face->object() && face->object()->isWidgetType())
            what = describe(static_cast<QWidget*>(face->object())) + QStringLiteral(" (") + what + QLatin1Char(')');
        return what;
    };
    const std::function<void(QAccessibleInterface*, int)> walk = [&](QAccessibleInterface* face, int depth) {
        if (!face || depth > 60 || face->state().invisible)
            return;
        const QAccessible::State state = face->state();
        const QAccessibleActionInterface* actions = face->actionInterface();
        const bool acts = actions && !actions->actionNames().isEmpty();
        const QAccessible::Role role = face->role();
        bool control = false;
        switch (role) {
        case QAccessible::PushButton:
        case QAccessible::CheckBox:
        case QAccessible::RadioButton:
        case QAccessible::ButtonMenu:
        case QAccessible::ButtonDropDown:
        case QAccessible::ComboBox:
        case QAccessible::EditableText:
        case QAccessible::Slider:
        case QAccessible::SpinBox:
        case QAccessible::ScrollBar:
        case QAccessible::Link:
        case QAccessible::PageTab: control = true; break;
        default: break;
        }
        // A window, a dialog and a menu bar are named by their title and entries.
        const bool holder = role == QAccessible::Window || role == QAccessible::Dialog || role == QAccessible::MenuBar;
        if ((control || state.focusable || acts) && !holder && !state.disabled &&
            face->text(QAccessible::Name).trimmed().isEmpty())
            findings << describeFace(face) + QStringLiteral(": a node to act on with no name");
        // A list's current row is focused with its list, as every list's is.
        if (state.focused && role != QAccessible::ListItem && role != QAccessible::Row && role != QAccessible::Cell &&
            role != QAccessible::TreeItem)
            focused << describeFace(face);
        for (int i = 0; i < face->childCount(); ++i)
            walk(face->child(i), depth + 1);
    };
    walk(QAccessible::queryAccessibleInterface(root), 0);
    if (focused.size() > 1)
        findings << QStringLiteral("more than one node has the focus: ") + focused.join(QStringLiteral(", "));
    return findings;
}

// The nodes of root's accessibility tree a screen reader offers to press that the keyboard cannot
// focus. A row's links and pictures are exempt where nothing in the row takes the focus: the
// row's menu key reaches them. In a row whose buttons are Tab stops (the one status of a detail,
// a profile's bio), every other thing to press is one too.
inline QStringList pressWithoutFocus(QWidget* root) {
    QStringList findings;
    const std::function<bool(QAccessibleInterface*, int)> holdsFocusable = [&](QAccessibleInterface* face,
                                                                               int depth) -> bool {
        if (!face || depth > 40 || face->state().invisible)
            return false;
        if (face->state().focusable)
            return true;
        for (int i = 0; i < face->childCount(); ++i)
            if (holdsFocusable(face->child(i), depth + 1))
                return true;
        return false;
    };
    const std::function<void(QAccessibleInterface*, bool, int)> walk = [&](QAccessibleInterface* face, bool exempt,
                                                                           int depth) {
        if (!face || depth > 60 || face->state().invisible)
            return;
        const QAccessible::Role role = face->role();
        if (role == QAccessible::ListItem || role == QAccessible::Row)
            exempt = !holdsFocusable(face, 0);
        const QAccessibleActionInterface* actions = face->actionInterface();
        const bool presses = actions && actions->actionNames().contains(QAccessibleActionInterface::pressAction());
        // A control of its own (the parts of one, as a segment, are reached by its arrow keys),
        // and not a field's icon, which the field's keys stand for.
        QObject* object = face->object();
        const bool own = (object && object->isWidgetType() && QAccessible::queryAccessibleInterface(object) == face &&
                          !qobject_cast<QLineEdit*>(static_cast<QWidget*>(object)->parentWidget())) ||
                         role == QAccessible::Link;
        if (presses && own && !exempt && !face->state().focusable && !face->state().disabled &&
            role != QAccessible::ListItem && role != QAccessible::Row && role != QAccessible::MenuItem)
            findings << QStringLiteral("'%1' (role %2): offers a press, takes no focus")
                            .arg(face->text(QAccessible::Name), QString::number(int(role)));
        for (int i = 0; i < face->childCount(); ++i)
            walk(face->child(i), exempt, depth + 1);
    };
    walk(QAccessible::queryAccessibleInterface(root), false, 0);
    return findings;
}

// Where a widget lies in its window.
inline QRect frameInWindow(const QWidget* widget) {
    return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

// Whether a comes before b as a reader of the window goes: of the two parts of their nearest
// common holder that hold them, the one on the left when the parts stand side by side, else the
// one above; parts that overlap (a layer over another) by their top left corner.
inline bool readsBefore(const QWidget* a, const QWidget* b) {
    if (a == b || a->isAncestorOf(b))
        return true;
    if (b->isAncestorOf(a))
        return false;
    const QWidget* partA = a;
    while (partA->parentWidget() && !partA->parentWidget()->isAncestorOf(b))
        partA = partA->parentWidget();
    const QWidget* partB = b;
    while (partB->parentWidget() != partA->parentWidget())
        partB = partB->parentWidget();
    const QRect ra = frameInWindow(partA);
    const QRect rb = frameInWindow(partB);
    constexpr int kSlack = 2;
    if (ra.right() - kSlack < rb.left() || rb.right() - kSlack < ra.left())
        return ra.left() < rb.left();
    if (ra.bottom() - kSlack < rb.top() || rb.bottom() - kSlack < ra.top())
        return ra.top() < rb.top();
    return ra.top() != rb.top() ? ra.top() < rb.top() : ra.left() <= rb.left();
}

// A stop of the Tab key: a control, or a link of a text whose links are stops.
struct TabStop {
    QPointer<QWidget> widget;
    int link = -1;
    bool operator==(const TabStop& other) const { return widget == other.widget && link == other.link; }
};

// Where the keyboard's focus is now.
inline TabStop focusedStop() {
    QWidget* focus = QApplication::focusWidget();
    const auto* text = qobject_cast<const nuvra::kit::RichTextView*>(focus);
    const std::optional<int> link = text ? text->focusedLink() : std::nullopt;
    return {focus, link.value_or(-1)};
}

inline QString describe(const TabStop& stop) {
    if (!stop.widget)
        return QStringLiteral("(gone)");
    const auto* text = qobject_cast<const nuvra::kit::RichTextView*>(stop.widget.data());
    if (!text || stop.link < 0 || stop.link >= int(text->attributedText().links().runs().size()))
        return describe(stop.widget.data());
    const auto& run = text->attributedText().links().runs()[size_t(stop.link)];
    return describe(stop.widget.data()) +
           QStringLiteral(" link \"%1\"").arg(text->text().mid(run.start, run.end - run.start));
}

// A text's links read in the text's order.
inline bool readsBefore(const TabStop& a, const TabStop& b) {
    return a.widget == b.widget ? a.link <= b.link : readsBefore(a.widget.data(), b.widget.data());
}

// The stops the Tab key visits in root's window from where no control has the focus, once round
// (the window must be the active one; the keys go where a user's go).
inline QList<TabStop> tabStops(QWidget* root) {
    QWidget* window = root->window();
    QList<TabStop> stops;
    if (QWidget* focus = QApplication::focusWidget())
        focus->clearFocus();
    QTest::keyClick(window, Qt::Key_Tab);
    for (int i = 0; i < 400; ++i) {
        const TabStop stop = focusedStop();
        if (!stop.widget || (!stops.isEmpty() && stops.first() == stop))
            break;
        if (stops.contains(stop))
            break; // a loop that does not come round to the first stop
        stops << stop;
        QTest::keyClick(stop.widget.data(), Qt::Key_Tab);
    }
    return stops;
}

// The steps of the Tab key through root's window, from its first stop, that go against the
// reading order: to a stop read before the one the focus comes from. Only the stops inside root
// count. Every link of a text whose links are stops is one the Tab key visits.
inline QStringList tabAgainstReading(QWidget* root) {
    QStringList findings;
    QList<TabStop> stops;
    const QList<TabStop> visited = tabStops(root);
    const auto inRoot = [root](const QWidget* widget) {
        return widget && (widget == root || root->isAncestorOf(widget));
    };
    for (const TabStop& stop : visited)
        if (inRoot(stop.widget))
            stops << stop;
    const auto wasVisited = [&visited](const QWidget* widget) {
        return std::any_of(visited.begin(), visited.end(),
                           [widget](const TabStop& stop) { return stop.widget == widget; });
    };
    // What the focus chain offers the Tab key, the Tab key visits.
    for (const QWidget* offered : tabChain(root->window()))
        if (inRoot(offered) && offered->isVisible() && offered->isEnabled() && !offered->focusProxy() &&
            !wasVisited(offered))
            findings << describe(offered) + QStringLiteral(": a Tab stop the Tab key never visits");
    // A text's links that a press offers and the Tab key passes by.
    for (nuvra::kit::RichTextView* text : root->findChildren<nuvra::kit::RichTextView*>()) {
        if (!text->isVisible() || !wasVisited(text))
            continue;
        for (int link = 0; link < int(text->attributedText().links().runs().size()); ++link)
            if (!visited.contains(TabStop{text, link}))
                findings << describe(TabStop{text, link}) + QStringLiteral(": a link the Tab key passes by");
    }
    // Tab goes round: the round from the stop read first.
    int first = 0;
    for (int i = 1; i < stops.size(); ++i)
        if (stops[i].widget && stops[first].widget && readsBefore(stops[i], stops[first]))
            first = i;
    std::rotate(stops.begin(), stops.begin() + first, stops.end());
    for (int i = 1; i < stops.size(); ++i)
        if (stops[i - 1].widget && stops[i].widget && !readsBefore(stops[i - 1], stops[i]))
            findings << QStringLiteral("Tab goes from %1 back to %2").arg(describe(stops[i - 1]), describe(stops[i]));
    return findings;
}

// The parts of a button a screen reader finds under it that it can name only by their role (a
// picture "Image", a mark, a layer): the button's name says what its face shows, or its parts say
// it with names of their own.
inline QStringList unnamedParts(QWidget* root) {
    QStringList findings;
    const std::function<void(QAccessibleInterface*, QAccessibleInterface*, int)> walk =
        [&](QAccessibleInterface* face, QAccessibleInterface* button, int depth) {
            if (!face || depth > 60 || face->state().invisible)
                return;
            const QString name = face->text(QAccessible::Name).trimmed();
            if (button && (name.isEmpty() || name == QLatin1String("Image")))
                findings << QStringLiteral("a part (role %1) of '%2' with no name")
                                .arg(QString::number(int(face->role())), button->text(QAccessible::Name));
            const QAccessible::Role role = face->role();
            const bool isButton = role == QAccessible::PushButton || role == QAccessible::CheckBox ||
                                  role == QAccessible::RadioButton || role == QAccessible::ButtonMenu;
            for (int i = 0; i < face->childCount(); ++i)
                walk(face->child(i), button ? button : (isButton ? face : nullptr), depth + 1);
        };
    walk(QAccessible::queryAccessibleInterface(root), nullptr, 0);
    return findings;
}

// The nodes a screen reader hears as unnamed fillers in root, as its window's accessibility tree
// holds it: a widget that only places others, exposed with nothing to say. Such a layer is left
// out of the tree (its children read as its holder's) or named.
inline QStringList unnamedFillers(QWidget* root) {
    QStringList findings;
    const std::function<void(QAccessibleInterface*, int)> walk = [&](QAccessibleInterface* face, int depth) {
        if (!face || depth > 60 || face->state().invisible)
            return;
        const QAccessible::Role role = face->role();
        QObject* object = face->object();
        const auto* widget = object && object->isWidgetType() ? static_cast<QWidget*>(object) : nullptr;
        if ((role == QAccessible::Client || role == QAccessible::Whitespace) &&
            face->text(QAccessible::Name).trimmed().isEmpty() && widget &&
            (widget == root || root->isAncestorOf(widget)))
            findings << describe(widget) + QStringLiteral(": an unnamed filler");
        for (int i = 0; i < face->childCount(); ++i)
            walk(face->child(i), depth + 1);
    };
    walk(QAccessible::queryAccessibleInterface(root->window()), 0);
    return findings;
}

// The texts of root's accessibility tree that say nothing: a label with no words, picture or
// name that a reader stops at as an empty "label". A placeholder with nothing in it now is left out
// of the tree.
inline QStringList emptyTexts(QWidget* root) {
    QStringList findings;
    const std::function<void(QAccessibleInterface*, int)> walk = [&](QAccessibleInterface* face, int depth) {
        if (!face || depth > 60 || face->state().invisible)
            return;
        QObject* object = face->object();
        const auto* widget = object && object->isWidgetType() ? static_cast<QWidget*>(object) : nullptr;
        if (face->role() == QAccessible::StaticText && face->childCount() == 0 &&
            face->text(QAccessible::Name).trimmed().isEmpty() && widget && root->isAncestorOf(widget))
            findings << describe(widget) + QStringLiteral(": an empty text");
        for (int i = 0; i < face->childCount(); ++i)
            walk(face->child(i), depth + 1);
    };
    walk(QAccessible::queryAccessibleInterface(root), 0);
    return findings;
}

} // namespace a11ytest
