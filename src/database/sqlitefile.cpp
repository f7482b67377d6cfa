#include "sqlitefile.h"

#include "busytimeout.h"
#include "partialfile.h"
#include "sql.h"
#include "storageerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sqlite3.h>
#include <thread>
#include <unistd.h>

namespace SqliteFile {

namespace {

// Pages copied per step: small enough for a progress bar that moves, large
// enough that the steps cost nothing beside the copy.
constexpr int kPagesPerStep = 2048;
// A source written by others while it is copied makes SQLite start the copy
// again; after this many new starts the rest is copied in one step, holding
// the source's read lock (a writer then waits for it, as for any reader).
constexpr int kRestartsBeforeOneStep = 2;

// ---- Writes of a copy, gathered into large ones
//
// SQLite writes a database one page (4 KB) at a time: a copy of a large set
// would make a hundred thousand writes of the system, and take more than
// twice as long as copying the file. The copy's new file is opened through
// this file system layer instead: it passes everything to the system's own,
// but gathers consecutive writes into one buffer and writes them together.
// The buffer is written out before anything else touches the file (a read,
// a size, a sync, a truncation, the close), so the file is always what
// SQLite wrote.

// The system's layer writes at most 128 KB at a time (and less than that only
// when told a smaller size): 31 pages.
constexpr int kGatherBytes = 31 * 4096;
constexpr const char* kGatherVfs = "partshop-gathered-writes";
sqlite3_vfs* g_system = nullptr;

struct GatheredFile {
    sqlite3_file base;  // first: SQLite sees a GatheredFile as a sqlite3_file
    sqlite3_file* real; // the system layer's file
    char* buffer;
    sqlite3_int64 start; // file offset of buffer[0]
    int used;
};

GatheredFile* gathered(sqlite3_file* f) {
    return reinterpret_cast<GatheredFile*>(f);
}
sqlite3_file* realOf(sqlite3_file* f) {
    return gathered(f)->real;
}

int flushGathered(GatheredFile* g) {
    if (g->used == 0) return SQLITE_OK;
    const int rc = g->real->pMethods->xWrite(g->real, g->buffer, g->used, g->start);
    g->start += g->used;
    g->used = 0;
    return rc;
}

int gatheredClose(sqlite3_file* f) {
    GatheredFile* g = gathered(f);
    const int flushed = flushGathered(g);
    const int rc = g->real->pMethods->xClose(g->real);
    sqlite3_free(g->real);
    std::free(g->buffer);
    return flushed != SQLITE_OK ? flushed : rc;
}

int gatheredRead(sqlite3_file* f, void* out, int amount, sqlite3_int64 offset) {
    if (const int rc = flushGathered(gathered(f)); rc != SQLITE_OK) return rc;
    return realOf(f)->pMethods->xRead(realOf(f), out, amount, offset);
}

int gatheredWrite(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
    GatheredFile* g = gathered(f);
    const bool follows = g->used > 0 && offset == g->start + g->used;
    if ((g->used > 0 && !follows) || g->used + amount > kGatherBytes) {
        if (const int rc = flushGathered(g); rc != SQLITE_OK) return rc;
    }
    if (amount > kGatherBytes) return g->real->pMethods->xWrite(g->real, data, amount, offset);
    if (g->used == 0) g->start = offset;
    std::memcpy(g->buffer + g->used, data, static_cast<std::size_t>(amount));
    g->used += amount;
    return SQLITE_OK;
}

int gatheredTruncate(sqlite3_file* f, sqlite3_int64 size) {
    if (const int rc = flushGathered(gathered(f)); rc != SQLITE_OK) return rc;
    return realOf(f)->pMethods->xTruncate(realOf(f), size);
}

int gatheredSync(sqlite3_file* f, int flags) {
    if (const int rc = flushGathered(gathered(f)); rc != SQLITE_OK) return rc;
    return realOf(f)->pMethods->xSync(realOf(f), flags);
}

int gatheredFileSize(sqlite3_file* f, sqlite3_int64* size) {
    if (const int rc = flushGathered(gathered(f)); rc != SQLITE_OK) return rc;
    return realOf(f)->pMethods->xFileSize(realOf(f), size);
}

int gatheredLock(sqlite3_file* f, int level) {
    return realOf(f)->pMethods->xLock(realOf(f), level);
}

int gatheredUnlock(sqlite3_file* f, int level) {
    if (const int rc = flushGathered(gathered(f)); rc != SQLITE_OK) return rc;
    return realOf(f)->pMethods->xUnlock(realOf(f), level);
}

int gatheredCheckReservedLock(sqlite3_file* f, int* out) {
    return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out);
}

int gatheredFileControl(sqlite3_file* f, int op, void* arg) {
    if (const int rc = flushGathered(gathered(f)); rc != SQLITE_OK) return rc;
    return realOf(f)->pMethods->xFileControl(realOf(f), op, arg);
}

int gatheredSectorSize(sqlite3_file* f) {
    return realOf(f)->pMethods->xSectorSize(realOf(f));
}

int gatheredDeviceCharacteristics(sqlite3_file* f) {
    return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f));
}

// Version 1: no shared memory, so no WAL; the copy runs without a journal.
const sqlite3_io_methods kGatheredMethods = {
    1,
    gatheredClose,
    gatheredRead,
    gatheredWrite,
    gatheredTruncate,
    gatheredSync,
    gatheredFileSize,
    gatheredLock,
    gatheredUnlock,
    gatheredCheckReservedLock,
    gatheredFileControl,
    gatheredSectorSize,
    gatheredDeviceCharacteristics,
};

int gatheredOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    GatheredFile* g = gathered(f);
    g->base.pMethods = nullptr;
    g->real = static_cast<sqlite3_file*>(sqlite3_malloc(g_system->szOsFile));
    if (!g->real) return SQLITE_NOMEM;
    std::memset(g->real, 0, static_cast<std::size_t>(g_system->szOsFile));
    const int rc = g_system->xOpen(g_system, name, g->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        if (g->real->pMethods) g->real->pMethods->xClose(g->real);
        sqlite3_free(g->real);
        return rc;
    }
    g->buffer = static_cast<char*>(std::malloc(kGatherBytes));
    if (!g->buffer) {
        g->real->pMethods->xClose(g->real);
        sqlite3_free(g->real);
        return SQLITE_NOMEM;
    }
    g->start = 0;
    g->used = 0;
    g->base.pMethods = &kGatheredMethods;
    return SQLITE_OK;
}

// Registers the layer once, as a copy of the system's own with another open.
const char* gatheredVfs() {
    static std::once_flag once;
    static sqlite3_vfs vfs;
    std::call_once(once, [] {
        g_system = sqlite3_vfs_find(nullptr);
        vfs = *g_system;
        vfs.zName = kGatherVfs;
        vfs.szOsFile = static_cast<int>(sizeof(GatheredFile));
        vfs.xOpen = gatheredOpen;
        vfs.pNext = nullptr;
        sqlite3_vfs_register(&vfs, 0);
    });
    return kGatherVfs;
}

QString engineText(sqlite3* db, int rc) {
    if (db) return QString::fromUtf8(sqlite3_errmsg(db));
    return QString::fromUtf8(sqlite3_errstr(rc));
}

// One connection of our own, closed when it goes.
class Connection {
public:
    // `shownAs`: the file a message names, where `file` is a hidden partial
    // file that becomes it (the operator chose that name, not this one).
    Connection(const QString& file, bool writable, const char* vfs = nullptr, const QString& shownAs = {})
        : file_(shownAs.isEmpty() ? file : shownAs) {
        const int flags = (writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_NOMUTEX;
        const int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &db_, flags, vfs);
        if (rc != SQLITE_OK) {
            const QString text = engineText(db_, rc);
            sqlite3_close_v2(db_);
            db_ = nullptr;
            if (storageFault(text) != StorageFault::None) throw DbError(storageErrorMessage(text, file_));
            throw DbError(QStringLiteral("无法打开文件：") + QDir::toNativeSeparators(file_) +
                          QLatin1Char('\n') + text);
        }
        sqlite3_extended_result_codes(db_, 1);
        sqlite3_busy_timeout(db_, Sql::busyTimeoutMs());
    }
    ~Connection() {
        if (db_) sqlite3_close_v2(db_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* handle() const { return db_; }
    const QString& file() const { return file_; }

    [[noreturn]] void fail(int rc) const { throw DbError(storageErrorMessage(engineText(db_, rc), file_)); }

    void exec(const char* sql) const {
        const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) fail(rc);
    }

    // Writes what the connection wrote of its main file to the disk.
    void syncToDisk() const {
        sqlite3_file* f = nullptr;
        int rc = sqlite3_file_control(db_, "main", SQLITE_FCNTL_FILE_POINTER, &f);
        if (rc == SQLITE_OK && f && f->pMethods) rc = f->pMethods->xSync(f, SQLITE_SYNC_NORMAL);
        if (rc != SQLITE_OK) throw DbError(storageErrorMessage(QString::fromUtf8(sqlite3_errstr(rc)), file_));
    }

private:
    QString file_;
    sqlite3* db_ = nullptr;
};

// Starts writing the pages written so far of `fd`'s file to the disk without
// waiting for it, so that the sync at the end has little left to wait for.
void startWriteback(int fd) {
#ifdef __linux__
    if (fd >= 0) ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#else
    Q_UNUSED(fd);
#endif
}

// Runs an online backup from `from` into `to` to its end, in steps, telling
// `progress` the pages done. With `writeback` (a descriptor of the target's
// file) the disk writes start while the copy goes on. `shared` is the one of
// the two that other programs use (the account set): a lock that outlasts
// the wait is named after it, never after a private copy.
void runBackup(const Connection& from, const Connection& to, const Connection& shared, Progress* progress,
               const QString& what, int writeback = -1) {
    sqlite3_backup* backup = sqlite3_backup_init(to.handle(), "main", from.handle(), "main");
    if (!backup) to.fail(sqlite3_errcode(to.handle()));
    int step = kPagesPerStep;
    int restarts = 0;
    int lastRemaining = -1;
    int busyMs = 0;
    int rc = SQLITE_OK;
    for (;;) {
        rc = sqlite3_backup_step(backup, step);
        if (rc == SQLITE_DONE) break;
        const int primary = rc & 0xff;
        if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) {
            // Another program is saving into the source or reading the target.
            if (busyMs >= Sql::busyTimeoutMs()) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            busyMs += 20;
            continue;
        }
        if (rc != SQLITE_OK) break;
        busyMs = 0;
        startWriteback(writeback);
        const int remaining = sqlite3_backup_remaining(backup);
        const int total = sqlite3_backup_pagecount(backup);
        if (lastRemaining >= 0 && remaining > lastRemaining && ++restarts >= kRestartsBeforeOneStep)
            step = -1;
        lastRemaining = remaining;
        if (progress) progress->report(what, total - remaining, total);
    }
    const int total = sqlite3_backup_pagecount(backup);
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) {
        const int primary = rc & 0xff;
        if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
            throw DbError(storageErrorMessage(QString::fromUtf8(sqlite3_errstr(rc)), shared.file()));
        // The error of the step is on whichever connection failed.
        const int toCode = sqlite3_errcode(to.handle());
        if (toCode != SQLITE_OK && toCode != SQLITE_DONE) to.fail(toCode);
        from.fail(rc);
    }
    if (progress) progress->report(what, total, total);
}

// Bytes 18 and 19 of an SQLite file: the versions that read and write it, 2
// for the write-ahead log, 1 for the rollback journal.
constexpr off_t kJournalVersionsAt = 18;

// Marks the complete, closed copy `file` (shown to the operator as `shownAs`)
// as a file of the rollback journal, on the disk.
void markRollbackJournal(const QString& file, const QString& shownAs) {
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDWR | O_CLOEXEC);
    const auto failed = [&] {
        if (fd >= 0) ::close(fd);
        throw DbError(QStringLiteral("无法写入文件：") + QDir::toNativeSeparators(shownAs));
    };
    if (fd < 0) failed();
    unsigned char versions[2] = {0, 0};
    if (::pread(fd, versions, 2, kJournalVersionsAt) != 2) failed();
    if (versions[0] == 2 || versions[1] == 2) {
        const unsigned char rollback[2] = {1, 1};
        if (::pwrite(fd, rollback, 2, kJournalVersionsAt) != 2 || ::fsync(fd) != 0) failed();
    }
    ::close(fd);
}

// Writes what the system holds of `file` (a folder: its names) to the disk.
bool flushToDisk(const QString& file) {
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Renames `file` to `keptAs`, and the journal SQLite may have left beside
// it to the same name with its suffix: the journal belongs to that file, and
// left beside a new file under its name it would be played into that one.
void keepAside(const QString& file, const QString& keptAs) {
    const auto move = [](const QString& from, const QString& to) {
        if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
            throw DbError(QStringLiteral("无法移动文件：") + QDir::toNativeSeparators(from));
    };
    for (const QLatin1String suffix :
         {QLatin1String("-journal"), QLatin1String("-wal"), QLatin1String("-shm")})
        if (QFileInfo::exists(file + suffix)) move(file + suffix, keptAs + suffix);
    move(file, keptAs);
}

} // namespace

void copy(const QString& source, const QString& target, Progress* progress, const QString& keepOldAs) {
    const QFileInfo targetInfo(target);
    const QString folder = targetInfo.absolutePath();
    if (!QFileInfo(folder).isDir())
        throw DbError(QStringLiteral("文件夹不存在：") + QDir::toNativeSeparators(folder));
    if (!QFileInfo(source).isFile())
        throw DbError(QStringLiteral("文件不存在：") + QDir::toNativeSeparators(source));
    if (targetInfo.isDir())
        throw DbError(QStringLiteral("已有同名的文件夹：") + QDir::toNativeSeparators(target));
    // Renamed over the database itself, the copy would take the place of a
    // file that is open and being written.
    if (targetInfo.exists() && targetInfo.canonicalFilePath() == QFileInfo(source).canonicalFilePath())
        throw DbError(QStringLiteral("备份文件不能是账套文件本身：") + QDir::toNativeSeparators(target));

    if (!keepOldAs.isEmpty() && QFileInfo::exists(keepOldAs))
        throw DbError(QStringLiteral("文件已存在：") + QDir::toNativeSeparators(keepOldAs));

    // What copies of this kind into this folder left unfinished goes first.
    sweepPartials(folder, filesLike(target));
    PartialFile part(target);
    if (!part.create())
        throw DbError(QStringLiteral("不能在该文件夹中写入文件：") + QDir::toNativeSeparators(folder));
    const QString temp = part.path();
    {
        // Read-write, so that a save another program left unfinished is
        // undone before anything is read.
        const Connection from(source, true);
        // Read through a memory map, which saves a copy of every page; but a
        // read that fails on a mapped file (a network share that went away)
        // ends the program instead of failing the copy, so files on shares
        // are read as usual.
        if (onLocalDisk(source)) from.exec("pragma mmap_size=2147418112");
        const Connection to(temp, true, gatheredVfs(), target);
        // A file nobody else sees until it is complete needs no journal;
        // it goes to disk once, at the end.
        to.exec("pragma journal_mode=off");
        to.exec("pragma synchronous=off");
        // Each page passes through once: a small cache stays in the processor's.
        to.exec("pragma cache_size=64");
        const int writeback = ::open(QFile::encodeName(temp).constData(), O_RDONLY | O_CLOEXEC);
        try {
            runBackup(from, to, from, progress, QStringLiteral("正在复制数据…"), writeback);
        } catch (...) {
            if (writeback >= 0) ::close(writeback);
            throw;
        }
        if (writeback >= 0) ::close(writeback);
        to.syncToDisk();
    }
    // A copy of a set that runs on the write-ahead log says so in its header
    // as the set does; a copy is one file to keep, move and open read-only,
    // so it says the rollback journal instead (the header's two version
    // bytes, as the engine writes them when it leaves the log). A set made
    // from it takes the log again at its first login.
    markRollbackJournal(temp, target);
    const bool keep = !keepOldAs.isEmpty() && QFileInfo::exists(target);
    if (keep) keepAside(target, keepOldAs);
    if (!part.renameToTarget()) {
        if (keep) ::rename(QFile::encodeName(keepOldAs).constData(), QFile::encodeName(target).constData());
        throw DbError(QStringLiteral("无法写入文件：") + QDir::toNativeSeparators(target));
    }
    // The new name is on disk too.
    flushToDisk(folder);
}

void replace(const QString& source, const QString& target, Progress* progress) {
    if (!QFileInfo(target).isFile())
        throw DbError(QStringLiteral("文件不存在：") + QDir::toNativeSeparators(target));
    // Only read, but opened as one that may write, as the check opens it.
    const Connection from(source, true);
    from.exec("pragma query_only=1");
    const Connection to(target, true);
    runBackup(from, to, to, progress, QStringLiteral("正在恢复数据…"));
}

QString check(const QString& file, const QStringList& tables) {
    const QFileInfo fi(file);
    if (!fi.isFile()) return QStringLiteral("文件不存在");
    if (fi.size() == 0) return QStringLiteral("文件是空的");
    sqlite3* db = nullptr;
    // Opened as a connection that may write (the engine opens a file the
    // system protects read-only all the same), though the check only reads
    // ("query_only"): a set on the write-ahead log opened read-only leaves
    // its log files beside it when the check's connection is the last to
    // close, which only a connection that may write clears away.
    int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK) sqlite3_exec(db, "pragma query_only=1", nullptr, nullptr, nullptr);
    QString problem;
    // The first column of the first row of `sql`; sets `problem` on failure.
    const auto first = [&](const char* sql, const QString& bound) -> QString {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
            problem = engineText(db, SQLITE_ERROR);
            return {};
        }
        const QByteArray text = bound.toUtf8();
        if (sqlite3_bind_parameter_count(st) > 0)
            sqlite3_bind_text(st, 1, text.constData(), static_cast<int>(text.size()), SQLITE_STATIC);
        QString value;
        const int step = sqlite3_step(st);
        if (step == SQLITE_ROW)
            value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        else if (step != SQLITE_DONE)
            problem = engineText(db, step);
        sqlite3_finalize(st);
        return value;
    };
    if (rc != SQLITE_OK) {
        problem = engineText(db, rc);
    } else {
        sqlite3_busy_timeout(db, Sql::busyTimeoutMs());
        const QString verdict = first("pragma quick_check(1)", {});
        if (problem.isEmpty() && verdict != QLatin1String("ok")) problem = verdict;
        for (const QString& table : tables) {
            if (!problem.isEmpty()) break;
            const QString found =
                first("select name from sqlite_master where type='table' and name=?1 collate nocase", table);
            if (problem.isEmpty() && found.isEmpty()) problem = QStringLiteral("缺少数据表 ") + table;
        }
    }
    sqlite3_close_v2(db);
    return problem;
}

} // namespace SqliteFile
