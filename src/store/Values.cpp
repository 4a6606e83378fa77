#include "store/RealmPrivate.h"

#include <QDateTime>

#include <atomic>

namespace nuvra::store {

QVariant toStorage(PropertyType type, const QVariant& value, bool optional, bool* ok) {
    *ok = true;
    const bool absent = !value.isValid() || value.isNull();
    switch (type) {
    case PropertyType::Text: {
        if (!absent && !value.canConvert<QString>())
            break;
        const QString s = absent ? QString() : value.toString();
        if (s.isNull())
            return optional ? QVariant() : QVariant(QString(QLatin1String("")));
        return s;
    }
    case PropertyType::Data: {
        const QByteArray b = absent ? QByteArray() : value.toByteArray();
        if (b.isNull())
            return optional ? QVariant() : QVariant(QByteArray(""));
        return b;
    }
    case PropertyType::Int:
    case PropertyType::Link: {
        if (absent) {
            if (optional || type == PropertyType::Link)
                return QVariant();
            break;
        }
        bool converted = false;
        const qlonglong v = value.toLongLong(&converted);
        if (!converted)
            break;
        return v;
    }
    case PropertyType::Bool:
        if (absent) {
            if (optional)
                return QVariant();
            break;
        }
        return qlonglong(value.toBool() ? 1 : 0);
    case PropertyType::Double: {
        if (absent) {
            if (optional)
                return QVariant();
            break;
        }
        bool converted = false;
        const double v = value.toDouble(&converted);
        if (!converted)
            break;
        return v;
    }
    case PropertyType::Date: {
        const QDateTime dt = absent ? QDateTime() : value.toDateTime();
        if (!dt.isValid()) {
            if (optional)
                return QVariant();
            break;
        }
        return qlonglong(dt.toMSecsSinceEpoch());
    }
    default: break;
    }
    *ok = false;
    return QVariant();
}

QVariant fromStorage(PropertyType type, const QVariant& stored) {
    if (!stored.isValid() || stored.isNull())
        return QVariant();
    switch (type) {
    case PropertyType::Text: return stored.toString();
    case PropertyType::Int:
    case PropertyType::Link: return stored.toLongLong();
    case PropertyType::Double: return stored.toDouble();
    case PropertyType::Bool: return stored.toLongLong() != 0;
    case PropertyType::Date: return QDateTime::fromMSecsSinceEpoch(stored.toLongLong(), Qt::UTC);
    case PropertyType::Data: return stored.toByteArray();
    default: return stored;
    }
}

quint64 nextObserverId() {
    static std::atomic<quint64> next{1};
    return next.fetch_add(1);
}

void ChangeLog::modified(int cls, qint64 row, int prop) {
    ClassChanges& c = classes[cls];
    c.modified[row] |= propBit(prop);
    c.propMask |= propBit(prop);
}

void ChangeLog::deleted(int cls, qint64 row) {
    ClassChanges& c = classes[cls];
    if (!c.inserted.remove(row))
        c.deleted.insert(row);
    c.modified.remove(row);
}

void ChangeLog::listChanged(int cls, int prop, qint64 owner) {
    lists.insert(qMakePair(listKey(cls, prop), owner));
    modified(cls, owner, prop);
}

void ChangeLog::listInserted(int cls, int prop, qint64 owner, qint64 pos, qint64 target) {
    listChanged(cls, prop, owner);
    ListOps& l = listOps[qMakePair(listKey(cls, prop), owner)];
    if (!l.reset)
        l.ops.push_back({true, pos, target});
}

void ChangeLog::listRemoved(int cls, int prop, qint64 owner, qint64 pos, qint64 target) {
    listChanged(cls, prop, owner);
    ListOps& l = listOps[qMakePair(listKey(cls, prop), owner)];
    if (!l.reset)
        l.ops.push_back({false, pos, target});
}

void ChangeLog::listReset(int cls, int prop, qint64 owner) {
    listChanged(cls, prop, owner);
    ListOps& l = listOps[qMakePair(listKey(cls, prop), owner)];
    l.reset = true;
    l.ops.clear();
}

void ChangeLog::merge(const ChangeLog& other) {
    for (auto it = other.classes.cbegin(); it != other.classes.cend(); ++it) {
        ClassChanges& c = classes[it.key()];
        const ClassChanges& o = it.value();
        for (qint64 r : o.inserted)
            c.inserted.insert(r);
        for (qint64 r : o.deleted) {
            if (!c.inserted.remove(r))
                c.deleted.insert(r);
            c.modified.remove(r);
        }
        for (auto m = o.modified.cbegin(); m != o.modified.cend(); ++m)
            c.modified[m.key()] |= m.value();
        c.propMask |= o.propMask;
    }
    for (const auto& l : other.lists)
        lists.insert(l);
    for (auto it = other.listOps.cbegin(); it != other.listOps.cend(); ++it) {
        ListOps& l = listOps[it.key()];
        if (l.reset)
            continue;
        if (it->reset) {
            l.reset = true;
            l.ops.clear();
        } else {
            l.ops.insert(l.ops.end(), it->ops.begin(), it->ops.end());
        }
    }
}

void ChangeLog::normalise() {
    for (auto it = classes.begin(); it != classes.end(); ++it) {
        ClassChanges& c = it.value();
        for (qint64 r : std::as_const(c.inserted))
            c.modified.remove(r);
    }
}

} // namespace nuvra::store
