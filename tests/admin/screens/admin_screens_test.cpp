// The administration dialogs as the operator uses them: what they show,
// what they refuse, what they write, and what the context holds afterwards.
#include "TF_ChangePassword.h"
#include "TF_Company.h"
#include "TF_Log.h"
#include "TF_Set_Parameter.h"
#include "companydetails.h"
#include "datagrid.h"
#include "login.h"
#include "messages.h"
#include "modals.h"
#include "numberedit.h"
#include "password.h"
#include "sql.h"
#include "sqllist.h"
#include "sqllistmodel.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Dereferences the parse result without a check, so it is only handed amounts that parse.
Currency C(const char* text) {
    return *Currency::parse(QString::fromUtf8(text));
}

// Types the text as keys where the test library can (ASCII), else as an
// input of the whole text.
void typeInto(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    bool ascii = true;
    for (const QChar c : text)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii)
        QTest::keyClicks(edit, text);
    else
        edit->insert(text);
}

// Collects the message texts in order, so a whole log can be compared at once.
QStringList texts(const ScriptedMessages& m) {
    QStringList out;
    for (const auto& e : m.log)
        out << e.text;
    return out;
}

} // namespace

// A stored threshold of 0 shows the box unticked and the amount disabled. Ticking it enables and
// focuses the amount.
TEST(ParameterDialog, ShowsSavesAndTakesEffectAtOnce) {
    TestAccountSet set;
    ScriptedMessages m;
    TF_Set_Parameter dialog(set.dm(), m);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "参数设置");
    // A threshold of 0: no tick, the amount closed.
    EXPECT_FALSE(dialog.CheckBox1->isChecked());
    EXPECT_FALSE(dialog.AdvEdit2->isEnabled());

    QTest::mouseClick(dialog.CheckBox1, Qt::LeftButton);
    EXPECT_TRUE(dialog.AdvEdit2->isEnabled());
    EXPECT_EQ(dialog.focusWidget(), dialog.AdvEdit2);
    // The amount is typed over the 0 it shows.
    QTest::keyClicks(dialog.AdvEdit2, "-1");
    EXPECT_EQ(dialog.AdvEdit2->text(), "-1");
    dialog.CheckBox3->setChecked(true);
    // "-1" is refused with one system-information message and focus goes back to the amount.
    // AutoPartID staying 0 shows that nothing reached the context.
    dialog.Button1Click();
    ASSERT_EQ(m.log.size(), 1u);
    EXPECT_EQ(m.log[0].caption, "系统信息");
    EXPECT_EQ(dialog.focusWidget(), dialog.AdvEdit2);
    EXPECT_EQ(set.dm().context().AutoPartID, 0) << "nothing saved";

    typeInto(dialog.AdvEdit2, "12.5");
    dialog.CheckBox2->setChecked(true);
    // F5 saves and keeps the dialog open, and the context fields change at once without a restart.
    QTest::keyClick(&dialog, Qt::Key_F5);
    EXPECT_EQ(m.log.back().text, "保存成功！");
    EXPECT_TRUE(dialog.isVisible()) << "the dialog stays open";
    const OperatorContext& ctx = set.dm().context();
    EXPECT_EQ(ctx.PurchasePriceWarnGap, C("12.5"));
    EXPECT_TRUE(ctx.MinPriceWarn);
    EXPECT_EQ(ctx.AutoPartID, 5);
    EXPECT_EQ(Sql::scalar(set.db(), "select PurchasePrice_TS from Sys_Setup").toDouble(), 12.5);

    // Unticking sets the amount back to 0; saved, the warning is off at once.
    QTest::mouseClick(dialog.CheckBox1, Qt::LeftButton);
    EXPECT_FALSE(dialog.AdvEdit2->isEnabled());
    EXPECT_EQ(dialog.AdvEdit2->value(), Currency());
    dialog.Button1->click();
    EXPECT_EQ(ctx.PurchasePriceWarnGap, Currency());
    EXPECT_EQ(Sql::scalar(set.db(), "select count(*) from Sys_Setup").toInt(), 1);

    // Opened again, it shows what is stored.
    TF_Set_Parameter again(set.dm(), m);
    EXPECT_FALSE(again.CheckBox1->isChecked());
    EXPECT_TRUE(again.CheckBox2->isChecked());
    EXPECT_TRUE(again.CheckBox3->isChecked());
}

TEST(CompanyDialog, APictureIsStoredAsJpegAndPrintedAtOnce) {
    TestAccountSet set;
    QTemporaryDir dir;
    // A PNG logo with a see-through corner.
    QImage png(64, 32, QImage::Format_ARGB32);
    png.fill(QColor(200, 30, 30));
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y)
            png.setPixelColor(x, y, Qt::transparent);
    const QString pngFile = dir.filePath("logo.png");
    ASSERT_TRUE(png.save(pngFile));

    ScriptedMessages m;
    {
        TF_Company dialog(set.dm(), m);
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), "本单位基本信息");
        // loadPictureFile turns a PNG into JPEG bytes and shows it in the picture label.
        ASSERT_TRUE(dialog.loadPictureFile(pngFile));
        EXPECT_TRUE(CompanyDetails::isJpeg(dialog.logo()));
        ASSERT_FALSE(dialog.Image1->pixmap().isNull());
        typeInto(dialog.AdvEdit1, "澜岫汽配\"总店\"");
        typeInto(dialog.AdvEdit6, "www.example.cn");
        // Enter in the web address reaches the save button, F5 saves.
        QTest::keyClick(dialog.AdvEdit6, Qt::Key_Return);
        EXPECT_EQ(dialog.focusWidget(), dialog.Button1);
        QTest::keyClick(&dialog, Qt::Key_F5);
        EXPECT_EQ(texts(m), QStringList({"保存成功！"}));
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    // The same JPEG bytes reach Company.C_Image and the context. The transparent corner comes out
    // near white (grey above 230) and the red body keeps a green value below 80.
    const QByteArray stored = Sql::scalar(set.db(), "select C_Image from Company").toByteArray();
    ASSERT_TRUE(CompanyDetails::isJpeg(stored));
    EXPECT_EQ(set.dm().context().CompanyLogo, stored);
    EXPECT_EQ(set.dm().context().CompanyName, "澜岫汽配\"总店\"");
    QImage back;
    ASSERT_TRUE(back.loadFromData(stored, "JPEG"));
    EXPECT_EQ(back.size(), QSize(64, 32));
    EXPECT_GT(qGray(back.pixel(2, 2)), 230) << "the see-through corner lies on white";
    EXPECT_LT(qGreen(back.pixel(40, 20)), 80);

    // The next start reads the same JPEG logo.
    set.dm().context().CompanyLogo.clear();
    // loadCompany reads the stored logo back into the cleared context.
    loadCompany(set.dm());
    EXPECT_EQ(set.dm().context().CompanyLogo, stored);

    // A JPEG file is taken byte for byte; a file that is no picture is refused
    // and the logo stays; removing the picture stores NULL.
    const QString jpegFile = dir.filePath("logo.jpg");
    // Qt writes this JPEG at quality 90, and loadPictureFile must keep its bytes unchanged.
    ASSERT_TRUE(png.convertToFormat(QImage::Format_RGB32).save(jpegFile, "JPEG", 90));
    QFile f(jpegFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray jpegBytes = f.readAll();
    const QString textFile = dir.filePath("notes.bmp");
    {
        QFile t(textFile);
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        t.write("no picture here");
    }
    m.log.clear();
    TF_Company dialog(set.dm(), m);
    dialog.show();
    EXPECT_EQ(dialog.AdvEdit1->text(), "澜岫汽配\"总店\"");
    EXPECT_FALSE(dialog.Image1->pixmap().isNull()) << "the stored logo shows";
    ASSERT_TRUE(dialog.loadPictureFile(jpegFile));
    EXPECT_EQ(dialog.logo(), jpegBytes);
    // A text file named .bmp is refused with a message naming the file, and the previous logo
    // stays.
    EXPECT_FALSE(dialog.loadPictureFile(textFile));
    EXPECT_EQ(m.log.back().text, "“notes.bmp”不是可用的图片文件，请选择JPEG、BMP、PNG等格式的图片！");
    EXPECT_EQ(dialog.logo(), jpegBytes);
    // After the picture is removed, saving stores NULL, empties the context logo and keeps one
    // Company row.
    dialog.removePicture();
    dialog.Button1Click();
    EXPECT_TRUE(Sql::scalar(set.db(), "select C_Image from Company").isNull());
    EXPECT_TRUE(set.dm().context().CompanyLogo.isEmpty());
    EXPECT_EQ(Sql::scalar(set.db(), "select count(*) from Company").toInt(), 1);
}

// A double click on the picture opens the file dialog. The chosen BMP comes back as JPEG bytes
// with no message.
TEST(CompanyDialog, ADoubleClickOnThePictureOpensTheFileDialog) {
    TestAccountSet set;
    QTemporaryDir dir;
    const QString bmpFile = dir.filePath("logo.bmp");
    QImage bmp(20, 10, QImage::Format_RGB32);
    bmp.fill(Qt::blue);
    ASSERT_TRUE(bmp.save(bmpFile, "BMP"));
    ScriptedMessages m;
    TF_Company dialog(set.dm(), m);
    dialog.show();
    ModalScript script;
    script.then<QFileDialog>([&](QFileDialog& d) {
        EXPECT_EQ(d.windowTitle(), "打开图片");
        d.selectFile(bmpFile);
        static_cast<QDialog&>(d).accept();
    });
    QTest::mouseDClick(dialog.Image1, Qt::LeftButton);
    EXPECT_TRUE(CompanyDetails::isJpeg(dialog.logo()));
    EXPECT_TRUE(m.log.empty());
}

TEST(PasswordDialog, AWrongOldPasswordIsRefusedAndNothingIsWritten) {
    TestAccountSet set;
    // The old password is stored in the stored form that Password produces.
    const QString before = Password::storedForm("old");
    Sql::exec(set.db(), "update Users set U_Pass=:v0 where U_Name='admin'", {before});
    ScriptedMessages m;
    TF_ChangePassword dialog(set.dm(), m);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "修改当前操作员密码");
    EXPECT_EQ(dialog.AdvEdit1->text(), "admin");
    EXPECT_FALSE(dialog.AdvEdit1->isEnabled());
    EXPECT_EQ(dialog.AdvEdit2->echoMode(), QLineEdit::Password);

    typeInto(dialog.AdvEdit2, "wrong");
    typeInto(dialog.AdvEdit3, "new");
    typeInto(dialog.AdvEdit4, "new");
    // Return in the confirmation field moves focus to the save button.
    QTest::keyClick(dialog.AdvEdit4, Qt::Key_Return);
    EXPECT_EQ(dialog.focusWidget(), dialog.Button1);
    // The wrong old password is refused with focus back on its field, and the stored value is
    // unchanged.
    dialog.Button1->click();
    EXPECT_EQ(texts(m), QStringList({"旧密码不正确，请重新输入！"}));
    EXPECT_EQ(dialog.focusWidget(), dialog.AdvEdit2);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(Sql::scalar(set.db(), "select U_Pass from Users where U_Name='admin'").toString(), before);

    // " old " is accepted against "old", so surrounding spaces are ignored. The new password is
    // stored hashed and matches "new".
    typeInto(dialog.AdvEdit2, " old ");
    dialog.Button1->click();
    EXPECT_EQ(m.log.back().text, "密码修改完成！");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const QString after = Sql::scalar(set.db(), "select U_Pass from Users where U_Name='admin'").toString();
    EXPECT_TRUE(Password::isHashed(after));
    EXPECT_TRUE(Password::matches(after, "new"));
}

TEST(LogViewer, ListsAPeriodAndClearsTheWholeLogWithItsOwnRow) {
    TestAccountSet set;
    Sql::exec(set.db(), "delete from UseLog");
    Sql::exec(set.db(), "insert into Users(id,U_Name,U_Pass,U_Setup) values('02','clerk','',:v0)",
              {QString("1111111111111111011111")});
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    const QString yesterday = QDate::currentDate().addDays(-1).toString("yyyy-MM-dd");
    for (const auto& [when, who, what] : {std::tuple{today + " 08:00:00", "admin", "登录程序"},
                                          std::tuple{today + " 09:30:00", "clerk", "增加配件"},
                                          std::tuple{yesterday + " 17:00:00", "admin", "退出程序"}})
        Sql::exec(set.db(), "insert into UseLog(Date_Time,U_Name,Content) values(:v0,:v1,:v2)",
                  {when, QString(who), QString::fromUtf8(what)});

    ScriptedMessages m;
    TF_Log dialog(set.dm(), m);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "查看日志");
    // The date starts today and the operator box starts on the all-operators entry. The box holds
    // three entries, the all entry and one per operator, and lists today's two rows. The footer
    // shows the row count.
    EXPECT_EQ(dialog.DateTimePicker1->date(), QDate::currentDate());
    EXPECT_EQ(dialog.ComboBox1->currentText(), "所有操作员");
    EXPECT_EQ(dialog.ComboBox1->count(), 3);
    EXPECT_EQ(dialog.LogList->rowCount(), 2) << "today's rows";
    EXPECT_EQ(dialog.DBGridEh1->footerText(0), "记录数：");
    EXPECT_EQ(dialog.DBGridEh1->footerText(1), "2");

    // The list as it runs (in the order of its rows' keys) reads the period
    // through the index of Date_Time.
    const Statement listed = dialog.LogList->model()->listStatement();
    QSqlQuery plan = Sql::exec(set.db(), Statement{"explain query plan " + listed.sql, listed.params});
    QString detail;
    while (Sql::next(plan))
        detail += plan.value(3).toString() + "; ";
    EXPECT_TRUE(detail.contains("USING INDEX ix_UseLog_Date_Time")) << detail.toStdString();

    // From yesterday for admin, both admin rows are listed, today's and yesterday's, so the period
    // runs from the chosen date on.
    dialog.DateTimePicker1->setDate(QDate::currentDate().addDays(-1));
    dialog.ComboBox1->setCurrentText("admin");
    dialog.Button1->click();
    EXPECT_EQ(dialog.LogList->rowCount(), 2);
    EXPECT_EQ(dialog.LogList->listedValues("Content"), QVariantList({"登录程序", "退出程序"}));

    // Without the right to delete: the no-permission box, nothing deleted.
    set.dm().context().OperatorName = "clerk";
    set.dm().context().OperatorRights[0] = "1111111111111111011111";
    dialog.SpeedButton1->click();
    EXPECT_EQ(m.log.back().kind, "noPermission");
    // With it, No keeps the log and Yes clears it.
    set.dm().context().OperatorRights[0] = "111111111111111111111";
    m.answer(false);
    dialog.SpeedButton1->click();
    EXPECT_EQ(m.log.back().text, "是否要删除所有日志吗?");
    EXPECT_EQ(m.log.back().caption, "系统提示");
    EXPECT_EQ(Sql::scalar(set.db(), "select count(*) from UseLog").toInt(), 3);
    // Yes deletes every row, then logs the clearing itself under the clerk, which leaves one row.
    m.answer(true);
    dialog.SpeedButton1->click();
    EXPECT_EQ(Sql::scalar(set.db(), "select count(*) from UseLog").toInt(), 1);
    // The list runs again with its filter: the clerk's own row is not admin's.
    EXPECT_EQ(dialog.LogList->rowCount(), 0);
    dialog.ComboBox1->setCurrentText("所有操作员");
    dialog.Button1->click();
    EXPECT_EQ(dialog.LogList->listedValues("Content"), QVariantList({"清除所有日志"}));
    EXPECT_EQ(dialog.LogList->listedValues("U_Name"), QVariantList({"clerk"}));
}
