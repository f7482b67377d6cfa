#include "scratchlines.h"

#include "moneysql.h"
#include "sql.h"

namespace ScratchLines {

Statement gridStatement(const QString& docNo) {
    return {
        QStringLiteral("select Auto_ID,T_Table.P_ID,P_Name,P_Unit,P_Type,P_Specifications,P_Brand,P_Address,"
                       "P_Import,dj,sl,") +
            MoneySql::product(QStringLiteral("dj"), QStringLiteral("sl")) +
            QStringLiteral(" as zje,bz from T_Table,PartBasic "
                           "where T_Table.P_ID=PartBasic.P_ID and T_Table.id=:v0 order by Auto_ID"),
        {docNo}};
}

qint64 add(const QSqlDatabase& db, const QString& docNo, const QString& operatorName, const QString& partId,
           double qty, Currency price, const QString& remark) {
    QSqlQuery q = Sql::exec(db,
                            QStringLiteral("insert into T_Table(id,U_Name,P_ID,SL,DJ,bz) "
                                           "values(:v0,:v1,:v2,:v3,:v4,:v5)"),
                            {docNo, operatorName, partId, qty, price.toVariant(), remark});
    return q.lastInsertId().toLongLong();
}

void setPrice(const QSqlDatabase& db, qint64 autoId, Currency price) {
    Sql::exec(db, QStringLiteral("update T_Table set dj=:v0 where Auto_ID=:v1"), {price.toVariant(), autoId});
}

void setQuantity(const QSqlDatabase& db, qint64 autoId, double qty) {
    Sql::exec(db, QStringLiteral("update T_Table set sl=:v0 where Auto_ID=:v1"), {qty, autoId});
}

void setPriceAndQuantity(const QSqlDatabase& db, qint64 autoId, Currency price, double qty) {
    Sql::exec(db, QStringLiteral("update T_Table set dj=:v0,sl=:v1 where Auto_ID=:v2"),
              {price.toVariant(), qty, autoId});
}

void setRemark(const QSqlDatabase& db, qint64 autoId, const QString& remark) {
    Sql::exec(db, QStringLiteral("update T_Table set bz=:v0 where Auto_ID=:v1"), {remark, autoId});
}

void remove(const QSqlDatabase& db, qint64 autoId) {
    Sql::exec(db, QStringLiteral("delete from T_Table where Auto_ID=:v0"), {autoId});
}

void renumber(const QSqlDatabase& db, const QString& from, const QString& to) {
    Sql::exec(db, QStringLiteral("update T_Table set id=:v0 where id=:v1"), {to, from});
}

void clear(const QSqlDatabase& db, const QString& docNo) {
    Sql::exec(db, QStringLiteral("delete from T_Table where id=:v0"), {docNo});
}

std::vector<ScratchLine> read(const QSqlDatabase& db, const QString& docNo) {
    const Statement st = gridStatement(docNo);
    QSqlQuery q = Sql::exec(db, st.sql, st.params);
    std::vector<ScratchLine> lines;
    while (Sql::next(q)) {
        ScratchLine l;
        l.autoId = q.value(0).toLongLong();
        l.partId = q.value(1).toString();
        l.partName = q.value(2).toString();
        l.price = Currency::fromVariant(q.value(9));
        l.qty = Quantity::fromVariant(q.value(10));
        l.remark = q.value(12).toString();
        lines.push_back(l);
    }
    return lines;
}

} // namespace ScratchLines
