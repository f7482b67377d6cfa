#pragma once

#include "categorytree.h"
#include "partcatalog.h"
#include "sql.h"
#include "testsupport.h"

#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

class PartCatalogTest : public ::testing::Test {
protected:
    // The warehouses the tests book opening stock in, on file.
    PartCatalogTest() {
        for (const char* w : {"主仓库", "总库", "分库"})
            Sql::exec(db(), "insert into WareBasic(id,W_Name) values(:v0,:v1)",
                      {QString::fromUtf8(w), QString::fromUtf8(w)});
    }
    QSqlDatabase db() { return set.db(); }
    int count(const QString& sql, const QVariantList& params = {}) {
        return Sql::scalar(db(), sql, params).toInt();
    }
    // A bare part row, as older data or other screens leave it.
    void part(const QString& code, const QString& name = QStringLiteral("配件"), const QString& cls = {},
              bool disabled = false, const QString& shortCode = {}) {
        Sql::exec(db(),
                  "insert into PartBasic(P_ID,P_Name,P_NameShort,P_Specifications,P_StopUse) "
                  "values(:v0,:v1,:v2,:v3,:v4)",
                  {code, name, shortCode, cls, disabled ? 1 : 0});
    }
    // The part's first record, as the list's RowKey gives it.
    qint64 row(const QString& code) {
        return firstRowOf(db(), QStringLiteral("PartBasic"), QStringLiteral("P_ID"), code);
    }
    void movement(const QString& code, int kind, double sl = 1) {
        Sql::exec(db(), "insert into StockChange(id,Zt,P_ID,Sl,W_Name) values('X',:v0,:v1,:v2,'主仓库')",
                  {kind, code, sl});
    }
    // The codes a statement finds, sorted: the statements leave the order to
    // the list, and an index may hand rows out in any order.
    QStringList codes(const Statement& s) {
        QStringList out;
        QSqlQuery q = Sql::exec(db(), s.sql, s.params);
        while (q.next())
            out << q.value(0).toString();
        out.sort();
        return out;
    }
    PartCatalog::PartRecord record(const QString& code, const QString& name = QStringLiteral("机油滤清器")) {
        PartCatalog::PartRecord p;
        p.P_ID = code;
        p.P_Name = name;
        p.P_Specifications = QStringLiteral("00000001");
        return p;
    }

    TestAccountSet set;
};

// Parts in a small vehicle-model tree, for the search and class filter.
class PartListTest : public PartCatalogTest {
protected:
    void SetUp() override {
        Sql::exec(db(), "delete from Part_Class");
        node(1, "0", "00000001", "所有车型");
        node(2, "00000001", "00000002", "大众");
        node(3, "00000002", "00000003", "捷达");
        node(4, "00000001", "00000004", "丰田");
        part("00001", "机油滤清器", "00000002", false, "JYLQQ");
        part("00002", "捷达刹车片", "00000003", false, "JDSCP");
        part("00003", "O'Ring 密封圈", "00000004", false, "ORINGMFQ");
        part("00004", "旧款雨刮", "00000003", true, "JKYG");
        part("00005", "无车型件", "99999999", false, "WCXJ");
        tree = loadCategoryTree(db(), TreeTable::Part_Class);
    }
    void node(int id, const char* father, const char* code, const char* name) {
        Sql::exec(db(),
                  "insert into Part_Class(ID,Father_Num,Child_Num,NoteName,Folder,FileType) "
                  "values(:v0,:v1,:v2,:v3,0,0)",
                  {id, father, code, QString::fromUtf8(name)});
    }
    CategoryTree tree;
};
