/*
 * Sorts a run's frame times for the percentiles and counts the frames over budget; an empty run
 * gives zeros.
 */
#include "support/FrameSummary.h"

#include <algorithm>

FrameSummary summariseFrames(std::vector<double> frames, double budgetMs) {
    FrameSummary s;
    s.frames = frames.size();
    if (frames.empty())
        return s;
    std::sort(frames.begin(), frames.end());
    double total = 0;
    for (double f : frames) {
        total += f;
        s.over += f > budgetMs ? 1 : 0;
    }
    s.mean = total / double(frames.size());
    s.p50 = frames[frames.size() / 2];
    // With 50 frames, 49.5 is cut to index 49.
    s.p99 = frames[std::min(frames.size() - 1, size_t(double(frames.size()) * 0.99))];
    s.max = frames.back();
    return s;
}
