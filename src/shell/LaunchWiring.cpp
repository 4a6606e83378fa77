/*
 * Connects the lower libraries to the shell for as long as the object lives. The constructor
 * installs callbacks that look up sessions and settings when they are called, not when they are
 * installed. The destructor replaces them with empty ones.
 */
#include "shell/LaunchWiring.h"

#include "app/ColorHelpers.h"
#include "app/UserActivity.h"
#include "shell/AuthorizePageOpener.h"
#include "shell/SceneSessions.h"
#include "shell/StartupProbe.h"
#include "api/TwitterClient.h"
#include "layout/InterfaceIdiom.h"
#include "media/InstagramImageLoader.h"
#include "model/AppGroupExport.h"
#include "platform/LogCategories.h"
#include "platform/MainThread.h"
#include "settings/Default.h"

namespace nuvra::shell {

LaunchWiring::LaunchWiring(const QString& instanceServerName) {
    platform::assertMainThread("LaunchWiring");
    app::setSceneActivationHandler([](const app::UserActivity& activity) {
        if (SceneSessions* sessions = SceneSessions::shared())
            sessions->activate(activity);
        else
            qCWarning(lcApp) << "no window can be opened for" << activity.activityType;
    });
    // The server name is captured by value, because the callback outlives the constructor's
    // argument.
    api::TwitterClient::setAuthorizePageOpener(
        [instanceServerName](const QUrl& page) { return openAuthorizePage(instanceServerName, page); });
    model::AppGroupExport::setTintColorSource(
        [] { return app::hexString(settings::Default::kSelectedLightTheme.get()->resolvedTint()); });
    app::Theme::setPaletteSource([]() -> std::optional<std::pair<app::ThemePtr, app::ThemePtr>> {
        // No value means the desktop idiom takes no palettes from the settings.
        if (layout::interfaceIdiom() == layout::InterfaceIdiom::desktop)
            return std::nullopt;
        return std::pair(settings::Default::kSelectedLightTheme.get(), settings::Default::kSelectedDarkTheme.get());
    });
    // The reload follows the new source so that the resolver picks it up; the destructor keeps the
    // same order.
    app::Theme::reloadResolver();
    media::registerPhotoServiceLoader();
    startupProbe_ = installStartupProbe();
}

LaunchWiring::~LaunchWiring() {
    app::setSceneActivationHandler({});
    api::TwitterClient::setAuthorizePageOpener({});
    model::AppGroupExport::setTintColorSource({});
    app::Theme::setPaletteSource({});
    app::Theme::reloadResolver();
    media::unregisterPhotoServiceLoader();
    // The weak pointer is null if the probe has already been deleted, and deleting null does
    // nothing.
    delete startupProbe_.data();
}

} // namespace nuvra::shell
