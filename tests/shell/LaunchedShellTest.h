#pragma once

// A suite of tests on the application launched once, in-process, on a fresh home against the local
// service; what the end-to-end tests look up in its windows and at the service. A suite that
// launches it for each case sets up only the home and the service (startService) and calls launch.
#include "ShellFixture.h"

#include "api/JSON.h"
#include "model/Timelines.h"
#include "timeline_screens/TimelineView.h"
#include "timelines/PersistedTimelineController.h"

#include <QDir>
#include <optional>

namespace shelltest {

class LaunchedShellTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        startService();
        launch();
    }
    static void TearDownTestSuite() {
        delete shell;
        shell = nullptr;
        delete service;
        service = nullptr;
        delete home;
        home = nullptr;
    }

    static void startService() {
        home = makeTemporaryHome();
        service = new ServiceProcess();
        if (service->isRunning())
            pointClientAtService(*service);
    }
    static void launch() {
        nuvra::shell::ShellApplication::Options options;
        options.launch.pluginPath = pluginPath();
        options.instanceServerName = QDir(home->path()).filePath(QStringLiteral("runtime/nuvra-instance"));
        shell = new nuvra::shell::ShellApplication(options);
        launched = shell->launch();
    }

    // The window's column of an account's home timeline (of any account when none is named): the
    // timeline screen whose controller reads a stored home timeline.
    static nuvra::timeline_screens::TimelineView* homeColumn(QWidget* window, const QString& accountId = {}) {
        for (auto* view : window->findChildren<nuvra::timeline_screens::TimelineView*>()) {
            const auto* stored = dynamic_cast<const nuvra::timelines::PersistedTimelineController*>(view->controller());
            if (stored && !stored->timeline().isNull() &&
                stored->timeline().object().className() == QLatin1String(nuvra::model::HomeTimeline::kClassName) &&
                (accountId.isEmpty() || view->account().id() == accountId))
                return view;
        }
        return nullptr;
    }

    // The status as the service has it now, seen by the first sample account.
    static nuvra::api::JSON serviceStatus(const QString& id) {
        std::optional<nuvra::api::JSON> fetched;
        serviceAccountClient(0)->fetchStatus(
            id, {}, std::nullopt,
            [&](const nuvra::api::JSON& json, const nuvra::api::HTTPResponse&) { fetched = json; },
            [&](const nuvra::api::RequestError&) { fetched = nuvra::api::JSON(); });
        waitFor([&] { return fetched.has_value(); });
        return fetched.value_or(nuvra::api::JSON());
    }

    static inline QTemporaryDir* home = nullptr;
    static inline ServiceProcess* service = nullptr;
    static inline nuvra::shell::ShellApplication* shell = nullptr;
    static inline bool launched = false;
};

} // namespace shelltest
