#pragma once

#include <QLatin1StringView>
#include <QString>

#include <memory>

class QPluginLoader;

namespace nuvra::platform {

// Whether the library at `path` may be loaded as one of the application's plug-ins: the file and
// its folder belong to this user or to root, and neither may be written by the group or others
// (whoever can write either could put their own code in its place). On a refusal `reason` says
// why, for the caller's log line that names the path. Any thread.
bool isTrustedPluginFile(const QString& path, QString* reason = nullptr);

// A loader for the plug-in at `path`, checked before any of its code runs: a trusted file
// (isTrustedPluginFile) whose metadata names the interface `iid` and, when given, the class
// `className`. Null otherwise, with the reason in `reason`; only then is the library loaded by the
// caller's `instance()`. Any thread.
std::unique_ptr<QPluginLoader> checkedPluginLoader(const QString& path, QLatin1StringView iid,
                                                   QLatin1StringView className, QString* reason);

} // namespace nuvra::platform
