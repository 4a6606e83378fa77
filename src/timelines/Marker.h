#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace nuvra::timelines {

// A reading position: the status read last, when it was set (seconds since 2001-01-01 00:00:00
// UTC, with fraction) and the name of the machine that set it. Stored as the bytes of a JSON
// object {"id", "timestamp", "source"}.
struct Marker {
    QString id;
    double timestamp = 0;
    QString source;

    static Marker make(const QString& id, const QDateTime& time, const QString& source);
    // Seconds since 2001-01-01 00:00:00 UTC.
    static double referenceSeconds(const QDateTime& time);

    QByteArray encoded() const;
    // All three keys with their kinds; other keys are ignored. Absent for anything else.
    static std::optional<Marker> decode(const QByteArray& bytes);

    friend bool operator==(const Marker&, const Marker&) = default;
};

} // namespace nuvra::timelines
