#pragma once

#include "store/RealmPrivate.h"

namespace nuvra::store {

struct MigrationState {
    Connection* conn = nullptr;
    QHash<QString, ClassRef> oldClasses;
    const SchemaInfo* newSchema = nullptr;
    quint64 oldVersion = 0;
    quint64 newVersion = 0;
    QString error;
};

} // namespace nuvra::store
