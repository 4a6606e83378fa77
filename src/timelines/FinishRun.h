#pragma once

#include "platform/DispatchQueue.h"
#include "platform/SerialExecutor.h"

#include <functional>

namespace nuvra::timelines {

// A run on a serial executor ends here: the completion goes to the main queue before the executor
// moves on, so completions of queued runs arrive in request order.
inline void finishRun(const std::function<void()>& completion, const platform::SerialExecutor::Completion& done) {
    if (completion)
        platform::DispatchQueue::main().async(completion);
    done();
}

// The same for a completion that takes what the run found (a count, an outcome).
template <class Completion, class Value>
void finishRunWith(const Completion& completion, Value value, const platform::SerialExecutor::Completion& done) {
    finishRun(completion ? std::function<void()>([completion, value] { completion(value); }) : std::function<void()>(),
              done);
}

} // namespace nuvra::timelines
