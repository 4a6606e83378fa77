#pragma once

#include "platform/SettingsKeys.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <optional>

namespace nuvra::layout {

// The check for a newer beta build, at most once per 48 hours: the version file's address and the
// download page's are settings ("betaVersionUrl", "betaDownloadUrl"); with no version address set
// nothing is ever asked.
namespace BetaVersion {

inline constexpr int kCurrentBetaVersion = 3;
inline constexpr double kCheckIntervalSeconds = 172800;
inline constexpr QLatin1StringView kVersionUrlKey = platform::SettingsKeys::kBetaVersionUrl;
inline constexpr QLatin1StringView kDownloadUrlKey = platform::SettingsKeys::kBetaDownloadUrl;

// Whether a check is due at `now` (seconds since 1970) after the one stored: none stored (absent or
// not positive), or more than 48 hours away from now in either direction.
bool isCheckDue(std::optional<double> lastCheck, double now);

// The version a version file names: its whole text, UTF-8, as a base-10 integer with nothing around
// it; none otherwise.
std::optional<int> parseVersion(const QByteArray& data);

// The configured addresses; none when unset or not http(s).
std::optional<QUrl> versionFileUrl();
std::optional<QUrl> downloadPageUrl();

// Runs the check when due: stores the time under "betaCheck" first (a failed request counts as a
// check), then asks the version file and calls onNewer on the main thread when it names a build
// newer than this one. `receiver` bounds the request's life: gone, nothing is called.
void checkIfDue(QObject* receiver, std::function<void()> onNewer);

} // namespace BetaVersion

} // namespace nuvra::layout
