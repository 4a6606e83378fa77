#pragma once

#include "store/RealmPrivate.h"

#include <QJsonArray>

namespace nuvra::store {

QByteArray quoted(const QString& identifier);
QByteArray classTable(const QString& className);
QByteArray listTable(const QString& className, const QString& property);
const char* columnAffinity(PropertyType type);

// Resolves a set of classes into table and column names; `error` names a missing link target.
bool buildSchemaInfo(const QList<ClassRef>& classes, SchemaInfo* info, QString* error);
// CREATE statements of one class (table, list tables, indexes).
QList<QByteArray> createStatements(const ClassInfo& info);

QJsonArray schemaToJson(const QList<ClassRef>& classes);
// schemaToJson's compact JSON text, written directly: every open compares it with the stored one.
QByteArray schemaJsonText(const QList<ClassRef>& classes);
QList<ClassRef> schemaFromJson(const QJsonArray& json);

} // namespace nuvra::store
