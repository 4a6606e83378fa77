#pragma once

namespace nuvra::status {

// The haptic feedback a touch device gives at the arming of a swipe step or after a like. A
// desktop has no haptic engine, so a generator only counts what it was asked to play; tests read
// the count.
class FeedbackGenerator {
public:
    enum class Style { RigidImpact, Success };
    explicit FeedbackGenerator(Style style = Style::RigidImpact) : style_(style) {}

    Style style() const { return style_; }
    void prepare() {}
    void play() { ++playedTotal(); }

    static int& playedTotal() {
        static int count = 0;
        return count;
    }

private:
    Style style_;
};

} // namespace nuvra::status
