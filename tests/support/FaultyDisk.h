#pragma once

// A disk that fails on request under SQLite, for tests of what the store and the application do
// when the disk is full or the file system read-only, where a test cannot mount a small or a
// read-only file system: SQLite's default file system layer, wrapped, made the default for the
// process. Files under the chosen folder then fail as the system's would:
//  - full: every write fails as on a disk with no room (SQLITE_FULL, errno ENOSPC);
//  - readOnly: a store file cannot be opened for writing (SQLITE_CANTOPEN, errno EROFS), as the
//    store's own open of the file finds on a read-only file system.
// Files elsewhere, and all files while healthy, behave as on the real disk.
// It also notes, on request, which threads flush the files under a folder to the disk (a commit
// waits for its flush): see noteFlushesUnder.

#include <QByteArray>
#include <QString>

#include <cerrno>
#include <cstring>
#include <utility>
#include <mutex>
#include <thread>
#include <vector>

#include <sqlite3.h>

namespace faultydisk {

enum class Mode { healthy, full, readOnly };

namespace detail {

struct State {
    std::mutex mutex;
    Mode mode = Mode::healthy;
    QByteArray folder; // absolute, with a trailing '/'
    QByteArray flushFolder;
    std::vector<std::thread::id> flushingThreads;
    sqlite3_vfs* real = nullptr;
    sqlite3_vfs vfs{};
};

inline State& state() {
    static State s;
    return s;
}

inline bool affected(const char* name, Mode* mode) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    *mode = s.mode;
    return s.mode != Mode::healthy && name && !s.folder.isEmpty() &&
           std::strncmp(name, s.folder.constData(), size_t(s.folder.size())) == 0;
}

struct File {
    sqlite3_file base;
    sqlite3_file* real; // follows this struct in the same allocation
    QByteArray name;
};

inline sqlite3_file* real(sqlite3_file* f) {
    return reinterpret_cast<File*>(f)->real;
}

inline int xClose(sqlite3_file* f) {
    const int rc = real(f)->pMethods ? real(f)->pMethods->xClose(real(f)) : SQLITE_OK;
    reinterpret_cast<File*>(f)->name.~QByteArray();
    return rc;
}
inline int xRead(sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
    return real(f)->pMethods->xRead(real(f), b, n, o);
}
inline int xWrite(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
    Mode mode;
    if (affected(reinterpret_cast<File*>(f)->name.constData(), &mode) && mode == Mode::full)
        return SQLITE_FULL;
    return real(f)->pMethods->xWrite(real(f), b, n, o);
}
inline int xTruncate(sqlite3_file* f, sqlite3_int64 size) {
    return real(f)->pMethods->xTruncate(real(f), size);
}
inline int xSync(sqlite3_file* f, int flags) {
    {
        State& s = state();
        std::lock_guard lock(s.mutex);
        const QByteArray& name = reinterpret_cast<File*>(f)->name;
        if (!s.flushFolder.isEmpty() && name.startsWith(s.flushFolder))
            s.flushingThreads.push_back(std::this_thread::get_id());
    }
    return real(f)->pMethods->xSync(real(f), flags);
}
inline int xFileSize(sqlite3_file* f, sqlite3_int64* size) {
    return real(f)->pMethods->xFileSize(real(f), size);
}
inline int xLock(sqlite3_file* f, int l) {
    return real(f)->pMethods->xLock(real(f), l);
}
inline int xUnlock(sqlite3_file* f, int l) {
    return real(f)->pMethods->xUnlock(real(f), l);
}
inline int xCheckReservedLock(sqlite3_file* f, int* out) {
    return real(f)->pMethods->xCheckReservedLock(real(f), out);
}
inline int xFileControl(sqlite3_file* f, int op, void* arg) {
    return real(f)->pMethods->xFileControl(real(f), op, arg);
}
inline int xSectorSize(sqlite3_file* f) {
    return real(f)->pMethods->xSectorSize(real(f));
}
inline int xDeviceCharacteristics(sqlite3_file* f) {
    return real(f)->pMethods->xDeviceCharacteristics(real(f));
}
inline int xShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** p) {
    return real(f)->pMethods->xShmMap(real(f), region, size, extend, p);
}
inline int xShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
inline void xShmBarrier(sqlite3_file* f) {
    real(f)->pMethods->xShmBarrier(real(f));
}
inline int xShmUnmap(sqlite3_file* f, int deleteFlag) {
    return real(f)->pMethods->xShmUnmap(real(f), deleteFlag);
}
inline int xFetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
    return real(f)->pMethods->xFetch(real(f), o, n, p);
}
inline int xUnfetch(sqlite3_file* f, sqlite3_int64 o, void* p) {
    return real(f)->pMethods->xUnfetch(real(f), o, p);
}

inline const sqlite3_io_methods* methods() {
    static const sqlite3_io_methods kM = {3,
                                          xClose,
                                          xRead,
                                          xWrite,
                                          xTruncate,
                                          xSync,
                                          xFileSize,
                                          xLock,
                                          xUnlock,
                                          xCheckReservedLock,
                                          xFileControl,
                                          xSectorSize,
                                          xDeviceCharacteristics,
                                          xShmMap,
                                          xShmLock,
                                          xShmBarrier,
                                          xShmUnmap,
                                          xFetch,
                                          xUnfetch};
    return &kM;
}

inline int xOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    auto* file = reinterpret_cast<File*>(f);
    file->base.pMethods = nullptr;
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    new (&file->name) QByteArray(name ? name : "");
    Mode mode;
    if (affected(name, &mode) && mode == Mode::readOnly && (flags & SQLITE_OPEN_READWRITE) &&
        (flags & SQLITE_OPEN_MAIN_DB)) {
        file->name.~QByteArray();
        return SQLITE_CANTOPEN;
    }
    const int rc = state().real->xOpen(state().real, name, file->real, flags, outFlags);
    if (rc != SQLITE_OK || !file->real->pMethods) {
        file->name.~QByteArray();
        return rc;
    }
    file->base.pMethods = methods();
    return rc;
}

inline int xDelete(sqlite3_vfs*, const char* name, int syncDir) {
    return state().real->xDelete(state().real, name, syncDir);
}
inline int xAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    return state().real->xAccess(state().real, name, flags, out);
}
inline int xFullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
    return state().real->xFullPathname(state().real, name, n, out);
}
inline int xGetLastError(sqlite3_vfs*, int n, char* text) {
    Mode mode;
    {
        std::lock_guard lock(state().mutex);
        mode = state().mode;
    }
    if (mode == Mode::full)
        return ENOSPC;
    if (mode == Mode::readOnly)
        return EROFS;
    return state().real->xGetLastError(state().real, n, text);
}

} // namespace detail

// Makes the faulty disk the process's default once (before the files under test are opened).
inline void install() {
    detail::State& s = detail::state();
    std::lock_guard lock(s.mutex);
    if (s.real)
        return;
    sqlite3_initialize();
    s.real = sqlite3_vfs_find(nullptr);
    s.vfs = *s.real;
    s.vfs.szOsFile = int(sizeof(detail::File)) + s.real->szOsFile;
    s.vfs.zName = "faulty-disk";
    s.vfs.pNext = nullptr;
    s.vfs.xOpen = detail::xOpen;
    s.vfs.xDelete = detail::xDelete;
    s.vfs.xAccess = detail::xAccess;
    s.vfs.xFullPathname = detail::xFullPathname;
    s.vfs.xGetLastError = detail::xGetLastError;
    sqlite3_vfs_register(&s.vfs, 1);
}

// From now on, files under `folder` fail as `mode` says.
inline void set(Mode mode, const QString& folder = {}) {
    detail::State& s = detail::state();
    std::lock_guard lock(s.mutex);
    s.mode = mode;
    s.folder = folder.isEmpty() ? QByteArray() : (folder.endsWith(u'/') ? folder : folder + u'/').toUtf8();
}

// From now on, notes the thread of every flush of a file under `folder` (an absolute path).
inline void noteFlushesUnder(const QString& folder) {
    detail::State& s = detail::state();
    std::lock_guard lock(s.mutex);
    s.flushFolder = (folder.endsWith(u'/') ? folder : folder + u'/').toUtf8();
    s.flushingThreads.clear();
}

// The threads of the flushes noted since the last call, one entry a flush.
inline std::vector<std::thread::id> takeFlushingThreads() {
    detail::State& s = detail::state();
    std::lock_guard lock(s.mutex);
    return std::exchange(s.flushingThreads, {});
}

} // namespace faultydisk
