/*
 * Turns a list of declared classes into the SQL that stores them, and into JSON and back.
 * Everything starts from buildSchemaInfo, which gives each class and property its index, its
 * quoted names and its statement texts; createStatements then only reads what was resolved there,
 * so it needs a ClassInfo from a successful build. The JSON side works on the class declarations
 * alone, and its two writers have to agree member for member. Ownership and default values are not
 * part of the JSON, so a schema read back carries neither.
 */
#include "store/SchemaSql.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringBuilder>

#include <algorithm>

namespace nuvra::store {

// Doubles each quote inside the name before wrapping it, so that any name stays one SQL
// identifier: a"b becomes "a""b".
QByteArray quoted(const QString& identifier) {
    QByteArray out = identifier.toUtf8();
    out.replace('"', "\"\"");
    return '"' % out % '"';
}

// The prefix goes inside the quotes and keeps class tables apart from list tables, which start
// with l_: class Video is stored in "c_Video".
QByteArray classTable(const QString& className) {
    return quoted(QLatin1String("c_") + className);
}

QByteArray listTable(const QString& className, const QString& property) {
    return quoted(QLatin1String("l_") + className + QLatin1Char('_') + property);
}

// Int, Bool, Date and Link share INTEGER: a date is kept as milliseconds and a link as the _id of
// its target. The list kinds would land there too, but createStatements asks only for stored
// columns.
const char* columnAffinity(PropertyType type) {
    switch (type) {
    case PropertyType::Text: return "TEXT";
    case PropertyType::Double: return "REAL";
    case PropertyType::Data: return "BLOB";
    default: return "INTEGER";
    }
}

// Works in three passes, because each needs the one before it finished for every class: names
// first, then properties with their statements, then the joined reads. Old contents of `info` are
// dropped at the start. On failure it returns at once with `error` set and `info` partly filled,
// so the result may be used only after true.
bool buildSchemaInfo(const QList<ClassRef>& classes, SchemaInfo* info, QString* error) {
    info->classes.clear();
    info->byName.clear();
    for (const ClassRef& c : classes) {
        if (info->byName.contains(c->name())) {
            *error = QStringLiteral("class %1 is declared twice").arg(c->name());
            return false;
        }
        ClassInfo ci;
        // The index is the class's position in `classes`; links, lists and inbound entries all
        // refer to a class by it.
        ci.index = int(info->classes.size());
        ci.schema = c;
        ci.name = c->name();
        ci.table = classTable(c->name());
        info->byName.insert(ci.name, ci.index);
        info->classes.push_back(std::move(ci));
    }
    // All classes are registered by now, so a property may name a class listed later, or its own.
    // The vector no longer grows, which keeps `ci` and other references into it valid. Inbound
    // entries are added to other classes along the way and are complete only when this loop ends.
    for (ClassInfo& ci : info->classes) {
        const ObjectSchema& s = *ci.schema;
        QByteArray columns, placeholders;
        ci.props.resize(s.propertyCount());
        for (int i = 0; i < s.propertyCount(); ++i) {
            const Property& p = s.property(i);
            PropInfo& pi = ci.props[i];
            pi.type = p.type;
            pi.optional = p.optional;
            pi.column = quoted(p.name);
            // For LinkingObjects targetClass holds the origin class, so the same lookup serves all
            // three kinds.
            if (p.type == PropertyType::Link || p.type == PropertyType::List ||
                p.type == PropertyType::LinkingObjects) {
                pi.target = info->indexOf(p.targetClass);
                if (pi.target < 0) {
                    *error = QStringLiteral("%1.%2 names the unknown class %3").arg(ci.name, p.name, p.targetClass);
                    return false;
                }
            }
            if (p.type == PropertyType::LinkingObjects) {
                // The origin's kind is read from its schema, not from its PropInfo, which may not
                // be filled yet when that class comes later. Text stands in for a missing
                // property, so that property() is not called with -1.
                pi.originProp = info->classes[pi.target].schema->indexOf(p.originProperty);
                const PropertyType originType = pi.originProp < 0
                                                    ? PropertyType::Text
                                                    : info->classes[pi.target].schema->property(pi.originProp).type;
                if (pi.originProp < 0 || (originType != PropertyType::Link && originType != PropertyType::List)) {
                    *error = QStringLiteral("%1.%2 names no link %3.%4")
                                 .arg(ci.name, p.name, p.targetClass, p.originProperty);
                    return false;
                }
            }
            if (p.type == PropertyType::List || p.type == PropertyType::ValueList) {
                pi.listTable = listTable(ci.name, p.name);
                ci.ownLists.push_back(i);
            }
            if (p.isStoredColumn()) {
                // rowColumn counts stored columns only, and columnProps maps back to the property.
                // For Text, List, Int the columns are 0 and 1, and columnProps is {0, 2}. Row
                // reads and inserts follow this order.
                pi.rowColumn = int(ci.columnProps.size());
                ci.columnProps.push_back(i);
                if (!columns.isEmpty()) {
                    columns += ',';
                    placeholders += ',';
                }
                columns += pi.column;
                placeholders += '?';
                // The same columns qualified with the alias t, for the joined reads below, where
                // the bare names could be ambiguous.
                ci.prefixedColumns += (ci.prefixedColumns.isEmpty() ? "t." : ", t.") % pi.column;
                pi.updateSql = "UPDATE " % ci.table % " SET " % pi.column % "=? WHERE _id=?";
            }
            if (p.type == PropertyType::Link) {
                // Tells the target which class and property point at it. Both holder statements
                // bind the target's _id, one to find the holders and one to clear their links.
                info->classes[pi.target].inboundLinks.emplace_back(ci.index, i);
                pi.selectHoldersSql = "SELECT _id FROM " % ci.table % " WHERE " % pi.column % "=?";
                pi.nullHoldersSql = "UPDATE " % ci.table % " SET " % pi.column % "=NULL WHERE " % pi.column % "=?";
            }
            if (p.type == PropertyType::List || p.type == PropertyType::ValueList) {
                // A list of objects keeps ids in a column called target, a list of plain values
                // keeps them in value. The two statements below that search by target therefore
                // fit object lists only.
                const QByteArray element = p.type == PropertyType::List ? "target" : "value";
                pi.listInsertSql = "INSERT INTO " % pi.listTable % "(owner, pos, " % element % ") VALUES(?, ?, ?)";
                pi.listSelectSql = "SELECT pos, " % element % " FROM " % pi.listTable % " WHERE owner=? ORDER BY pos";
                pi.listDeleteOwnerSql = "DELETE FROM " % pi.listTable % " WHERE owner=?";
                pi.listDeleteAtSql = "DELETE FROM " % pi.listTable % " WHERE owner=? AND pos=?";
                pi.listEntriesOfTargetSql = "SELECT owner, pos FROM " % pi.listTable % " WHERE target=?";
                // OFFSET counts entries, not positions, since deleting an entry by pos leaves a
                // gap. With positions 0, 5 and 9, offset 1 finds the entry at 5.
                pi.listEntryAtSql =
                    "SELECT pos, " % element % " FROM " % pi.listTable % " WHERE owner=? ORDER BY pos LIMIT 1 OFFSET ?";
                pi.listFirstPosSql = "SELECT pos FROM " % pi.listTable % " WHERE owner=? ORDER BY pos LIMIT 1";
                pi.listLastPosSql = "SELECT pos FROM " % pi.listTable % " WHERE owner=? ORDER BY pos DESC LIMIT 1";
                pi.listDeleteTargetSql = "DELETE FROM " % pi.listTable % " WHERE target=?";
            }
            if (p.type == PropertyType::List)
                info->classes[pi.target].inboundLists.emplace_back(ci.index, i);
        }
        // A class made up only of lists and inverses has no columns to name. Selecting _id still
        // shows whether the row exists, and the insert needs DEFAULT VALUES because SQL allows no
        // empty column list.
        ci.selectRowSql =
            "SELECT " % (columns.isEmpty() ? QByteArray("_id") : columns) % " FROM " % ci.table % " WHERE _id=?";
        ci.insertSql = columns.isEmpty()
                           ? QByteArray("INSERT INTO " % ci.table % " DEFAULT VALUES")
                           : QByteArray("INSERT INTO " % ci.table % "(" % columns % ") VALUES(" % placeholders % ")");
        ci.deleteSql = "DELETE FROM " % ci.table % " WHERE _id=?";
        // Without a primary key pkLookupSql stays empty.
        if (s.primaryKeyIndex() >= 0)
            ci.pkLookupSql = "SELECT _id FROM " % ci.table % " WHERE " % ci.props[s.primaryKeyIndex()].column % "=?";
    }
    // Runs apart from the loop above because it reads the target's columns and inbound links,
    // which are settled only once every class has been through it.
    for (ClassInfo& ci : info->classes) {
        ci.withLinksColumns = ci.prefixedColumns;
        int nextLinkedColumn = int(ci.columnProps.size());
        for (int i = 0; i < ci.schema->propertyCount(); ++i) {
            const Property& p = ci.schema->property(i);
            PropInfo& pi = ci.props[size_t(i)];
            const ClassInfo* target = pi.target >= 0 ? &info->classes[size_t(pi.target)] : nullptr;
            // Owned links are read together with their holder, one level deep. A link to the class
            // itself is left out, as is a class without columns on either side.
            if (p.type == PropertyType::Link && p.ownership == Ownership::Owned && target && target != &ci &&
                !ci.prefixedColumns.isEmpty() && !target->prefixedColumns.isEmpty()) {
                // The alias is numbered before the entry is added, so the first joined target is
                // w0.
                const QByteArray alias = "w" % QByteArray::number(ci.linkedReads.size());
                ci.linkedReads.push_back({target->index, nextLinkedColumn});
                // Each target takes one column for its _id plus its own columns. If the holder has
                // 3 columns and the first target 2, that target starts at column 3 and the next
                // one at 6. The select list below must keep this order.
                nextLinkedColumn += 1 + int(target->columnProps.size());
                // LEFT JOIN keeps the holder's row when the link is null; the alias's _id then
                // reads as NULL.
                ci.withLinksJoins +=
                    " LEFT JOIN " % target->table % ' ' % alias % " ON " % alias % "._id=t." % pi.column;
                ci.withLinksColumns += ", " % alias % "._id";
                for (int column : target->columnProps)
                    ci.withLinksColumns += ", " % alias % '.' % target->props[size_t(column)].column;
            }
            // Parts of their owner (entities, video variants): owned through the list and never
            // linked to, so the list is as short as the owner's parts are.
            if (p.type != PropertyType::List || p.ownership != Ownership::Owned || !target ||
                target->prefixedColumns.isEmpty() || !target->inboundLinks.empty())
                continue;
            // Here t is the target's table, which is why its prefixed columns fit. An entry whose
            // target row is gone still comes back, with l.target set and t._id NULL.
            pi.listSelectRowsSql = "SELECT l.pos, l.target, t._id, " % target->prefixedColumns % " FROM " %
                                   pi.listTable % " l LEFT JOIN " % target->table %
                                   " t ON t._id=l.target WHERE l.owner=? ORDER BY l.pos";
            QByteArray owners;
            // Builds ?1,?2,?3 and so on, one slot per owner. A slot left NULL matches no owner, so
            // a smaller group can use the same statement; SQLite keeps bindings across a reset, so
            // slots from a larger group must be cleared.
            for (int n = 1; n <= kOwnersReadTogether; ++n)
                owners += (n > 1 ? ",?" : "?") % QByteArray::number(n);
            // Sorting by owner first keeps each owner's entries together and in list order. Owners
            // come back by id, not in the order they were bound.
            pi.listSelectRowsOfOwnersSql = "SELECT l.owner, l.pos, l.target, t._id, " % target->prefixedColumns %
                                           " FROM " % pi.listTable % " l LEFT JOIN " % target->table %
                                           " t ON t._id=l.target WHERE l.owner IN (" % owners %
                                           ") ORDER BY l.owner, l.pos";
        }
    }
    return true;
}

// The statements must run in the order returned, as each index follows the table it is built on.
QList<QByteArray> createStatements(const ClassInfo& ci) {
    QList<QByteArray> out;
    // AUTOINCREMENT keeps SQLite from handing out the id of a deleted row again, so a leftover id
    // cannot come to mean a new object.
    QByteArray table = "CREATE TABLE " + ci.table + "(_id INTEGER PRIMARY KEY AUTOINCREMENT";
    const ObjectSchema& s = *ci.schema;
    for (int i = 0; i < s.propertyCount(); ++i) {
        const Property& p = s.property(i);
        if (p.isStoredColumn())
            table += ", " + ci.props[i].column + ' ' + columnAffinity(p.type);
    }
    table += ')';
    out << table;
    for (int i = 0; i < s.propertyCount(); ++i) {
        const Property& p = s.property(i);
        const QByteArray indexName = quoted(QStringLiteral("ix_%1_%2").arg(ci.name, p.name));
        // The primary key gets the unique index alone, even if it is also marked indexed. Links
        // are indexed without being asked, because finding the holders of a target searches by
        // that column.
        if (i == s.primaryKeyIndex())
            out << "CREATE UNIQUE INDEX " + indexName + " ON " + ci.table + "(" + ci.props[i].column + ")";
        else if (p.type == PropertyType::Link || (p.indexed && p.isStoredColumn()))
            out << "CREATE INDEX " + indexName + " ON " + ci.table + "(" + ci.props[i].column + ")";
        if (p.type == PropertyType::List) {
            // Keyed by owner and pos without a rowid, the table itself is stored in list order, so
            // reading one owner's list needs no sort. Searching by target cannot use that key and
            // gets its own index.
            out << "CREATE TABLE " + ci.props[i].listTable +
                       "(owner INTEGER NOT NULL, pos INTEGER NOT NULL, target INTEGER NOT NULL, PRIMARY KEY(owner, "
                       "pos)) WITHOUT ROWID";
            out << "CREATE INDEX " + quoted(QStringLiteral("lx_%1_%2").arg(ci.name, p.name)) + " ON " +
                       ci.props[i].listTable + "(target)";
        } else if (p.type == PropertyType::ValueList) {
            // The value column has no declared type, so SQLite keeps each value in the form it was
            // bound in instead of converting it.
            out << "CREATE TABLE " + ci.props[i].listTable +
                       "(owner INTEGER NOT NULL, pos INTEGER NOT NULL, value, PRIMARY KEY(owner, pos)) WITHOUT ROWID";
        }
    }
    return out;
}

// Target, element, origin and indexed are written only when they apply. A member added here must
// also be added to schemaJsonText, or the two texts no longer match.
QJsonArray schemaToJson(const QList<ClassRef>& classes) {
    QJsonArray out;
    for (const ClassRef& c : classes) {
        QJsonArray props;
        for (const Property& p : c->properties()) {
            QJsonObject o{{QStringLiteral("name"), p.name},
                          {QStringLiteral("type"), propertyTypeName(p.type)},
                          {QStringLiteral("optional"), p.optional}};
            if (!p.targetClass.isEmpty())
                o.insert(QStringLiteral("target"), p.targetClass);
            if (p.type == PropertyType::ValueList)
                o.insert(QStringLiteral("element"), propertyTypeName(p.elementType));
            if (!p.originProperty.isEmpty())
                o.insert(QStringLiteral("origin"), p.originProperty);
            if (p.indexed)
                o.insert(QStringLiteral("indexed"), true);
            props.append(o);
        }
        out.append(QJsonObject{{QStringLiteral("name"), c->name()},
                               {QStringLiteral("primaryKey"), c->primaryKey()},
                               {QStringLiteral("properties"), props}});
    }
    return out;
}

namespace {

// A JSON string as QJsonDocument writes it: names of plain printable ASCII directly, anything
// else (quotes, escapes, control or non-ASCII characters) through Qt's writer.
void appendJsonString(QByteArray& out, const QString& text) {
    const bool plain = std::all_of(text.begin(), text.end(), [](QChar c) {
        return c.unicode() >= 0x20 && c.unicode() < 0x7f && c != u'"' && c != u'\\';
    });
    if (plain) {
        out += '"';
        out += text.toLatin1();
        out += '"';
        return;
    }
    // The text is wrapped in an array to make a whole document, then the two brackets are cut off:
    // ["é"] leaves "é" with its quotes.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    out += array.mid(1, array.size() - 2);
}

// A member of an object; the members go in the order of their names, as Qt writes them.
void appendMember(QByteArray& out, const char* name, bool first) {
    // Ends after the colon, so the caller must append the value next. The name is written without
    // escaping and has to be a plain literal.
    if (!first)
        out += ',';
    out += '"';
    out += name;
    out += "\":";
}

} // namespace

// Members are placed by hand in the sorted order QJsonObject uses, so a new one must go in at its
// alphabetical place: element, indexed, name, optional, origin, target, type.
QByteArray schemaJsonText(const QList<ClassRef>& classes) {
    QByteArray out;
    out.reserve(256 * classes.size());
    out += '[';
    for (qsizetype i = 0; i < classes.size(); ++i) {
        const ClassRef& c = classes[i];
        if (i > 0)
            out += ',';
        out += '{';
        appendMember(out, "name", true);
        appendJsonString(out, c->name());
        appendMember(out, "primaryKey", false);
        appendJsonString(out, c->primaryKey());
        appendMember(out, "properties", false);
        out += '[';
        bool firstProperty = true;
        for (const Property& p : c->properties()) {
            if (!firstProperty)
                out += ',';
            firstProperty = false;
            out += '{';
            // Only element and indexed can come before name, which is always written; from there
            // on a comma is always due.
            bool first = true;
            if (p.type == PropertyType::ValueList) {
                appendMember(out, "element", first);
                appendJsonString(out, propertyTypeName(p.elementType));
                first = false;
            }
            if (p.indexed) {
                appendMember(out, "indexed", first);
                out += "true";
                first = false;
            }
            appendMember(out, "name", first);
            appendJsonString(out, p.name);
            appendMember(out, "optional", false);
            out += p.optional ? "true" : "false";
            if (!p.originProperty.isEmpty()) {
                appendMember(out, "origin", false);
                appendJsonString(out, p.originProperty);
            }
            if (!p.targetClass.isEmpty()) {
                appendMember(out, "target", false);
                appendJsonString(out, p.targetClass);
            }
            appendMember(out, "type", false);
            appendJsonString(out, propertyTypeName(p.type));
            out += '}';
        }
        out += "]}";
    }
    out += ']';
    return out;
}

// Members the writer left out read as an empty string or false, which matches why they were left
// out. The classes are built directly and not declared, so they do not replace the process's own.
QList<ClassRef> schemaFromJson(const QJsonArray& json) {
    QList<ClassRef> out;
    for (const QJsonValue& cv : json) {
        const QJsonObject c = cv.toObject();
        QList<Property> props;
        for (const QJsonValue& pv : c.value(QStringLiteral("properties")).toArray()) {
            const QJsonObject o = pv.toObject();
            Property p;
            p.name = o.value(QStringLiteral("name")).toString();
            propertyTypeFromName(o.value(QStringLiteral("type")).toString(), &p.type);
            p.optional = o.value(QStringLiteral("optional")).toBool();
            p.targetClass = o.value(QStringLiteral("target")).toString();
            // Only value lists carry an element; for other kinds elementType keeps its default.
            if (o.contains(QStringLiteral("element")))
                propertyTypeFromName(o.value(QStringLiteral("element")).toString(), &p.elementType);
            p.originProperty = o.value(QStringLiteral("origin")).toString();
            p.indexed = o.value(QStringLiteral("indexed")).toBool();
            props.append(p);
        }
        out.append(std::make_shared<const ObjectSchema>(c.value(QStringLiteral("name")).toString(), props,
                                                        c.value(QStringLiteral("primaryKey")).toString()));
    }
    return out;
}

} // namespace nuvra::store
