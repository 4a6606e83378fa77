/*
 * Decides whether a check for a newer beta is due, fetches the version file and reports a higher
 * number. checkIfDue drives it: it takes the address from versionFileUrl, asks isCheckDue about
 * the stored time, stores the new time and starts the fetch, whose body goes through parseVersion.
 * A missing address, a failed request or an unreadable body ends the check silently.
 */
#include "layout/BetaVersionCheck.h"

#include "platform/HttpFetch.h"
#include "platform/NetworkAddressPolicy.h"
#include "platform/ReplyDeadline.h"
#include "settings/Default.h"

#include <QStringDecoder>

#include <cmath>

namespace nuvra::layout::BetaVersion {

bool isCheckDue(std::optional<double> lastCheck, double now) {
    // Written as a negated comparison so that a NaN in the settings also counts as no earlier
    // check.
    if (!lastCheck || !(*lastCheck > 0))
        return true;
    // The absolute difference keeps a stored time far in the future, left by a clock that was
    // later set back, from blocking checks. A gap of exactly 172800 seconds is not yet due; 172801
    // is.
    return std::abs(now - *lastCheck) > kCheckIntervalSeconds;
}

std::optional<int> parseVersion(const QByteArray& data) {
    if (data.isEmpty())
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(data);
    if (decoder.hasError())
        return std::nullopt;
    // Digits only, with an optional sign: no blanks or line breaks around them.
    for (qsizetype i = 0; i < text.size(); ++i) {
        // toInt would accept white space around the number, so it is ruled out here: "4" and "+4"
        // give 4, while "4" followed by a line break gives none.
        const QChar c = text.at(i);
        if (!(c >= u'0' && c <= u'9') && !(i == 0 && (c == u'-' || c == u'+')))
            return std::nullopt;
    }
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    // A lone sign or a number too large for int passes the loop above but fails in toInt, and
    // gives none.
    return ok ? std::optional<int>(value) : std::nullopt;
}

namespace {

std::optional<QUrl> configuredUrl(const settings::OptionalSetting<QString>& setting) {
    const std::optional<QString> text = setting.get();
    if (!text || text->isEmpty())
        return std::nullopt;
    const QUrl url(*text);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https"))
        return std::nullopt;
    return url;
}

} // namespace

std::optional<QUrl> versionFileUrl() {
    return configuredUrl(settings::Default::kBetaVersionUrl);
}

std::optional<QUrl> downloadPageUrl() {
    return configuredUrl(settings::Default::kBetaDownloadUrl);
}

void checkIfDue(QObject* receiver, std::function<void()> onNewer) {
    const std::optional<QUrl> url = versionFileUrl();
    if (!url)
        return;
    const double now = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    if (!isCheckDue(settings::Default::kBetaCheck.get(), now))
        return;
    // Stored before the address is tested, so an address the policy refuses also uses up this
    // interval.
    settings::Default::kBetaCheck.set(now);
    if (!platform::isAllowedNetworkAddress(*url))
        return;
    // The version file is a line; anything past a few kilobytes is no version file.
    platform::HttpFetch::Options options;
    options.bounds.maxBodyBytes = 64 * 1024;
    options.bounds.deadlineMs = int(platform::kMediaDeadline.count());
    auto* fetch = new platform::HttpFetch(*url, options, receiver);
    fetch->start([fetch, onNewer = std::move(onNewer)] {
        // The deletion waits for the event loop, so the fetch can still be read in the rest of
        // this callback.
        fetch->deleteLater();
        const int status = fetch->statusCode();
        if (fetch->failure() != platform::HttpFetch::Failure::none || status < 200 || status >= 300)
            return;
        const std::optional<int> version = parseVersion(fetch->takeBody());
        if (version && *version > kCurrentBetaVersion)
            onNewer();
    });
}

} // namespace nuvra::layout::BetaVersion
