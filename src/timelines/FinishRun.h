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

} // namespace nuvra::timelines
