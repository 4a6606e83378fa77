#include "store/MigrationState.h"
#include "store/SchemaSql.h"

namespace nuvra::store {

namespace {

const Property* findProperty(MigrationState* state, bool old, const QString& className, const QString& name,
                             QByteArray* table) {
    if (old) {
        const ClassRef cls = state->oldClasses.value(className);
        if (!cls)
            return nullptr;
        const int i = cls->indexOf(name);
        *table = "\"_old_" + classTable(className).mid(1);
        return i < 0 ? nullptr : &cls->property(i);
    }
    const int ci = state->newSchema->indexOf(className);
    if (ci < 0)
        return nullptr;
    const ClassInfo& info = state->newSchema->classes[ci];
    const int i = info.schema->indexOf(name);
    *table = info.table;
    return i < 0 ? nullptr : &info.schema->property(i);
}

} // namespace

QVariant MigrationObject::value(const QString& name) const {
    if (!state_ || row_ < 0)
        return QVariant();
    QByteArray table;
    const Property* p = findProperty(state_, old_, className_, name, &table);
    if (!p || !p->isStoredColumn())
        return QVariant();
    auto st = state_->conn->prepare("SELECT " + quoted(name) + " FROM " + table + " WHERE _id=?");
    if (!st.isValid())
        return QVariant();
    st.bindInt(1, row_);
    if (st.step() != SQLITE_ROW)
        return QVariant();
    return fromStorage(p->type, st.columnValue(0));
}

MigrationObject MigrationObject::link(const QString& name) const {
    if (!state_ || row_ < 0)
        return MigrationObject();
    QByteArray table;
    const Property* p = findProperty(state_, old_, className_, name, &table);
    if (!p || p->type != PropertyType::Link)
        return MigrationObject();
    const QVariant target = value(name);
    if (!target.isValid() || target.isNull())
        return MigrationObject();
    // The linked row must exist in the target's table of the same generation.
    MigrationObject linked(state_, old_, p->targetClass, target.toLongLong());
    QByteArray targetTable;
    if (!findProperty(state_, old_, p->targetClass, QString(), &targetTable) && targetTable.isEmpty())
        return MigrationObject();
    auto st = state_->conn->prepare("SELECT 1 FROM " + targetTable + " WHERE _id=?");
    if (!st.isValid())
        return MigrationObject();
    st.bindInt(1, target.toLongLong());
    return st.step() == SQLITE_ROW ? linked : MigrationObject();
}

bool MigrationObject::setValue(const QString& name, const QVariant& value) {
    if (!state_ || old_ || row_ < 0)
        return false;
    QByteArray table;
    const Property* p = findProperty(state_, false, className_, name, &table);
    if (!p || !p->isScalar())
        return false;
    bool ok = false;
    const QVariant stored = toStorage(p->type, value, p->optional, &ok);
    if (!ok)
        return false;
    auto st = state_->conn->prepare("UPDATE " + table + " SET " + quoted(name) + "=? WHERE _id=?");
    if (!st.isValid())
        return false;
    st.bind(1, stored);
    st.bindInt(2, row_);
    if (st.step() != SQLITE_DONE) {
        state_->error = state_->conn->lastError();
        return false;
    }
    return true;
}

quint64 Migration::oldSchemaVersion() const {
    return state_->oldVersion;
}
quint64 Migration::newSchemaVersion() const {
    return state_->newVersion;
}

void Migration::enumerateObjects(const QString& className,
                                 const std::function<void(const MigrationObject&, MigrationObject&)>& block) {
    if (!state_->oldClasses.contains(className))
        return;
    const bool existsNow = state_->newSchema->indexOf(className) >= 0;
    std::vector<qint64> rows;
    {
        auto st = state_->conn->prepare("SELECT _id FROM \"_old_" + classTable(className).mid(1) + " ORDER BY _id");
        if (!st.isValid()) {
            state_->error = state_->conn->lastError();
            return;
        }
        while (st.step() == SQLITE_ROW)
            rows.push_back(st.columnInt(0));
    }
    for (qint64 row : rows) {
        const MigrationObject oldObject(state_, true, className, row);
        MigrationObject newObject = existsNow ? MigrationObject(state_, false, className, row) : MigrationObject();
        block(oldObject, newObject);
    }
}

} // namespace nuvra::store
