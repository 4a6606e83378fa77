#include "support/keychain/FileKeychainBackend.h"

#include "platform/LogCategories.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace nuvra::testkeychain {

namespace {

const QString kSlotKey = QStringLiteral("slot");
const QString kSecretKey = QStringLiteral("secret");

KeychainResult failed(const QString& text) {
    return KeychainResult{KeychainResult::Status::Failed, {}, text};
}

} // namespace

FileKeychainBackend::FileKeychainBackend(QString filePath) : filePath_(std::move(filePath)) {
    if (filePath_.isEmpty())
        return;
    QFile file(filePath_);
    if (!file.open(QIODevice::ReadOnly))
        return;
    for (const QJsonValue& entry : QJsonDocument::fromJson(file.readAll()).array()) {
        const QJsonObject item = entry.toObject();
        items_.insert(item.value(kSlotKey).toString(),
                      QByteArray::fromBase64(item.value(kSecretKey).toString().toLatin1()));
    }
}

QString FileKeychainBackend::slot(const KeychainKey& key) {
    // A separator no service name holds keeps ("a", "b:c") and ("a:b", "c") apart.
    return key.service + QChar(0) + key.account;
}

bool FileKeychainBackend::saveLocked(const QHash<QString, QByteArray>& items) const {
    QJsonArray entries;
    for (auto it = items.begin(); it != items.end(); ++it)
        entries.append(QJsonObject{{kSlotKey, it.key()}, {kSecretKey, QString::fromLatin1(it.value().toBase64())}});
    QSaveFile file(filePath_);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcPlatform) << "cannot write the keychain file" << filePath_ << file.errorString();
        return false;
    }
    // The secrets are unprotected in it: only their owner may read them.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        qCWarning(lcPlatform) << "cannot make the keychain file private" << filePath_;
        return false;
    }
    file.write(QJsonDocument(entries).toJson(QJsonDocument::Compact));
    return file.commit();
}

void FileKeychainBackend::read(const KeychainKey& key, Done done) {
    KeychainResult result;
    {
        std::lock_guard lock(mutex_);
        auto it = items_.constFind(slot(key));
        if (it == items_.constEnd()) {
            result.status = KeychainResult::Status::NotFound;
        } else {
            result.status = KeychainResult::Status::Ok;
            result.secret = *it;
        }
    }
    done(std::move(result));
}

void FileKeychainBackend::write(const KeychainKey& key, const QByteArray& secret, Done done) {
    KeychainResult result{KeychainResult::Status::Ok, {}, {}};
    {
        std::lock_guard lock(mutex_);
        QHash<QString, QByteArray> next = items_;
        next.insert(slot(key), secret);
        if (saveLocked(next))
            items_ = std::move(next);
        else
            result = failed(QStringLiteral("the keychain file cannot be written"));
    }
    done(std::move(result));
}

void FileKeychainBackend::remove(const KeychainKey& key, Done done) {
    KeychainResult result{KeychainResult::Status::NotFound, {}, {}};
    {
        std::lock_guard lock(mutex_);
        QHash<QString, QByteArray> next = items_;
        if (next.remove(slot(key)) > 0) {
            if (saveLocked(next)) {
                items_ = std::move(next);
                result.status = KeychainResult::Status::Ok;
            } else {
                result = failed(QStringLiteral("the keychain file cannot be written"));
            }
        }
    }
    done(std::move(result));
}

} // namespace nuvra::testkeychain
