/*
 * Reads and writes a map of typed values as one JSON file. save() wraps the encoded entries under
 * a format marker, and load() uses that marker to choose between the typed decoder and
 * plainValue() for handwritten JSON. The status that load() returns separates a file that does not
 * exist from one that exists but cannot be used. loadKeepingUnreadableAside() builds on that: it
 * moves an unusable file away and tells the caller whether saving may go ahead. The object holds
 * just the path, so each call works on the file as it is at that moment.
 */
#include "platform/TypedValueFile.h"

#include "platform/LogCategories.h"
#include "platform/TypedValue.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <QSaveFile>

#include <cmath>

namespace nuvra::platform {

namespace {
const QString kFormatKey = QStringLiteral("format");
const QString kFormat = QStringLiteral("nuvra-typed-values-1");
const QString kValuesKey = QStringLiteral("values");

// A value as a person writes it in plain JSON: whole numbers read as integers, other numbers as
// doubles; null has no value.
std::optional<QVariant> plainValue(const QJsonValue& json) {
    switch (json.type()) {
    case QJsonValue::Bool: return QVariant(json.toBool());
    case QJsonValue::String: return QVariant(json.toString());
    case QJsonValue::Double: {
        const double d = json.toDouble();
        // Below 9.0e15, just under 2^53, a double holds each whole number exactly, so the cast
        // loses nothing: 360.0 becomes the integer 360, while 0.5 and 1e16 stay doubles.
        if (d == std::floor(d) && std::abs(d) < 9.0e15)
            return QVariant(static_cast<qlonglong>(d));
        return QVariant(d);
    }
    case QJsonValue::Array: {
        QVariantList list;
        for (const QJsonValue& item : json.toArray()) {
            // A null is dropped and later items move up: [1, null, 2] loads as a list of two.
            if (auto value = plainValue(item))
                list.append(*value);
        }
        return QVariant(list);
    }
    case QJsonValue::Object: {
        QVariantMap map;
        const QJsonObject object = json.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            // A key set to null is left out, so it reads as if it were not in the file.
            if (auto value = plainValue(it.value()))
                map.insert(it.key(), *value);
        }
        return QVariant(map);
    }
    default: return std::nullopt;
    }
}
} // namespace

TypedValueFile::TypedValueFile(QString path) : path_(std::move(path)) {}

TypedValueFile::Contents TypedValueFile::load() const {
    Contents contents;
    QFile file(path_);
    // A file that does not exist is no error: the status stays Missing and the map empty.
    if (!file.exists())
        return contents;
    // Set ahead of the checks so that both early returns below report it; it becomes Loaded only
    // once the entries have been read.
    contents.status = Status::Unreadable;
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcPlatform) << "cannot open" << path_ << file.errorString();
        return contents;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    const QJsonObject root = document.object();
    // Both tests are needed, because a top-level array parses without error but has no keys to
    // load.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qCWarning(lcPlatform) << "unreadable value file" << path_ << error.errorString();
        return contents;
    }
    // The marker must equal kFormat exactly. If kFormat changed, files saved before would be taken
    // for plain JSON and load as two entries named "format" and "values".
    if (root.value(kFormatKey).toString() != kFormat) {
        // Plain JSON, as a person writes it by hand.
        for (auto it = root.begin(); it != root.end(); ++it) {
            if (auto value = plainValue(it.value()))
                contents.values.insert(it.key(), *value);
        }
        contents.status = Status::Loaded;
        return contents;
    }
    const QJsonObject values = root.value(kValuesKey).toObject();
    for (auto it = values.begin(); it != values.end(); ++it) {
        // Unlike a bad element inside a container, a bad top-level entry costs only itself; the
        // rest still load. The next save() of the returned map drops it from the file.
        if (auto value = typedvalue::decode(it.value()))
            contents.values.insert(it.key(), *value);
        else
            qCWarning(lcPlatform) << "skipping undecodable entry" << it.key() << "in" << path_;
    }
    contents.status = Status::Loaded;
    return contents;
}

bool TypedValueFile::save(const QVariantMap& values) const {
    QJsonObject encoded;
    for (auto it = values.begin(); it != values.end(); ++it) {
        // A skipped entry does not make save() fail: the result tells whether the file was
        // written, not whether each value was.
        if (auto normal = typedvalue::normalize(it.value()))
            encoded.insert(it.key(), typedvalue::encode(*normal));
        else
            qCWarning(lcPlatform) << "not writing a value of unsupported kind under" << it.key();
    }
    QJsonObject root;
    root.insert(kFormatKey, kFormat);
    root.insert(kValuesKey, encoded);

    // The result is not checked because a folder that could not be made shows up as a failed
    // open() just below.
    QDir().mkpath(QFileInfo(path_).absolutePath());
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcPlatform) << "cannot write" << path_ << file.errorString();
        return false;
    }
    file.write(QJsonDocument(root).toJson(QJsonDocument::Compact));
    // QSaveFile remembers a failed write() and then refuses to commit, so this one check covers
    // both steps. Until it succeeds, the old file stays in place.
    if (!file.commit()) {
        qCWarning(lcPlatform) << "cannot commit" << path_ << file.errorString();
        return false;
    }
    return true;
}

TypedValueFile::Contents TypedValueFile::loadKeepingUnreadableAside(bool* writable) const {
    // keepAside() runs only for an unreadable file, thanks to the short-circuit below. After a
    // successful move the status still says Unreadable, so the caller can tell this from a first
    // start.
    Contents contents = load();
    *writable = contents.status != Status::Unreadable || !keepAside().isEmpty();
    return contents;
}

QString TypedValueFile::keepAside() const {
    const QString aside = path_ + QStringLiteral(".unreadable-") +
                          QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddTHHmmss"));
    // QFile::rename() does not replace an existing file, and the name is exact to the second, so a
    // second attempt within the same second fails rather than overwriting the first copy.
    if (!QFile::rename(path_, aside)) {
        qCWarning(lcPlatform) << "cannot keep the unreadable file" << path_ << "aside as" << aside;
        return {};
    }
    qCWarning(lcPlatform) << "kept the unreadable file" << path_ << "aside as" << aside
                          << "and went on with the defaults";
    return aside;
}

} // namespace nuvra::platform
