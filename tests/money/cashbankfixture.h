#pragma once

#include "messages.h"
#include "shoptest.h"
#include "sql.h"
#include "testsupport.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

// An account set with accounts 现金 (opening balance 1000) and 银行 (5000),
// handler 张三 and the operator admin.
class MoneyRecordsTest : public ShopTest {
protected:
    MoneyRecordsTest() {
        exec("insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_Stop) "
             "values('00001','张三',0)");
        exec("insert into Settlement(Settlement,S_Money) values('现金',1000)");
        exec("insert into Settlement(Settlement,S_Money) values('银行',5000)");
    }

    // The rows a statement returns, each as its columns' texts joined by "|".
    QStringList rows(const QString& sql, const QVariantList& params = {}) {
        QStringList out;
        QSqlQuery q = Sql::exec(db(), sql, params);
        while (q.next()) {
            QStringList r;
            for (int i = 0; i < q.record().count(); ++i)
                r << q.value(i).toString();
            out << r.join('|');
        }
        return out;
    }
    QStringList rows(const char* sql, const QVariantList& params = {}) {
        return rows(QString::fromUtf8(sql), params);
    }
    QStringList logRows() {
        return rows("select Content from UseLog where Content<>'登录程序' order by rowid");
    }
};
