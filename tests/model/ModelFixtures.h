/*
 * Loads JSON for the model tests, opens a store holding the model classes, and turns mapped
 * objects into something a test can compare. Fixture text goes from file to bytes to api::JSON,
 * and entitySummary or deepEqual then checks what the mapping made of it. StoreFolder sets the
 * process-wide default configuration when it is constructed, so it has to exist before open() or
 * other code asks for the default store.
 */
#pragma once

// Shared by the model tests: fixture files, store set-up, a summary of text entities and a deep
// comparison of objects.

#include "api/JSON.h"
#include "model/ModelSchema.h"
#include "store/List.h"
#include "store/Object.h"
#include "store/Realm.h"
#include "support/QStringPrinter.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Readable failures.
inline void PrintTo(const QDateTime& date, std::ostream* out) {
    *out << date.toString(Qt::ISODateWithMs).toStdString();
}

namespace nuvra::model::testing {

// Reads the file below the folder named by NUVRA_SOURCE_DIR, which therefore has to be set for the
// test run. A file that does not open is recorded as a failure and yields empty bytes; the test
// itself continues, because a fatal assertion cannot be used in a function that returns a value.
inline QByteArray fixtureBytes(const QString& name) {
    const QString path = qEnvironmentVariable("NUVRA_SOURCE_DIR") + QLatin1String("/tests/model/fixtures/") + name +
                         QLatin1String(".json");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "missing fixture " << path.toStdString();
    return file.readAll();
}

inline api::JSON fixture(const QString& name) {
    return api::JSON::fromData(fixtureBytes(name));
}

inline api::JSON jsonOf(const char* text) {
    return api::JSON::fromData(QByteArray(text));
}

// The text entities of a status, message or user in list order: links, hashtags, mentions, each
// with its range; with markShown, "*" marks one placed in the shown text.
template <class Owner>
QString entitySummary(const Owner& owner, bool markShown = true) {
    // A hashtag "ok" with range 11 to 14 that lies in the shown text becomes "#ok 11-14*"; with
    // markShown false it is "#ok 11-14" wherever it lies.
    const auto mark = [markShown](bool isDisplay) { return markShown && isDisplay ? QStringLiteral("*") : QString(); };
    QStringList parts;
    for (const auto& e : owner.urlEntities())
        parts << QStringLiteral("%1 %2-%3%4")
                     .arg(e.displayUrl())
                     .arg(e.start())
                     .arg(e.end())
                     .arg(mark(e.isDisplayEntity()));
    for (const auto& e : owner.hashtagEntities())
        parts << QStringLiteral("#%1 %2-%3%4").arg(e.text()).arg(e.start()).arg(e.end()).arg(mark(e.isDisplayEntity()));
    for (const auto& e : owner.userMentionEntities())
        parts << QStringLiteral("@%1 %2-%3%4")
                     .arg(e.screenName())
                     .arg(e.start())
                     .arg(e.end())
                     .arg(mark(e.isDisplayEntity()));
    return parts.join(QStringLiteral("; "));
}

// A fresh store file in its own folder, with every model class.
class StoreFolder {
public:
    StoreFolder() {
        store::Configuration configuration;
        configuration.path = dir_.filePath(QStringLiteral("default.realm"));
        configuration.schemaVersion = 16;
        configuration.classes = modelClasses();
        store::Realm::setDefaultConfiguration(configuration);
    }
    // Opens whatever the default configuration names at the time of the call, not a path kept by
    // this object. On failure the test is marked failed and a null handle is returned, so callers
    // check it before use.
    store::RealmRef open() {
        store::StoreError error;
        store::RealmRef realm = store::Realm::openDefault(&error);
        if (!realm)
            ADD_FAILURE() << "store does not open: " << error.message.toStdString();
        return realm;
    }
    QString path() const { return dir_.path(); }

private:
    // Deleted with its contents when the StoreFolder goes, so handles from open() should be
    // released before that.
    QTemporaryDir dir_;
};

// Dates keep their milliseconds, since two dates that differ only there would otherwise print
// alike in a failure message.
inline QString describeValue(const QVariant& value) {
    if (value.isNull())
        return QStringLiteral("(none)");
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime().toString(Qt::ISODateWithMs);
    return value.toString();
}

// Property by property through links and lists; `where` names the first difference.
inline bool deepEqual(const store::Object& a, const store::Object& b, QString* where, const QString& path = QString()) {
    // Two null objects are equal, which also ends the recursion at unset links. `where` is written
    // only when a difference is found, so it has to point to a string, and it keeps its old
    // content when the result is true.
    if (a.isNull() || b.isNull()) {
        if (a.isNull() == b.isNull())
            return true;
        *where = path + QLatin1String(": one side is empty");
        return false;
    }
    const store::ObjectSchema& schema = a.schema();
    if (schema.name() != b.schema().name()) {
        *where = path + QLatin1String(": classes differ");
        return false;
    }
    for (int i = 0; i < schema.propertyCount(); ++i) {
        const store::Property& property = schema.property(i);
        // The path grows with each step down, so a difference in the second media entity's url
        // would read like ".mediaEntities[1].url: a against b".
        const QString here = path + QLatin1Char('.') + property.name;
        switch (property.type) {
        // Back links lead to the objects that own this one, so following them would lead round in
        // a circle. Forward links are followed without a record of visited objects, so they must
        // form no cycle.
        case store::PropertyType::LinkingObjects: break;
        case store::PropertyType::Link:
            if (!deepEqual(a.link(i), b.link(i), where, here))
                return false;
            break;
        case store::PropertyType::List: {
            const store::List left = a.list(i);
            const store::List right = b.list(i);
            // Comparing the counts first keeps right.at(e) in range in the loop below.
            if (left.count() != right.count()) {
                *where = here + QStringLiteral(": %1 against %2 elements").arg(left.count()).arg(right.count());
                return false;
            }
            for (qsizetype e = 0; e < left.count(); ++e) {
                if (!deepEqual(left.at(e), right.at(e), where, here + QStringLiteral("[%1]").arg(e)))
                    return false;
            }
            break;
        }
        case store::PropertyType::ValueList:
            if (a.list(i).values() != b.list(i).values()) {
                *where = here + QLatin1String(": values differ");
                return false;
            }
            break;
        default: {
            const QVariant left = a.value(i);
            const QVariant right = b.value(i);
            // A null equals only another null, and the values are compared just when both sides
            // have one. Dates are compared as QDateTime, whose equality is about the moment in
            // time and not the time zone it is expressed in.
            const bool same = left.isNull() || right.isNull() ? left.isNull() == right.isNull()
                                                              : (property.type == store::PropertyType::Date
                                                                     ? left.toDateTime() == right.toDateTime()
                                                                     : left == right);
            if (!same) {
                *where = here + QLatin1String(": ") + describeValue(left) + QLatin1String(" against ") +
                         describeValue(right);
                return false;
            }
        }
        }
    }
    return true;
}

} // namespace nuvra::model::testing
