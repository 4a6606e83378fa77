#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace nuvra::model {

// Reads the service's date texts ("created_at" of tweets, users, lists and saved searches), written
// as "EEE MMM d HH:mm:ss Z yyyy" in English: "Wed Aug 27 13:08:45 +0000 2008". The offset in the
// text decides the instant; the result is in UTC. Safe to use from several threads at once.
class TwitterDateFormatter {
public:
    std::optional<QDateTime> date(QStringView text) const;
};

// The one process-wide parser of the service's dates, created on first use.
const TwitterDateFormatter& twitterDateFormatter();

} // namespace nuvra::model
