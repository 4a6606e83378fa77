/*
 * Keeps settings in two in-memory maps: stored values, which mirror a file, and registered
 * defaults, which are never saved. The typed readers go through typed(), which tries the stored
 * map first and then the registered one, accepting only a value of the asked kind. Changes are
 * normalized, applied to a copy of the stored map and handed to storeLocked(), which saves before
 * it adopts them. One mutex per store guards both maps; it is not recursive, so a method that
 * holds it must not call another that locks.
 */
#include "platform/UserDefaults.h"

#include "platform/LogCategories.h"
#include "platform/TypedValue.h"

#include <QStandardPaths>
#include <QUrl>

#include <map>
#include <memory>

namespace nuvra::platform {

namespace {

using typedvalue::Kind;

bool isKind(const QVariant& value, Kind kind) {
    return typedvalue::kindOf(value) == kind;
}
// Lets the number readers accept either kind, so a whole number typed by hand still serves a
// setting read as a double.
bool isNumber(const QVariant& value) {
    return isKind(value, Kind::Integer) || isKind(value, Kind::Double);
}

QString configFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

} // namespace

UserDefaults::UserDefaults(const QString& filePath) : file_(filePath) {
    bool writable = true;
    // After an unreadable file this map is empty, so reads fall back to the registered defaults.
    values_ = file_.loadKeepingUnreadableAside(&writable).values;
    readOnly_ = !writable; // never overwrite a file we could neither read nor move
}

UserDefaults& UserDefaults::standard() {
    // Built on first use; C++ makes that initialization happen once even when several threads
    // arrive together.
    static UserDefaults defaults(configFolder() + QStringLiteral("/defaults.json"));
    return defaults;
}

QString UserDefaults::fileNameForSuite(const QString& name) {
    // Percent-encode everything but letters, digits, "-", "." and "_"; a leading "." too, so
    // no name can become "..", a hidden file or a path.
    QByteArray encoded = QUrl::toPercentEncoding(name, QByteArray(), QByteArrayLiteral("~"));
    // The added "%" cannot clash with another name, since the encoder follows each "%" with two
    // hex digits. An empty name gives "%.json", ".." gives "%...json", and "a/b" needs no prefix
    // as "a%2Fb.json".
    if (encoded.isEmpty() || encoded.startsWith('.'))
        encoded.prepend("%");
    return QString::fromLatin1(encoded) + QStringLiteral(".json");
}

UserDefaults& UserDefaults::suite(const QString& name) {
    static std::mutex mutex;
    static std::map<QString, std::unique_ptr<UserDefaults>> suites;
    // Held while a new suite loads its file, so two threads asking for the same name cannot build
    // two stores that would overwrite each other's changes.
    std::lock_guard lock(mutex);
    // The map owns each store through a pointer and never erases one, so the returned reference
    // stays valid as more suites are added.
    auto& slot = suites[name];
    if (!slot)
        slot = std::make_unique<UserDefaults>(configFolder() + QStringLiteral("/suites/") + fileNameForSuite(name));
    return *slot;
}

QVariant UserDefaults::object(const QString& key) const {
    std::lock_guard lock(mutex_);
    // No kind is checked here, so a stored value hides the registered one even where a typed
    // reader would pass over it.
    auto it = values_.constFind(key);
    if (it != values_.constEnd())
        return *it;
    return registered_.value(key);
}

// An invalid QVariant means that neither map had a fitting value. With the string "360" stored and
// the integer 60 registered, integerValue() gets 60. The accepts function runs under the lock, so
// it must not call back into this store.
QVariant UserDefaults::typed(const QString& key, bool (*accepts)(const QVariant&)) const {
    std::lock_guard lock(mutex_);
    auto stored = values_.constFind(key);
    if (stored != values_.constEnd() && accepts(*stored))
        return *stored;
    auto registered = registered_.constFind(key);
    if (registered != registered_.constEnd() && accepts(*registered))
        return *registered;
    return {};
}

std::optional<bool> UserDefaults::boolValue(const QString& key) const {
    // Numbers do not count as booleans: a stored 1 falls through to the registered default, or to
    // nullopt.
    const QVariant v = typed(key, [](const QVariant& x) { return isKind(x, Kind::Bool); });
    return v.isValid() ? std::optional<bool>(v.toBool()) : std::nullopt;
}

std::optional<qlonglong> UserDefaults::integerValue(const QString& key) const {
    const QVariant v = typed(key, isNumber);
    if (!v.isValid())
        return std::nullopt;
    if (isKind(v, Kind::Integer))
        return v.toLongLong();
    // The cast below drops the fraction toward zero: 2.7 gives 2 and -2.7 gives -2. The bounds lie
    // just inside the 64-bit range, as casting a double beyond it is undefined. A stored double
    // that fails them gives nullopt, even if a usable default is registered.
    const double d = v.toDouble();
    if (!(d >= -9.2e18 && d <= 9.2e18)) // NaN and out-of-range doubles have no integer value
        return std::nullopt;
    return static_cast<qlonglong>(d);
}

std::optional<double> UserDefaults::doubleValue(const QString& key) const {
    const QVariant v = typed(key, isNumber);
    return v.isValid() ? std::optional<double>(v.toDouble()) : std::nullopt;
}

std::optional<QString> UserDefaults::stringValue(const QString& key) const {
    const QVariant v = typed(key, [](const QVariant& x) { return isKind(x, Kind::String); });
    // An empty string is still a valid QVariant, so it comes back as a present, empty value and
    // not as nullopt.
    return v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt;
}

std::optional<QByteArray> UserDefaults::dataValue(const QString& key) const {
    const QVariant v = typed(key, [](const QVariant& x) { return isKind(x, Kind::Data); });
    return v.isValid() ? std::optional<QByteArray>(v.toByteArray()) : std::nullopt;
}

std::optional<QDateTime> UserDefaults::dateValue(const QString& key) const {
    const QVariant v = typed(key, [](const QVariant& x) { return isKind(x, Kind::Date); });
    return v.isValid() ? std::optional<QDateTime>(v.toDateTime()) : std::nullopt;
}

std::optional<QVariantList> UserDefaults::arrayValue(const QString& key) const {
    const QVariant v = typed(key, [](const QVariant& x) { return isKind(x, Kind::Array); });
    return v.isValid() ? std::optional<QVariantList>(v.toList()) : std::nullopt;
}

std::optional<QVariantMap> UserDefaults::dictionaryValue(const QString& key) const {
    const QVariant v = typed(key, [](const QVariant& x) { return isKind(x, Kind::Dictionary); });
    return v.isValid() ? std::optional<QVariantMap>(v.toMap()) : std::nullopt;
}

bool UserDefaults::setValue(const QString& key, const QVariant& value) {
    // Must come before the lock below, because remove() takes the same mutex and would deadlock.
    if (!value.isValid())
        return remove(key);
    auto normal = typedvalue::normalize(value);
    if (!normal) {
        qCWarning(lcPlatform) << "refusing a value of unsupported kind for" << key << value.metaType().name();
        return false;
    }
    std::lock_guard lock(mutex_);
    // The same value again writes nothing: each save syncs the file to disk, and a window saves its
    // state on every launch.
    // (Compared as written, which keeps the kinds: true and 1 are equal QVariants.)
    if (const auto stored = values_.constFind(key);
        stored != values_.constEnd() && typedvalue::encode(*stored) == typedvalue::encode(*normal))
        return true;
    // Working on a copy leaves values_ untouched if the save fails.
    QVariantMap next = values_;
    next.insert(key, *normal);
    return storeLocked(next);
}

bool UserDefaults::remove(const QString& key) {
    std::lock_guard lock(mutex_);
    // Removing a key that is not stored counts as success and writes nothing. A registered default
    // for the key stays and shows through afterwards.
    if (!values_.contains(key))
        return true;
    QVariantMap next = values_;
    next.remove(key);
    return storeLocked(next);
}

bool UserDefaults::contains(const QString& key) const {
    std::lock_guard lock(mutex_);
    return values_.contains(key);
}

bool UserDefaults::registerDefaults(const QVariantMap& defaults) {
    bool allAccepted = true;
    // Held for the whole loop, so another thread sees either none or all of the accepted defaults.
    std::lock_guard lock(mutex_);
    for (auto it = defaults.begin(); it != defaults.end(); ++it) {
        if (auto normal = typedvalue::normalize(it.value())) {
            registered_.insert(it.key(), *normal);
        } else {
            qCWarning(lcPlatform) << "refusing a registered default of unsupported kind for" << it.key();
            allAccepted = false;
        }
    }
    return allAccepted;
}

// Writes first and adopts the new values only when the file took them, so memory and disk
// never disagree. Called with m_mutex held, which also keeps writes in order.
bool UserDefaults::storeLocked(const QVariantMap& next) {
    // The order matters: a read-only store stops before save(), which would replace the file left
    // in place.
    if (readOnly_ || !file_.save(next))
        return false;
    values_ = next;
    return true;
}

} // namespace nuvra::platform
