/*
 * Keeps a mutex-guarded list of accessibility factories and passes them to Qt in one go, or singly
 * once that has happened.
 */
#include "kit/AccessibleFactories.h"

#include <QMutex>
#include <utility>
#include <vector>

namespace nuvra::kit {

namespace {

struct Factories {
    QMutex mutex;
    std::vector<AccessibleFactory> added;
    bool installed = false;
};

// Built on first use, since factories are added during static initialisation, whose order across
// source files is not defined.
Factories& factories() {
    static Factories instance;
    return instance;
}

} // namespace

bool addAccessibleFactory(AccessibleFactory factory) {
    Factories& all = factories();
    const QMutexLocker lock(&all.mutex);
    all.added.push_back(factory);
    if (all.installed)
        QAccessible::installFactory(factory);
    return true;
}

void installAccessibleFactories() {
    Factories& all = factories();
    const QMutexLocker lock(&all.mutex);
    if (std::exchange(all.installed, true))
        return;
    for (AccessibleFactory factory : all.added)
        QAccessible::installFactory(factory);
}

} // namespace nuvra::kit
