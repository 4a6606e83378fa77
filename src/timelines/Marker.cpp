#include "timelines/Marker.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace nuvra::timelines {

double Marker::referenceSeconds(const QDateTime& time) {
    static const QDateTime kReference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return double(kReference.msecsTo(time)) / 1000.0;
}

Marker Marker::make(const QString& id, const QDateTime& time, const QString& source) {
    return Marker{id, referenceSeconds(time), source};
}

QByteArray Marker::encoded() const {
    const QJsonObject object{
        {QStringLiteral("id"), id}, {QStringLiteral("timestamp"), timestamp}, {QStringLiteral("source"), source}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<Marker> Marker::decode(const QByteArray& bytes) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue id = object.value(QLatin1String("id"));
    const QJsonValue timestamp = object.value(QLatin1String("timestamp"));
    const QJsonValue source = object.value(QLatin1String("source"));
    if (!id.isString() || !timestamp.isDouble() || !source.isString())
        return std::nullopt;
    return Marker{id.toString(), timestamp.toDouble(), source.toString()};
}

} // namespace nuvra::timelines
