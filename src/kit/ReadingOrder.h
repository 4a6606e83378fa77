#pragma once

class QWidget;

namespace nuvra::kit {

// Whether a comes before b as a reader of their window goes: of the two parts of their nearest
// common holder that hold them, the one on the left when the parts stand side by side, else the
// upper one; parts that overlap (a layer over another) by their top left corners. A holder comes
// before what it holds.
bool readsBefore(const QWidget* a, const QWidget* b);

} // namespace nuvra::kit
