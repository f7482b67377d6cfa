#pragma once

#include <QString>

// Files of a program folder's data/ folder: the template, the registry and the
// fallback account set.
namespace AccountSetFiles {
QString templateFile();    // data/Car_DB.mdb
QString fallbackSetFile(); // data/test.mdb

// Writes a new template account set (version 0) to `file`; an existing file
// is replaced. Throws DbError.
void writeTemplate(const QString& file);

// Lays out data/ under `programFolder`: the template is written anew; the
// registry (one default row for data/test.mdb) and data/test.mdb (a copy of
// the template) are made only when missing, so nobody's data is replaced.
void layOut(const QString& programFolder);
} // namespace AccountSetFiles
