#pragma once

#include "platform/TypedValueFile.h"

#include <QDateTime>
#include <QVariant>

#include <mutex>
#include <optional>

namespace nuvra::platform {

// A store of settings: the standard suite of the application, or a named suite shared with
// companion processes. Each suite is one typed JSON file under the XDG config folder, rewritten
// atomically on every change, so each value keeps its kind.
//
// Reads are typed: a stored value of another kind reads as the registered default of the key
// when that has the asked kind, else as absent. Integers and doubles are one numeric kind to
// the number readers (an integer 360 reads as the double 360.0). Registered defaults live in
// memory only and never overwrite stored values. Safe to use from any thread.
class UserDefaults {
public:
    // Uses the given file (tests, or callers with their own location).
    explicit UserDefaults(const QString& filePath);
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    static UserDefaults& standard();
    // The suite of that name; one shared instance per name for the life of the process. The
    // name is only a key: it is encoded into a file name and cannot leave the suites folder.
    static UserDefaults& suite(const QString& name);
    static QString fileNameForSuite(const QString& name);

    // The stored value, else the registered one, else an invalid QVariant.
    QVariant object(const QString& key) const;

    std::optional<bool> boolValue(const QString& key) const;
    std::optional<qlonglong> integerValue(const QString& key) const;
    std::optional<double> doubleValue(const QString& key) const;
    std::optional<QString> stringValue(const QString& key) const;
    std::optional<QByteArray> dataValue(const QString& key) const;
    std::optional<QDateTime> dateValue(const QString& key) const;
    std::optional<QVariantList> arrayValue(const QString& key) const;
    std::optional<QVariantMap> dictionaryValue(const QString& key) const;

    // Stores value under key; an invalid QVariant removes the key. Returns false (and changes
    // nothing) for a value of no supported kind or when the file cannot be written.
    bool setValue(const QString& key, const QVariant& value);
    bool remove(const QString& key);
    bool contains(const QString& key) const; // stored, not registered

    // Adds in-memory defaults; later registrations replace earlier ones of the same key.
    // Returns false when some value is of no supported kind (the others are registered).
    bool registerDefaults(const QVariantMap& defaults);

    QString filePath() const { return file_.path(); }

private:
    QVariant typed(const QString& key, bool (*accepts)(const QVariant&)) const;
    bool storeLocked(const QVariantMap& next);

    TypedValueFile file_;
    mutable std::mutex mutex_;
    QVariantMap values_;
    QVariantMap registered_;
    bool readOnly_ = false;
};

} // namespace nuvra::platform
