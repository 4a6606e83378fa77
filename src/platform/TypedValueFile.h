#pragma once

#include <QString>
#include <QVariantMap>

namespace nuvra::platform {

// A file holding a map of typed values (see TypedValue.h) as JSON. save() replaces the file
// atomically through QSaveFile: after a crash at any moment the file is the old one or the
// new one, never a mix.
class TypedValueFile {
public:
    explicit TypedValueFile(QString path);

    enum class Status { Loaded, Missing, Unreadable };
    struct Contents {
        Status status = Status::Missing;
        QVariantMap values; // entries that do not decode are left out
    };

    Contents load() const;
    bool save(const QVariantMap& values) const;

    const QString& path() const { return path_; }

private:
    QString path_;
};

} // namespace nuvra::platform
