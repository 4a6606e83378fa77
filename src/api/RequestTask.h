#pragma once

#include <functional>
#include <memory>

namespace nuvra::api {

// A started request. Cancelling it (from any thread) aborts it; its failure closure then receives
// the cancellation error, unless it already completed.
class RequestTask {
public:
    struct State;

    RequestTask() = default;
    explicit RequestTask(std::shared_ptr<State> state) : state_(std::move(state)) {}

    void cancel() const;
    bool isValid() const { return state_ != nullptr; }

private:
    std::shared_ptr<State> state_;
};

} // namespace nuvra::api
