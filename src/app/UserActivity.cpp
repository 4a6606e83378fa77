/*
 * Keeps one process-wide handler and passes requests for new windows to it, asserting the main
 * thread on both paths because nothing here locks.
 */
#include "app/UserActivity.h"

#include "platform/LogCategories.h"
#include "platform/MainThread.h"

#include <QLoggingCategory>

namespace nuvra::app {

namespace {
SceneActivationHandler& installedHandler() {
    static SceneActivationHandler handler;
    return handler;
}
} // namespace

void setSceneActivationHandler(SceneActivationHandler handler) {
    platform::assertMainThread();
    installedHandler() = std::move(handler);
}

void requestSceneActivation(const UserActivity& activity) {
    platform::assertMainThread();
    // An empty std::function tests false; calling one would throw std::bad_function_call.
    if (const SceneActivationHandler& handler = installedHandler())
        handler(activity);
    else
        qCWarning(lcApp) << "no window can be opened for" << activity.activityType;
}

} // namespace nuvra::app
