/*
 * Implements backup file naming, the backup dialog's ini settings, the list of remembered backup
 * folders and the serialised set copy. Settings and remembered folders share the SysSetup ini
 * file, in sections F_Bf and BackupFolders. copySet records its target folder there before
 * copying, and sweepBackupFolder reads that same list at start to clear partial copies.
 */
#include "backup.h"

#include "inifile.h"
#include "partialfile.h"
#include "sqlitefile.h"

#include <QDir>
#include <QFileInfo>

namespace Backup {

namespace {
const QString kSection = QStringLiteral("F_Bf");
const QString kFolders = QStringLiteral("BackupFolders");

QString folderKey(int n) {
    return QStringLiteral("Folder%1").arg(n);
}

// A folder as compared and written: absolute, cleaned, "/" separators.
QString folderForm(const QString& folder) {
    // Trimming and separator conversion come before the empty test, so a blank entry yields an
    // empty string that callers skip; a relative path is resolved against the current working
    // directory.
    const QString f = QDir::fromNativeSeparators(folder.trimmed());
    return f.isEmpty() ? QString() : QDir::cleanPath(QDir(f).absolutePath());
}
} // namespace

QString stamp(const QDateTime& moment) {
    const QDate d = moment.date();
    const QTime t = moment.time();
    return QStringLiteral("%1_%2_%3_%4_%5")
        .arg(d.year())
        .arg(d.month())
        .arg(d.day())
        .arg(t.hour())
        .arg(t.minute());
}

QString fileIn(const QString& folder, const QDateTime& moment) {
    return folder + QLatin1Char('/') + stamp(moment) + QStringLiteral(".Dat");
}

QString exitFile(const QString& chosen) {
    // A name typed with its extension keeps it once.
    if (chosen.endsWith(QStringLiteral(".Dat"), Qt::CaseInsensitive)) return chosen;
    return chosen + QStringLiteral(".Dat");
}

QString safetyCopyFile(const QString& setFile, const QString& reason, const QDateTime& moment) {
    const QFileInfo fi(setFile);
    const QString base = fi.absolutePath() + QLatin1Char('/') + fi.completeBaseName() + QLatin1Char('_') +
                         reason + QLatin1Char('_') + stamp(moment);
    QString file = base + QStringLiteral(".Dat");
    // The unsuffixed name is tried before the loop and the suffix counts from 2, so "_1" never
    // appears.
    for (int n = 2; QFileInfo::exists(file); ++n)
        file = base + QStringLiteral("_%1.Dat").arg(n);
    return file;
}

Settings Settings::load() {
    const IniFile ini(IniFile::sysSetupPath());
    Settings s;
    s.automatic = ini.readBool(kSection, QStringLiteral("CheckBox1"), false);
    s.folder = ini.readString(kSection, QStringLiteral("AdvEdit2"));
    s.hours = ini.readInteger(kSection, QStringLiteral("AdvEdit3"), 0);
    s.mail = ini.readBool(kSection, QStringLiteral("CheckBox3"), false);
    s.recipients = ini.readString(kSection, QStringLiteral("AdvEdit8"));
    s.offerAtExit = ini.readBool(kSection, QStringLiteral("CheckBox2"), false);
    return s;
}

bool Settings::save() const {
    IniFile ini(IniFile::sysSetupPath());
    ini.writeBool(kSection, QStringLiteral("CheckBox1"), automatic);
    ini.writeString(kSection, QStringLiteral("AdvEdit2"), folder);
    ini.writeInteger(kSection, QStringLiteral("AdvEdit3"), hours);
    ini.writeBool(kSection, QStringLiteral("CheckBox3"), mail);
    if (mail) ini.writeString(kSection, QStringLiteral("AdvEdit8"), recipients);
    return ini.save();
}

bool saveOfferAtExit(bool offer) {
    return SysSetup::writeBool(kSection, QStringLiteral("CheckBox2"), offer);
}

std::mutex& fileWork() {
    static std::mutex m;
    return m;
}

void copySet(const QString& setFile, const QString& target, Progress* progress) {
    // Blocks until any other whole-file task releases the mutex; the guard releases it when the
    // scope ends, also when SqliteFile::copy throws.
    const std::lock_guard lock(fileWork());
    rememberFolder(QFileInfo(target).absolutePath());
    SqliteFile::copy(setFile, target, progress);
}

QStringList rememberedFolders() {
    const IniFile ini(IniFile::sysSetupPath());
    QStringList folders;
    for (int n = 1; n <= RememberedFolders; ++n) {
        // Each entry is normalised, and blanks and duplicates are dropped, so "/mnt/b/" and
        // "/mnt/b" count as one folder.
        const QString f = folderForm(ini.readString(kFolders, folderKey(n)));
        if (!f.isEmpty() && !folders.contains(f)) folders << f;
    }
    return folders;
}

bool rememberFolder(const QString& folder) {
    const QString f = folderForm(folder);
    if (f.isEmpty()) return true;
    QStringList folders = rememberedFolders();
    // Already first: nothing is written, so repeated backups into one folder leave the file
    // untouched.
    if (!folders.isEmpty() && folders.first() == f) return true;
    folders.removeAll(f);
    folders.prepend(f);
    IniFile ini(IniFile::sysSetupPath());
    // Every key is rewritten. value(n - 1) gives an empty string past the list's end, and a list
    // of six (five old ones plus the new front) loses its last entry, the oldest.
    for (int n = 1; n <= RememberedFolders; ++n)
        ini.writeString(kFolders, folderKey(n), folders.value(n - 1));
    return ini.save();
}

int sweepBackupFolder() {
    QStringList folders;
    // The automatic folder goes first and remembered folders are added only when not yet listed,
    // so no folder is swept twice.
    if (const QString f = folderForm(Settings::load().folder); !f.isEmpty()) folders << f;
    for (const QString& f : rememberedFolders())
        if (!folders.contains(f)) folders << f;
    int removed = 0;
    for (const QString& folder : folders)
        removed += sweepPartials(folder, filesLike(fileIn(folder, QDateTime::currentDateTime())));
    return removed;
}

void runHere(const std::function<void(Progress&)>& work) {
    // The work runs on the caller's thread with a NoProgress sink, and anything it throws passes
    // straight through.
    NoProgress none;
    work(none);
}

} // namespace Backup
