#!/usr/bin/env python3
"""Reads what the desktop's accessibility bus (AT-SPI) holds of the running application.

    atspi-dump.py wait-app NAME                 waits until an application NAME is on the bus
    atspi-dump.py press NAME ROLE LABEL         presses the first ROLE named LABEL (its first action);
                                                a "menu item" is found in closed menus too
    atspi-dump.py wait NAME ROLE LABEL          waits until a ROLE named LABEL is showing
    atspi-dump.py focus NAME ROLE LABEL         gives the first ROLE named LABEL the keyboard focus
    atspi-dump.py dump NAME [DEPTH] [ROWS]      prints the showing tree: role, name, states, actions

ROLE is an AT-SPI role name ("push button", "list item", ...). Only python3-dbus is needed: the
calls go to the bus as plain D-Bus messages, as a screen reader's library sends them.
"""
import sys
import time

import dbus

ACCESSIBLE = "org.a11y.atspi.Accessible"
ACTION = "org.a11y.atspi.Action"
COMPONENT = "org.a11y.atspi.Component"
PROPERTIES = "org.freedesktop.DBus.Properties"
# Bits of the state set that a reader says aloud or that decide what is read.
STATES = {4: "checked", 7: "editable", 8: "enabled", 11: "focusable", 12: "focused", 22: "selectable",
          23: "selected", 25: "showing", 41: "checkable"}
ENABLED, SHOWING = 8, 25


def bus():
    session = dbus.SessionBus()
    address = session.get_object("org.a11y.Bus", "/org/a11y/bus").GetAddress(dbus_interface="org.a11y.Bus")
    return dbus.bus.BusConnection(address)


class Node:
    def __init__(self, connection, name, path):
        self.connection, self.name, self.path = connection, str(name), str(path)
        self.proxy = connection.get_object(self.name, self.path, introspect=False)

    def prop(self, key):
        return self.proxy.Get(ACCESSIBLE, key, dbus_interface=PROPERTIES)

    def label(self):
        return str(self.prop("Name"))

    def role(self):
        return str(self.proxy.GetRoleName(dbus_interface=ACCESSIBLE))

    def states(self):
        words = self.proxy.GetState(dbus_interface=ACCESSIBLE)
        bits = int(words[0]) | (int(words[1]) << 32)
        return {index for index in STATES if bits & (1 << index)}

    def children(self):
        return [Node(self.connection, n, p) for n, p in self.proxy.GetChildren(dbus_interface=ACCESSIBLE)]

    def actions(self):
        try:
            return [str(a[0]) for a in self.proxy.GetActions(dbus_interface=ACTION)]
        except dbus.DBusException:
            return []

    def press(self):
        return bool(self.proxy.DoAction(0, dbus_interface=ACTION))

    def focus(self):
        return bool(self.proxy.GrabFocus(dbus_interface=COMPONENT))


def application(connection, wanted):
    root = Node(connection, "org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root")
    for app in root.children():
        try:
            if app.label() == wanted:
                return app
        except dbus.DBusException:
            continue
    return None


def walk(node, depth=0, limit=60, rows=None, hidden=False):
    """The showing nodes under node (every node with hidden), depth first, with their depth; of a
    list only its first rows."""
    if depth > limit:
        return
    yield node, depth
    children = node.children()
    if rows is not None and node.role() in ("list", "table", "tree"):
        children = children[:rows]
    for child in children:
        try:
            if hidden or depth == 0 or SHOWING in child.states():
                yield from walk(child, depth + 1, limit, rows, hidden)
        except dbus.DBusException:
            continue


def find(app, role, name, hidden=False):
    for node, _ in walk(app, hidden=hidden):
        try:
            if node.role() == role and node.label() == name:
                return node
        except dbus.DBusException:
            continue
    return None


def wait_for(what, seconds=60):
    end = time.time() + seconds
    while time.time() < end:
        found = what()
        if found:
            return found
        time.sleep(0.25)
    return None


def line(node, depth):
    states = ",".join(STATES[s] for s in sorted(node.states()) if s not in (ENABLED, SHOWING))
    actions = node.actions()
    text = "  " * depth + "[%s] %r" % (node.role(), node.label()[:90])
    # What a reader says after the name (a count, a hint).
    description = str(node.prop("Description"))
    if description:
        text += " (%s)" % description[:90]
    if states:
        text += " {" + states + "}"
    if actions:
        text += " actions=" + "/".join(actions)
    return text


def dump(app, limit, rows):
    for node, depth in walk(app, limit=limit, rows=rows):
        try:
            print(line(node, depth))
        except dbus.DBusException:
            continue


def main(argv):
    if len(argv) < 3:
        print(__doc__)
        return 2
    command, name = argv[1], argv[2]
    connection = bus()
    app = wait_for(lambda: application(connection, name))
    if not app:
        print("no application %r on the accessibility bus" % name, file=sys.stderr)
        return 1
    if command == "wait-app":
        return 0
    if command == "dump":
        limit = int(argv[3]) if len(argv) > 3 else 40
        rows = int(argv[4]) if len(argv) > 4 else 3
        dump(app, limit, rows)
        return 0
    role, label = argv[3], argv[4]
    # A menu's items are there while the menu is closed: they are pressed without being shown.
    hidden = role == "menu item"
    node = wait_for(lambda: find(app, role, label, hidden))
    if not node:
        print("no showing %s %r" % (role, label), file=sys.stderr)
        return 1
    if command == "press":
        node.press()
    elif command == "focus":
        node.focus()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
