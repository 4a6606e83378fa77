#include "store/StoreError.h"

#include <sqlite3.h>

#include <cerrno>

namespace nuvra::store {

int StoreError::systemErrorOf(sqlite3* db, int code) {
    const int primary = code & 0xff;
    return db && (primary == SQLITE_CANTOPEN || primary == SQLITE_IOERR) ? sqlite3_system_errno(db) : 0;
}

StoreError::Fault StoreError::fault() const {
    // The system's own word first: SQLite reports a full disk or a read-only file system under
    // several codes (a failed open, a write refused, an I/O error).
    switch (systemError) {
    case ENOSPC:
    case EDQUOT: return Fault::DiskFull;
    case EROFS: return Fault::ReadOnly;
    case EACCES:
    case EPERM: return Fault::AccessDenied;
    default: break;
    }
    switch (code & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return Fault::Damaged;
    case SQLITE_FULL: return Fault::DiskFull;
    case SQLITE_READONLY: return Fault::ReadOnly;
    case SQLITE_PERM:
    case SQLITE_AUTH: return Fault::AccessDenied;
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR: return Fault::Io;
    default: return Fault::None;
    }
}

} // namespace nuvra::store
