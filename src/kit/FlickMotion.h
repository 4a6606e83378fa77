#pragma once

#include <QtGlobal>
#include <deque>

namespace nuvra::kit {

// The momentum a touch drag leaves behind. While the finger moves, record() keeps where it was
// and when; at the lift, release() turns the last moments of the drag into a speed, and the
// scroll then glides on, slowing smoothly, by the distances advance() returns. A finger that
// rested before it lifted leaves no momentum.
class FlickMotion {
public:
    // The drag's velocity is read over this window before the lift.
    static constexpr qint64 kSampleWindowMs = 100;
    // A finger that stayed put this long before it lifted leaves no momentum.
    static constexpr qint64 kRestMs = 50;
    // Pixels a second: slower lifts are no flick; faster ones are held to the top speed.
    static constexpr double kMinimumSpeed = 150;
    static constexpr double kMaximumSpeed = 8000;
    // The glide's time constant: it covers speed × this in all, most of it in the first moments.
    static constexpr double kDecayMs = 325;
    static constexpr double kStopSpeed = 20;

    // The finger's position along the scroll axis (content moves opposite to it) at `ms`. Also
    // stops a glide: the finger is down again.
    void record(qint64 ms, double position);
    // Starts the glide from the drag's last moments; false when there is none.
    bool release(qint64 ms);
    // The content distance to scroll over the `elapsedMs` since the last step (positive: down the
    // content). Stops the glide once it is slow enough.
    double advance(qint64 elapsedMs);
    void stop();
    bool isGliding() const { return gliding_; }
    // Content pixels a second, positive down the content.
    double speed() const { return speed_; }

private:
    struct Sample {
        qint64 ms;
        double position;
    };
    void dropSamplesBefore(qint64 ms);

    std::deque<Sample> samples_;
    double speed_ = 0;
    bool gliding_ = false;
};

} // namespace nuvra::kit
