#pragma once

#include <QSqlDatabase>

// Schema upgrade of an account set, in numbered steps 0..14.
//
// Every statement of a step belongs to a guard group: the statements of a
// group run in order and the first failure abandons the rest of that group
// silently; the next group runs regardless. Each step runs in a transaction of
// its own, so a step is applied whole or group by group, never half a
// statement.

// Runs the statements of one step; any other number does nothing. Never
// throws for a failing statement; throws DbError only when the step's
// transaction cannot begin or commit, or step 14 cannot read the operators.
void UpgradeDatabaseStep(const QSqlDatabase& db, int step);

// Largest D_VER of Data_ver, 0 when there is none. Throws DbError.
int schemaVersion(const QSqlDatabase& db);

// The upgrade at login: runs every step after the recorded version up to 14,
// recording each in Data_ver whether or not its statements succeeded, then
// makes the indexes (indexes.h). Throws DbError when the version query, a
// Data_ver insert or an index fails.
void upgradeAtLogin(const QSqlDatabase& db);

// The on-demand upgrade of the dialog: steps 0..14 again, without writing
// Data_ver and without emptying the recent-operations list a second time.
void upgradeAllSteps(const QSqlDatabase& db);
