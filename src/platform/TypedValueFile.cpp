#include "platform/TypedValueFile.h"

#include "platform/LogCategories.h"
#include "platform/TypedValue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace nuvra::platform {

namespace {
const QString kFormatKey = QStringLiteral("format");
const QString kFormat = QStringLiteral("nuvra-typed-values-1");
const QString kValuesKey = QStringLiteral("values");
} // namespace

TypedValueFile::TypedValueFile(QString path) : path_(std::move(path)) {}

TypedValueFile::Contents TypedValueFile::load() const {
    Contents contents;
    QFile file(path_);
    if (!file.exists())
        return contents;
    contents.status = Status::Unreadable;
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcPlatform) << "cannot open" << path_ << file.errorString();
        return contents;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    const QJsonObject root = document.object();
    if (error.error != QJsonParseError::NoError || root.value(kFormatKey).toString() != kFormat) {
        qCWarning(lcPlatform) << "ignoring unreadable value file" << path_;
        return contents;
    }
    const QJsonObject values = root.value(kValuesKey).toObject();
    for (auto it = values.begin(); it != values.end(); ++it) {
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
        if (auto normal = typedvalue::normalize(it.value()))
            encoded.insert(it.key(), typedvalue::encode(*normal));
        else
            qCWarning(lcPlatform) << "not writing a value of unsupported kind under" << it.key();
    }
    QJsonObject root;
    root.insert(kFormatKey, kFormat);
    root.insert(kValuesKey, encoded);

    QDir().mkpath(QFileInfo(path_).absolutePath());
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcPlatform) << "cannot write" << path_ << file.errorString();
        return false;
    }
    file.write(QJsonDocument(root).toJson(QJsonDocument::Compact));
    if (!file.commit()) {
        qCWarning(lcPlatform) << "cannot commit" << path_ << file.errorString();
        return false;
    }
    return true;
}

} // namespace nuvra::platform
