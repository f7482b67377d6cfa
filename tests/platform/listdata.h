#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

// A table of parts for the list tests, with names, NULL prices and notes.
namespace {

// One row of the test table, as inserted.
struct Row {
    QString code;
    QString name;
    double qty = 0;
    std::optional<double> price; // NULL for every tenth row
    bool flag = false;
    std::optional<QString> note;
};

const QStringList kNames{"alpha", "Beta", "gamma", "delta", "机油滤清器", "刹车片"};

Row makeRow(int i) {
    Row r;
    r.code = QString("P%1").arg(i, 5, 10, QChar('0'));
    r.name = kNames[i % kNames.size()];
    r.qty = (i % 7) - 3;
    if (i % 10 != 0) r.price = 1234.5 + i * 0.01;
    r.flag = i % 3 == 0;
    if (i % 11 != 0) r.note = i % 5 == 0 ? QStringLiteral("100%_off") : QStringLiteral("plain");
    return r;
}

// A table of parts in a database of its own (in memory unless a file is given).
struct ListData {
    explicit ListData(int count, const QString& file = ":memory:") {
        static int made = 0;
        connection = QString("sqllist%1").arg(++made);
        db = QSqlDatabase::addDatabase("QSQLITE", connection);
        db.setDatabaseName(file);
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec("create table parts(code text collate nocase, name text collate nocase, qty real, "
                           "price real, flag integer, note text collate nocase)"));
        db.transaction();
        q.prepare("insert into parts values(?,?,?,?,?,?)");
        for (int i = 1; i <= count; ++i) {
            const Row r = makeRow(i);
            q.addBindValue(r.code);
            q.addBindValue(r.name);
            q.addBindValue(r.qty);
            q.addBindValue(r.price ? QVariant(*r.price) : QVariant(QMetaType(QMetaType::Double)));
            q.addBindValue(r.flag ? 1 : 0);
            q.addBindValue(r.note ? QVariant(*r.note) : QVariant(QMetaType(QMetaType::QString)));
            EXPECT_TRUE(q.exec());
            rows.push_back(r);
        }
        db.commit();
    }
    ~ListData() {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connection);
    }
    QString connection;
    QSqlDatabase db;
    std::vector<Row> rows;
};

const QStringList kFields{"code", "name", "qty", "price", "flag", "note"};

// The rows of a plain statement over the table, each with kFields' values.
[[maybe_unused]] std::vector<QVariantList> plainRows(const QSqlDatabase& db, const QString& sql) {
    QSqlQuery plain(db);
    EXPECT_TRUE(plain.exec(sql)) << plain.lastError().text().toStdString();
    std::vector<QVariantList> rows;
    while (plain.next()) {
        QVariantList row;
        for (const QString& field : kFields)
            row << plain.value(field);
        rows.push_back(row);
    }
    return rows;
}

// The list, read to its end, holds `rows`, value for value.
template <class Fixture> void expectValuesOf(Fixture& f, const std::vector<QVariantList>& rows) {
    ASSERT_EQ(f.model()->fetchAll(), int(rows.size()) - 1);
    for (int r = 0; r < int(rows.size()); ++r)
        for (int k = 0; k < kFields.size(); ++k)
            EXPECT_EQ(f.model()->value(r, kFields[k]), rows[r][k]) << r << " " << kFields[k].toStdString();
}

} // namespace
