#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace nuvra::platform {

// Marks work that should finish even when the user leaves the window. On the desktop nothing
// suspends the process, so a task always runs to completion and its expiration handler is
// never called; the registry keeps the begin/end contract and tells which work is still running,
// so that the application quits only once it has ended. Safe from any thread.
class BackgroundTasks {
public:
    using Identifier = quint64;
    static constexpr Identifier kInvalid = 0;

    // Never returns invalid.
    static Identifier begin(const QString& name, std::function<void()> expirationHandler = {});
    // Ends a task; ending invalid, an unknown or an already ended task does nothing.
    static void end(Identifier identifier);

    static QStringList runningNames();

    // Runs fn on the main thread, queued, once no task is running: soon when none is now, else
    // after the last running one ends.
    static void whenAllEnded(std::function<void()> fn);
};

} // namespace nuvra::platform
