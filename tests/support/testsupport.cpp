/*
 * Builds the environment the logic tests run in: a temporary program folder made current through
 * PARTSHOP_HOME, and a data module logged in on the default account set inside it. It also gives
 * helpers for file modes, row lookup and the tests' main(). TestAccountSet declares its folder
 * before its data module, so the folder is laid out before connectTo runs.
 */
#include "testsupport.h"

#include "accountsetfiles.h"
#include "programfolder.h"
#include "sql.h"
#include "upgrade.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>
#include <sys/stat.h>

TestFolder::TestFolder() {
    qputenv("PARTSHOP_HOME", dir_.path().toLocal8Bit());
    // ProgramFolder is reset after the variable changes, so the next lookup reads the new folder.
    ProgramFolder::reset();
    AccountSetFiles::layOut(dir_.path());
}

TestFolder::~TestFolder() {
    // Clearing the variable and resetting ProgramFolder keeps later code from finding this folder.
    // Its directory goes away with dir_ once the destructor body ends.
    qunsetenv("PARTSHOP_HOME");
    ProgramFolder::reset();
}

TestAccountSet::TestAccountSet(bool upgrade) : dm_(std::make_unique<TDM>()) {
    dm_->connectTo(QStringLiteral("data/test.mdb"), QStringLiteral("默认账套"));
    dm_->context().OperatorName = QStringLiteral("admin");
    dm_->context().OperatorID = QStringLiteral("01");
    if (upgrade) upgradeAtLogin(dm_->db());
}

std::unique_ptr<TDM> TestAccountSet::anotherCopy(const QString& operatorName, const QString& operatorId) {
    auto other = std::make_unique<TDM>();
    other->connectTo(QStringLiteral("data/test.mdb"), QStringLiteral("默认账套"));
    // The whole context is copied first and only the operator fields are overwritten, so rights,
    // warehouses and parameters match this set's.
    other->context() = dm_->context();
    other->context().OperatorName = operatorName;
    other->context().OperatorID = operatorId;
    return other;
}

bool writeFileWithMode(const QString& path, unsigned mode) {
    QFile f(path);
    // NewOnly makes an existing file a failure, and exactly 32 bytes must be written.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly) || f.write(QByteArray(32, 'u')) != 32)
        return false;
    f.close();
    // chmod after closing sets exactly the bits given, whatever the process umask applied at
    // creation.
    return ::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(mode)) == 0;
}

qint64 firstRowOf(const QSqlDatabase& db, const QString& table, const QString& column, const QString& code) {
    // toLongLong of a null result gives 0 when no row has the code. With duplicates, the lowest
    // rowid wins.
    return Sql::scalar(
               db,
               QStringLiteral("select rowid from %1 where %2=:v0 order by rowid limit 1").arg(table, column),
               {code})
        .toLongLong();
}

SameCode::Chosen chosenRow(const QSqlDatabase& db, const QString& table, qint64 rowid) {
    static const QHash<QString, std::pair<QString, QString>> columns{
        {QStringLiteral("PartBasic"), {QStringLiteral("P_ID"), QStringLiteral("P_Name")}},
        {QStringLiteral("CustomerBasic"), {QStringLiteral("C_ID"), QStringLiteral("C_Name")}},
        {QStringLiteral("ProvideBasic"), {QStringLiteral("Provide_id"), QStringLiteral("Provide_Name")}},
        {QStringLiteral("PersonnelBasic"),
         {QStringLiteral("Personnel_id"), QStringLiteral("Personnel_Name")}}};
    const auto [code, name] = columns.value(table);
    QSqlQuery q = Sql::exec(db, QStringLiteral("select * from %1 where rowid=:v0").arg(table), {rowid});
    // A missing row yields only the rowid, with empty code, name and fields.
    if (!Sql::next(q)) return {rowid, {}, {}, {}};
    // The list reads every stored field of the record.
    SameCode::Chosen chosen{rowid, q.value(code).toString(), q.value(name).toString(), {}};
    const QSqlRecord r = q.record();
    for (int i = 0; i < r.count(); ++i)
        chosen.read.insert(r.fieldName(i), q.value(i));
    return chosen;
}

int runAllTests(int argc, char** argv) {
    // The QCoreApplication is made before GoogleTest starts and lives until RUN_ALL_TESTS returns,
    // so tests can use Qt objects that need an application.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
