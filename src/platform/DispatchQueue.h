#pragma once

#include "platform/QualityOfService.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace nuvra::platform {

// A place to run work, shared by value (copies name the same queue):
// - main(): the main thread's event loop, in submission order;
// - global(qos): concurrent, on the thread pool of that priority;
// - serial(label, qos): one job at a time in submission order, on the pool of that priority,
//   holding no thread while empty.
// Nothing here blocks: work that must wait for other work uses DispatchGroup::notify or a
// SerialExecutor instead of holding a pool thread.
class DispatchQueue {
public:
    static DispatchQueue main();
    static DispatchQueue global(QualityOfService qos = QualityOfService::Default);
    static DispatchQueue serial(const QString& label, QualityOfService qos = QualityOfService::Default);

    // Queues work and returns at once.
    void async(std::function<void()> work) const;
    // Queues work after delay, timed by Scheduler::shared() (a timer on the main thread).
    void asyncAfter(std::chrono::milliseconds delay, std::function<void()> work) const;

    QString label() const;
    bool isMain() const;
    bool isSerial() const;

    // The label of the queue whose job is running on this thread: "main" on the main thread,
    // "global.<priority>" in a global job, the label of a serial queue in its job, else empty.
    static QString currentLabel();

    bool operator==(const DispatchQueue& other) const { return impl_ == other.impl_; }
    bool operator!=(const DispatchQueue& other) const { return impl_ != other.impl_; }

    class Impl;

private:
    explicit DispatchQueue(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}
    std::shared_ptr<Impl> impl_;
};

} // namespace nuvra::platform
