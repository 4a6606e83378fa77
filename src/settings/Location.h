#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace nuvra::settings {

// A place whose trends are shown: its name, the service's place id and the enclosing place's id.
struct Location {
    QString name;
    qint64 woeId = 0;
    qint64 parentId = 0;

    bool operator==(const Location&) const = default;

    // One JSON object with the required keys "name", "woeId" and "parentId".
    QByteArray encode() const;
    static std::optional<Location> decode(const QByteArray& data);
};

} // namespace nuvra::settings
