#include "platform/MainThread.h"

#include "platform/LogCategories.h"

#include <QCoreApplication>
#include <QThread>

namespace nuvra::platform {

namespace {
// Static initialisation runs on the thread that loads the program.
QThread* const kLoadingThread = QThread::currentThread();
} // namespace

bool isMainThread() {
    if (auto* app = QCoreApplication::instance())
        return QThread::currentThread() == app->thread();
    return QThread::currentThread() == kLoadingThread;
}

void assertMainThread(const char* where) {
    if (isMainThread())
        return;
    qCCritical(lcPlatform) << "called off the main thread:" << (where ? where : "(unnamed)");
    Q_ASSERT_X(false, where ? where : "assertMainThread", "must run on the main thread");
}

void runOnMain(std::function<void()> fn) {
    auto* app = QCoreApplication::instance();
    if (!app) {
        qCCritical(lcPlatform) << "runOnMain without an application: work dropped";
        return;
    }
    QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

void runOnMainNowOrLater(std::function<void()> fn) {
    if (isMainThread())
        fn();
    else
        runOnMain(std::move(fn));
}

} // namespace nuvra::platform
