#pragma once

#include "store/Configuration.h"
#include "store/List.h"
#include "store/Notifications.h"
#include "store/Object.h"
#include "store/Results.h"
#include "store/StoreError.h"

#include <QVariantMap>

#include <memory>
#include <type_traits>

namespace nuvra::store {

struct RealmPrivate;
using RealmRef = std::shared_ptr<Realm>;

enum class UpdatePolicy {
    Error,    // adding an object whose primary key exists fails the write
    Modified, // an existing object with that key gets the given values
    All,      // the same (kept for the callers that name it)
};

// The handle of one thread on one store file. Opening the same store twice on a thread yields the
// same handle, so a handle opened inside a running write is in that write and sees its changes.
// Objects and results of a handle stay on its thread; other threads re-query by row id or key.
//
// Reads see the snapshot the handle was at; a write begins by bringing the handle to the newest
// state. Writes never nest; one thread writes at a time (others wait at beginWrite).
class Realm : public std::enable_shared_from_this<Realm> {
public:
    ~Realm();
    Realm(const Realm&) = delete;
    Realm& operator=(const Realm&) = delete;

    static void setDefaultConfiguration(const Configuration& configuration);
    static Configuration defaultConfiguration();
    // The calling thread's handle on the default store, or null with `error` filled in (the file
    // cannot be opened or created, the migration failed, or the file is of a newer version).
    static RealmRef openDefault(StoreError* error = nullptr);
    static RealmRef open(const Configuration& configuration, StoreError* error = nullptr);

    const Configuration& configuration() const;
    quint64 schemaVersion() const;
    ClassRef schemaFor(const QString& className) const;

    // --- reading
    Results objects(const QString& className) const;
    // The object of a class with a primary key; null when there is none.
    Object object(const QString& className, const QVariant& primaryKey) const;
    // The object at a row id (as Object::rowId gave it, possibly on another thread); null when gone.
    Object objectAtRow(const QString& className, qint64 rowId) const;
    // Brings the handle to the newest committed state (not inside a write); a handle with observers
    // delivers their notifications for it before returning.
    void refresh();

    // --- writing (inside a write transaction)
    // Adds an unmanaged object with everything it links to and lists (the whole graph); returns
    // the managed object, or null on failure (the write then fails at commit).
    Object add(const Object& object, UpdatePolicy policy = UpdatePolicy::Error);
    Object create(const QString& className, const QVariantMap& values, UpdatePolicy policy = UpdatePolicy::Error);
    // Deletes the object: links to it become null, lists drop it.
    void remove(const Object& object);
    void remove(const Results& results);
    void remove(const std::vector<Object>& objects);
    // Deletes the object and, recursively, the targets of its owned links and lists, except through
    // the properties named in `skip` (at any depth).
    void removeCascading(const Object& object, const QStringList& skip = {});
    void removeCascading(const Results& results, const QStringList& skip = {});

    // --- transactions
    MaybeError beginWrite();
    // Commits; the observers of `withoutNotifying` are left out of this commit's notification.
    // A failed commit rolls back and is returned (and logged).
    MaybeError commitWrite(const TokenList& withoutNotifying = {});
    void cancelWrite();
    bool isInWriteTransaction() const;

    // Begins a write, runs the block and commits unless the block already committed or cancelled.
    // The block returns void, or MaybeError to report its own failure (the write is then cancelled
    // and the block's error returned). Any failure of the writes or of the commit is returned.
    template <class Block>
    MaybeError safeWrite(Block&& block) {
        return safeWrite(TokenList{}, std::forward<Block>(block));
    }
    template <class Block>
    MaybeError safeWrite(const TokenList& withoutNotifying, Block&& block);

    // The stored object of a class with a primary key, created with only that key set when
    // missing (in its own write; a racing creation by another thread keeps that thread's object).
    // The common case, an existing object, costs one lookup and wakes no observer.
    Object getOrCreate(const QString& className, const QVariant& primaryKey, StoreError* error = nullptr);

    // NOLINTNEXTLINE(readability-identifier-naming): the store's own classes reach the shared state through it; the underscore keeps callers out
    RealmPrivate* d_() const { return d.get(); }
    explicit Realm(std::unique_ptr<RealmPrivate> d);

private:
    MaybeError finishWrite(const TokenList& withoutNotifying, MaybeError blockError);
    // NOLINTNEXTLINE(readability-identifier-naming): the private part's pointer, d as in Qt; d_() is its accessor
    std::unique_ptr<RealmPrivate> d;
};

template <class Block>
MaybeError Realm::safeWrite(const TokenList& withoutNotifying, Block&& block) {
    if (auto error = beginWrite())
        return error;
    if constexpr (std::is_void_v<std::invoke_result_t<Block>>) {
        block();
        return finishWrite(withoutNotifying, std::nullopt);
    } else {
        MaybeError blockError = block();
        return finishWrite(withoutNotifying, std::move(blockError));
    }
}

} // namespace nuvra::store
