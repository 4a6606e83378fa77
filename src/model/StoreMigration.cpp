#include "model/JsonRead.h"
#include "model/StoreConfiguration.h"

namespace nuvra::model {

namespace {

using store::MigrationObject;

void clearLastSyncedAt(store::Migration& migration) {
    migration.enumerateObjects(QStringLiteral("Account"), [](const MigrationObject&, MigrationObject& account) {
        if (!account.isNull())
            account.setValue(QStringLiteral("lastSyncedAt"), QVariant());
    });
}

} // namespace

void migrateStore(store::Migration& migration, quint64 oldSchemaVersion) {
    const quint64 v = oldSchemaVersion;
    if (v <= 1) {
        migration.enumerateObjects(QStringLiteral("Status"), [](const MigrationObject& old, MigrationObject& status) {
            if (status.isNull())
                return;
            const MigrationObject account = old.link(QStringLiteral("account"));
            if (account.isNull())
                return;
            const QVariant id = account.value(QStringLiteral("id"));
            if (!id.isNull())
                status.setValue(QStringLiteral("accountId"), id.toString());
        });
    }
    if (v <= 2) {
        migration.enumerateObjects(QStringLiteral("Status"), [](const MigrationObject& old, MigrationObject& status) {
            if (status.isNull())
                return;
            const QVariant id = old.value(QStringLiteral("id"));
            if (id.typeId() != QMetaType::QString)
                return;
            if (const std::optional<qint64> value = parseDecimalInt64(id.toString()))
                status.setValue(QStringLiteral("idValue"), QVariant(qlonglong(*value)));
        });
    }
    if (v <= 7)
        clearLastSyncedAt(migration);
    if (v <= 15) {
        migration.enumerateObjects(QStringLiteral("Column"), [](const MigrationObject&, MigrationObject& column) {
            if (!column.isNull())
                column.setValue(QStringLiteral("showRetweets"), true);
        });
    }
}

} // namespace nuvra::model
