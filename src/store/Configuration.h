#pragma once

#include "store/Migration.h"
#include "store/Schema.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace nuvra::store {

// An SQL index over stored properties of one class, for the queries that look rows up by them.
// It belongs to the file, not to the classes: adding one changes no schema and needs no
// migration; the store creates the missing ones each time it opens.
struct StoreIndex {
    QString className;
    QStringList properties;
    bool operator==(const StoreIndex&) const = default;
};

// Where a store lives and what it holds. The default configuration is set once at launch, before
// any other store access; every Realm::openDefault() then opens it.
struct Configuration {
    QString path; // the store file; Configuration::defaultPath() by default
    quint64 schemaVersion = 0;
    QList<ClassRef> classes;   // the store's schema: every class it holds (none: it does not open)
    MigrationBlock migration;  // runs once, when the file's version is older
    QList<StoreIndex> indexes; // created when missing as the store opens

    // "$XDG_DATA_HOME/Nuvra" (QStandardPaths::GenericDataLocation + "/Nuvra"): one fixed folder,
    // whatever the organisation and application names of the process are.
    static QString defaultDirectory();
    // defaultDirectory() + "/default.realm".
    static QString defaultPath();
};

} // namespace nuvra::store
