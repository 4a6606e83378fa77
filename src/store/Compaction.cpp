#include "store/Compaction.h"

#include "store/RealmPrivate.h"

#include <chrono>
#include <thread>

namespace nuvra::store {

namespace {

// Pages moved and cut off per step: about a megabyte, a few milliseconds of work.
constexpr int kPagesPerStep = 256;

qint64 freePageCount(Connection* c, QString* error) {
    auto st = c->prepare("PRAGMA freelist_count", error);
    if (!st.isValid() || st.step() != SQLITE_ROW) {
        if (error && error->isEmpty())
            *error = c->lastError();
        return -1;
    }
    return st.columnInt(0);
}

// One step under the store's writer lock: cuts off up to kPagesPerStep free pages. Returns the
// number of free pages there were before it, or -1 with `error` set.
qint64 compactionStep(Core& core, Connection* c, QString* error) {
    std::lock_guard<std::mutex> lock(core.writeMutex);
    if (!c->exec("BEGIN IMMEDIATE", error))
        return -1;
    const qint64 free = freePageCount(c, error);
    const QByteArray vacuum = "PRAGMA incremental_vacuum(" + QByteArray::number(kPagesPerStep) + ")";
    if (free < 0 || (free > 0 && !c->exec(vacuum.constData(), error)) || !c->exec("COMMIT", error)) {
        c->exec("ROLLBACK");
        return -1;
    }
    return free;
}

// Copies the log into the file as far as no reader still needs it, without waiting for anyone;
// when nothing of the log is needed any more, also empties it.
void checkpoint(Connection* c) {
    sqlite3* db = c->db();
    int logFrames = 0, copied = 0;
    if (sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames, &copied) != SQLITE_OK ||
        copied < logFrames)
        return;
    sqlite3_busy_timeout(db, 0);
    sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    sqlite3_busy_timeout(db, Connection::kBusyTimeoutMs);
}

} // namespace

MaybeError compactStore(Realm& realm, const std::function<void(int step)>& afterStep) {
    RealmPrivate* d = realm.d_();
    if (!d->onThread())
        return StoreError::make(StoreError::Kind::Thread,
                                QStringLiteral("a compaction on another thread than its handle's"));
    if (d->inWrite)
        return StoreError::make(StoreError::Kind::Transaction, QStringLiteral("a compaction inside a write"));
    // This handle's snapshot must not hold the pages about to move.
    d->endRead();
    Core& core = *d->core;
    for (int step = 1;; ++step) {
        // A writer of another thread goes first; this one waits between steps, never a writer.
        while (core.writersWaiting.load() > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        QString message;
        const qint64 free = compactionStep(core, d->conn, &message);
        if (free < 0) {
            qCWarning(lcObjectStore).noquote() << "the store could not be compacted:" << message;
            return StoreError::make(StoreError::Kind::Write, message);
        }
        if (free == 0)
            break;
        if (afterStep)
            afterStep(step);
    }
    if (core.writersWaiting.load() == 0)
        checkpoint(d->conn);
    return std::nullopt;
}

} // namespace nuvra::store
