/*
 * Cancels in two steps: the flag is set at once under the mutex, while the abort runs on the main
 * thread.
 */
#include "api/RequestTaskState.h"

#include "platform/MainThread.h"

namespace nuvra::api {

void RequestTask::cancel() const {
    if (!state_)
        return;
    {
        QMutexLocker lock(&state_->mutex);
        state_->cancelled = true;
    }
    platform::runOnMainNowOrLater([state = state_] {
        if (state->reply)
            state->reply->abort();
    });
}

} // namespace nuvra::api
