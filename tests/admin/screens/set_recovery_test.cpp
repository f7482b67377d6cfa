/*
 * Tests what happens when the default account set cannot be opened at startup. The start offers a
 * three-way choice: restore from a backup, choose another set, or quit. A restore replaces the
 * file and keeps the damaged data aside, while choosing another set leaves the registry's default
 * alone. DamagedDefaultSet builds a really damaged SQLite file from a backup that holds only P1.
 * CheckedWhileLoggingIn gates the integrity check on a promise, so the login dialog can come up
 * before the verdict; writes then wait for it and are refused with the damage named.
 */
#include "TF_Account.h"
#include "TF_Login.h"
#include "TF_Restore.h"

#include "backup.h"
#include "login.h"
#include "messages.h"
#include "modals.h"
#include "registry.h"
#include "setrecovery.h"
#include "sql.h"
#include "sqlitefile.h"
#include "storageerror.h"
#include "testsupport.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <future>
#include <gtest/gtest.h>
#include <thread>

namespace {

// SHA-256 of the whole file, or empty if it cannot be opened. Tests compare it with the digest
// taken after the damage to prove not one byte was written.
QByteArray digestOf(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Sorted part ids; a set restored from the backup must hold exactly P1.
QStringList parts(const QSqlDatabase& db) {
    return Sql::texts(db, "select P_ID from PartBasic order by P_ID");
}

// The default set with the part P1 saved in a backup, then P2 and 2,000
// more parts, then five leaf pages of the parts table overwritten: the
// start finds it damaged.
class DamagedDefaultSet : public ::testing::Test {
protected:
    void SetUp() override {
        Sql::exec(set.db(), "insert into PartBasic(P_ID,P_Name) values('P1','刹车片')");
        // The backup is taken right after P1, so a restore from it shows P1 without P2.
        backup = out.filePath("2024_3_5_9_7.Dat");
        Backup::copySet(set.db().databaseName(), backup);
        Sql::exec(set.db(), "insert into PartBasic(P_ID,P_Name) values('P2','机油')");
        {
            // The 2,000 rows with 120-character P_BZ make PartBasic span many leaf pages, so five
            // can be corrupted. The single transaction makes it one commit.
            Transaction t(set.db());
            // Ids are zero-padded to four digits: i = 7 gives D0007.
            for (int i = 1; i <= 2000; ++i)
                Sql::exec(set.db(), "insert into PartBasic(P_ID,P_Name,P_BZ) values(:v0,'x',:v1)",
                          {QStringLiteral("D%1").arg(i, 4, 10, QLatin1Char('0')), QString(120, 'y')});
            t.commit();
        }
        file = set.db().databaseName();
        // The page size turns dbstat page numbers into byte offsets in the file.
        const int pageSize = Sql::scalar(set.db(), "pragma page_size").toInt();
        const QList<qint64> leaves = [&] {
            QList<qint64> out;
            QSqlQuery q = Sql::exec(
                set.db(),
                "select pageno from dbstat where name='PartBasic' and pagetype='leaf' order by pageno");
            while (Sql::next(q))
                out << q.value(0).toLongLong();
            return out;
        }();
        // Disconnected before raw writes, so no open connection holds or rewrites the pages being
        // overwritten.
        set.dm().disconnect();
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        for (int k = 1; k <= 5; ++k) {
            // SQLite numbers pages from 1, so page n starts at (n − 1) × pageSize. Index k × size
            // / 6 spreads the five pages through the list: with 60 leaves it takes 10, 20, 30, 40
            // and 50, and leaves the first leaf alone.
            f.seek((leaves[k * leaves.size() / 6] - 1) * pageSize);
            f.write(QByteArray(pageSize, '\x5a'));
        }
        f.close();
        // Recorded after the damage; every test later expects this exact digest.
        damaged = digestOf(file);
        // Another set in the registry.
        ASSERT_TRUE(QFile::copy(backup, set.folder().file("data/b.mdb")));
        AccountSetRegistry().add("乙", "data/b.mdb", "2024-03-05", false);
    }

    // The start as the program runs it, with the way out of a set that
    // cannot be opened.
    bool start() {
        // The third argument runs when the set fails to open. It hands the failing path, display
        // name and error text to SetRecovery with this fixture's data module and messages.
        return dm.DataModuleCreate([](AccountSetRegistry&) { return std::nullopt; }, messages,
                                   [this](const QString& path, const QString& name, const QString& error) {
                                       return SetRecovery::afterOpenFailure(dm, messages, path, name, error);
                                   });
    }

    // Only the recovery questions, filtered out of everything the messages logged.
    std::vector<ScriptedMessages::Entry> choices() const {
        std::vector<ScriptedMessages::Entry> out;
        for (const auto& e : messages.log)
            if (e.kind == "choice") out.push_back(e);
        return out;
    }
    QStringList informations() const {
        QStringList out;
        for (const auto& e : messages.log)
            if (e.kind == "information") out << e.text;
        return out;
    }
    // Files next to the set whose names contain "恢复前": the copy a restore keeps of the data it
    // replaced.
    QStringList keptCopies() const {
        return QDir(QFileInfo(file).absolutePath()).entryList({"*恢复前*"}, QDir::Files);
    }

    TestAccountSet set;
    QTemporaryDir out;
    QString backup;
    QString file;
    QByteArray damaged;
    // A fresh data module, separate from set.dm(), so the start is exercised from nothing.
    TDM dm;
    ScriptedMessages messages;
    // Queues handlers for the modal dialogs in the order they are expected to open.
    ModalScript script;
};

// Button captions in order. Index 2, quit, is also the Esc answer passed to choose.
const QStringList kAllChoices = {"用备份恢复该账套", "选择其他账套", "退出"};

} // namespace

// The restore dialog is left without restoring, which brings the same message back; then quit. No
// restore ran, so there is no kept copy and the file is unchanged.
TEST_F(DamagedDefaultSet, TheMessageOffersTheWayOutAndLeavingLeavesTheFileUntouched) {
    messages.choice("用备份恢复该账套");
    script.then<TF_Restore>([](TF_Restore& d) {
        // The restore dialog names the set by its display name, not its path.
        EXPECT_TRUE(d.findChild<QLabel*>("Label1")->text().contains("默认账套"));
        d.Button2->click(); // 退出(Esc)
    });
    messages.choice("退出");

    EXPECT_FALSE(start());

    const auto asked = choices();
    ASSERT_EQ(asked.size(), 2u);
    for (const auto& c : asked) {
        EXPECT_EQ(c.caption, "系统信息");
        EXPECT_TRUE(c.text.startsWith("打开数据库错误：数据文件“" + QDir::toNativeSeparators(file) +
                                      "”已损坏，不能继续使用。请用最近的备份恢复该文件后再打开。"))
            << c.text.toStdString();
        EXPECT_EQ(c.buttons, kAllChoices);
    }
    EXPECT_TRUE(informations().isEmpty());
    EXPECT_FALSE(dm.isConnected());
    EXPECT_EQ(digestOf(file), damaged);
    EXPECT_TRUE(keptCopies().isEmpty());
}

TEST_F(DamagedDefaultSet, ARefusedBackupComesBackToTheMessageAndAGoodOneRestoresTheSet) {
    // 8,192 'x' bytes, which is not a set backup. It must be refused with a message and lead back
    // to the choice.
    const QString text = out.filePath("text.Dat");
    {
        QFile t(text);
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        t.write(QByteArray(8192, 'x'));
    }
    messages.choice("用备份恢复该账套");
    script.then<TF_Restore>([&](TF_Restore& d) {
        d.AdvEdit1->setText(text);
        d.Button1->click();
    });
    messages.choice("用备份恢复该账套");
    script.then<TF_Restore>([&](TF_Restore& d) {
        d.AdvEdit1->setText(backup);
        d.Button1->click();
    });

    EXPECT_TRUE(start());

    EXPECT_EQ(choices().size(), 2u);
    const QStringList told = informations();
    ASSERT_EQ(told.size(), 2);
    EXPECT_TRUE(told[0].startsWith("恢复数据库失败：“" + text + "”不是有效的账套备份文件："))
        << told[0].toStdString();
    // Built from the set's folder and the single kept file's name, which is what the message must
    // show.
    const QString kept = QFileInfo(file).absolutePath() + "/" + keptCopies().value(0);
    EXPECT_EQ(keptCopies().size(), 1);
    EXPECT_EQ(told[1], "恢复完成！\n恢复前的数据已另存为：" + QDir::toNativeSeparators(kept));
    ASSERT_TRUE(dm.isConnected());
    EXPECT_EQ(dm.context().CurrentDBName, "默认账套");
    EXPECT_EQ(parts(dm.db()), QStringList{"P1"});
    // The check still finds a problem in the kept copy: it is the damaged data, not a repaired
    // one.
    EXPECT_FALSE(SqliteFile::check(kept).isEmpty()); // the damaged set, kept as it was
}

TEST_F(DamagedDefaultSet, AnotherSetCanBeOpenedAndTheDefaultStaysAsItWas) {
    messages.choice("选择其他账套");
    script.then<TF_Account>([](TF_Account& d) {
        // Leaving the account list brings the choice back rather than ending the start.
        d.ButtonExit->click(); // back to the message
    });
    messages.choice("选择其他账套");
    script.then<TF_Account>([](TF_Account& d) {
        ASSERT_EQ(d.AdvStringGrid1->rowCount(), 2);
        // Row 1 is 乙, the sound copy.
        d.AdvStringGrid1->selectRow(1);
        d.ButtonOk->click();
    });

    EXPECT_TRUE(start());

    EXPECT_EQ(choices().size(), 2u);
    ASSERT_TRUE(dm.isConnected());
    EXPECT_EQ(dm.context().CurrentDBName, "乙");
    EXPECT_EQ(dm.context().CurrentDBPath, "data/b.mdb");
    // Opening 乙 does not make it the default: the registry still points at data/test.mdb.
    const std::vector<RegistryRow> rows = AccountSetRegistry().defaultRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].DB_Path, "data/test.mdb");
    EXPECT_EQ(digestOf(file), damaged);
}

TEST_F(DamagedDefaultSet, AMissingSetOffersNoRestore) {
    // With no file there is nothing to restore over, so only two ways out are offered.
    ASSERT_TRUE(QFile::remove(file));
    messages.choice("退出");
    EXPECT_FALSE(start());
    const auto asked = choices();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].text.startsWith("打开数据库错误：文件不存在：")) << asked[0].text.toStdString();
    EXPECT_EQ(asked[0].buttons, (QStringList{"选择其他账套", "退出"}));
}

// The message box of a choice: its buttons as given, the one pressed, Esc
// for the way out.
TEST(ChoiceMessage, ShowsItsButtonsAndAnswersTheOnePressed) {
    QtMessages messages;
    ModalScript script;
    script.then([](QDialog& d) {
        auto* box = qobject_cast<QMessageBox*>(&d);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), "系统信息");
        EXPECT_EQ(box->text(), "打开数据库错误：……");
        EXPECT_EQ(box->icon(), QMessageBox::Information);
        QStringList shown;
        QPushButton* other = nullptr;
        for (QAbstractButton* b : box->buttons()) {
            shown << b->text();
            if (b->text() == "选择其他账套") other = qobject_cast<QPushButton*>(b);
        }
        // Sorted on both sides, so the comparison does not depend on the order the box lays its
        // buttons out.
        shown.sort();
        QStringList expected = kAllChoices;
        expected.sort();
        EXPECT_EQ(shown, expected);
        ASSERT_NE(other, nullptr);
        other->click();
    });
    script.then([](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); });
    EXPECT_EQ(messages.choose("系统信息", "打开数据库错误：……", kAllChoices, 2), 1);
    EXPECT_EQ(messages.choose("系统信息", "打开数据库错误：……", kAllChoices, 2), 2);
}

namespace {

// The start as the program runs it: the set checked on a thread of its own
// while the login dialog is up. The check begins only when the test lets it
// (after the dialog is shown, say), so the order is the test's, not the clock's.
class CheckedWhileLoggingIn : public DamagedDefaultSet {
protected:
    // The fourth argument is the integrity check, run on its own thread. It blocks on the shared
    // future until releaseCheck, then returns what SqliteFile::check reports.
    bool startChecking() {
        return dm.DataModuleCreate([](AccountSetRegistry&) { return std::nullopt; }, messages,
                                   [this](const QString& path, const QString& name, const QString& error) {
                                       return SetRecovery::afterOpenFailure(dm, messages, path, name, error);
                                   },
                                   [go = letCheck.get_future().share()](const QString& f) {
                                       go.wait();
                                       return SqliteFile::check(f);
                                   });
    }
    // A promise may be fulfilled only once, so the flag guards a second release. TearDown releases
    // any check a test left blocked, so its thread can finish.
    void releaseCheck() {
        if (!released) letCheck.set_value();
        released = true;
    }
    void TearDown() override { releaseCheck(); }

    std::promise<void> letCheck;
    bool released = false;
};

} // namespace

TEST_F(CheckedWhileLoggingIn, ADamageFoundAfterTheDialogIsShownStopsTheLoginAndNothingIsWritten) {
    ASSERT_TRUE(startChecking());
    // start returns with the set open and the verdict still outstanding.
    EXPECT_TRUE(dm.checkPending());
    script.then<TF_Login>([&](TF_Login& d) {
        EXPECT_EQ(d.AdvComboBox1->currentText(), "admin");
        // Released inside the dialog, so the verdict arrives while the login screen is up; the
        // click then meets the damage.
        releaseCheck();
        d.AdvShapeButton1->click(); // admin, no password
    });
    messages.choice("退出");

    EXPECT_FALSE(TF_Login::execLogin(dm, messages, {}));

    const auto asked = choices();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].text.startsWith("打开数据库错误：数据文件“" + QDir::toNativeSeparators(file) +
                                         "”已损坏，不能继续使用。请用最近的备份恢复该文件后再打开。"))
        << asked[0].text.toStdString();
    EXPECT_EQ(asked[0].buttons, kAllChoices);
    EXPECT_TRUE(informations().isEmpty());
    EXPECT_FALSE(dm.isConnected());
    EXPECT_EQ(digestOf(file), damaged);
}

// After the restore the login dialog opens again, and the second login succeeds into the restored
// set and writes one UseLog row.
TEST_F(CheckedWhileLoggingIn, TheWayOutOffersTheRestoreAndLogsIntoTheRestoredSet) {
    ASSERT_TRUE(startChecking());
    script.then<TF_Login>([&](TF_Login& d) {
        releaseCheck();
        d.AdvShapeButton1->click();
    });
    messages.choice("用备份恢复该账套");
    script.then<TF_Restore>([&](TF_Restore& d) {
        d.AdvEdit1->setText(backup);
        d.Button1->click();
    });
    script.then<TF_Login>([](TF_Login& d) { d.AdvShapeButton1->click(); });

    EXPECT_TRUE(TF_Login::execLogin(dm, messages, {}));

    EXPECT_EQ(choices().size(), 1u);
    ASSERT_TRUE(dm.isConnected());
    EXPECT_FALSE(dm.checkPending());
    EXPECT_EQ(dm.context().OperatorName, "admin");
    EXPECT_EQ(parts(dm.db()), QStringList{"P1"});
    EXPECT_EQ(Sql::scalar(dm.db(), "select count(*) from UseLog where Content='登录程序'").toInt(), 1);
}

// Whatever would write before the verdict waits for it, and a damaged set
// refuses it with the damage named; nothing reaches the file.
TEST_F(CheckedWhileLoggingIn, WritesWaitForTheVerdictAndADamagedSetRefusesThem) {
    ASSERT_TRUE(startChecking());
    const QSqlDatabase db = dm.db();
    // Reading goes on while the check runs.
    EXPECT_EQ(Login::candidates(db).size(), 1u);

    const QString headline = "数据文件“" + QDir::toNativeSeparators(file) + "”已损坏";
    {
        // The check is let go from elsewhere, before or while the write waits.
        std::thread letGo([this] { releaseCheck(); });
        try {
            Sql::exec(db, "insert into UseLog(Content) values('登录程序')");
            ADD_FAILURE() << "a damaged set took a row";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().startsWith(headline)) << e.message().toStdString();
        }
        letGo.join();
    }
    try {
        // Logging in writes too, so it is refused the same way, and no operator is set.
        Login::login(dm, Login::candidates(db).front(), {}, {});
        ADD_FAILURE() << "logged into a damaged set";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().startsWith(headline)) << e.message().toStdString();
    }
    EXPECT_TRUE(dm.context().OperatorName.isEmpty());
    // One statement of each kind, insert, update, delete and schema change, and each is refused.
    for (const char* sql : {"insert into UseLog(Content) values('登录程序')", "update Users set U_Pass='x'",
                            "delete from StockPD", "create index if not exists X1 on UseLog(Content)"}) {
        try {
            Sql::exec(db, QString::fromUtf8(sql));
            ADD_FAILURE() << "written: " << sql;
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().startsWith(headline)) << sql << ": " << e.message().toStdString();
        }
    }
    // Disconnected before hashing, so the digest reflects the file as it rests.
    dm.disconnect();
    EXPECT_EQ(digestOf(file), damaged);
}

TEST_F(CheckedWhileLoggingIn, ASoundSetIsLoggedIntoOnceTheCheckHasFinished) {
    // The other set of the registry, sound, as the default.
    {
        AccountSetRegistry registry;
        // Makes 乙, the sound copy, the default, so the delayed check finds nothing.
        for (const RegistryRow& row : registry.rows())
            if (row.DB_Name == "乙") registry.markDefault(row.id);
    }
    ASSERT_TRUE(startChecking());
    EXPECT_EQ(dm.context().CurrentDBName, "乙");
    script.then<TF_Login>([&](TF_Login& d) {
        releaseCheck();
        d.AdvShapeButton1->click();
    });
    EXPECT_TRUE(TF_Login::execLogin(dm, messages, {}));
    // A sound verdict shows no message at all.
    EXPECT_TRUE(messages.log.empty());
    EXPECT_FALSE(dm.checkPending());
    EXPECT_EQ(Sql::scalar(dm.db(), "select count(*) from UseLog where Content='登录程序'").toInt(), 1);
}

// A set another program holds (the operator stopped the open's wait for
// it) is no damaged set: the message offers no restore over it.
TEST_F(DamagedDefaultSet, ASetAnotherProgramHoldsOffersNoRestore) {
    messages.choice("退出");
    // A lock error, not damage: only another set or quit is offered, and the file is left alone.
    EXPECT_FALSE(SetRecovery::afterOpenFailure(dm, messages, "data/test.mdb", "默认账套",
                                               storageErrorMessage("database is locked", file)));
    const auto asked = choices();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].buttons, (QStringList{"选择其他账套", "退出"}));
    EXPECT_EQ(digestOf(file), damaged) << "the set is left as it is";
}
