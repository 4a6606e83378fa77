#pragma once

#include <cstddef>
#include <vector>

// Frame times of a run, in milliseconds: the figures every scrolling bench reports.
struct FrameSummary {
    double mean = 0, p50 = 0, p99 = 0, max = 0;
    size_t frames = 0;
    size_t over = 0; // frames longer than the budget
};

FrameSummary summariseFrames(std::vector<double> frames, double budgetMs = 1000.0 / 60.0);
