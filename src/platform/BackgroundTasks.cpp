#include "platform/BackgroundTasks.h"

#include "platform/LogCategories.h"

#include <map>
#include <mutex>

namespace nuvra::platform {

namespace {

struct Registry {
    std::mutex mutex;
    BackgroundTasks::Identifier next = 1;
    std::map<BackgroundTasks::Identifier, QString> running;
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
    std::lock_guard lock(r.mutex);
    auto it = r.running.find(identifier);
    if (it == r.running.end())
        return;
    qCDebug(lcPlatform) << "background task ends:" << it->second << identifier;
    r.running.erase(it);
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
