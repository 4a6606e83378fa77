#pragma once

#include <QString>
#include <QVariantMap>

namespace nuvra::platform {

// A file holding a map of typed values (see TypedValue.h) as JSON. A file of plain JSON (an
// object of strings, numbers, booleans, arrays and objects, as a person writes it) loads too;
// it is written back in the typed form. save() replaces the file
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
    // load(), and a file that is there but unreadable renamed out of the way (keepAside) before
    // anything is saved over it. `writable` is false when such a file could not be moved: nothing
    // may then be saved over it.
    Contents loadKeepingUnreadableAside(bool* writable) const;
    bool save(const QVariantMap& values) const;
    // Renames an unreadable file out of the way, so that the next save does not replace what a
    // person may still want; returns the new name, or empty when it could not be renamed.
    QString keepAside() const;

    const QString& path() const { return path_; }

private:
    QString path_;
};

} // namespace nuvra::platform
