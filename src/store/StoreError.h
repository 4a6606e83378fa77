#pragma once

#include <QString>

#include <optional>

struct sqlite3;

namespace nuvra::store {

// What went wrong in the store, in a form the application can show. Every failing store call
// hands one of these back; nothing in the store ends the process.
struct StoreError {
    enum class Kind {
        Open,        // the file cannot be opened, read or written
        Migration,   // the schema could not be brought up to date
        Schema,      // a class or property that the schema does not declare, or a newer file
        Write,       // a statement inside a write transaction failed
        Commit,      // the commit itself failed (disk full, I/O error)
        Transaction, // a write begun twice, or a write call outside a write
        Thread,      // a store object used on a thread other than its handle's
        Query,       // a predicate that does not parse or names an unknown property
        Block,       // the block given to a write reported a failure
    };
    // What the file or the disk suffers, when the failure says so.
    enum class Fault {
        None,         // nothing wrong with the file or the disk (or not known)
        Damaged,      // the file is not a store, or its pages are damaged
        DiskFull,     // no room left on the disk
        ReadOnly,     // the file system is read-only
        AccessDenied, // the file or its folder may not be written
        Io,           // the disk failed to read or write
    };
    Kind kind = Kind::Write;
    QString message;
    int code = 0;        // SQLite's extended result code, when SQLite failed
    int systemError = 0; // the system's errno behind it, when known

    static StoreError make(Kind kind, QString message, int code = 0, int systemError = 0) {
        return StoreError{kind, std::move(message), code, systemError};
    }
    Fault fault() const;
    // The system's errno SQLite kept on `db`, when it belongs to a failure with `code`: SQLite keeps
    // it for failures to open and I/O errors only, and keeps it past later failures of other kinds.
    static int systemErrorOf(::sqlite3* db, int code);
};

using MaybeError = std::optional<StoreError>;

} // namespace nuvra::store
