#pragma once

#include <QtGlobal>

namespace nuvra::kit {

// Work done ahead in idle turns on the main thread (rows made and prepared, texts laid out, the
// pictures' requests sent, rows shown once their texts are ready) shares one slice of each pass of
// the event loop. Each kind keeps its own limits; together they stay within this slice, so kinds
// that land in the same pass (as they do in the frames after a page arrives) do not add up to a
// long frame. A kind still does one piece of work a pass whatever the others spent, so none starves.
namespace idle_slice {

inline constexpr qint64 kSliceNs = 3'000'000;

// What this pass's idle work has spent so far.
qint64 spent();
// Whether a further piece of about `estimateNs` fits in what is left of this pass's slice.
bool fits(qint64 estimateNs);
void charge(qint64 ns);

} // namespace idle_slice

} // namespace nuvra::kit
