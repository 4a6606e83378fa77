#pragma once

#include <cstddef>
#include <vector>

class QAbstractScrollArea;
class QImage;

// One frame: the scroll bar moved to `position`, the viewport painted into `canvas`, what that
// posted handled; its time in milliseconds, and in `cpuMs` (when given) the main thread's CPU time
// in it. With NUVRA_FRAME_LOG set, a long frame is logged as frame `index` of `label` (see
// FrameLog.h).
double scrollFrame(QAbstractScrollArea& area, QImage& canvas, int position, const char* label, size_t index,
                   double* cpuMs = nullptr);

// One pass from the top to the bottom, `step` pixels a frame: the time of every frame in
// milliseconds, each frame the scroll, the viewport painted and what that posted handled; the main
// thread's CPU time of each frame goes into `cpuFrames` when given.
std::vector<double> scrollThrough(QAbstractScrollArea& area, int step, std::vector<double>* cpuFrames = nullptr);
