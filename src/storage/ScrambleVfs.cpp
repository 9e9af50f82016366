/*
 * Makes a SQLite VFS that passes every call to the default VFS and runs each file's bytes through
 * the single clsSimpleXOR instance at their offset on the way in and out. name() registers the VFS
 * once, recording the default VFS in g_default; open() then builds, in one SQLite allocation, a
 * File whose base carries kMethods and whose disk pointer leads to the default VFS's own file just
 * after it. Each io method looks up that disk file through diskOf and calls it, and only read and
 * write change bytes. transform and transformed expose the same byte change to callers that handle
 * file bytes themselves.
 */
#include "storage/ScrambleVfs.h"

#include "storage/clsSimpleXOR.h"

#include <algorithm>
#include <mutex>
#include <sqlite3.h>
#include <vector>

namespace scramblevfs {

namespace {

// One scrambler for every file and thread, made once and never changed (it lives as long as
// the process).
const clsSimpleXOR &scrambler() {
    // Built on first use and never freed, so files still open at process exit never reach a
    // destroyed key; the same key both scrambles and unscrambles.
    static const clsSimpleXOR *const instance = [] {
        auto *made = new clsSimpleXOR;
        made->setKey(QString::fromLatin1(kKey));
        return made;
    }();
    return *instance;
}

// A file of this VFS: the default VFS's file follows it in the same allocation.
struct File {
    // Must be the first member: SQLite sees a File only as its sqlite3_file, and diskOf casts
    // back.
    sqlite3_file base;
    sqlite3_file *disk;
};

// Set once inside name()'s call_once, before SQLite can call open; every forwarding function below
// relies on it.
sqlite3_vfs *g_default = nullptr;

// Valid only for files this VFS opened; diskFile checks that before calling it.
sqlite3_file *diskOf(sqlite3_file *file) {
    return reinterpret_cast<File *>(file)->disk;
}

int close(sqlite3_file *file) {
    sqlite3_file *disk = diskOf(file);
    // The disk file may lack methods when the default VFS failed part way through opening it.
    return disk->pMethods ? disk->pMethods->xClose(disk) : SQLITE_OK;
}

int read(sqlite3_file *file, void *buffer, int amount, sqlite3_int64 offset) {
    sqlite3_file *disk = diskOf(file);
    // The bytes come back exactly as they lie on disk and are unscrambled in place, at the same
    // offset they were read from.
    const int rc = disk->pMethods->xRead(disk, buffer, amount, offset);
    if (rc == SQLITE_OK) {
        transform(static_cast<char *>(buffer), amount, offset);
    } else if (rc == SQLITE_IOERR_SHORT_READ) {
        // The bytes past the end read as zeros, as SQLite expects: only those that were there
        // are unscrambled.
        sqlite3_int64 size = 0;
        // The default VFS fills the missing tail with zeros; without the real size, scrambled
        // bytes could not be told apart from that fill.
        if (disk->pMethods->xFileSize(disk, &size) != SQLITE_OK)
            return SQLITE_IOERR_READ; // never hand SQLite bytes still scrambled
        // For example, reading 4096 bytes at offset 8192 of a 10000-byte file unscrambles 1808
        // bytes and leaves the 2288 zero bytes after them as zeros.
        if (size > offset)
            transform(static_cast<char *>(buffer),
                      qsizetype(std::min<sqlite3_int64>(amount, size - offset)), offset);
    }
    return rc;
}

int write(sqlite3_file *file, const void *buffer, int amount, sqlite3_int64 offset) {
    sqlite3_file *disk = diskOf(file);
    // Pages are 4 KiB (1 KiB in older files); a journal's header is smaller still.
    char onStack[8192];
    // Only writes larger than 8192 bytes use the heap; SQLite's buffer is left unchanged because
    // SQLite may still read it.
    std::vector<char> onHeap;
    char *scrambled = onStack;
    if (std::size_t(amount) > sizeof onStack) {
        onHeap.resize(std::size_t(amount));
        scrambled = onHeap.data();
    }
    std::copy_n(static_cast<const char *>(buffer), amount, scrambled);
    transform(scrambled, amount, offset);
    return disk->pMethods->xWrite(disk, scrambled, amount, offset);
}

int truncate(sqlite3_file *file, sqlite3_int64 size) {
    sqlite3_file *disk = diskOf(file);
    return disk->pMethods->xTruncate(disk, size);
}

int sync(sqlite3_file *file, int flags) {
    sqlite3_file *disk = diskOf(file);
    return disk->pMethods->xSync(disk, flags);
}

int fileSize(sqlite3_file *file, sqlite3_int64 *size) {
    sqlite3_file *disk = diskOf(file);
    return disk->pMethods->xFileSize(disk, size);
}

int lock(sqlite3_file *file, int level) {
    sqlite3_file *disk = diskOf(file);
    return disk->pMethods->xLock(disk, level);
}

int unlock(sqlite3_file *file, int level) {
    sqlite3_file *disk = diskOf(file);
    return disk->pMethods->xUnlock(disk, level);
}

int checkReservedLock(sqlite3_file *file, int *reserved) {
    sqlite3_file *disk = diskOf(file);
    return disk->pMethods->xCheckReservedLock(disk, reserved);
}

int fileControl(sqlite3_file *file, int op, void *argument) {
    sqlite3_file *disk = diskOf(file);
    return disk->pMethods->xFileControl(disk, op, argument);
}

int sectorSize(sqlite3_file *file) {
    sqlite3_file *disk = diskOf(file);
    return disk->pMethods->xSectorSize(disk);
}

int deviceCharacteristics(sqlite3_file *file) {
    sqlite3_file *disk = diskOf(file);
    return disk->pMethods->xDeviceCharacteristics(disk);
}

// Version 1: no shared memory (the journal is a rollback journal) and no memory mapping, which
// would hand SQLite the scrambled bytes themselves.
const sqlite3_io_methods kMethods = {
    1,
    close,
    read,
    write,
    truncate,
    sync,
    fileSize,
    lock,
    unlock,
    checkReservedLock,
    fileControl,
    sectorSize,
    deviceCharacteristics,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

int open(sqlite3_vfs *, const char *path, sqlite3_file *file, int flags, int *outFlags) {
    File *own = reinterpret_cast<File *>(file);
    own->base.pMethods = nullptr;
    // The default VFS's file sits straight after our File, which the szOsFile set in name()
    // provides room for.
    own->disk = reinterpret_cast<sqlite3_file *>(own + 1);
    own->disk->pMethods = nullptr;
    // A null pMethods on the default file lets us tell whether it needs closing after a failure.
    const int rc = g_default->xOpen(g_default, path, own->disk, flags, outFlags);
    if (rc != SQLITE_OK) {
        if (own->disk->pMethods)
            own->disk->pMethods->xClose(own->disk);
        return rc;
    }
    // Set only after success: SQLite calls xClose only on files whose pMethods is set, so a failed
    // open is never closed twice.
    own->base.pMethods = &kMethods;
    return SQLITE_OK;
}

// The rest is the default VFS's own.
int remove(sqlite3_vfs *, const char *path, int syncDirectory) {
    return g_default->xDelete(g_default, path, syncDirectory);
}
int access(sqlite3_vfs *, const char *path, int flags, int *result) {
    return g_default->xAccess(g_default, path, flags, result);
}
int fullPathname(sqlite3_vfs *, const char *path, int size, char *out) {
    return g_default->xFullPathname(g_default, path, size, out);
}
void *dlOpen(sqlite3_vfs *, const char *path) {
    return g_default->xDlOpen(g_default, path);
}
void dlError(sqlite3_vfs *, int size, char *out) {
    g_default->xDlError(g_default, size, out);
}
void (*dlSym(sqlite3_vfs *, void *handle, const char *symbol))(void) {
    return g_default->xDlSym(g_default, handle, symbol);
}
void dlClose(sqlite3_vfs *, void *handle) {
    g_default->xDlClose(g_default, handle);
}
int randomness(sqlite3_vfs *, int size, char *out) {
    return g_default->xRandomness(g_default, size, out);
}
int sleep(sqlite3_vfs *, int microseconds) {
    return g_default->xSleep(g_default, microseconds);
}
int currentTime(sqlite3_vfs *, double *now) {
    return g_default->xCurrentTime(g_default, now);
}
int lastError(sqlite3_vfs *, int size, char *out) {
    // The default VFS may leave this entry null; 0 then means no error text.
    return g_default->xGetLastError ? g_default->xGetLastError(g_default, size, out) : 0;
}
int currentTimeInt64(sqlite3_vfs *, sqlite3_int64 *now) {
    return g_default->xCurrentTimeInt64(g_default, now);
}

constexpr char kName[] = "ombrivo-scrambled";

} // namespace

const char *name() {
    static std::once_flag registered;
    // The scrambler is built first, so no file operation ever has to create it.
    std::call_once(registered, [] {
        scrambler();
        g_default = sqlite3_vfs_find(nullptr);
        // Static, because SQLite keeps a pointer to the registered structure for as long as the
        // process runs.
        static sqlite3_vfs vfs{};
        // Version 2 covers xCurrentTimeInt64 but not the system-call hooks of version 3.
        vfs.iVersion = 2;
        // One allocation holds our File and, right after it, the default VFS's file.
        vfs.szOsFile = int(sizeof(File)) + g_default->szOsFile;
        vfs.mxPathname = g_default->mxPathname;
        vfs.zName = kName;
        vfs.xOpen = open;
        vfs.xDelete = remove;
        vfs.xAccess = access;
        vfs.xFullPathname = fullPathname;
        vfs.xDlOpen = dlOpen;
        vfs.xDlError = dlError;
        vfs.xDlSym = dlSym;
        vfs.xDlClose = dlClose;
        vfs.xRandomness = randomness;
        vfs.xSleep = sleep;
        vfs.xCurrentTime = currentTime;
        vfs.xGetLastError = lastError;
        vfs.xCurrentTimeInt64 = currentTimeInt64;
        // Registered without becoming the default, so only connections that name it use it.
        sqlite3_vfs_register(&vfs, 0);
    });
    return kName;
}

sqlite3_file *diskFile(sqlite3_file *file) {
    // A pMethods of kMethods marks a file opened by this VFS.
    if (!file || file->pMethods != &kMethods)
        return nullptr;
    return diskOf(file);
}

void transform(char *bytes, qsizetype size, qint64 offset) {
    scrambler().TransformAt(bytes, size, offset);
}

// Takes its bytes by value and changes that copy; an empty array is returned untouched.
QByteArray transformed(QByteArray bytes, qint64 offset) {
    if (!bytes.isEmpty())
        transform(bytes.data(), bytes.size(), offset);
    return bytes;
}

} // namespace scramblevfs
