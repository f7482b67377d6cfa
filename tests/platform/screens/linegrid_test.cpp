#include "currency.h"
#include "linegrid.h"
#include "messages.h"
#include "numberentry.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// The lines of one document in the scratch table, shown as a document form
// shows them: the part joined in, the amount computed.
const QString kLines =
    QStringLiteral("select Auto_ID,T_Table.P_ID,P_Name,dj,sl,dj*sl as zje,bz from T_Table,PartBasic "
                   "where T_Table.P_ID=PartBasic.P_ID and T_Table.id=:v0 order by %1");
const QString kDoc = QStringLiteral("RK2024060101-0001");

// The line fields a statement of these tests may name.
QString lineField(const QString& field) {
    static const QStringList known{"dj", "sl", "bz"};
    return known.contains(field) ? field : QStringLiteral("NULL");
}

struct Call {
    QVariant key;
    QString field;
    QVariant value;
};

struct LineGridFixture {
    explicit LineGridFixture(const QString& order = QStringLiteral("Auto_ID")) {
        static int serial = 0;
        connection = QStringLiteral("linegrid_test_%1").arg(++serial);
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(QStringLiteral(":memory:"));
        db.open();
        run("create table PartBasic (P_ID text primary key, P_Name text)");
        run("create table T_Table (Auto_ID integer primary key autoincrement, id text, P_ID text, "
            "sl real, dj real, U_Name text, bz text)");
        run("insert into PartBasic values ('00001','机油滤清器'),('00002','刹车片'),('00003','火花塞')");
        addLine("00001", 2, 1);
        addLine("00002", 1.5, 2);
        addLine("00003", 10, 3);
        // Another document's line is not shown.
        run("insert into T_Table (id,P_ID,sl,dj,U_Name) values ('RK2024060101-0002','00001',9,9,'admin')");

        grid = std::make_unique<LineGrid>();
        grid->setObjectName(QStringLiteral("DBGridEh1"));
        grid->setMessages(&messages);
        grid->setEditableFields({"dj", "sl", "bz"});
        grid->setFieldKind("dj", LineGrid::FieldKind::Money);
        grid->setFieldKind("sl", LineGrid::FieldKind::Quantity);
        grid->setButtonFields({"dj"});
        grid->setEditHandler([this](const QVariant& key, const QString& field, const QVariant& value) {
            calls.push_back({key, field, value});
            if (refusal) return refusal;
            QVariant bound = value;
            if (value.metaType() == QMetaType::fromType<Currency>())
                bound = value.value<Currency>().toVariant();
            QSqlQuery q(db);
            q.prepare(QStringLiteral("update T_Table set %1=:v0 where Auto_ID=:v1").arg(lineField(field)));
            q.bindValue(0, bound);
            q.bindValue(1, key);
            q.exec();
            return std::optional<QString>();
        });
        EXPECT_TRUE(grid->setSource(db, Statement{kLines.arg(order), {kDoc}}, "Auto_ID"))
            << grid->lastError().toStdString();
        grid->resize(900, 300);
        grid->show();
    }
    ~LineGridFixture() {
        grid.reset();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connection);
    }

    void run(const char* sql) {
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(QString::fromUtf8(sql))) << sql;
    }
    void addLine(const QString& part, double sl, double dj) {
        QSqlQuery q(db);
        q.prepare("insert into T_Table (id,P_ID,sl,dj,U_Name) values (?,?,?,?,'admin')");
        q.addBindValue(kDoc);
        q.addBindValue(part);
        q.addBindValue(sl);
        q.addBindValue(dj);
        EXPECT_TRUE(q.exec());
        keys << q.lastInsertId();
    }
    QVariant stored(const QVariant& key, const QString& field) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("select %1 from T_Table where Auto_ID=?").arg(lineField(field)));
        q.addBindValue(key);
        q.exec();
        return q.next() ? q.value(0) : QVariant();
    }
    QString shown(const QVariant& key, const QString& field) {
        return grid->displayText(grid->rowOfKey(key), grid->columnOfField(field));
    }
    QWidget* editor() { return grid->indexWidget(grid->currentIndex()); }

    // Types `text` into the current cell as an operator does: the first key
    // opens the editor, the rest go to it, Enter ends the edit.
    void type(const QString& text, bool enter = true) {
        QTest::keyClicks(grid.get(), text.left(1));
        QWidget* e = editor();
        if (!e) return;
        QTest::keyClicks(e, text.mid(1));
        if (enter) QTest::keyClick(e, Qt::Key_Return);
    }

    QString connection;
    QSqlDatabase db;
    QVariantList keys;
    ScriptedMessages messages;
    std::vector<Call> calls;
    std::optional<QString> refusal;
    std::unique_ptr<LineGrid> grid;
};

TEST(LineGrid, ShowsTheDocumentsLinesByKeyWithMoneyInTwoDecimals) {
    LineGridFixture f;
    ASSERT_EQ(f.grid->rowCount(), 3);
    EXPECT_EQ(f.grid->keyAt(0), f.keys[0]);
    EXPECT_EQ(f.grid->rowOfKey(f.keys[2]), 2);
    EXPECT_EQ(f.grid->fieldName(f.grid->columnOfField("zje")), "zje");
    EXPECT_EQ(f.shown(f.keys[1], "dj"), "2.00");
    EXPECT_EQ(f.shown(f.keys[1], "sl"), "1.5");
}

// Only the editable fields open an editor on typing; a read-only column, or
// an editable one made read-only by a right, keeps its value and writes
// nothing.
TEST(LineGrid, TypingOpensAnEditorOnlyInEditableColumns) {
    struct Case {
        const char* field;
        bool readOnlyByRight;
        bool edits;
    };
    const Case cases[] = {
        {"P_ID", false, false}, {"P_Name", false, false}, {"zje", false, false}, {"dj", true, false},
        {"dj", false, true},    {"sl", false, true},      {"bz", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + (c.readOnlyByRight ? " read-only by right" : ""));
        LineGridFixture f;
        f.grid->setFieldReadOnly(c.field, c.readOnlyByRight);
        EXPECT_EQ(f.grid->isFieldEditable(c.field), c.edits);
        ASSERT_TRUE(f.grid->setCurrentCell(f.keys[0], c.field));
        const QVariant before = f.grid->value(0, c.field);
        f.type("7");
        EXPECT_EQ(f.calls.size(), c.edits ? 1u : 0u);
        if (!c.edits) {
            EXPECT_EQ(f.grid->value(0, c.field), before);
            EXPECT_EQ(f.stored(f.keys[0], "dj"), 1.0);
            EXPECT_EQ(f.stored(f.keys[0], "sl"), 2.0);
        }
    }
}

// Money reaches the handler exact to four decimals and shows afterwards with
// every decimal it keeps, at least two; a quantity keeps the decimals typed.
TEST(LineGrid, TypedNumbersReachTheHandlerExactly) {
    struct Case {
        const char* field;
        const char* typed;
        QString handed; // the value's exact text
        double stored;
        QString shownAfter;
    };
    const Case cases[] = {
        {"dj", "1.0209", "1.0209", 1.0209, "1.0209"},
        {"dj", "12.5", "12.5", 12.5, "12.50"},
        {"dj", "0.005", "0.005", 0.005, "0.005"},
        {"dj", "10.1", "10.1", 10.1, "10.10"},
        {"dj", "3.00005", "3", 3, "3.00"},
        {"dj", "2.00015", "2.0002", 2.0002, "2.0002"},
        {"sl", "2.5", "2.5", 2.5, "2.5"},
        {"sl", "0.125", "0.125", 0.125, "0.125"},
        {"sl", "4", "4", 4, "4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed);
        LineGridFixture f;
        ASSERT_TRUE(f.grid->setCurrentCell(f.keys[1], c.field));
        f.type(c.typed);
        if (NumberEntry::roundsPrice(QString::fromLatin1(c.typed))) {
            // The first Enter shows the rounded price, the second takes it.
            EXPECT_TRUE(f.calls.empty());
            auto* e = qobject_cast<QLineEdit*>(f.editor());
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->text(), c.handed);
            QTest::keyClick(e, Qt::Key_Return);
        }
        ASSERT_EQ(f.calls.size(), 1u);
        EXPECT_EQ(f.calls[0].key, f.keys[1]);
        EXPECT_EQ(f.calls[0].field, c.field);
        const QVariant& v = f.calls[0].value;
        if (QString(c.field) == "dj") {
            ASSERT_EQ(v.metaType(), QMetaType::fromType<Currency>());
            EXPECT_EQ(v.value<Currency>(), *Currency::parse(c.handed));
            // Bound as it is, the value still reads as its exact decimal text.
            EXPECT_EQ(v.toString(), c.handed);
        } else {
            ASSERT_EQ(v.typeId(), QMetaType::Double);
            EXPECT_EQ(Quantity::toText(v.toDouble()), c.handed);
        }
        EXPECT_EQ(f.stored(f.keys[1], c.field), c.stored);
        EXPECT_EQ(f.shown(f.keys[1], c.field), c.shownAfter);
    }
}

// A money cell shows its whole value, at rest and while edited; a fifth
// decimal typed is taken and rounded to four (tie to even), as a price box
// does, never dropped as a keystroke: Enter first shows the rounded value in
// the cell, the next Enter takes it.
TEST(LineGrid, MoneyEditorShowsTheFullValueAndRoundsToFourDecimals) {
    LineGridFixture f;
    f.run("update T_Table set dj=1.0209");
    ASSERT_TRUE(f.grid->reload());
    ASSERT_TRUE(f.grid->setCurrentCell(f.keys[0], "dj"));
    EXPECT_EQ(f.shown(f.keys[0], "dj"), "1.0209");
    QTest::keyClick(f.grid.get(), Qt::Key_F2);
    auto* e = qobject_cast<QLineEdit*>(f.editor());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->text(), "1.0209");
    e->selectAll();
    QTest::keyClicks(e, "3.14159");
    EXPECT_EQ(e->text(), "3.14159");
    QTest::keyClick(e, Qt::Key_Return);
    EXPECT_TRUE(f.calls.empty());
    ASSERT_EQ(f.editor(), e);
    EXPECT_EQ(e->text(), "3.1416");
    QTest::keyClick(e, Qt::Key_Return);
    ASSERT_EQ(f.calls.size(), 1u);
    EXPECT_EQ(f.calls[0].value.value<Currency>(), Currency::fromRaw(31416));
    EXPECT_EQ(f.shown(f.keys[0], "dj"), "3.1416");
}

// A price typed with more decimals than it keeps behaves alike however the
// edit ends: Enter, Tab and a save (F5, the editor still open) show the
// rounded value in the open cell and stop once; a click elsewhere takes the
// rounded value, and the next save shows that cell and stops once. Trailing
// zeros are no decimals.
TEST(LineGrid, APriceOfMoreDecimalsShowsItsRoundedValueAndStopsOnce) {
    enum class End { Enter, Tab, Save, Click };
    const struct {
        End end;
        const char* typed;
        bool stops;
        const char* shown; // in the open cell after the stop, or as typed
        const char* stored;
    } cases[] = {
        {End::Enter, "41.123456", true, "41.1235", "41.1235"},
        {End::Tab, "41.123456", true, "41.1235", "41.1235"},
        {End::Save, "41.123456", true, "41.1235", "41.1235"},
        {End::Click, "41.123456", true, "41.1235", "41.1235"},
        {End::Enter, "55.55555", true, "55.5556", "55.5556"},
        {End::Enter, "12.34560", false, "12.34560", "12.3456"},
        {End::Tab, "12.34560", false, "12.34560", "12.3456"},
        {End::Save, "12.34560", false, "12.34560", "12.3456"},
        {End::Click, "12.34560", false, "12.34560", "12.3456"},
        {End::Enter, "12.3456", false, "12.3456", "12.3456"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " " + std::to_string(int(c.end)));
        LineGridFixture f;
        QApplication::setActiveWindow(f.grid.get());
        f.grid->setFocus();
        ASSERT_TRUE(f.grid->setCurrentCell(f.keys[0], "dj"));
        QTest::keyClick(f.grid.get(), Qt::Key_F2);
        auto* e = qobject_cast<QLineEdit*>(f.editor());
        ASSERT_NE(e, nullptr);
        e->selectAll();
        QTest::keyClicks(e, c.typed);
        bool stopped = false;
        switch (c.end) {
        case End::Enter:
        case End::Tab:
            QTest::keyClick(e, c.end == End::Enter ? Qt::Key_Return : Qt::Key_Tab);
            stopped = f.editor() == e && f.calls.empty();
            break;
        case End::Save:
            stopped = f.grid->showRounded();
            break;
        case End::Click:
            e->clearFocus(); // the focus goes elsewhere: the edit ends
            EXPECT_EQ(f.editor(), nullptr);
            stopped = f.grid->showRounded();
            EXPECT_EQ(f.grid->currentField(), "dj");
            EXPECT_EQ(f.grid->currentKey(), f.keys[0]);
            break;
        }
        EXPECT_EQ(stopped, c.stops);
        if (c.end != End::Click) {
            if (c.stops) ASSERT_EQ(f.editor(), e);
            if (f.editor() == e) EXPECT_EQ(e->text(), c.shown);
        }
        EXPECT_FALSE(f.grid->showRounded()); // once
        if (f.editor() == e) QTest::keyClick(e, Qt::Key_Return);
        EXPECT_EQ(f.stored(f.keys[0], "dj").toString(), c.stored);
        EXPECT_EQ(f.shown(f.keys[0], "dj"), c.stored);
    }
}

// Ending an edit without a change, or with text that is no number, writes
// nothing.
TEST(LineGrid, AnUnchangedOrEmptyValueWritesNothing) {
    for (const QString& typed : {QString("2"), QString("2.0"), QString("-"), QString(".")}) {
        SCOPED_TRACE(typed.toStdString());
        LineGridFixture f;
        ASSERT_TRUE(f.grid->setCurrentCell(f.keys[0], "sl"));
        f.type(typed);
        EXPECT_TRUE(f.calls.empty());
        EXPECT_EQ(f.stored(f.keys[0], "sl"), 2.0);
    }
}

// Letters typed into a quantity cell stay in the editor, and ending the
// edit refuses them with the reason under the column's title; nothing is
// handed on and the cell keeps its value. An empty cell is no edit at all.
TEST(LineGrid, TextThatIsNoQuantityIsRefusedWithAMessage) {
    const std::pair<const char*, const char*> cases[] = {
        {"abc", "数量不是有效的数字，请重新输入！"}, {"十", "数量不是有效的数字，请重新输入！"},
        {"2x", "数量不是有效的数字，请重新输入！"},  {"1,5", "数量不能含逗号，请重新输入！"},
        {"-", "数量不是有效的数字，请重新输入！"},
    };
    for (const auto& [typed, message] : cases) {
        SCOPED_TRACE(typed);
        LineGridFixture f;
        f.grid->setFieldTitles({{"sl", QStringLiteral("数量")}});
        ASSERT_TRUE(f.grid->setCurrentCell(f.keys[0], "sl"));
        const QString text = QString::fromUtf8(typed);
        QTest::keyClick(f.grid.get(), Qt::Key_F2);
        auto* e = qobject_cast<QLineEdit*>(f.editor());
        ASSERT_NE(e, nullptr);
        e->selectAll();
        // Chinese comes from an input method, not from keys.
        if (text.at(0).unicode() < 128)
            QTest::keyClicks(e, text);
        else
            e->insert(text);
        EXPECT_EQ(e->text(), text);
        QTest::keyClick(e, Qt::Key_Return);
        EXPECT_TRUE(f.calls.empty());
        ASSERT_EQ(f.messages.log.size(), 1u);
        EXPECT_EQ(f.messages.log[0].caption, "系统信息");
        EXPECT_EQ(f.messages.log[0].text, QString::fromUtf8(message));
        EXPECT_EQ(f.stored(f.keys[0], "sl"), 2.0);
        EXPECT_EQ(f.shown(f.keys[0], "sl"), "2");
    }
    LineGridFixture f;
    ASSERT_TRUE(f.grid->setCurrentCell(f.keys[0], "sl"));
    QTest::keyClick(f.grid.get(), Qt::Key_F2);
    auto* e = qobject_cast<QLineEdit*>(f.editor());
    ASSERT_NE(e, nullptr);
    e->clear();
    QTest::keyClick(e, Qt::Key_Return);
    EXPECT_TRUE(f.messages.log.empty());
    EXPECT_EQ(f.stored(f.keys[0], "sl"), 2.0);
}

// A quantity column that takes three decimals refuses a fourth by its
// title, as the quantity boxes do, and takes three.
TEST(LineGrid, AQuantityColumnTakesTheDecimalsOfItsField) {
    const struct {
        const char* typed;
        const char* message; // nullptr: taken
        double stored;
    } cases[] = {{"12.3456", "数量小数位数太多，请重新输入！", 2.0},
                 {"12.345678", "数量小数位数太多，请重新输入！", 2.0},
                 {"12.345", nullptr, 12.345},
                 {"-0.5", nullptr, -0.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        LineGridFixture f;
        f.grid->setFieldTitles({{"sl", QStringLiteral("数量")}});
        f.grid->setQuantityDecimals(QStringLiteral("sl"), 3);
        ASSERT_TRUE(f.grid->setCurrentCell(f.keys[0], "sl"));
        QTest::keyClick(f.grid.get(), Qt::Key_F2);
        auto* e = qobject_cast<QLineEdit*>(f.editor());
        ASSERT_NE(e, nullptr);
        e->selectAll();
        QTest::keyClicks(e, QString::fromUtf8(c.typed));
        QTest::keyClick(e, Qt::Key_Return);
        if (c.message) {
            EXPECT_TRUE(f.calls.empty());
            ASSERT_EQ(f.messages.log.size(), 1u);
            EXPECT_EQ(f.messages.log[0].text, QString::fromUtf8(c.message));
        } else {
            EXPECT_TRUE(f.messages.log.empty());
            EXPECT_EQ(f.calls.size(), 1u);
        }
        EXPECT_EQ(f.stored(f.keys[0], "sl"), c.stored);
    }
}

TEST(LineGrid, ARefusalShowsItsTextAndTheCellKeepsItsValue) {
    LineGridFixture f;
    f.refusal = QStringLiteral("数量必须大于零！");
    ASSERT_TRUE(f.grid->setCurrentCell(f.keys[2], "sl"));
    f.type("-3");
    ASSERT_EQ(f.calls.size(), 1u);
    ASSERT_EQ(f.messages.log.size(), 1u);
    EXPECT_EQ(f.messages.log[0].kind, "information");
    EXPECT_EQ(f.messages.log[0].caption, "系统信息");
    EXPECT_EQ(f.messages.log[0].text, "数量必须大于零！");
    EXPECT_EQ(f.shown(f.keys[2], "sl"), "10");
    EXPECT_EQ(f.stored(f.keys[2], "sl"), 10.0);
    EXPECT_EQ(f.editor(), nullptr);
    EXPECT_EQ(f.grid->currentKey(), f.keys[2]);
}

// The rows are read again after every write; the cursor follows the line it
// was on, not the row number, and Enter goes on from there.
TEST(LineGrid, AfterTheReReadTheCursorIsOnTheSameLine) {
    LineGridFixture f(QStringLiteral("dj"));
    ASSERT_TRUE(f.grid->setCurrentCell(f.keys[0], "dj"));
    ASSERT_EQ(f.grid->currentIndex().row(), 0);
    f.type("5");
    ASSERT_EQ(f.calls.size(), 1u);
    // The cheapest line became the dearest: it is now the last row.
    EXPECT_EQ(f.grid->rowOfKey(f.keys[0]), 2);
    EXPECT_EQ(f.grid->currentKey(), f.keys[0]);
    EXPECT_EQ(f.grid->currentField(), "sl");
    EXPECT_EQ(f.grid->currentIndex().row(), 2);
    EXPECT_EQ(f.shown(f.keys[0], "zje"), "10");

    // A reload the form asks for keeps the line too.
    f.run("update T_Table set dj=0.5 where P_ID='00003'");
    ASSERT_TRUE(f.grid->reload());
    EXPECT_EQ(f.grid->currentKey(), f.keys[0]);
    EXPECT_EQ(f.grid->currentField(), "sl");
}

// Reading again keeps what the operator did to the columns.
TEST(LineGrid, TheReReadKeepsHiddenColumnsWidthsAndOrder) {
    LineGridFixture f;
    const int name = f.grid->columnOfField("P_Name");
    const int sl = f.grid->columnOfField("sl");
    f.grid->setColumnHidden(f.grid->columnOfField("Auto_ID"), true);
    f.grid->setColumnWidth(name, 211);
    f.grid->horizontalHeader()->moveSection(f.grid->horizontalHeader()->visualIndex(sl), 1);
    const QList<int> before = f.grid->visibleColumns();
    ASSERT_TRUE(f.grid->setCurrentCell(f.keys[0], "dj"));
    f.type("8");
    ASSERT_EQ(f.calls.size(), 1u);
    EXPECT_EQ(f.grid->visibleColumns(), before);
    EXPECT_EQ(f.grid->columnWidth(name), 211);
}

// A layout restored from "Grid.ini" before the lines are first read finds
// its columns by field name once they are there.
TEST(LineGrid, ALayoutRestoredBeforeTheFirstReadApplies) {
    QTemporaryDir dir;
    const QString ini = dir.filePath("Grid.ini");
    LineGridFixture f;
    f.grid->setColumnHidden(f.grid->columnOfField("Auto_ID"), true);
    f.grid->setColumnWidth(f.grid->columnOfField("P_Name"), 187);
    ASSERT_TRUE(f.grid->saveLayout("F_P_Purchase", ini));

    LineGrid other;
    other.setObjectName(QStringLiteral("DBGridEh1"));
    other.restoreLayout("F_P_Purchase", ini);
    ASSERT_TRUE(other.setSource(f.db, Statement{kLines.arg("Auto_ID"), {kDoc}}, "Auto_ID"));
    EXPECT_TRUE(other.isColumnHidden(other.columnOfField("Auto_ID")));
    EXPECT_EQ(other.columnWidth(other.columnOfField("P_Name")), 187);
}

// Enter walks the editable cells left to right in the columns' shown order,
// then on to the next line; past the last one it asks for a new line.
TEST(LineGrid, EnterMovesAcrossEditableCellsAndLines) {
    struct Case {
        bool priceReadOnly;
        QStringList path; // "row:field" after each Enter
    };
    const Case cases[] = {
        {false, {"0:dj", "0:sl", "0:bz", "1:dj", "1:sl", "1:bz", "2:dj", "2:sl", "2:bz", "2:bz"}},
        {true, {"0:sl", "0:bz", "1:sl", "1:bz", "2:sl", "2:bz", "2:bz"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.priceReadOnly ? "price read-only" : "price editable");
        LineGridFixture f;
        f.grid->setFieldReadOnly("dj", c.priceReadOnly);
        QSignalSpy past(f.grid.get(), &LineGrid::enterPastLastCell);
        ASSERT_TRUE(f.grid->setCurrentCell(f.keys[0], "P_ID"));
        for (const QString& step : c.path) {
            QTest::keyClick(f.grid.get(), Qt::Key_Return);
            const QString at =
                QStringLiteral("%1:%2").arg(f.grid->currentIndex().row()).arg(f.grid->currentField());
            EXPECT_EQ(at, step);
        }
        EXPECT_EQ(past.count(), 1);
    }
}

TEST(LineGrid, EnterFollowsTheColumnsAsMoved) {
    LineGridFixture f;
    QHeaderView* h = f.grid->horizontalHeader();
    h->moveSection(h->visualIndex(f.grid->columnOfField("sl")), h->visualIndex(f.grid->columnOfField("dj")));
    ASSERT_TRUE(f.grid->setCurrentCell(f.keys[0], "P_Name"));
    QTest::keyClick(f.grid.get(), Qt::Key_Return);
    EXPECT_EQ(f.grid->currentField(), "sl");
    // Typing a quantity and Enter goes on to the price beside it.
    f.type("3");
    EXPECT_EQ(f.grid->currentField(), "dj");
    EXPECT_EQ(f.grid->currentKey(), f.keys[0]);
}

TEST(LineGrid, EnterInAnEmptyGridAsksForALine) {
    LineGridFixture f;
    f.run("delete from T_Table");
    ASSERT_TRUE(f.grid->reload());
    QSignalSpy past(f.grid.get(), &LineGrid::enterPastLastCell);
    QTest::keyClick(f.grid.get(), Qt::Key_Return);
    EXPECT_EQ(past.count(), 1);
}

// Leaving the cell (a click on the form's save button) writes what was typed
// before anything else runs.
TEST(LineGrid, LeavingAnOpenEditorWritesAtOnce) {
    LineGridFixture f;
    ASSERT_TRUE(f.grid->setCurrentCell(f.keys[0], "sl"));
    f.type("6", false);
    QWidget* e = f.editor();
    ASSERT_NE(e, nullptr);
    QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
    QApplication::sendEvent(e, &out);
    ASSERT_EQ(f.calls.size(), 1u);
    EXPECT_EQ(f.stored(f.keys[0], "sl"), 6.0);
    EXPECT_EQ(f.grid->currentKey(), f.keys[0]);
    EXPECT_EQ(f.grid->currentField(), "sl");
}

// A click on another cell writes the value, then stays on the clicked line
// wherever the re-read put it.
TEST(LineGrid, ClickingAnotherCellWritesAndLandsOnTheClickedLine) {
    LineGridFixture f(QStringLiteral("dj"));
    ASSERT_TRUE(f.grid->setCurrentCell(f.keys[0], "dj"));
    f.type("9", false);
    ASSERT_NE(f.editor(), nullptr);
    const QRect target = f.grid->visualRect(f.grid->model()->index(1, f.grid->columnOfField("P_Name")));
    QTest::mouseClick(f.grid->viewport(), Qt::LeftButton, {}, target.center());
    QCoreApplication::processEvents();
    ASSERT_EQ(f.calls.size(), 1u);
    EXPECT_EQ(f.stored(f.keys[0], "dj"), 9.0);
    EXPECT_EQ(f.grid->currentKey(), f.keys[1]);
    EXPECT_EQ(f.grid->currentField(), "P_Name");
    EXPECT_EQ(f.grid->currentIndex().row(), 0);
}

// Tab writes the value and opens the next cell of the re-read rows.
TEST(LineGrid, TabWritesAndEditsTheNextCell) {
    LineGridFixture f(QStringLiteral("dj"));
    ASSERT_TRUE(f.grid->setCurrentCell(f.keys[0], "sl"));
    f.type("7", false);
    ASSERT_NE(f.editor(), nullptr);
    QTest::keyClick(f.editor(), Qt::Key_Tab);
    ASSERT_EQ(f.calls.size(), 1u);
    EXPECT_EQ(f.grid->currentKey(), f.keys[0]);
    EXPECT_EQ(f.grid->currentField(), "zje");
    EXPECT_EQ(f.editor(), nullptr); // the amount is not editable
    QTest::keyClick(f.grid.get(), Qt::Key_Tab);
    EXPECT_EQ(f.grid->currentField(), "bz");
}

TEST(LineGrid, EscapeDropsTheTypedValue) {
    LineGridFixture f;
    ASSERT_TRUE(f.grid->setCurrentCell(f.keys[0], "sl"));
    f.type("6", false);
    ASSERT_NE(f.editor(), nullptr);
    QTest::keyClick(f.editor(), Qt::Key_Escape);
    EXPECT_TRUE(f.calls.empty());
    EXPECT_EQ(f.stored(f.keys[0], "sl"), 2.0);
}

TEST(LineGrid, DelAsksToRemoveTheCurrentLine) {
    LineGridFixture f;
    QSignalSpy remove(f.grid.get(), &LineGrid::removeRequested);
    ASSERT_TRUE(f.grid->setCurrentCell(f.keys[1], "P_Name"));
    QTest::keyClick(f.grid.get(), Qt::Key_Delete);
    ASSERT_EQ(remove.count(), 1);
    EXPECT_EQ(remove.at(0).at(0), f.keys[1]);
    f.grid->requestRemove();
    EXPECT_EQ(remove.count(), 2);
    // Del inside an editor edits the text.
    ASSERT_TRUE(f.grid->setCurrentCell(f.keys[1], "bz"));
    f.type("x", false);
    QTest::keyClick(f.editor(), Qt::Key_Delete);
    EXPECT_EQ(remove.count(), 2);
    // The grid itself removes nothing.
    EXPECT_EQ(f.grid->rowCount(), 3);
}

// The "…" button names the line and the field, also when a right keeps the
// operator from typing into the column.
TEST(LineGrid, TheButtonNamesItsLineAndFieldWhateverTheRight) {
    for (bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only by right" : "editable");
        LineGridFixture f;
        f.grid->setFieldReadOnly("dj", readOnly);
        QSignalSpy clicked(f.grid.get(), &LineGrid::buttonClicked);
        const QRect button = f.grid->buttonRect(2, "dj");
        ASSERT_FALSE(button.isEmpty());
        EXPECT_TRUE(f.grid->buttonRect(2, "sl").isEmpty());
        QTest::mouseClick(f.grid->viewport(), Qt::LeftButton, {}, button.center());
        ASSERT_EQ(clicked.count(), 1);
        EXPECT_EQ(clicked.at(0).at(0), f.keys[2]);
        EXPECT_EQ(clicked.at(0).at(1).toString(), "dj");
        EXPECT_EQ(f.editor(), nullptr);
        EXPECT_TRUE(f.calls.empty());
    }
}

TEST(LineGrid, FooterSumsFollowTheWrites) {
    LineGridFixture f;
    f.grid->setFooter("sl", DataGrid::FooterKind::Sum, {}, 2);
    f.grid->setFooter("zje", DataGrid::FooterKind::Sum, {}, 2);
    EXPECT_EQ(f.grid->footerText(f.grid->columnOfField("sl")), "13.50");
    EXPECT_EQ(f.grid->footerText(f.grid->columnOfField("zje")), "35.00");
    ASSERT_TRUE(f.grid->setCurrentCell(f.keys[0], "dj"));
    f.type("1.0209");
    // 2 × 1.0209 + 1.5 × 2 + 10 × 3
    EXPECT_EQ(f.grid->footerText(f.grid->columnOfField("zje")), "35.04");
}

// SQL names a plain column as its table declares it: a table of "DJ" and "SL"
// still gives the grid its "dj" and "sl", edits included.
TEST(LineGrid, FieldsKeepTheSpellingTheGridWasGiven) {
    LineGridFixture f;
    f.run("create table Upper (Auto_ID integer primary key, DJ real, SL real, Select_zt integer)");
    f.run("insert into Upper values (1, 2.5, 4, 1)");
    f.grid->setCheckFields({"select_zt"});
    ASSERT_TRUE(
        f.grid->setSource(f.db, Statement{"select Auto_ID,dj,sl,select_zt from Upper", {}}, "Auto_ID"));
    EXPECT_EQ(f.grid->value(0, "dj").toDouble(), 2.5);
    EXPECT_EQ(f.grid->value(0, "select_zt"), QVariant(true));
    EXPECT_GE(f.grid->columnOfField("sl"), 0);
    f.refusal = QString(); // refused silently: only the call matters
    ASSERT_TRUE(f.grid->setCurrentCell(1, "sl"));
    f.type("5");
    ASSERT_EQ(f.calls.size(), 1u);
    EXPECT_EQ(f.calls[0].field, "sl");
}

TEST(LineGrid, AStatementThatFailsOrLacksTheKeySaysSo) {
    LineGridFixture f;
    EXPECT_FALSE(f.grid->setSource(f.db, Statement{"select P_ID from T_Table", {}}, "Auto_ID"));
    EXPECT_FALSE(f.grid->lastError().isEmpty());
    EXPECT_FALSE(f.grid->setSource(f.db, Statement{"select * from NoSuchTable", {}}, "Auto_ID"));
    EXPECT_FALSE(f.grid->lastError().isEmpty());
}

} // namespace
