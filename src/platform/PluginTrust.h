#pragma once

#include <QLatin1StringView>
#include <QString>

#include <memory>

class QPluginLoader;

namespace nuvra::platform {

// Whether the library at `path` may be loaded as one of the application's plug-ins: the file, its
// folder and every folder above it up to the root belong to this user or to root, and none may be
// written by the group or others (whoever can write any of them could put their own code in its
// place), except that a folder above the plug-in's may be a sticky one (as /tmp is), where no one
// else can move what they do not own. Symbolic links are followed first. On a refusal `reason` says
// why, for the caller's log line that names the path. Any thread.
bool isTrustedPluginFile(const QString& path, QString* reason = nullptr);

// A loader for the plug-in at `path`, checked before any of its code runs: a trusted file
// (isTrustedPluginFile) whose metadata names the interface `iid` and, when given, the class
// `className`; the loader loads the file checked, its links resolved. Null otherwise, with the reason in `reason`; only then is the library loaded by the
// caller's `instance()`. Any thread.
std::unique_ptr<QPluginLoader> checkedPluginLoader(const QString& path, QLatin1StringView iid,
                                                   QLatin1StringView className, QString* reason);

} // namespace nuvra::platform
