#pragma once

#include <QAccessible>
#include <functional>
#include <optional>

class QAbstractButton;
class QKeyEvent;
class QWidget;

namespace nuvra::kit {

// The kit's widgets (tables and their rows, collection tiles, rich-text views and their links, image
// views, popovers, sheets, the growing editor) have accessible roles, names and actions, so a
// screen reader can read a column and press its rows and buttons: their factory is one of the
// kit's accessibility factories (AccessibleFactories.h). What follows lets a screen give its own
// widgets the same.

// Makes a plain widget that acts on a click and on its keys (a tile, a header that opens a menu,
// a player surface) read as a control of the role: named by its accessible name (else its texts),
// checkable and checked as checked says (when given; none: not a choice now), and its press action
// runs press, as the click does. An interface made for the widget before is replaced; press lives
// as long as the widget.
void setAccessiblePress(QWidget* widget, QAccessible::Role role, std::function<void()> press,
                        std::function<std::optional<bool>()> checked = {});
// The keys that press such a control while it has the focus (Return, Enter, Space): runs press and
// accepts the event. False, and the event left alone, for any other key or when press is empty.
bool pressOnKey(QKeyEvent* event, const std::function<void()>& press);
// Makes a widget that paints a text of its own (an elided name) read as that text, also as a part
// of the row or tile it is in. Call in its constructor, before anything asks for its accessibility.
void setAccessibleText(QWidget* widget, std::function<QString()> text);
// Makes a button whose parts only draw its face (a picture, a badge, a check mark) read as one
// control with no parts of their own: its name and state say what they show. Its press is its
// click; checked as the button is, when it is checkable.
void setAccessibleWhole(QAbstractButton* button);

} // namespace nuvra::kit
