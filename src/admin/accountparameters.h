#pragma once

#include "setparameters.h"

#include <QSqlDatabase>
#include <QString>

class TDM;

// The saving of an account set's parameters (setparameters.h).
namespace AccountParameters {

// The parameters dialog's save: in one transaction the Sys_Setup row gets
// the values, with CarID cleared (the row is inserted when the set has
// none), and the change is announced to the other copies on the set; after
// the commit the context takes them, so every later posting uses them.
// Throws DbError (rolled back, context unchanged).
void save(TDM& dm, const Values& values);

// The first values of a new set, written by the wizard into its copy of the
// template: the plate text and the values but SPid, which keeps the
// template's. Inserts the row when the copy has none. Throws DbError.
void writeFirst(const QSqlDatabase& db, const QString& plate, const Values& values);

} // namespace AccountParameters
