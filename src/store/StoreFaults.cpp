/*
 * Turns SQLite failures into StoreErrors and tells one process-wide handler when a file is
 * damaged, failing or out of disk space. With a handler set, each path is reported once per group;
 * a committed write lets a full disk be reported again, while damage and I/O faults stay noted.
 * The error goes back to the caller either way.
 */
#include "store/StoreFaults.h"

#include "store/StoreLog.h"

#include <QMutex>
#include <QSet>

#include <sqlite3.h>

namespace nuvra::store {

namespace {

struct FaultState {
    QMutex mutex;
    FaultHandler handler;
    QSet<QString> broken; // files found damaged or failing
    QSet<QString> full;   // files whose last write found the disk full
};

FaultState& state() {
    static FaultState s;
    return s;
}

// A depth per thread, so QuietFaults scopes can nest and do not silence other threads.
thread_local int t_quiet = 0;

QString fileOf(sqlite3* db) {
    const char* name = sqlite3_db_filename(db, "main");
    return name ? QString::fromUtf8(name) : QString();
}

} // namespace

void setFaultHandler(FaultHandler handler) {
    QMutexLocker lock(&state().mutex);
    state().handler = std::move(handler);
}

StoreError noteFailure(sqlite3* db, int code, StoreError::Kind kind) {
    const int extended = db ? sqlite3_extended_errcode(db) : code;
    // The handle's code is used only if its low byte agrees with `code`: for 10, an extended 266
    // is kept, but a 5 from another failure is not.
    const int exact = (extended & 0xff) == (code & 0xff) ? extended : code;
    StoreError error =
        StoreError::make(kind, db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(code)),
                         exact, StoreError::systemErrorOf(db, exact));
    const StoreError::Fault fault = error.fault();
    if (t_quiet > 0 ||
        (fault != StoreError::Fault::Damaged && fault != StoreError::Fault::Io && fault != StoreError::Fault::DiskFull))
        return error;
    const QString path = fileOf(db);
    FaultHandler handler;
    {
        QMutexLocker lock(&state().mutex);
        QSet<QString>& reported = fault == StoreError::Fault::DiskFull ? state().full : state().broken;
        if (reported.contains(path))
            return error;
        // Copied under the lock and called after it is released, so the handler may itself call
        // into these functions without deadlock.
        handler = state().handler;
        // Without anyone to tell, the fault is told when it is found again.
        if (handler)
            reported.insert(path);
    }
    qCCritical(lcObjectStore).noquote() << "the store file" << path << "failed:" << error.message;
    if (handler)
        handler(path, error);
    return error;
}

QuietFaults::QuietFaults() {
    ++t_quiet;
}

QuietFaults::~QuietFaults() {
    --t_quiet;
}

void noteWriteCommitted(sqlite3* db) {
    QMutexLocker lock(&state().mutex);
    if (!state().full.isEmpty())
        state().full.remove(fileOf(db));
}

} // namespace nuvra::store
