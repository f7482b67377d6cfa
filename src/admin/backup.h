#pragma once

#include "progress.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <mutex>

// Backups of the open account set: their names, the settings of the backup
// dialog, and the copy itself.
//
// A backup is a copy of the set made by SQLite's online backup
// (SqliteFile::copy): it holds what was committed, whatever another window
// or program is saving meanwhile, and it appears under its name only when
// complete. Backups are owner-only files.
namespace Backup {

// The moment as year, month, day, hour and minute joined by "_", the year
// with four digits, the others without leading zeros, 24-hour clock:
// 2024-03-05 09:07 gives "2024_3_5_9_7".
QString stamp(const QDateTime& moment);
// `folder` + "/" + stamp + ".Dat". Two backups within one minute share the
// name; the later replaces the earlier.
QString fileIn(const QString& folder, const QDateTime& moment);
// The exit dialog's file: the chosen name with ".Dat" appended, unless it
// already ends in ".Dat" (in any case).
QString exitFile(const QString& chosen);
// Where the copy kept before a restore or an initialisation goes: beside
// the set, "<set name>_<reason>_<stamp>.Dat"; when that file exists (two
// in one minute), "<…>_<stamp>_2.Dat" and so on, so that no kept copy is
// ever replaced.
QString safetyCopyFile(const QString& setFile, const QString& reason, const QDateTime& moment);

// "SysSetup.ini" [F_Bf], the backup dialog's settings.
struct Settings {
    bool automatic = false;   // CheckBox1 "启用自动备份功能"
    QString folder;           // AdvEdit2, the automatic backups' folder
    int hours = 0;            // AdvEdit3, hours between automatic backups
    bool mail = false;        // CheckBox3 "备份后上传备份文件至邮箱"
    QString recipients;       // AdvEdit8, separated by ";"
    bool offerAtExit = false; // CheckBox2 "软件退出时提示备份"

    static Settings load();
    // Writes CheckBox1, AdvEdit2, AdvEdit3 and CheckBox3, and AdvEdit8 only
    // while mailing is on (the recipients stay when it is switched off).
    // CheckBox2 is written by its own tick box (saveOfferAtExit). False
    // when the file could not be written.
    bool save() const;
};
bool saveOfferAtExit(bool offer);

// One whole-file task of the account sets at a time (a backup, a restore, an
// initialisation): each holds this while it works, so an automatic backup
// never copies a set that a restore is replacing.
std::mutex& fileWork();

// Copies the set file `setFile` (the open set) to `target`, under fileWork().
// The target's folder is remembered first (rememberFolder), so that a copy
// killed part-way is swept at the next start. Throws DbError.
void copySet(const QString& setFile, const QString& target, Progress* progress = nullptr);

// The folders backups were last written to, the latest first, at most
// RememberedFolders of them ("SysSetup.ini" [BackupFolders] Folder1 …).
inline constexpr int RememberedFolders = 5;
QStringList rememberedFolders();
// Puts `folder` first among them (once, the oldest dropped beyond the
// limit). False when the settings file could not be written.
bool rememberFolder(const QString& folder);

// Removes from the automatic backups' folder ([F_Bf] AdvEdit2, when one is
// set) and from the folders backups were last written to the partial
// backups that copies killed part-way left there (see sweepPartials): run at
// start, so that they do not wait for the next backup into that folder (a
// folder chosen by hand, a USB stick). Returns how many were removed.
int sweepBackupFolder();

// Runs long work: on a worker thread while a progress window shows (the
// screens), or where it is called (tests). Returns when the work has ended
// and rethrows what it threw.
using Runner = std::function<void(const std::function<void(Progress&)>& work)>;
void runHere(const std::function<void(Progress&)>& work);

} // namespace Backup
