#pragma once

#include <QString>

namespace nuvra::platform {

// Where the application's plug-ins are found: <application folder>/plugins/<fileName>, or
// $NUVRA_PLUGIN_DIR/<fileName> when that is set.
QString pluginPath(const QString& fileName);

} // namespace nuvra::platform
