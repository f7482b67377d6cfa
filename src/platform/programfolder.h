#pragma once

#include <QString>

// The folder that holds everything "beside the program": data/, report/,
// SysSetup.ini, Grid.ini, backups and the skin.
//
// It is PARTSHOP_HOME when that is set; else the executable's folder when it
// holds data/ and is writable; else the user's data folder, seeded on first
// use with the data/ and report/ folders installed beside the executable; that
// folder and everything seeded into it are owner-only (PrivateFiles).
namespace ProgramFolder {
// Absolute path without a trailing separator.
QString path();
// path() + "/" + relative, with "\" in `relative` read as "/".
QString file(const QString& relative);
// Forgets the cached folder (tests change PARTSHOP_HOME).
void reset();
// Copies the folder `from` into `to` recursively, skipping files that exist.
// With ownerOnly the folders and the copied files are owner-only.
bool copyTree(const QString& from, const QString& to, bool ownerOnly = false);
} // namespace ProgramFolder
