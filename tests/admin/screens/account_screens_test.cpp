// The account-set screens: the wizard from the chooser and the list, the
// edit dialog, deletion from the list and the chooser, and reconnecting.
#include "TF_Account.h"
#include "TF_AccountAdd.h"
#include "TF_LinkData.h"
#include "TF_Set_Account.h"
#include "TF_Set_Account_Access.h"
#include "messages.h"
#include "modals.h"
#include "numberedit.h"
#include "programfolder.h"
#include "registry.h"
#include "sql.h"
#include "sqllist.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Fills the wizard's first page and goes on.
void fillFirstPage(TF_AccountAdd& w, const QString& name, const QString& database, bool isDefault) {
    // Sets the name, database and default mark, then clicks Next. The caller checks which page the
    // wizard is on afterwards.
    w.AdvEdit1->setText(name);
    w.AdvEdit2->setText(database);
    w.CheckBox1->setChecked(isDefault);
    w.ButtonNext->click();
}

// Opens the given database file and reads one column of Sys_Setup, where the wizard stores the
// values from its second page.
QVariant setupValue(const QString& file, const char* column) {
    QVariant v;
    Sql::withFile(file, [&](const QSqlDatabase& db) {
        v = Sql::scalar(db, QString("select %1 from Sys_Setup").arg(column));
    });
    return v;
}

// A second set "其它" (data/other.mdb, a copy of the template) in `registry`.
void addOtherSet(AccountSetRegistry& registry) {
    // The copy is registered as not default, so the template set keeps the default mark.
    QFile::copy(ProgramFolder::file("data/Car_DB.mdb"), ProgramFolder::file("data/other.mdb"));
    registry.add("其它", "data/other.mdb", "2024-01-01", false);
}

} // namespace

// The folder field starts at the program's data folder and cannot be typed into. Finish stays
// hidden until the last page.
TEST(AccountWizard, WalksThreePagesAndCreatesTheSet) {
    TestFolder folder;
    AccountSetRegistry registry;
    ScriptedMessages m;
    TF_AccountAdd w(registry, m);
    w.show();
    EXPECT_EQ(w.windowTitle(), "新增账套");
    EXPECT_EQ(w.currentPage(), 0);
    EXPECT_EQ(QDir::fromNativeSeparators(w.AdvEdit3->text()), ProgramFolder::file("data"));
    EXPECT_TRUE(w.AdvEdit3->isReadOnly());
    EXPECT_FALSE(w.ButtonFinish->isVisible());

    // Page 1 refuses empty and unusable names, focusing the field.
    struct Case {
        const char* name;
        const char* database;
        const char* message;
        const char* focused;
    } cases[] = {
        {" ", "shop2", "账套名称不能为空！", "AdvEdit1"},
        {"二店", "", "数据库名称不能为空！", "AdvEdit2"},
        {"二店", "../shop2", "数据库名称不能包含“/”、“\\”、“..”或控制字符，请重新输入！", "AdvEdit2"},
    };
    // Each bad first page shows one message, stays on page 0 and focuses the offending field. A
    // single space counts as an empty name, and "../shop2" is refused for its path parts.
    for (const Case& c : cases) {
        m.log.clear();
        fillFirstPage(w, QString::fromUtf8(c.name), QString::fromUtf8(c.database), false);
        ASSERT_EQ(m.log.size(), 1u);
        EXPECT_EQ(m.log[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(w.currentPage(), 0);
        EXPECT_EQ(w.focusWidget()->objectName(), c.focused);
    }
    m.log.clear();

    // Enter in the folder goes on to page 2.
    w.AdvEdit1->setText("二店 'B'");
    w.AdvEdit2->setText("shop2");
    w.CheckBox1->setChecked(true);
    w.AdvEdit3->setFocus();
    // Return in the folder field acts as Next.
    QTest::keyClick(w.AdvEdit3, Qt::Key_Return);
    ASSERT_EQ(w.currentPage(), 1);
    w.AdvEdit4->setText("浙A");
    // The amount field opens only after the check box is clicked.
    EXPECT_FALSE(w.AdvEdit5->isEnabled());
    QTest::mouseClick(w.CheckBox2, Qt::LeftButton);
    EXPECT_TRUE(w.AdvEdit5->isEnabled());
    w.AdvEdit5->setText("8.5");
    w.CheckBox4->setChecked(true);
    w.ButtonNext->click();
    ASSERT_EQ(w.currentPage(), 2);
    // The last page repeats the name and database, and Finish takes the place of Next.
    EXPECT_EQ(w.Label13->text(), "二店 'B'");
    EXPECT_EQ(w.Label14->text(), "shop2");
    EXPECT_TRUE(w.ButtonFinish->isVisible());
    EXPECT_FALSE(w.ButtonNext->isVisible());

    // Finish logs no message. It stores the path relative to the program folder as data/shop2.mdb
    // and makes the new set the only default one. It writes the page-2 values into the new file's
    // Sys_Setup, with 8.5 read back as a double and the ticked box as 1.
    w.ButtonFinish->click();
    EXPECT_TRUE(m.log.empty());
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(w.created().DB_Path, "data/shop2.mdb");
    ASSERT_EQ(registry.defaultRows().size(), 1u);
    EXPECT_EQ(registry.defaultRows().front().DB_Name, "二店 'B'");
    const QString file = ProgramFolder::file("data/shop2.mdb");
    EXPECT_EQ(setupValue(file, "CarID").toString(), "浙A");
    EXPECT_EQ(setupValue(file, "PurchasePrice_TS").toDouble(), 8.5);
    EXPECT_EQ(setupValue(file, "Fkc").toInt(), 1);
}

// The database name "test" collides with data/test.mdb, the file of the folder's one registered
// set. Finish reports the full native path, goes back to page 0 with focus on the database field
// and Next showing, and leaves the registry at one row.
TEST(AccountWizard, AnExistingFileStopsTheCreationOnTheFirstPage) {
    TestFolder folder;
    AccountSetRegistry registry;
    ScriptedMessages m;
    TF_AccountAdd w(registry, m);
    w.show();
    fillFirstPage(w, "重复", "test", false);
    w.ButtonNext->click();
    ASSERT_EQ(w.currentPage(), 2);
    w.ButtonFinish->click();
    ASSERT_EQ(m.log.size(), 1u);
    EXPECT_EQ(m.log[0].text, QString("数据库文件“%1”已经存在，请换一个数据库名称！")
                                 .arg(QDir::toNativeSeparators(ProgramFolder::file("data/test.mdb"))));
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.currentPage(), 0);
    EXPECT_EQ(w.focusWidget(), w.AdvEdit2);
    EXPECT_TRUE(w.ButtonNext->isVisible());
    EXPECT_EQ(registry.rows().size(), 1u);
}

TEST(AccountWizard, TheFolderButtonPutsTheChosenFolderIntoTheField) {
    TestFolder folder;
    AccountSetRegistry registry;
    ScriptedMessages m;
    TF_AccountAdd w(registry, m);
    w.show();
    const QString other = ProgramFolder::file("other");
    ASSERT_TRUE(QDir().mkpath(other));
    // The scripted step answers the folder dialog when the button opens it, choosing the new
    // "other" folder.
    ModalScript script;
    script.then<QFileDialog>([&](QFileDialog& d) {
        EXPECT_EQ(d.windowTitle(), "选择数据库保存的路径");
        d.setDirectory(other);
        d.selectFile(other);
        static_cast<QDialog&>(d).accept();
    });
    w.SpeedButton1->click();
    EXPECT_EQ(QDir::fromNativeSeparators(w.AdvEdit3->text()), other);
    fillFirstPage(w, "外地", "far", false);
    w.ButtonNext->click();
    w.ButtonFinish->click();
    // The created path is stored relative to the program folder, and the file exists in the chosen
    // folder.
    EXPECT_EQ(w.created().DB_Path, "other/far.mdb");
    EXPECT_TRUE(QFileInfo::exists(other + "/far.mdb"));
}

// The chooser opens the wizard with Tag 0 (the list uses 1). The new set is added as row 1 and
// becomes the chosen row.
TEST(AccountChooser, NewAddsTheSetThroughTheWizardAndChoosesIt) {
    TestFolder folder;
    AccountSetRegistry registry;
    ScriptedMessages m;
    TF_Account chooser(registry, m);
    chooser.show();
    ASSERT_TRUE(chooser.ButtonAdd->isEnabled());
    ModalScript script;
    script.then<TF_AccountAdd>([](TF_AccountAdd& w) {
        EXPECT_EQ(w.Tag, 0);
        fillFirstPage(w, "新店", "newshop", false);
        w.ButtonNext->click();
        w.ButtonFinish->click();
    });
    chooser.ButtonAdd->click();
    ASSERT_EQ(chooser.AdvStringGrid1->rowCount(), 2);
    EXPECT_EQ(chooser.AdvStringGrid1->item(1, 0)->text(), "新店");
    EXPECT_EQ(chooser.AdvStringGrid1->item(1, 2)->text(), "data/newshop.mdb");
    EXPECT_EQ(chooser.chosenRow()->DB_Name, "新店");
}

// With Tag 1 and OpenSetPath naming the default set's file, deleting row 0 is refused before any
// question. The registry keeps both rows, the file stays, and no fatal error is raised.
TEST(AccountChooser, TheOpenSetCannotBeDeleted) {
    TestFolder folder;
    AccountSetRegistry registry;
    addOtherSet(registry);
    ScriptedMessages m;
    TF_Account chooser(registry, m);
    chooser.Tag = 1;
    chooser.OpenSetPath = "data/test.mdb";
    chooser.AdvStringGrid1->selectRow(0);
    chooser.ButtonDelete->click();
    ASSERT_EQ(m.log.size(), 1u);
    EXPECT_EQ(m.log[0].text, "该账套正在使用，不能被删除！");
    EXPECT_EQ(registry.rows().size(), 2u);
    EXPECT_TRUE(QFileInfo::exists(ProgramFolder::file("data/test.mdb")));
    EXPECT_FALSE(chooser.fatalError());
}

TEST(AccountList, ShowsTheSetsAndEditsNameAndDefaultMark) {
    TestFolder folder;
    {
        AccountSetRegistry r;
        addOtherSet(r);
    }
    ScriptedMessages m;
    TF_Set_Account list("data/test.mdb", m);
    list.show();
    EXPECT_EQ(list.windowTitle(), "账套管理");
    ASSERT_EQ(list.AccountList->rowCount(), 2);
    // zt holds the default mark: 1 for the template set and 0 for the added one.
    EXPECT_EQ(list.AccountList->listedValues("zt"), QVariantList({1, 0}));

    ASSERT_TRUE(list.AccountList->locate("DB_Name", "其它"));
    ModalScript script;
    // The first click with an empty name is refused and the dialog stays open. Its message is
    // checked once the dialog has closed. Ticking default moves the mark, so zt turns from {1, 0}
    // into {0, 1}.
    script.then<TF_Set_Account_Access>([](TF_Set_Account_Access& d) {
        EXPECT_EQ(d.windowTitle(), "修改账套信息");
        EXPECT_EQ(d.AdvEdit1->text(), "其它");
        EXPECT_TRUE(d.AdvEdit2->isReadOnly());
        EXPECT_FALSE(d.CheckBox1->isChecked());
        EXPECT_EQ(d.Label3->text(), "2024-01-01");
        d.AdvEdit1->setText("");
        d.Button1->click(); // refused: stays open
        d.AdvEdit1->setText("其它 'X'");
        d.CheckBox1->setChecked(true);
        // Enter in the path saves.
        d.AdvEdit2->setFocus();
        QTest::keyClick(d.AdvEdit2, Qt::Key_Return);
    });
    list.Button2->click();
    EXPECT_EQ(m.log.back().text, "账套名称不能为空！");
    EXPECT_EQ(list.AccountList->currentValue("DB_Name").toString(), "其它 'X'");
    EXPECT_EQ(list.AccountList->listedValues("zt"), QVariantList({0, 1}));
}

// The open set is refused with its own message. The other set goes after a Yes, taking its file
// with it. The last remaining set is refused with a single message and no question.
TEST(AccountList, DeletesAnotherSetButNotTheOpenOne) {
    TestFolder folder;
    {
        AccountSetRegistry r;
        addOtherSet(r);
    }
    ScriptedMessages m;
    TF_Set_Account list("data/test.mdb", m);
    list.show();
    list.AccountList->locate("DB_Name", "默认账套");
    list.Button3->click();
    EXPECT_EQ(m.log.back().text, "该账套正在使用，不能被删除！");
    EXPECT_EQ(list.AccountList->rowCount(), 2);

    list.AccountList->locate("DB_Name", "其它");
    m.answer(true);
    list.Button3->click();
    EXPECT_EQ(m.log.back().text, "确认要删除该账套吗?");
    EXPECT_EQ(list.AccountList->rowCount(), 1);
    EXPECT_FALSE(QFileInfo::exists(ProgramFolder::file("data/other.mdb")));

    // The last set is refused before any question.
    m.log.clear();
    list.Button3->click();
    ASSERT_EQ(m.log.size(), 1u);
    EXPECT_EQ(m.log[0].text, "剩余最后一部账套，不能被删除！");
}

// The list opens the wizard with Tag 1. The new default set takes the mark from the template, and
// the list's current row moves to it.
TEST(AccountList, AddRunsTheWizardAndMovesToTheNewSet) {
    TestFolder folder;
    ScriptedMessages m;
    TF_Set_Account list("data/test.mdb", m);
    list.show();
    ModalScript script;
    script.then<TF_AccountAdd>([](TF_AccountAdd& w) {
        EXPECT_EQ(w.Tag, 1);
        fillFirstPage(w, "三店", "shop3", true);
        w.ButtonNext->click();
        w.ButtonFinish->click();
    });
    list.Button1->click();
    EXPECT_EQ(list.AccountList->rowCount(), 2);
    EXPECT_EQ(list.AccountList->currentValue("DB_Name").toString(), "三店");
    EXPECT_EQ(list.AccountList->listedValues("zt"), QVariantList({0, 1}));
}

// The first reconnect succeeds. After the database file is renamed, the next one fails with a
// message that begins with a fixed prefix and carries the system-information caption.
TEST(LinkData, ReconnectsAndReportsEachOutcome) {
    TestAccountSet set;
    ScriptedMessages m;
    TF_LinkData dialog(set.dm(), m);
    EXPECT_EQ(dialog.windowTitle(), "连接数据库");
    dialog.Button1->click();
    EXPECT_EQ(m.log.back().text, "连接数据库成功！");
    EXPECT_TRUE(set.dm().isConnected());

    QFile::rename(set.folder().file("data/test.mdb"), set.folder().file("data/moved.mdb"));
    dialog.Button1->click();
    EXPECT_TRUE(m.log.back().text.startsWith("连接数据库失败：")) << m.log.back().text.toStdString();
    EXPECT_EQ(m.log.back().caption, "系统信息");
}
