#include "kit/FlickMotion.h"

#include <algorithm>
#include <cmath>

namespace nuvra::kit {

void FlickMotion::record(qint64 ms, double position) {
    stop();
    if (!samples_.empty() && samples_.back().position == position)
        return; // no movement: the time of the last one is what tells a rest
    samples_.push_back({ms, position});
    dropSamplesBefore(ms - kSampleWindowMs);
}

void FlickMotion::dropSamplesBefore(qint64 ms) {
    // The newest sample before the window stays: it is where the movement into the window began.
    while (samples_.size() >= 2 && samples_[1].ms <= ms)
        samples_.pop_front();
}

bool FlickMotion::release(qint64 ms) {
    dropSamplesBefore(ms - kSampleWindowMs);
    std::deque<Sample> samples;
    samples.swap(samples_);
    if (samples.size() < 2 || ms - samples.back().ms > kRestMs) // the finger rested before it lifted
        return false;
    const qint64 spanMs = std::max<qint64>(samples.back().ms - samples.front().ms, 1);
    const double fingerSpeed = (samples.back().position - samples.front().position) * 1000.0 / double(spanMs);
    const double contentSpeed = -fingerSpeed;
    if (std::abs(contentSpeed) < kMinimumSpeed)
        return false;
    speed_ = std::clamp(contentSpeed, -kMaximumSpeed, kMaximumSpeed);
    gliding_ = true;
    return true;
}

double FlickMotion::advance(qint64 elapsedMs) {
    if (!gliding_ || elapsedMs <= 0)
        return 0;
    // Exponential decay: the distance over the step is the integral of speed × e^(−t/τ).
    const double decay = std::exp(-double(elapsedMs) / kDecayMs);
    const double distance = speed_ * kDecayMs / 1000.0 * (1.0 - decay);
    speed_ *= decay;
    if (std::abs(speed_) < kStopSpeed)
        stop();
    return distance;
}

void FlickMotion::stop() {
    gliding_ = false;
    speed_ = 0;
}

} // namespace nuvra::kit
