/*
 * Loads the video tools plug-in when it is first needed and hands out one shared pointer to its
 * interface. videoToolsModule() tries the default path once, while loadVideoToolsModule() replaces
 * whatever is there. Both work on one process-wide state under its mutex. A failed load is
 * remembered too, so it is not tried again until a path is given explicitly.
 */
#include "compose/VideoTools.h"

#include "platform/LogCategories.h"
#include "platform/PluginFolder.h"
#include "platform/PluginTrust.h"

#include <QMutex>
#include <QPluginLoader>

namespace nuvra::compose {

namespace {

struct LoadedModule {
    QMutex mutex;
    bool tried = false;                    // guarded by mutex
    std::unique_ptr<QPluginLoader> loader; // guarded by mutex
    // Belongs to the plug-in that loader holds, so the two are set and cleared together.
    VideoToolsModule* module = nullptr;    // guarded by mutex
};

LoadedModule& loaded() {
    static LoadedModule state;
    return state;
}

// The caller holds state.mutex. The former module is dropped before the new one is tried, so a
// failure leaves none.
bool loadLocked(LoadedModule& state, const QString& path) {
    // A plug-in loaded before stays mapped (Qt keeps the library for the process); only our reference goes.
    state.tried = true;
    state.loader.reset();
    state.module = nullptr;
    QString refusal;
    auto loader = platform::checkedPluginLoader(path, QLatin1StringView(qobject_interface_iid<VideoToolsModule*>()), {},
                                                &refusal);
    if (!loader) {
        qCWarning(lcCompose).noquote() << "videos and the camera will not work: the video tools module" << path
                                       << "did not load:" << refusal;
        return false;
    }
    QObject* instance = loader->instance();
    // qobject_cast also gives null for a null instance, so one check covers a library that did not
    // load and one with another interface; the log tells them apart.
    auto* module = qobject_cast<VideoToolsModule*>(instance);
    if (!module) {
        qCWarning(lcCompose).noquote() << "videos and the camera will not work: the video tools module" << path
                                       << "did not load:"
                                       << (instance ? QStringLiteral("not the video tools module")
                                                    : loader->errorString());
        return false;
    }
    state.loader = std::move(loader);
    state.module = module;
    return true;
}

} // namespace

QString defaultVideoToolsModulePath() {
    return platform::pluginPath(QStringLiteral("libNuvraVideoTools.so"));
}

VideoToolsModule* videoToolsModule() {
    LoadedModule& state = loaded();
    // Held during the load, so a second caller waits for the first one's result instead of loading
    // again.
    QMutexLocker lock(&state.mutex);
    if (!state.tried)
        loadLocked(state, defaultVideoToolsModulePath());
    return state.module;
}

bool loadVideoToolsModule(const QString& path) {
    LoadedModule& state = loaded();
    QMutexLocker lock(&state.mutex);
    return loadLocked(state, path);
}

} // namespace nuvra::compose
