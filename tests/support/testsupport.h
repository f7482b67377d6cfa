#pragma once

#include "samecode.h"
#include "tdm.h"

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>
#include <memory>

// A temporary program folder (PARTSHOP_HOME) with data/ laid out as the build
// lays it out: the template, the registry and the default account set.
class TestFolder {
public:
    TestFolder();
    ~TestFolder();
    QString path() const { return dir_.path(); }
    QString file(const QString& relative) const { return dir_.path() + "/" + relative; }

private:
    QTemporaryDir dir_;
};

// A program folder plus a data module connected to data/test.mdb, upgraded to
// the current schema, logged in as "admin".
class TestAccountSet {
public:
    explicit TestAccountSet(bool upgrade = true);
    TDM& dm() { return *dm_; }
    QSqlDatabase db() { return dm_->db(); }
    TestFolder& folder() { return folder_; }
    // Another copy of the program on the same set: a data module of its own
    // connected to data/test.mdb, with this one's context (rights,
    // warehouses, parameters) under the operator named.
    std::unique_ptr<TDM> anotherCopy(const QString& operatorName = QStringLiteral("admin"),
                                     const QString& operatorId = QStringLiteral("01"));

private:
    TestFolder folder_;
    std::unique_ptr<TDM> dm_;
};

// Writes a small new file `path` and gives it the mode `mode` (0600, 0444
// …), as the program or a user may leave a file in a folder; false when it
// could not be made.
bool writeFileWithMode(const QString& path, unsigned mode);

// The rowid of the first record of `code` in `table` (its code column
// `column`, both the test's own names): the row a list's RowKey gives for it.
// 0 when there is none.
qint64 firstRowOf(const QSqlDatabase& db, const QString& table, const QString& column, const QString& code);

// The record of row `rowid` of a record table (PartBasic, CustomerBasic,
// ProvideBasic, PersonnelBasic) as its list shows it now, every stored field
// read: what a delete's question names.
SameCode::Chosen chosenRow(const QSqlDatabase& db, const QString& table, qint64 rowid);

// main() of every test program of the logic: a QCoreApplication and
// GoogleTest. The screens' programs run runScreenTests() (modals.h).
int runAllTests(int argc, char** argv);
