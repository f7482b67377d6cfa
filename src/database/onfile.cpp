#include "onfile.h"

namespace {

struct KindInfo {
    const char* what; // the record as the operator calls it
    bool renamed;     // a rename can take it away (a partner is kept by its code)
};

KindInfo infoOf(OnFileKind kind) {
    switch (kind) {
    case OnFileKind::Warehouse:
        return {"仓库", true};
    case OnFileKind::Employee:
        return {"员工", true};
    case OnFileKind::Settlement:
        return {"付款方式", true};
    case OnFileKind::Supplier:
        return {"供货商", false};
    case OnFileKind::Customer:
        return {"客户", false};
    }
    return {"", false};
}

void require(const QSqlDatabase& db, OnFileKind kind, const char* table, const char* column,
             const QString& name) {
    if (name.isEmpty()) return;
    const QVariant found = Sql::scalar(db,
                                       QStringLiteral("select 1 from %1 where %2=:v0 collate binary limit 1")
                                           .arg(QLatin1String(table), QLatin1String(column)),
                                       {name});
    if (!found.isValid()) throw NotOnFile(kind, name);
}

} // namespace

NotOnFile::NotOnFile(OnFileKind kind, const QString& name)
    : DbError(OnFile::text(kind, name)), kind_(kind), name_(name) {}

namespace OnFile {

QString text(OnFileKind kind, const QString& name) {
    const KindInfo info = infoOf(kind);
    const QString what = QString::fromUtf8(info.what);
    return what + QStringLiteral("“") + name +
           (info.renamed ? QStringLiteral("”已不存在（可能已被改名或删除），请重新选择")
                         : QStringLiteral("”已不存在（可能已被删除），请重新选择")) +
           what + QStringLiteral("！");
}

void requireWarehouse(const QSqlDatabase& db, const QString& name) {
    require(db, OnFileKind::Warehouse, "WareBasic", "W_Name", name);
}

void requireEmployee(const QSqlDatabase& db, const QString& name) {
    require(db, OnFileKind::Employee, "PersonnelBasic", "Personnel_Name", name);
}

void requireSettlement(const QSqlDatabase& db, const QString& name) {
    require(db, OnFileKind::Settlement, "Settlement", "Settlement", name);
}

QString fieldOf(const NotOnFile& e, const Fields& f) {
    switch (e.kind()) {
    case OnFileKind::Warehouse:
        return f.warehouse;
    case OnFileKind::Employee:
        return f.employee;
    case OnFileKind::Settlement:
        return f.settlement;
    case OnFileKind::Supplier:
    case OnFileKind::Customer:
        return f.partner;
    }
    return {};
}

} // namespace OnFile
