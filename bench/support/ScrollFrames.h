#pragma once

#include <vector>

class QAbstractScrollArea;

// One pass from the top to the bottom, `step` pixels a frame: the time of every frame in
// milliseconds, each frame the scroll, the viewport painted and what that posted handled.
std::vector<double> scrollThrough(QAbstractScrollArea& area, int step);
