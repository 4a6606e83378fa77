#pragma once

#include "store/Schema.h"

#include <QVariant>

#include <functional>
#include <memory>

namespace nuvra::store {

struct MigrationState;

// One object seen by a migration step: the old one reads the file's values as they were under the
// old schema (links lead to old objects); the new one reads and writes the new schema's values.
class MigrationObject {
public:
    MigrationObject() = default;
    bool isNull() const { return row_ < 0; }
    QString className() const { return className_; }
    // A null QVariant for an absent value or an unknown property. Dates read as QDateTime.
    QVariant value(const QString& name) const;
    // The linked object (old objects lead to old objects); null when absent.
    MigrationObject link(const QString& name) const;
    // New objects only; false for an old object or an unknown property.
    bool setValue(const QString& name, const QVariant& value);

    MigrationObject(MigrationState* state, bool old, QString className, qint64 row)
        : state_(state), old_(old), className_(std::move(className)), row_(row) {}

private:
    MigrationState* state_ = nullptr;
    bool old_ = true;
    QString className_;
    qint64 row_ = -1;
};

class Migration {
public:
    explicit Migration(MigrationState* state) : state_(state) {}
    quint64 oldSchemaVersion() const;
    quint64 newSchemaVersion() const;
    // Calls `block` for every object the class had under the old schema, with the object as it
    // was and as it will be (null when the class no longer exists).
    void
    enumerateObjects(const QString& className,
                     const std::function<void(const MigrationObject& oldObject, MigrationObject& newObject)>& block);

private:
    MigrationState* state_;
};

using MigrationBlock = std::function<void(Migration& migration, quint64 oldSchemaVersion)>;

} // namespace nuvra::store
