#pragma once

#include <QString>

#include <optional>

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
    Kind kind = Kind::Write;
    QString message;

    static StoreError make(Kind kind, QString message) { return StoreError{kind, std::move(message)}; }
};

using MaybeError = std::optional<StoreError>;

} // namespace nuvra::store
