#include "model/StoreCompaction.h"

#include "platform/LogCategories.h"

#include <QFile>

#include <sqlite3.h>

namespace nuvra::model {

namespace {

constexpr int kBusyTimeoutMs = 10000;

bool exec(sqlite3* db, const char* sql) {
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        qCWarning(lcModel).noquote() << "store compaction:" << sql << "failed:" << (message ? message : sqlite3_errstr(rc));
        sqlite3_free(message);
        return false;
    }
    return true;
}

}  // namespace

bool compactStoreFile(const QString& path) {
    if (!QFile::exists(path))
        return false;
    sqlite3* db = nullptr;
    const QByteArray native = QFile::encodeName(path);
    if (sqlite3_open_v2(native.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        qCWarning(lcModel).noquote() << "store compaction: cannot open the store:" << sqlite3_errmsg(db);
        sqlite3_close(db);
        return false;
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    const bool ok = exec(db, "VACUUM") && exec(db, "PRAGMA wal_checkpoint(TRUNCATE)");
    sqlite3_close(db);
    return ok;
}

}  // namespace nuvra::model
