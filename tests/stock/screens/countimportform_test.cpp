#include "TF_KcPd.h"
#include "TF_KcPd_in.h"
#include "linegrid.h"
#include "modals.h"
#include "stockfixture.h"
#include "workbookfixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <memory>

namespace {
QVariant S(const char* text) {
    return QString::fromUtf8(text);
}
} // namespace

// The count form's "导入配件" over a workbook whose headers are the field
// captions (so the mapping is made without the operator).
class CountImportFormTest : public StockDocTest {
protected:
    CountImportFormTest() {
        dm().LoadUserWarehouses();
        holdStock(QStringLiteral("00001"), QStringLiteral("总库"), 10, "4");
        holdStock(QStringLiteral("00002"), QStringLiteral("分库"), 3, "2");
        path = dir.filePath(QStringLiteral("count.xlsx"));
        EXPECT_TRUE(
            writeWorkbook(path, {{S("配件编码"), S("盘点数量")}, {S("00001"), 8.5}, {S("00002"), 1}}));
        form = std::make_unique<TF_KcPd>(dm(), messages);
        form->show();
        QApplication::processEvents();
    }
    ~CountImportFormTest() override {
        form.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Opens "导入配件", reads the workbook and imports it into `warehouse`
    // (when the drop-down is free); returns the log.
    QString importInto(const QString& warehouse, bool* warehouseFree) {
        QString log;
        ModalScript script;
        script.then<TF_KcPd_in>([&](TF_KcPd_in& d) {
            *warehouseFree = d.AdvComboBox1->isEnabled();
            if (*warehouseFree) d.AdvComboBox1->setCurrentIndex(d.AdvComboBox1->findText(warehouse));
            d.chooseFile(path);
            d.SpeedButton2Click();
            log = d.resultText();
            d.accept();
        });
        form->ImportClick();
        return log;
    }
    QTemporaryDir dir;
    QString path;
    ScriptedMessages messages;
    std::unique_ptr<TF_KcPd> form;
};

// No sheet open: the import starts one in the chosen warehouse; a second
// import adds to it, its warehouse fixed, and a part already on the sheet
// has its count added to its line.
TEST_F(CountImportFormTest, AnImportStartsASheetAndLaterOnesAddToIt) {
    bool free = false;
    const QString log = importInto(QStringLiteral("总库"), &free);
    EXPECT_TRUE(free);
    EXPECT_TRUE(log.contains(QStringLiteral("导入配件：00001成功")));
    EXPECT_TRUE(log.contains(QStringLiteral("导入配件：00002失败，失败原因：该仓库没有此配件的库存")));
    EXPECT_TRUE(log.contains(QStringLiteral("导入配件完成；导入成功1个，导入失败1个")));
    EXPECT_TRUE(messages.log.empty());
    EXPECT_TRUE(form->Label6->text().startsWith(QStringLiteral("PD")));
    EXPECT_EQ(form->Label4->text(), QStringLiteral("总库"));
    EXPECT_EQ(form->AdvEdit1->text(), QStringLiteral("所有车型"));
    ASSERT_EQ(form->DBGridEh1->rowCount(), 1);
    EXPECT_EQ(form->DBGridEh1->value(0, QStringLiteral("PD_SL")).toDouble(), 8.5);

    const QString number = form->Label6->text();
    const QString again = importInto(QStringLiteral("分库"), &free);
    EXPECT_FALSE(free);
    EXPECT_TRUE(again.contains(QStringLiteral("00001 已在盘点单中，盘点数量已累加"))) << again.toStdString();
    EXPECT_EQ(form->Label6->text(), number);
    ASSERT_EQ(form->DBGridEh1->rowCount(), 1);
    EXPECT_EQ(form->DBGridEh1->value(0, QStringLiteral("PD_SL")).toDouble(), 17);
    EXPECT_EQ(count("select count(*) from StockPD where pd_id=:v0 and W_Name='总库'", {number}), 1);
}

// A counted quantity written with thousands separators is counted; one that
// is no number is refused with the column and the text; the log says at
// which row the import stopped with rows left unread.
TEST_F(CountImportFormTest, GroupedCountsAreReadAndTheLogSaysWhereTheImportStopped) {
    ASSERT_TRUE(writeWorkbook(path, {{S("配件编码"), S("盘点数量")},
                                     {S("00001"), S("1,234.5")},
                                     {S("00001"), S("十个")},
                                     {S(" "), 3},
                                     {S("00001"), 4}}));
    bool free = false;
    const QString log = importInto(QStringLiteral("总库"), &free);
    EXPECT_EQ(log, QStringLiteral("开始导入数据\n导入配件：00001成功\n"
                                  "导入配件：00001失败，失败原因：盘点数量不是数字：十个\n"
                                  "导入配件完成；导入成功1个，导入失败1个；第 4 行配件编码为空，"
                                  "导入在此停止，其后的行未读取"));
    ASSERT_EQ(form->DBGridEh1->rowCount(), 1);
    EXPECT_EQ(form->DBGridEh1->value(0, QStringLiteral("PD_SL")).toDouble(), 1234.5);
}
