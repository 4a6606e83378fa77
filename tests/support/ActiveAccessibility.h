#pragma once

// Qt's accessibility switched on in a test process, as a screen reader's bridge switches it on in
// the application: the widgets then announce their changes, and each announcement is checked the
// way a bridge reads it. The offscreen platform has no bridge of its own, so nothing is sent on.
// Needs Qt6::GuiPrivate.
#include <QAccessible>
#include <gtest/gtest.h>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace nuvra::testsupport {

// A bridge casts an event of these types to its subclass; a plain QAccessibleEvent of one (which
// a build with assertions refuses at once) is read as what it is not.
inline bool isWellFormed(const QAccessibleEvent& event) {
    switch (event.type()) {
    case QAccessible::ValueChanged: return dynamic_cast<const QAccessibleValueChangeEvent*>(&event);
    case QAccessible::StateChanged: return dynamic_cast<const QAccessibleStateChangeEvent*>(&event);
    case QAccessible::TextCaretMoved: return dynamic_cast<const QAccessibleTextCursorEvent*>(&event);
    case QAccessible::TextSelectionChanged: return dynamic_cast<const QAccessibleTextSelectionEvent*>(&event);
    case QAccessible::TextInserted: return dynamic_cast<const QAccessibleTextInsertEvent*>(&event);
    case QAccessible::TextRemoved: return dynamic_cast<const QAccessibleTextRemoveEvent*>(&event);
    case QAccessible::TextUpdated: return dynamic_cast<const QAccessibleTextUpdateEvent*>(&event);
    case QAccessible::TableModelChanged: return dynamic_cast<const QAccessibleTableModelChangeEvent*>(&event);
    default: return true;
    }
}

// Turns accessibility on for the rest of the process; a malformed event fails the running test.
inline void activateAccessibility() {
    QPlatformAccessibility* accessibility = QGuiApplicationPrivate::platformIntegration()->accessibility();
    ASSERT_NE(accessibility, nullptr) << "the platform has no accessibility";
    QAccessible::installUpdateHandler([](QAccessibleEvent* event) {
        if (!isWellFormed(*event))
            ADD_FAILURE() << "accessibility event " << int(event->type()) << " of a "
                          << (event->object() ? event->object()->metaObject()->className() : "(no object)")
                          << " is not of its event class";
    });
    accessibility->setActive(true);
}

} // namespace nuvra::testsupport
