#pragma once

#include "store/StoreError.h"

#include <QString>

#include <functional>

struct sqlite3;

namespace nuvra::store {

// What a read or write of any thread found wrong with a store file or its disk, told to the
// application: a damaged file or a failing disk once per file for the life of the process, a full
// disk once until a write to that file succeeds again. Called on the thread that found it, outside
// the store's locks; `path` is the store file's.
using FaultHandler = std::function<void(const QString& path, const StoreError& error)>;

// Replaces the handler (none: faults are only logged). Any thread.
void setFaultHandler(FaultHandler handler);

// For the store's own code: a failure of SQLite on the connection `db`, reported when it is a fault
// of the file or the disk (Damaged, Io, DiskFull). Returns the error as it was read.
StoreError noteFailure(::sqlite3* db, int code, StoreError::Kind kind = StoreError::Kind::Open);
// A write to the file was committed: a full disk is reported again when it comes back.
void noteWriteCommitted(::sqlite3* db);

// While one lives, this thread's failures are not reported: opening a file reports its failure
// to its caller, which asks about the file itself.
class QuietFaults {
public:
    QuietFaults();
    ~QuietFaults();
    QuietFaults(const QuietFaults&) = delete;
    QuietFaults& operator=(const QuietFaults&) = delete;
};

} // namespace nuvra::store
