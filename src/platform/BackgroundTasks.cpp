/*
 * Keeps a process-wide table of running tasks and the callbacks waiting for it to become empty.
 * begin() adds an entry, end() removes it, and the end() that removes the last one releases the
 * callbacks to the main thread. One mutex guards the table, the counter and the callbacks.
 */
#include "platform/BackgroundTasks.h"

#include "platform/LogCategories.h"
#include "platform/MainThread.h"

#include <map>
#include <mutex>
#include <vector>

namespace nuvra::platform {

namespace {

struct Registry {
    std::mutex mutex;
    // Starts at 1 because 0 is kInvalid.
    BackgroundTasks::Identifier next = 1;
    std::map<BackgroundTasks::Identifier, QString> running;
    std::vector<std::function<void()>> waiting; // for the last running task to end
};

Registry& registry() {
    static Registry instance;
    return instance;
}

} // namespace

BackgroundTasks::Identifier BackgroundTasks::begin(const QString& name, std::function<void()>) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    const Identifier id = r.next++;
    r.running.emplace(id, name);
    qCDebug(lcPlatform) << "background task begins:" << name << id;
    return id;
}

void BackgroundTasks::end(Identifier identifier) {
    auto& r = registry();
    std::vector<std::function<void()>> ready;
    {
        std::lock_guard lock(r.mutex);
        auto it = r.running.find(identifier);
        if (it == r.running.end())
            return;
        qCDebug(lcPlatform) << "background task ends:" << it->second << identifier;
        r.running.erase(it);
        // With tasks 1 and 2 running, end(1) leaves the callbacks waiting and end(2) takes them
        // all. They are posted below, after the lock is released.
        if (r.running.empty())
            ready.swap(r.waiting);
    }
    for (std::function<void()>& fn : ready)
        runOnMain(std::move(fn));
}

void BackgroundTasks::whenAllEnded(std::function<void()> fn) {
    auto& r = registry();
    {
        std::lock_guard lock(r.mutex);
        // Checking and queueing share one lock; if the last task ended between the two, fn would
        // wait for an end that had already happened.
        if (!r.running.empty()) {
            r.waiting.push_back(std::move(fn));
            return;
        }
    }
    runOnMain(std::move(fn));
}

QStringList BackgroundTasks::runningNames() {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    QStringList names;
    for (const auto& [id, name] : r.running)
        names.append(name);
    return names;
}

} // namespace nuvra::platform
