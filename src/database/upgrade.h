#pragma once

#include <QSqlDatabase>

// Schema upgrade of an account set, in numbered steps 0..15.
//
// The statements of a step belong to groups: the statements of a group run in
// order, and a table or column the group would make that exists already ends
// the group quietly (its data statements belong to the run that makes it);
// the next group runs regardless. Existence is read from the schema before
// the statement runs. Any other failure of any statement undoes the whole
// step: each step runs in a transaction of its own.

// Runs the statements of one step in its own transaction; any other number
// does nothing. Throws DbError when a statement fails for any reason but an
// existing table or column; the step is then undone.
void UpgradeDatabaseStep(const QSqlDatabase& db, int step);

// Largest D_VER of Data_ver, 0 when there is none. Throws DbError.
int schemaVersion(const QSqlDatabase& db);

// The upgrade at login: runs every step after the recorded version up to 15.
// Each step and its Data_ver row commit together in one transaction that
// takes the write lock first and reads the version again, so two logins at
// once never run a step twice. A step that fails is undone and not recorded,
// and DbError ends the login; the steps before it stay applied and the next
// login starts with the failed one. Then makes the indexes (indexes.h).
void upgradeAtLogin(const QSqlDatabase& db);

// The on-demand upgrade of the dialog: steps 0..15 again, without writing
// Data_ver and without emptying the recent-operations list a second time.
// Stops with DbError at the first step that fails (that step undone).
void upgradeAllSteps(const QSqlDatabase& db);
