#pragma once

class QWidget;

namespace nuvra::app {

// Geometry shortcuts used by most screens: keep a widget pinned to the edges of another widget
// (its parent or a sibling) or centred in it, following every resize. Both return the widget.

// top/leading = other's + inset, bottom/trailing = other's - inset.
QWidget* pinEdges(QWidget* widget, QWidget* other, int inset = 0);

// Centres widget on other at its size hint (or its current size once it has one).
QWidget* centerIn(QWidget* widget, QWidget* other);

// A scale pulse from `from` to `to` and back over `seconds` each way, ease-in-ease-out. A new pulse
// replaces one still running. While it runs, pulseScale(widget) gives the scale to paint with; it
// is 1 before and after, so the widget's own geometry never changes.
void pulse(QWidget* widget, double from, double to, double seconds);
double pulseScale(const QWidget* widget);

} // namespace nuvra::app
