/*
 * Tests the backup dialogs and the timed backup command against a temporary account set: manual
 * backup with its settings, backup offered at exit, restore, initialisation and the repayment
 * reminder. Each test drives the dialog's widgets directly. ScriptedMessages records every message
 * box as caption and text, and its preset answer replies to questions. A ModalScript built before
 * a click answers the file dialog that the click opens. Dialogs that name files take their clock
 * from a `now` hook set to kNow, so the expected file names are fixed. The checks look at the
 * message log, files on disk, reloaded settings and database rows.
 */
#include "TF_AutoBf.h"
#include "TF_Bf.h"
#include "TF_Remind.h"
#include "TF_Restore.h"
#include "TF_Set_Initialization.h"

#include "backup.h"
#include "backupmail.h"
#include "backupopeners.h"
#include "backupservice.h"
#include "categorytree.h"
#include "commandregistry.h"
#include "datagrid.h"
#include "hostedform.h"
#include "inifile.h"
#include "messages.h"
#include "modals.h"
#include "numberedit.h"
#include "smtptestserver.h"
#include "sql.h"
#include "sqllist.h"
#include "testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// The fixed instant is 9:07 on 5 March 2024. The backup name built from it has no zero padding, so
// every test expects 2024_3_5_9_7.Dat.
const QDateTime kNow(QDate(2024, 3, 5), QTime(9, 7));

// Joins each logged caption and text as "caption|text", in order, so a whole exchange of messages
// can be compared in one EXPECT_EQ.
QStringList texts(const ScriptedMessages& m) {
    QStringList out;
    for (const auto& e : m.log)
        out << e.caption + "|" + e.text;
    return out;
}

// Reads the first column of the query's result as an int. A null result reads as 0, which is what
// QVariant::toInt returns for it.
int count(const QSqlDatabase& db, const QString& sql) {
    return Sql::scalar(db, sql).toInt();
}

// Chooses `path` in the file dialog that runs next.
ModalScript::Step choose(const QString& path) {
    // The path is captured by value because the step runs later, once the dialog's modal loop
    // starts, after choose has returned.
    return [path](QDialog& d) {
        auto* files = qobject_cast<QFileDialog*>(&d);
        // An ASSERT inside this lambda returns only from the step. The class name in its message
        // shows which dialog opened instead of a file dialog.
        ASSERT_NE(files, nullptr) << d.metaObject()->className();
        files->selectFile(path);
        d.accept(); // the file dialog's own accept, through QDialog
    };
}

} // namespace

// The first click has no folder and is refused with a prompt. The second names a folder that does
// not exist and fails. The third takes its folder from the file dialog and writes the stamped
// file.
TEST(BackupDialog, StartBackupCopiesIntoTheChosenFolderUnderTheStamp) {
    TestAccountSet set;
    ScriptedMessages messages;
    QTemporaryDir out;
    TF_Bf dialog(set.dm(), messages, nullptr);
    dialog.now = [] { return kNow; };

    dialog.Button1->click();
    EXPECT_EQ(texts(messages), QStringList{"系统信息|请选择备份的路径！"});
    EXPECT_EQ(dialog.result(), QDialog::Rejected);

    messages.log.clear();
    dialog.AdvEdit1->setText(out.filePath("无此文件夹"));
    dialog.Button1->click();
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_TRUE(messages.log[0].text.startsWith("备份失败：文件夹不存在："))
        << messages.log[0].text.toStdString();

    messages.log.clear();
    {
        // The script exists only around the click that opens the file dialog.
        ModalScript script;
        script.then(choose(out.path()));
        dialog.SpeedButton1->click();
    }
    // The edit may hold native separators, while QTemporaryDir::path always uses '/', so both are
    // compared in '/' form.
    EXPECT_EQ(QDir::fromNativeSeparators(dialog.AdvEdit1->text()), out.path());
    dialog.Button1->click();
    EXPECT_EQ(texts(messages), QStringList{"系统信息|备份完成！"});
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(QFileInfo(out.filePath("2024_3_5_9_7.Dat")).isFile());
}

// The exit tick stores its setting as soon as it is clicked. The other fields are stored only by a
// save that passes every check. A refused save stores none of them.
TEST(BackupDialog, SavingWritesTheSettingsAndTheExitTickWritesAtOnce) {
    TestAccountSet set;
    ScriptedMessages messages;
    {
        TF_Bf dialog(set.dm(), messages, nullptr);
        dialog.Button3->click();
        EXPECT_EQ(texts(messages), QStringList{"系统信息|保存成功！"});
        dialog.CheckBox2->click();
        EXPECT_TRUE(Backup::Settings::load().offerAtExit);
        dialog.CheckBox1->setChecked(true);
        dialog.AdvEdit2->setText(" /srv/备份 ");
        dialog.AdvEdit3->setText("-2");
        messages.log.clear();
        dialog.Button3->click();
        ASSERT_EQ(messages.log.size(), 1u);
        // The refusal text is read from the number edit itself, so this test does not depend on
        // its wording.
        EXPECT_EQ(messages.log[0].text, dialog.AdvEdit3->refusal());
        EXPECT_FALSE(Backup::Settings::load().automatic);
        dialog.AdvEdit3->setText("12");
        dialog.Button3->click();
    }
    const Backup::Settings s = Backup::Settings::load();
    EXPECT_TRUE(s.automatic);
    EXPECT_EQ(s.folder, "/srv/备份");
    EXPECT_EQ(s.hours, 12);
    // The next opening shows them.
    TF_Bf again(set.dm(), messages, nullptr);
    EXPECT_TRUE(again.CheckBox1->isChecked());
    EXPECT_TRUE(again.CheckBox2->isChecked());
    EXPECT_EQ(again.AdvEdit3->value(), 12);
}

// "保存" refuses the recipients the mail would refuse, and keeps the
// settings saved before.
TEST(BackupDialog, SavingRefusesAnAddressTheMailWouldRefuse) {
    // The cases run in order on one dialog. An address is checked even when mail is off. A list
    // names its first bad entry. A list holding only separators counts as empty. A full-width
    // semicolon separates recipients as ';' does.
    TestAccountSet set;
    ScriptedMessages messages;
    TF_Bf dialog(set.dm(), messages, nullptr);
    struct Case {
        bool mail;
        const char* recipients;
        const char* refusal; // nullptr: saved
    };
    const Case cases[] = {
        {true, "abc", "邮箱地址“abc”不正确，请重新输入！"},
        {false, "abc", "邮箱地址“abc”不正确，请重新输入！"},
        {true, "boss@shop.cn; abc@", "邮箱地址“abc@”不正确，请重新输入！"},
        {true, " ; ", "请输入接收邮箱地址！"},
        {false, "", nullptr},
        {true, "boss@shop.cn；li@shop.cn", nullptr},
    };
    for (const Case& c : cases) {
        messages.log.clear();
        dialog.CheckBox3->setChecked(c.mail);
        dialog.AdvEdit8->setText(QString::fromUtf8(c.recipients));
        dialog.Button3->click();
        ASSERT_EQ(messages.log.size(), 1u) << c.recipients;
        EXPECT_EQ(messages.log[0].caption, "系统信息");
        if (c.refusal) {
            EXPECT_EQ(messages.log[0].text, QString::fromUtf8(c.refusal)) << c.recipients;
            // A refused save leaves the stored recipients unequal to the trimmed text that was
            // just typed.
            EXPECT_NE(Backup::Settings::load().recipients, QString::fromUtf8(c.recipients).trimmed());
        } else {
            EXPECT_EQ(messages.log[0].text, "保存成功！") << c.recipients;
            EXPECT_EQ(Backup::Settings::load().recipients, QString::fromUtf8(c.recipients).trimmed());
            EXPECT_EQ(Backup::Settings::load().mail, c.mail);
        }
    }
    // The test send stops at the same refusal, before anything is copied.
    messages.log.clear();
    dialog.AdvEdit8->setText("abc");
    // Save-and-test-send stops at the same check, so only the refusal is logged.
    dialog.Button4->click();
    EXPECT_EQ(texts(messages), QStringList{"系统信息|邮箱地址“abc”不正确，请重新输入！"});
}

// Runs save-and-test-send twice against a local SMTP server. The first run uses a wrong password;
// the second uses the right one.
TEST(BackupDialog, SaveAndTestSendReportsTheRealResultOfTheMail) {
    TestAccountSet set;
    QTemporaryDir config;
    // Points XDG_CONFIG_HOME at a temporary folder, so configuration written during the test lands
    // there.
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QTemporaryDir out;
    SmtpTestServer server({"backup@shop.cn", "secret", false});
    MailServer mail;
    mail.host = "127.0.0.1";
    mail.port = server.port();
    mail.user = "backup@shop.cn";
    // The server expects the password "secret", so this login is refused.
    mail.password = "wrong";
    mail.allowPlain = true;
    ASSERT_TRUE(mail.save());

    ScriptedMessages messages;
    TF_Bf dialog(set.dm(), messages, nullptr);
    dialog.now = [] { return kNow; };
    dialog.AdvEdit2->setText(out.path());
    dialog.CheckBox3->setChecked(true);
    dialog.AdvEdit8->setText("boss@shop.cn");
    dialog.Button4->click();
    // Two messages are expected, the save and then the mail's result. The backup file is still
    // written although the mail failed.
    ASSERT_EQ(messages.log.size(), 2u) << texts(messages).join('\n').toStdString();
    EXPECT_EQ(messages.log[0].text, "保存成功！");
    EXPECT_TRUE(messages.log[1].text.startsWith("邮件发送失败：邮箱登录失败"))
        << messages.log[1].text.toStdString();
    EXPECT_TRUE(QFileInfo(out.filePath("2024_3_5_9_7.Dat")).isFile());

    mail.password = "secret";
    ASSERT_TRUE(mail.save());
    messages.log.clear();
    // The same dialog sends again after the mail settings are saved with the right password. This
    // time the server receives exactly one message.
    dialog.Button4->click();
    EXPECT_EQ(texts(messages),
              (QStringList{"系统信息|保存成功！", "系统信息|邮件已经发送，请稍后查看邮箱！"}));
    EXPECT_EQ(server.messages().size(), 1);
    EXPECT_EQ(Backup::Settings::load().recipients, "boss@shop.cn");
    qunsetenv("XDG_CONFIG_HOME");
}

// The file dialog proposes the bare stamp as the name. A name chosen with .Dat is not given the
// extension again. A name chosen without it gets .Dat added.
TEST(ExitBackupDialog, BacksUpUnderTheChosenNameEndingInDatOnce) {
    TestAccountSet set;
    ScriptedMessages messages;
    QTemporaryDir out;
    TF_AutoBf dialog(set.dm(), messages, nullptr);
    dialog.now = [] { return kNow; };
    EXPECT_TRUE(dialog.CheckBox2->isChecked());
    {
        ModalScript script;
        QString proposed;
        // Reads the name proposed by the file dialog, then cancels it. Cancelling logs nothing and
        // leaves the dialog rejected.
        script.then([&](QDialog& d) {
            proposed = static_cast<QFileDialog&>(d).selectedFiles().value(0);
            d.reject();
        });
        dialog.Button1->click();
        EXPECT_EQ(QFileInfo(proposed).fileName(), "2024_3_5_9_7");
        EXPECT_TRUE(messages.log.empty());
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    {
        ModalScript script;
        script.then(choose(out.filePath("月底.Dat")));
        dialog.Button1->click();
    }
    EXPECT_EQ(texts(messages), QStringList{"系统信息|备份完成！"});
    EXPECT_TRUE(QFileInfo(out.filePath("月底.Dat")).isFile());
    EXPECT_FALSE(QFileInfo(out.filePath("月底.Dat.Dat")).exists());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // A name without the extension gets it.
    TF_AutoBf plain(set.dm(), messages, nullptr);
    {
        ModalScript script;
        script.then(choose(out.filePath("exit")));
        plain.Button1->click();
    }
    EXPECT_TRUE(QFileInfo(out.filePath("exit.Dat")).isFile());

    // Unticking stops the offer at later exits.
    TF_AutoBf next(set.dm(), messages, nullptr);
    // The untick is stored at once under the F_Bf section and the CheckBox2 key. That key is read
    // with true as the default.
    next.CheckBox2->click();
    EXPECT_FALSE(SysSetup::readBool("F_Bf", "CheckBox2", true));
}

// The backup is taken before P9 is inserted, so a successful restore must remove P9. The host
// starts with the navigation tab and one docked form.
TEST(RestoreDialog, RestoresClosesTheTabsAndNamesTheSafetyCopy) {
    TestAccountSet set;
    ScriptedMessages messages;
    QTemporaryDir out;
    const QString backup = out.filePath("2024_3_5_9_7.Dat");
    Backup::copySet(set.db().databaseName(), backup);
    Sql::exec(set.db(), "insert into PartBasic(P_ID,P_Name) values('P9','后加的')");

    QTabWidget tabs;
    tabs.addTab(new QWidget, "功能导航窗口");
    TabHost host(&tabs);
    host.OpenDockedForm("F_Part", [] { return new HostedForm; });
    ASSERT_EQ(tabs.count(), 2);

    // A restore from the open set's own file is refused, and the tabs are left as they were.
    TF_Restore dialog(set.dm(), messages, &host, nullptr);
    dialog.AdvEdit1->setText(set.db().databaseName());
    dialog.Button1->click();
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_TRUE(messages.log[0].text.startsWith("所选文件是当前打开的账套本身"));
    EXPECT_EQ(tabs.count(), 2);

    messages.log.clear();
    dialog.AdvEdit1->setText(backup);
    dialog.Button1->click();
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_TRUE(messages.log[0].text.startsWith(
        "恢复完成，请重新启动软件，以免造成数据丢失！\n恢复前的数据已另存为："))
        << messages.log[0].text.toStdString();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The restore closes the docked form and leaves only the first tab.
    EXPECT_EQ(tabs.count(), 1);
    EXPECT_EQ(count(set.db(), "select count(*) from PartBasic where P_ID='P9'"), 0);
    // The log row is counted after the restore, so it was written into the restored data.
    EXPECT_EQ(count(set.db(), "select count(*) from UseLog where Content like '恢复数据库。%'"), 1);
}

// By default the first mode is chosen and the dates are disabled. The fourth mode enables them.
// The question names the mode and the range.
TEST(InitialisationDialog, AsksNamingTheModeThenCopiesAndInitialises) {
    TestAccountSet set;
    Sql::exec(set.db(),
              "insert into PJ_CK(id,Date_Time) values('XS1','2024-03-05 10:00:00'),('XS2','2024-03-06')");
    ScriptedMessages messages;
    TF_Set_Initialization dialog(set.dm(), messages, nullptr, nullptr, nullptr);
    EXPECT_TRUE(dialog.RadioButton1->isChecked());
    EXPECT_FALSE(dialog.DateTimePicker1->isEnabled());
    dialog.RadioButton4->setChecked(true);
    EXPECT_TRUE(dialog.DateTimePicker1->isEnabled());
    dialog.DateTimePicker1->setDate(QDate(2024, 3, 5));
    dialog.DateTimePicker2->setDate(QDate(2024, 3, 5));

    dialog.Button1->click(); // answered No
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].kind, "question");
    EXPECT_EQ(messages.log[0].text, "确定要“清除指定时间段的营业数据（2024-03-05至2024-03-05）”吗？\n"
                                    "初始化之前将先备份当前账套，并关闭所有打开的窗口。");
    EXPECT_EQ(count(set.db(), "select count(*) from PJ_CK"), 2);

    messages.log.clear();
    // This time the question is answered Yes, so two messages are logged: the question, then the
    // completion with the safety copy's name.
    messages.answer(true);
    dialog.Button1->click();
    ASSERT_EQ(messages.log.size(), 2u);
    EXPECT_TRUE(messages.log[1].text.startsWith(
        "初始化数据库完成，请重新启动软件，以免数据出错！\n初始化前的数据已另存为："));
    // XS1, at 10:00 on the end date, is cleared, so the range covers that whole day. XS2, on 6
    // March, stays.
    EXPECT_EQ(count(set.db(), "select count(*) from PJ_CK"), 1);
    const QDir data(QFileInfo(set.db().databaseName()).absolutePath());
    EXPECT_EQ(data.entryList({"test_初始化前_*.Dat"}, QDir::Files).size(), 1);
}

// Initialising in the second mode reloads the CategoryTrees passed to the dialog. The child class
// inserted before loading is gone from the reloaded tree.
TEST(InitialisationDialog, KeepingOnlyAdminReloadsTheTrees) {
    TestAccountSet set;
    Sql::exec(set.db(),
              "insert into Part_Class(Father_Num,Child_Num,NoteName) values('00000001','00000002','大众')");
    CategoryTrees trees;
    trees.loadAll(set.db());
    ScriptedMessages messages;
    messages.answer(true);
    TF_Set_Initialization dialog(set.dm(), messages, nullptr, &trees, nullptr);
    dialog.RadioButton2->setChecked(true);
    dialog.Button1->click();
    ASSERT_FALSE(trees.partClass.roots.empty());
    EXPECT_TRUE(trees.partClass.roots.front().children.empty());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// The reminder's day is fixed at 5 March. XS1 falls due that day, WX1 the day before, and XS2 on 7
// March. openDocument receives each row's dj_zt and its id.
TEST(ReminderDialog, ListsTodaysRepaymentsAndFollowsTheChoice) {
    TestAccountSet set;
    Sql::exec(set.db(),
              "insert into PJ_CK(id,Date_Time,C_id,C_Name,dj_zt,YS_je,SS_je,YH_je,YFK_JE,HK_Date_Time) values"
              "('XS1','2024-03-01','C1','张三',1,100,0,0,0,'2024-03-05'),"
              "('WX1','2024-03-01','C1','张三',4,80,0,0,0,'2024-03-04'),"
              "('XS2','2024-03-01','C2','李四',1,60,0,0,0,'2024-03-07')");
    ScriptedMessages messages;
    TF_Remind dialog(set.dm(), messages, nullptr, [] { return QDate(2024, 3, 5); });
    // The dialog is shown and pending events are run before its lists are read.
    dialog.show();
    QApplication::processEvents();
    std::vector<std::pair<int, QString>> opened;
    dialog.openDocument = [&](int kind, const QString& id) { opened.emplace_back(kind, id); };

    EXPECT_EQ(dialog.Repayments->listedValues("id"), QVariantList{"XS1"});
    // The footer sums the debt column: 100 receivable less 0 received, 0 discount and 0 prepaid
    // gives 100.00.
    EXPECT_EQ(dialog.DBGridEh1->footerText(dialog.DBGridEh1->columnOfField("qk")), "100.00");
    dialog.RadioButton2->setChecked(true);
    EXPECT_EQ(dialog.Repayments->listedValues("id"), QVariantList{"WX1"});
    dialog.showDocument();
    dialog.RadioButton4->setChecked(true);
    EXPECT_TRUE(dialog.AdvEdit1->isEnabled());
    // With a day count of 0 nothing is listed. With 2, only XS2, due 7 March, is listed; XS1, due
    // today, is not.
    EXPECT_TRUE(dialog.Repayments->listedValues("id").isEmpty()); // 0 days
    dialog.AdvEdit1->setText("2");
    dialog.Button1->click();
    EXPECT_EQ(dialog.Repayments->listedValues("id"), QVariantList{"XS2"});
    dialog.showDocument();
    // Each showDocument call passes the listed row's kind and id: 4 for WX1 and 1 for XS2.
    EXPECT_EQ(opened, (std::vector<std::pair<int, QString>>{{4, "WX1"}, {1, "XS2"}}));

    // The sales page starts empty and lists on request; it has no documents to show.
    dialog.PageControl1->setCurrentIndex(1);
    EXPECT_FALSE(dialog.ToolButton4->isEnabled());
    EXPECT_EQ(dialog.Customers->rowCount(), 0);
    dialog.Button2->click();
    EXPECT_EQ(dialog.Customers->rowCount(), 0); // no customers in the set
    EXPECT_TRUE(messages.log.empty());

    // The tick is written under the F_Remind section and the CheckBox1 key as soon as it is
    // clicked.
    dialog.CheckBox1->click();
    EXPECT_FALSE(SysSetup::readBool("F_Remind", "CheckBox1", true));
}

// The command takes its folder and hours from the saved settings and copies the set through the
// window's BackupService. The test waits up to 20 s for the copy to finish. A successful copy
// leaves one .Dat file and shows nothing. A missing folder shows nothing either; it only adds a
// failure row to UseLog.
TEST(AutomaticBackupAction, TheTimersTargetCopiesTheOpenSetInTheBackground) {
    TestAccountSet set;
    QTemporaryDir out;
    Backup::Settings settings;
    settings.automatic = true;
    settings.folder = out.path();
    settings.hours = 1;
    ASSERT_TRUE(settings.save());
    CommandRegistry registry;
    registerBackupOpeners(registry);
    ScriptedMessages messages;
    QWidget window;
    ASSERT_TRUE(registry.open("AutoBackup", CommandEnv{&set.dm(), &messages, nullptr, &window, nullptr}));
    BackupService& service = backupServiceOf(&window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.running() == 0; }, 20000));
    EXPECT_EQ(QDir(out.path()).entryList({"*.Dat"}, QDir::Files).size(), 1);
    EXPECT_TRUE(messages.log.empty());

    // A folder that is gone: a log row, nothing shown.
    settings.folder = out.filePath("gone");
    ASSERT_TRUE(settings.save());
    ASSERT_TRUE(registry.open("AutoBackup", CommandEnv{&set.dm(), &messages, nullptr, &window, nullptr}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.running() == 0; }, 20000));
    EXPECT_TRUE(messages.log.empty());
    EXPECT_EQ(count(set.db(),
                    "select count(*) from UseLog where Content like '自动备份数据库失败：文件夹不存在：%'"),
              1);
}
