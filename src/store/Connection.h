#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>

#include "store/StoreError.h"

#include <sqlite3.h>

namespace nuvra::store {

// One SQLite connection with its prepared statements, used by one thread at a time.
class Connection {
public:
    // A prepared statement, reset when it goes out of scope so it can be used again.
    class Statement {
    public:
        Statement() = default;
        Statement(sqlite3_stmt* stmt, bool* busy, bool owned) : s_(stmt), busy_(busy), owned_(owned) {}
        Statement(Statement&& o) noexcept : s_(o.s_), busy_(o.busy_), owned_(o.owned_) {
            o.s_ = nullptr;
            o.busy_ = nullptr;
        }
        Statement& operator=(Statement&&) = delete;
        ~Statement();

        bool isValid() const { return s_ != nullptr; }
        sqlite3_stmt* get() const { return s_; }
        void bind(int index, const QVariant& value);
        void bindInt(int index, qint64 value) { sqlite3_bind_int64(s_, index, value); }
        void bindText(int index, const QString& value);
        void bindNull(int index) { sqlite3_bind_null(s_, index); }
        // SQLITE_ROW, SQLITE_DONE or an error code; a damaged file, a failing or full disk is
        // also reported to the application (StoreFaults.h).
        int step();
        qint64 columnInt(int column) const { return sqlite3_column_int64(s_, column); }
        bool columnIsNull(int column) const { return sqlite3_column_type(s_, column) == SQLITE_NULL; }
        QString columnText(int column) const;
        QVariant columnValue(int column) const;

    private:
        sqlite3_stmt* s_ = nullptr;
        bool* busy_ = nullptr;
        bool owned_ = false;
    };

    // How long a statement waits for another process's lock before it fails.
    static constexpr int kBusyTimeoutMs = 30000;

    ~Connection();
    // Null when the file cannot be opened, with `error` and `failure` (its codes) filled in.
    static Connection* open(const QString& path, QString* error, StoreError* failure = nullptr);

    sqlite3* db() const { return db_; }
    // A cached prepared statement; invalid (and `error` set) when the SQL does not compile.
    Statement prepare(const QByteArray& sql, QString* error = nullptr);
    bool exec(const char* sql, QString* error = nullptr);
    QString lastError() const;
    // The last failure with its codes, as a store error of `kind`.
    StoreError lastFailure(StoreError::Kind kind) const;

private:
    Connection() = default;
    struct Cached {
        sqlite3_stmt* stmt = nullptr;
        bool busy = false;
    };
    sqlite3* db_ = nullptr;
    QHash<QByteArray, Cached*> cache_;
};

} // namespace nuvra::store
