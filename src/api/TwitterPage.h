#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

namespace nuvra::api {

// One window of a status timeline.
struct TwitterPage {
    std::optional<QString> sinceId;
    std::optional<QString> maxId;
    int count = 0;

    // "count" always; "since_id" and "max_id" set when present and removed when not.
    // No page leaves the dictionary unchanged.
    static void addParameters(const std::optional<TwitterPage>& page, QVariantMap& parameters);
};

} // namespace nuvra::api
