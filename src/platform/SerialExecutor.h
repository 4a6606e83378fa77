#pragma once

#include "platform/DispatchQueue.h"

#include <QString>

#include <functional>
#include <memory>

namespace nuvra::platform {

// Runs asynchronous jobs one after another, in submission order. A job is started on the
// target queue with a completion; the next job starts only after that completion has been
// called, from any thread. No thread is held while a job waits for its completion, so a job
// may wait on work queued to the same thread pool without deadlock.
//
// The completion is one-shot: further calls do nothing. A job that drops its completion
// without calling it (every copy destroyed) counts as complete, so a lost callback cannot
// stall the executor forever.
class SerialExecutor {
public:
    using Completion = std::function<void()>;
    using Job = std::function<void(Completion done)>;

    explicit SerialExecutor(const QString& label, QualityOfService qos = QualityOfService::Default);
    ~SerialExecutor();
    SerialExecutor(const SerialExecutor&) = delete;
    SerialExecutor& operator=(const SerialExecutor&) = delete;

    // Queues job. Jobs still queued when the executor is destroyed run all the same.
    void submit(Job job);

    QString label() const;

private:
    class State;
    std::shared_ptr<State> state_;
};

} // namespace nuvra::platform
