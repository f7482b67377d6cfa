/*
 * Checks LookupList, which keeps the unit, type, brand and shelf lists in their own tables, and
 * the TF_Unit dialog that edits those lists, each against a fresh TestAccountSet database. The
 * free helpers read a list table back in rowid order, so insertion order and in-place renames can
 * be asserted, and refuseWrites makes every write to one table abort. The LookupDialog fixture
 * seeds two units and two brands, builds four editable combo boxes in place of the part editor's
 * drop-downs, fills them from the database and only then creates the dialog and hands it each box.
 * Tests drive the dialog through its buttons, entry field and Return key, and read the
 * ScriptedMessages log of every message shown.
 */
#include "TF_Unit.h"
#include "datagrid.h"
#include "lookuplist.h"
#include "messages.h"
#include "sql.h"
#include "testsupport.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

// Lets gtest print a QString as quoted text in failure output instead of as raw bytes; it is found
// by argument-dependent lookup on QString.
static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Makes the UTF-8 decoding of the Chinese literals explicit, so each expected value is the same
// QString the code under test stores and returns.
QString S(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Collects the first column of every row the statement returns, as text and in the order the query
// yields them; a statement with no rows gives an empty list.
QStringList column(const QSqlDatabase& db, const QString& sql, const QVariantList& params = {}) {
    QSqlQuery q = Sql::exec(db, sql, params);
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// Each list table has a single column named like the table, as the direct inserts elsewhere show,
// so the quoted name serves as both column and table. Ordering by rowid gives insertion order,
// which lets a rename be seen to keep its row in place.
QStringList rowsOf(const QSqlDatabase& db, LookupKind kind) {
    const QString t = Sql::quotedIdentifier(LookupList::table(kind));
    return column(db, QStringLiteral("select %1 from %1 order by rowid").arg(t));
}

// Makes every write to one list fail, as a locked or damaged file would.
void refuseWrites(const QSqlDatabase& db, const QString& table) {
    // One trigger per operation, named refuse_<op>_<table>, raises an abort before the row is
    // touched, so the failing statement changes nothing and surfaces as a database error.
    for (const char* op : {"insert", "update", "delete"})
        Sql::exec(db, QStringLiteral("create trigger refuse_%1_%2 before %1 on %2 begin "
                                     "select raise(abort, 'disk I/O error'); end")
                          .arg(QString::fromLatin1(op), table));
}

// The part name is fixed; only the unit and brand matter, since the tests check that editing a
// list never rewrites the text a part already carries. The :v0 to :v3 placeholders are bound in
// list order.
void addPart(const QSqlDatabase& db, const QString& id, const QString& unit, const QString& brand) {
    Sql::exec(db, "insert into PartBasic(P_ID, P_Name, P_Unit, P_Brand) values(:v0, :v1, :v2, :v3)",
              {id, S("刹车片"), unit, brand});
}

} // namespace

// The first loop checks the table name of each kind and adds "<table>-x" to it. The second loop
// then expects exactly that one value in each table, so no add spilled into another kind's table.
TEST(LookupList, EachKindWritesItsOwnTableOnly) {
    TestAccountSet set;
    const std::pair<LookupKind, const char*> cases[] = {
        {LookupKind::Unit, "P_Unit"},
        {LookupKind::Type, "P_Type"},
        {LookupKind::Brand, "P_Brand"},
        {LookupKind::Shelf, "hjwz"},
    };
    for (const auto& [kind, table] : cases) {
        EXPECT_EQ(LookupList::table(kind), QString::fromLatin1(table));
        EXPECT_EQ(LookupList::addIfMissing(set.db(), kind, QString::fromLatin1(table) + "-x"),
                  LookupList::Result::Done);
    }
    for (const auto& [kind, table] : cases)
        EXPECT_EQ(rowsOf(set.db(), kind), QStringList{QString::fromLatin1(table) + "-x"}) << table;
}

// The cases run in order against one database, so whether a value is a duplicate depends on the
// rows added before it: "个" is Done the first time and Duplicate the second. Whitespace-only text
// is Blank, yet " 个 " is stored with its spaces, so blanks are not trimmed before the duplicate
// check either.
TEST(LookupList, AddRefusesBlankAndWhatTheListHoldsAsTheDatabaseCompares) {
    TestAccountSet set;
    const QSqlDatabase db = set.db();
    struct Case {
        const char* value;
        LookupList::Result result;
    };
    const Case cases[] = {
        {"", LookupList::Result::Blank},
        {"   ", LookupList::Result::Blank},
        {"个", LookupList::Result::Done},
        {"个", LookupList::Result::Duplicate},
        {"pcs", LookupList::Result::Done},
        {"PCS", LookupList::Result::Duplicate}, // the text columns compare without case
        {" 个 ", LookupList::Result::Done},     // kept as typed, blanks and all
        {"O'Brien", LookupList::Result::Done},  // a quote is only a character
        {"o'brien", LookupList::Result::Duplicate},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LookupList::addIfMissing(db, LookupKind::Unit, S(c.value)), c.result) << c.value;
    // Only the four Done values are stored, in the order they were added.
    EXPECT_EQ(rowsOf(db, LookupKind::Unit), (QStringList{S("个"), "pcs", S(" 个 "), "O'Brien"}));
    // values() must return the table's rows in insertion order, not sorted.
    EXPECT_EQ(LookupList::values(db, LookupKind::Unit), rowsOf(db, LookupKind::Unit));
}

TEST(LookupList, RenameChangesTheListAndNeverThePartsThatCarryTheOldText) {
    TestAccountSet set;
    const QSqlDatabase db = set.db();
    for (const char* v : {"个", "只", "pcs"})
        LookupList::addIfMissing(db, LookupKind::Unit, S(v));
    addPart(db, "00001", S("个"), "Bosch");

    // Two spaces count as blank for a rename just as for an add, and the row keeps its old text.
    EXPECT_EQ(LookupList::rename(db, LookupKind::Unit, S("个"), "  "), LookupList::Result::Blank);
    EXPECT_EQ(LookupList::rename(db, LookupKind::Unit, S("个"), S("只")), LookupList::Result::Duplicate);
    // "PCS" collides with the existing "pcs" row, not with the entry being renamed.
    EXPECT_EQ(LookupList::rename(db, LookupKind::Unit, S("个"), "PCS"), LookupList::Result::Duplicate);
    EXPECT_EQ(rowsOf(db, LookupKind::Unit), (QStringList{S("个"), S("只"), "pcs"}));

    // The unit is renamed in place: the row that held "个" now holds "套" and stays first.
    EXPECT_EQ(LookupList::rename(db, LookupKind::Unit, S("个"), S("套")), LookupList::Result::Done);
    // A change of case alone is a change of the same entry.
    EXPECT_EQ(LookupList::rename(db, LookupKind::Unit, "pcs", "PCS"), LookupList::Result::Done);
    // Both renamed rows keep their positions, so a rename updates the row rather than deleting it
    // and adding a new one at the end.
    EXPECT_EQ(rowsOf(db, LookupKind::Unit), (QStringList{S("套"), S("只"), "PCS"}));
    // The part saved with "个" before the rename still holds "个"; rename touches only the list
    // table.
    EXPECT_EQ(Sql::scalar(db, "select P_Unit from PartBasic where P_ID='00001'").toString(), S("个"));
}

// Both spellings are inserted by plain SQL because addIfMissing would refuse "BOSCH" as a
// duplicate of "Bosch". remove returns the number of rows removed, and 1 here shows it matches the
// exact text, unlike the case-blind duplicate check; the part keeps its brand.
TEST(LookupList, DeleteRemovesExactlyThatValueAndLeavesParts) {
    TestAccountSet set;
    const QSqlDatabase db = set.db();
    // Older files may hold the same brand in two spellings.
    for (const char* v : {"Bosch", "BOSCH", "NGK"})
        Sql::exec(db, "insert into P_Brand(P_Brand) values(:v0)", {QString::fromLatin1(v)});
    addPart(db, "00001", S("个"), "Bosch");
    EXPECT_EQ(LookupList::remove(db, LookupKind::Brand, "Bosch"), 1);
    EXPECT_EQ(rowsOf(db, LookupKind::Brand), (QStringList{"BOSCH", "NGK"}));
    EXPECT_EQ(Sql::scalar(db, "select P_Brand from PartBasic where P_ID='00001'").toString(), "Bosch");
}

TEST(LookupList, AFailingStatementThrowsAndChangesNothing) {
    TestAccountSet set;
    const QSqlDatabase db = set.db();
    // Added before the triggers exist, so rename and remove have a row to aim at.
    LookupList::addIfMissing(db, LookupKind::Shelf, "A-01");
    refuseWrites(db, "hjwz");
    // Each of add, rename and remove throws DbError when its statement aborts; afterwards the
    // table still holds only "A-01".
    EXPECT_THROW(LookupList::addIfMissing(db, LookupKind::Shelf, "A-02"), DbError);
    EXPECT_THROW(LookupList::rename(db, LookupKind::Shelf, "A-01", "B-01"), DbError);
    EXPECT_THROW(LookupList::remove(db, LookupKind::Shelf, "A-01"), DbError);
    EXPECT_EQ(rowsOf(db, LookupKind::Shelf), QStringList{"A-01"});
}

// The dialog as the part editor opens it, with the editor's four drop-downs.
struct LookupDialog {
    // The order of steps matters: the lists are seeded in the database first, the boxes are filled
    // from LookupList::values, and the dialog is created and given the boxes last, so it starts
    // with boxes already holding the database lists.
    LookupDialog() {
        for (const char* v : {"个", "只"})
            LookupList::addIfMissing(set.db(), LookupKind::Unit, S(v));
        for (const char* v : {"Bosch", "NGK"})
            LookupList::addIfMissing(set.db(), LookupKind::Brand, S(v));
        // The loop takes each slot by reference so the array receives the new box; owner is the
        // parent that deletes the boxes.
        for (QComboBox*& box : editor) {
            box = new QComboBox(&owner);
            box->setEditable(true);
        }
        // Each box is filled from its own kind's table, so the Shelf box starts empty.
        for (LookupKind kind : LookupList::AllKinds)
            editorList(kind)->addItems(LookupList::values(set.db(), kind));
        dialog = std::make_unique<TF_Unit>(set.dm(), messages);
        for (LookupKind kind : LookupList::AllKinds)
            dialog->setEditorList(kind, editorList(kind));
    }
    // The array holds one box per kind, indexed by the kind's numeric value.
    QComboBox* editorList(LookupKind kind) { return editor[static_cast<std::size_t>(kind)]; }
    // Reads the box's entries in their order, to compare with the grid and the table.
    QStringList items(LookupKind kind) {
        QStringList out;
        for (int i = 0; i < editorList(kind)->count(); ++i)
            out << editorList(kind)->itemText(i);
        return out;
    }
    // Renaming and deleting act on the grid's current row, so tests move it with this before
    // pressing those buttons.
    void select(LookupKind kind, int row) {
        DataGrid* g = dialog->grid(kind);
        g->setCurrentIndex(g->model()->index(row, 0));
    }
    // 添加 or 修改, then the text typed and Enter pressed.
    void enter(QPushButton* button, const QString& text) {
        // The click opens the entry panel; the text is then typed and Return in the entry field
        // saves it.
        button->click();
        dialog->AdvEdit1->setText(text);
        QTest::keyClick(dialog->AdvEdit1, Qt::Key_Return);
    }

    // Members are built in declaration order, so set exists before the constructor calls set.db(),
    // and dialog, declared last, is destroyed first, before owner deletes the boxes the dialog was
    // given.
    TestAccountSet set;
    ScriptedMessages messages;
    QWidget owner;
    std::array<QComboBox*, 4> editor{};
    std::unique_ptr<TF_Unit> dialog;
};

// For every kind the tab at the kind's index, the grid's first column title and the absence of a
// footer are checked, and the grid must show exactly the table's values.
TEST(LookupDialog, PagesCarryTheirCaptionsAndTheListsOfTheirTables) {
    LookupDialog d;
    const std::tuple<LookupKind, const char*, const char*> pages[] = {
        {LookupKind::Unit, "单位信息", "单位"},
        {LookupKind::Type, "规格信息", "规格"},
        {LookupKind::Brand, "品牌信息", "品牌"},
        {LookupKind::Shelf, "货架位置", "货架位置"},
    };
    EXPECT_EQ(d.dialog->windowTitle(), S("编辑信息"));
    for (const auto& [kind, tab, title] : pages) {
        EXPECT_EQ(d.dialog->PageControl1->tabText(static_cast<int>(kind)), S(tab));
        EXPECT_EQ(d.dialog->grid(kind)->columnTitle(0), S(title));
        EXPECT_FALSE(d.dialog->grid(kind)->hasFooter());
        EXPECT_EQ(d.dialog->shownValues(kind), LookupList::values(d.set.db(), kind));
    }
    // Brand's page is the third tab, index 2.
    d.dialog->setPage(LookupKind::Brand);
    EXPECT_EQ(d.dialog->PageControl1->currentIndex(), 2);
    // Opening an add shows the entry panel with the brand page's label and an empty field;
    // SpeedButton2 hides it again.
    d.dialog->BitBtn1Click();
    EXPECT_FALSE(d.dialog->Panel1->isHidden());
    EXPECT_EQ(d.dialog->EntryLabel->text(), S("品牌信息："));
    EXPECT_TRUE(d.dialog->AdvEdit1->text().isEmpty());
    d.dialog->SpeedButton2->click();
    EXPECT_TRUE(d.dialog->Panel1->isHidden());
}

// The part editor's unit box is set to "只" first, to show that an add replaces that text with the
// new value. " 套 " is kept with its spaces, appended as the last grid row and made current, added
// to the unit box and chosen there, with no message and the panel closed.
TEST(LookupDialog, AnAddedValueIsSelectableInTheEditorAndFilledIntoItsField) {
    LookupDialog d;
    d.editorList(LookupKind::Unit)->setEditText(S("只"));
    d.dialog->setPage(LookupKind::Unit);
    d.enter(d.dialog->BitBtn1, S(" 套 "));
    EXPECT_TRUE(d.messages.log.empty());
    EXPECT_TRUE(d.dialog->Panel1->isHidden());
    EXPECT_EQ(d.dialog->shownValues(LookupKind::Unit), (QStringList{S("个"), S("只"), S(" 套 ")}));
    EXPECT_EQ(d.dialog->currentValue(), S(" 套 ")); // the new last row
    EXPECT_EQ(d.items(LookupKind::Unit), (QStringList{S("个"), S("只"), S(" 套 ")}));
    EXPECT_EQ(d.editorList(LookupKind::Unit)->currentText(), S(" 套 "));
    // The other lists are not touched.
    EXPECT_EQ(d.items(LookupKind::Brand), (QStringList{"Bosch", "NGK"}));
}

// A fresh dialog per case keeps the message log and lists clean. Blank text gets the general
// prompt; "个" and "bosch" are duplicates, the second under case-blind comparison, and each
// duplicate message names its own list. The panel stays open, and grid, box and table still equal
// the starting values.
TEST(LookupDialog, BlankAndDuplicateEntriesAreRefusedWithTheirMessages) {
    struct Case {
        LookupKind kind;
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {LookupKind::Unit, "   ", "请输入要保存的内容！"},
        {LookupKind::Unit, "个", "该单位信息已经存在，请重新输入！"},
        {LookupKind::Brand, "bosch", "该品牌信息已经存在，请重新输入！"},
    };
    for (const Case& c : cases) {
        LookupDialog d;
        d.dialog->setPage(c.kind);
        const QStringList before = d.dialog->shownValues(c.kind);
        d.enter(d.dialog->BitBtn1, S(c.text));
        ASSERT_EQ(d.messages.log.size(), 1u) << c.text;
        EXPECT_EQ(d.messages.log[0].caption, S("系统信息"));
        EXPECT_EQ(d.messages.log[0].text, S(c.message));
        EXPECT_FALSE(d.dialog->Panel1->isHidden()) << c.text; // still open for a correction
        EXPECT_EQ(d.dialog->shownValues(c.kind), before);
        EXPECT_EQ(d.items(c.kind), before);
        EXPECT_EQ(rowsOf(d.set.db(), c.kind), before);
    }
}

// With every write to P_Unit aborted, add, rename and delete each report one error under the
// failure caption, and the grid, the unit box and its current text "个" stay as they were.
// SpeedButton2 closes the entry panel between the steps.
TEST(LookupDialog, AFailingWriteIsReportedAndNoListChanges) {
    LookupDialog d;
    refuseWrites(d.set.db(), "P_Unit");
    d.editorList(LookupKind::Unit)->setEditText(S("个"));
    d.dialog->setPage(LookupKind::Unit);
    const QStringList before{S("个"), S("只")};

    d.enter(d.dialog->BitBtn1, S("套"));
    ASSERT_EQ(d.messages.log.size(), 1u);
    EXPECT_EQ(d.messages.log[0].kind, "error");
    EXPECT_EQ(d.messages.log[0].caption, S("保存失败"));
    EXPECT_TRUE(d.messages.log[0].text.contains(S("磁盘出错")));
    EXPECT_EQ(d.dialog->shownValues(LookupKind::Unit), before);
    EXPECT_EQ(d.items(LookupKind::Unit), before);
    EXPECT_EQ(d.editorList(LookupKind::Unit)->currentText(), S("个"));
    d.dialog->SpeedButton2->click();

    d.select(LookupKind::Unit, 0);
    d.enter(d.dialog->BitBtn2, S("套"));
    ASSERT_EQ(d.messages.log.size(), 2u);
    EXPECT_EQ(d.messages.log[1].caption, S("保存失败"));
    EXPECT_EQ(d.items(LookupKind::Unit), before);
    d.dialog->SpeedButton2->click();

    // A queued Yes lets the delete get past its question and reach the failing database.
    d.messages.answer(true);
    d.dialog->BitBtn3Click();
    ASSERT_EQ(d.messages.log.size(), 4u); // the question, then the error
    EXPECT_EQ(d.messages.log[3].kind, "error");
    EXPECT_EQ(d.dialog->shownValues(LookupKind::Unit), before);
    EXPECT_EQ(d.items(LookupKind::Unit), before);
    EXPECT_EQ(rowsOf(d.set.db(), LookupKind::Unit), before);
}

// The unit box holds "个", as a part being edited would. BitBtn2Click copies the current row's
// value into the entry field with the unit label, and SpeedButton1 saves in place of Return.
TEST(LookupDialog, RenamingKeepsTheEditorFieldAndThePartsOnTheOldText) {
    LookupDialog d;
    addPart(d.set.db(), "00001", S("个"), "Bosch");
    d.editorList(LookupKind::Unit)->setEditText(S("个")); // the part being edited
    d.dialog->setPage(LookupKind::Unit);
    d.select(LookupKind::Unit, 0);
    d.dialog->BitBtn2Click();
    EXPECT_EQ(d.dialog->AdvEdit1->text(), S("个"));
    EXPECT_EQ(d.dialog->EntryLabel->text(), S("单位信息："));
    // The row chosen when the change began is the one renamed, even if the
    // cursor moves before saving.
    d.select(LookupKind::Unit, 1);
    d.dialog->AdvEdit1->setText(S("件"));
    d.dialog->SpeedButton1->click();
    EXPECT_TRUE(d.messages.log.empty());
    EXPECT_EQ(rowsOf(d.set.db(), LookupKind::Unit), (QStringList{S("件"), S("只")}));
    EXPECT_EQ(d.dialog->shownValues(LookupKind::Unit), (QStringList{S("件"), S("只")}));
    // In the box the old entry is dropped and the new one appended, so the box's order differs
    // from the table's, while its current text and the stored part keep "个".
    EXPECT_EQ(d.items(LookupKind::Unit), (QStringList{S("只"), S("件")}));
    EXPECT_EQ(d.editorList(LookupKind::Unit)->currentText(), S("个"));
    EXPECT_EQ(Sql::scalar(d.set.db(), "select P_Unit from PartBasic").toString(), S("个"));
}

// Answering No leaves both brands; Yes removes "Bosch" from table, grid and box, while the box's
// current text and the part keep "Bosch".
TEST(LookupDialog, DeletingAsksFirstAndLeavesThePartsUsingTheValue) {
    LookupDialog d;
    addPart(d.set.db(), "00001", S("个"), "Bosch");
    d.editorList(LookupKind::Brand)->setEditText("Bosch");
    d.dialog->setPage(LookupKind::Brand);
    d.select(LookupKind::Brand, 0);

    d.messages.answer(false);
    d.dialog->BitBtn3->click();
    ASSERT_EQ(d.messages.log.size(), 1u);
    EXPECT_EQ(d.messages.log[0].kind, "question");
    EXPECT_EQ(d.messages.log[0].caption, S("系统提示"));
    EXPECT_EQ(d.messages.log[0].text, S("是否要删除该品牌信息?"));
    EXPECT_EQ(rowsOf(d.set.db(), LookupKind::Brand), (QStringList{"Bosch", "NGK"}));

    d.messages.answer(true);
    d.dialog->BitBtn3->click();
    EXPECT_EQ(rowsOf(d.set.db(), LookupKind::Brand), QStringList{"NGK"});
    EXPECT_EQ(d.dialog->shownValues(LookupKind::Brand), QStringList{"NGK"});
    EXPECT_EQ(d.items(LookupKind::Brand), QStringList{"NGK"});
    EXPECT_EQ(d.editorList(LookupKind::Brand)->currentText(), "Bosch");
    EXPECT_EQ(Sql::scalar(d.set.db(), "select P_Brand from PartBasic").toString(), "Bosch");
}

// No shelf places were seeded, so with an empty list the change button opens no panel and the
// delete button asks nothing.
TEST(LookupDialog, AnEmptyListOffersNothingToChangeOrDelete) {
    LookupDialog d;
    d.dialog->setPage(LookupKind::Shelf);
    d.dialog->BitBtn2->click();
    EXPECT_TRUE(d.dialog->Panel1->isHidden());
    d.dialog->BitBtn3->click();
    EXPECT_TRUE(d.messages.log.empty());
    // Adding the first one works; the part editor never adds shelf places itself.
    d.enter(d.dialog->BitBtn1, "A-01");
    EXPECT_EQ(rowsOf(d.set.db(), LookupKind::Shelf), QStringList{"A-01"});
    // The added first shelf place becomes the shelf box's current text.
    EXPECT_EQ(d.editorList(LookupKind::Shelf)->currentText(), "A-01");
}

// A fresh dialog per way: Esc on the shown dialog and the BitBtn4 click both hide it with a
// Rejected result.
TEST(LookupDialog, EscAndExitCloseTheDialog) {
    for (bool esc : {true, false}) {
        LookupDialog d;
        d.dialog->show();
        if (esc)
            QTest::keyClick(d.dialog.get(), Qt::Key_Escape);
        else
            d.dialog->BitBtn4->click();
        EXPECT_FALSE(d.dialog->isVisible());
        EXPECT_EQ(d.dialog->result(), QDialog::Rejected);
    }
}
