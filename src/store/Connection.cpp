#include "store/Connection.h"

#include "store/StoreFaults.h"
#include "store/StringFunctions.h"

#include <QDateTime>

namespace nuvra::store {

Connection::Statement::~Statement() {
    if (!s_)
        return;
    if (owned_) {
        sqlite3_finalize(s_);
    } else {
        sqlite3_reset(s_);
        if (busy_)
            *busy_ = false;
    }
}

int Connection::Statement::step() {
    const int rc = sqlite3_step(s_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        noteFailure(sqlite3_db_handle(s_), rc);
    return rc;
}

void Connection::Statement::bindText(int index, const QString& value) {
    const QByteArray utf8 = value.toUtf8();
    sqlite3_bind_text(s_, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void Connection::Statement::bind(int index, const QVariant& value) {
    if (value.isNull() && value.typeId() != QMetaType::QString && value.typeId() != QMetaType::QByteArray) {
        sqlite3_bind_null(s_, index);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::QString:
        if (value.toString().isNull())
            sqlite3_bind_null(s_, index);
        else
            bindText(index, value.toString());
        break;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        if (bytes.isNull())
            sqlite3_bind_null(s_, index);
        else
            sqlite3_bind_blob(s_, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        break;
    }
    case QMetaType::Double:
    case QMetaType::Float: sqlite3_bind_double(s_, index, value.toDouble()); break;
    case QMetaType::Bool: sqlite3_bind_int64(s_, index, value.toBool() ? 1 : 0); break;
    case QMetaType::QDateTime: sqlite3_bind_int64(s_, index, value.toDateTime().toMSecsSinceEpoch()); break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort: sqlite3_bind_int64(s_, index, value.toLongLong()); break;
    default: bindText(index, value.toString()); break;
    }
}

QString Connection::Statement::columnText(int column) const {
    if (sqlite3_column_type(s_, column) == SQLITE_NULL)
        return QString();
    // As bytes: as text, SQLite would first copy it to end it with a NUL.
    const auto* text = static_cast<const char*>(sqlite3_column_blob(s_, column));
    const int size = sqlite3_column_bytes(s_, column);
    return size == 0 ? QString(QLatin1String("")) : QString::fromUtf8(text, size);
}

QVariant Connection::Statement::columnValue(int column) const {
    switch (sqlite3_column_type(s_, column)) {
    case SQLITE_INTEGER: return qlonglong(sqlite3_column_int64(s_, column));
    case SQLITE_FLOAT: return sqlite3_column_double(s_, column);
    case SQLITE_TEXT: return columnText(column);
    case SQLITE_BLOB: {
        const void* blob = sqlite3_column_blob(s_, column);
        return QByteArray(static_cast<const char*>(blob), sqlite3_column_bytes(s_, column));
    }
    default: return QVariant();
    }
}

Connection::~Connection() {
    for (Cached* c : std::as_const(cache_)) {
        sqlite3_finalize(c->stmt);
        delete c;
    }
    if (db_)
        sqlite3_close_v2(db_);
}

Connection* Connection::open(const QString& path, QString* error, StoreError* failure) {
    // SQLite counts every allocation under a process-wide lock unless told not to; nothing here
    // asks for the counts. Only possible before SQLite's first use in the process.
    static const bool kMemoryCountsOff = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    Q_UNUSED(kMemoryCountsOff);
    auto* c = new Connection;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &c->db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        const StoreError why = noteFailure(c->db_, rc);
        if (error)
            *error = why.message;
        if (failure)
            *failure = why;
        delete c;
        return nullptr;
    }
    sqlite3_extended_result_codes(c->db_, 1);
    sqlite3_busy_timeout(c->db_, kBusyTimeoutMs);
    // FULL with WAL: each commit syncs the log, so a committed write survives a killed process
    // and a power loss.
    // Each connection keeps at most 4 MB of the file's pages: 16 MB filled up with the file as it grew
    // (the main window's whole store after an hour) and wrote and read no faster, the system
    // keeping the file's pages anyway.
    // Pages are read with read(), not through a memory mapping: a mapped page that the file no longer
    // holds (a file cut short under the running program) kills the process with SIGBUS, where a read
    // comes back as an error. The mapping saved nothing measurable on the store's reads.
    if (!c->exec("PRAGMA synchronous=FULL", error) || !c->exec("PRAGMA foreign_keys=OFF", error) ||
        !c->exec("PRAGMA temp_store=MEMORY", error) || !c->exec("PRAGMA cache_size=-4000", error) ||
        !c->exec("PRAGMA mmap_size=0", error)
        // The log is copied into the file once it holds 16 MB rather than SQLite's 4 MB: the pages
        // every commit touches (the ends of tables and indexes, the top of a timeline) are then
        // copied once for many commits, and a page of statuses seldom pays for a copy.
        || !c->exec("PRAGMA wal_autocheckpoint=4000", error)
        // A log that grew beyond that (a compaction moves many pages through it) shrinks back once
        // emptied.
        || !c->exec("PRAGMA journal_size_limit=25165824", error)) {
        if (failure)
            *failure = c->lastFailure(StoreError::Kind::Open);
        delete c;
        return nullptr;
    }
    registerStringFunctions(c->db_);
    return c;
}

Connection::Statement Connection::prepare(const QByteArray& sql, QString* error) {
    auto it = cache_.find(sql);
    if (it != cache_.end()) {
        Cached* c = it.value();
        if (!c->busy) {
            c->busy = true;
            return Statement(c->stmt, &c->busy, false);
        }
        // The cached one is in use further up the stack: a private one for this use.
        sqlite3_stmt* stmt = nullptr;
        if (const int rc = sqlite3_prepare_v2(db_, sql.constData(), int(sql.size()), &stmt, nullptr); rc != SQLITE_OK) {
            noteFailure(db_, rc);
            if (error)
                *error = lastError();
            return Statement();
        }
        return Statement(stmt, nullptr, true);
    }
    sqlite3_stmt* stmt = nullptr;
    if (const int rc =
            sqlite3_prepare_v3(db_, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
        rc != SQLITE_OK) {
        noteFailure(db_, rc);
        if (error)
            *error = lastError();
        return Statement();
    }
    auto* c = new Cached{stmt, true};
    cache_.insert(sql, c);
    return Statement(stmt, &c->busy, false);
}

bool Connection::exec(const char* sql, QString* error) {
    char* message = nullptr;
    if (const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &message); rc != SQLITE_OK) {
        noteFailure(db_, rc);
        if (error)
            *error = QString::fromUtf8(message ? message : sqlite3_errmsg(db_));
        sqlite3_free(message);
        return false;
    }
    return true;
}

QString Connection::lastError() const {
    return QString::fromUtf8(sqlite3_errmsg(db_));
}

StoreError Connection::lastFailure(StoreError::Kind kind) const {
    const int code = sqlite3_extended_errcode(db_);
    return StoreError::make(kind, lastError(), code, StoreError::systemErrorOf(db_, code));
}

} // namespace nuvra::store
