#include "status/VideoPlayer.h"

#include "platform/LogCategories.h"
#include "platform/MainThread.h"
#include "platform/PluginFolder.h"
#include "platform/PluginTrust.h"

#include <QPluginLoader>

namespace nuvra::status {

namespace {

struct LoadedModule {
    bool tried = false;
    std::unique_ptr<QPluginLoader> loader;
    VideoModule* module = nullptr;
};

LoadedModule& loaded() {
    static LoadedModule state;
    return state;
}

} // namespace

QString defaultVideoModulePath() {
    return platform::pluginPath(QStringLiteral("libNuvraVideo.so"));
}

VideoModule* videoModule() {
    platform::assertMainThread("videoModule");
    if (!loaded().tried)
        loadVideoModule(defaultVideoModulePath());
    return loaded().module;
}

bool loadVideoModule(const QString& path) {
    platform::assertMainThread("loadVideoModule");
    // A plug-in loaded before stays mapped (Qt keeps the library for the process); only our reference goes.
    loaded() = {.tried = true};
    QString refusal;
    auto loader =
        platform::checkedPluginLoader(path, QLatin1StringView(qobject_interface_iid<VideoModule*>()), {}, &refusal);
    if (!loader) {
        qCWarning(lcStatus).noquote() << "videos will not play: the video module" << path << "did not load:" << refusal;
        return false;
    }
    QObject* instance = loader->instance();
    auto* module = qobject_cast<VideoModule*>(instance);
    if (!module) {
        qCWarning(lcStatus).noquote() << "videos will not play: the video module" << path << "did not load:"
                                      << (instance ? QStringLiteral("not the video module") : loader->errorString());
        return false;
    }
    loaded().loader = std::move(loader);
    loaded().module = module;
    return true;
}

} // namespace nuvra::status
