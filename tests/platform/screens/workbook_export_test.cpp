#include "datagrid.h"
#include "workbook.h"

#include <QStandardItemModel>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

TEST(Workbook, AListExportedByTheGridIsReadBackValueForValue) {
    // Codes and names as text (leading zeros, blanks, marks), quantities as
    // plain numbers, prices with two decimals, amounts with four, dates as
    // the lists show them, empty cells.
    const QStringList titles{"配件编号", "配件名称", "数量", "单价", "金额", "日期"};
    const QStringList fields{"P_ID", "P_Name", "SL", "DJ", "JE", "RQ"};
    const std::vector<std::vector<QVariant>> rows{
        {"00012", "机油滤清器", 2, 0.1 + 0.2, 12.3456, "2024-03-09"},
        {"1001", "  刹车片,前 ", 1.5, 12.345, -0.00005, QVariant()},
        {"A&B<1>", "火花塞 \"NGK\"", -3, 0.005, 123456789.1234, "2024-12-31 18:05:00"},
        {"X-9", QVariant(), 12345678901234.0, QVariant(), 0, ""},
    };
    QStandardItemModel model(0, int(titles.size()));
    model.setHorizontalHeaderLabels(titles);
    for (const auto& values : rows) {
        QList<QStandardItem*> items;
        for (const QVariant& v : values) {
            auto* item = new QStandardItem;
            item->setData(v, Qt::DisplayRole);
            items << item;
        }
        model.appendRow(items);
    }
    DataGrid grid;
    grid.setFieldNames(fields);
    grid.setModel(&model);
    grid.setColumnDecimals("DJ", 2, 4); // a price, kept with its four decimals
    grid.setColumnDecimals("JE", 4);
    QTemporaryDir dir;
    const QString file = dir.filePath("配件.xlsx");
    QString error;
    ASSERT_TRUE(grid.exportToFile(file, &error)) << error.toStdString();

    const Workbook book = Workbook::open(file);
    EXPECT_EQ(book.headers(50), titles);
    ASSERT_EQ(book.rowCount(), int(rows.size()) + 1);
    for (int r = 0; r < int(rows.size()); ++r) {
        for (int c = 0; c < int(titles.size()); ++c) {
            const QString shown = grid.displayText(r, c);
            const QString read = book.cell(r + 2, c + 1);
            if (c >= 2 && c <= 3 &&
                !shown.isEmpty()) // a quantity, a price: the stored value, shown by the cell's format
                EXPECT_DOUBLE_EQ(read.toDouble(), rows[std::size_t(r)][std::size_t(c)].toDouble())
                    << r << "," << c << ": " << read.toStdString() << " / " << shown.toStdString();
            else if (c == 4 && !shown.isEmpty()) // an amount: as shown
                EXPECT_EQ(read.toDouble(), shown.toDouble()) << r << "," << c << ": " << read.toStdString();
            else
                EXPECT_EQ(read, shown) << r << "," << c;
        }
    }
    EXPECT_EQ(book.cell(2, 4), "0.3");    // 0.1 + 0.2 as the grid shows it
    EXPECT_EQ(book.cell(3, 4), "12.345"); // the stored price; the file's format shows 12.35
}
