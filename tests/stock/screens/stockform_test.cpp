#include "TF_StockDocument.h"
#include "changes.h"
#include "inifile.h"
#include "linegrid.h"
#include "numberedit.h"
#include "programfolder.h"
#include "reportkit.h"
#include "rights.h"
#include "rightstable.h"
#include "stockfixture.h"
#include "warehouses.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSignalSpy>
#include <QSqlRecord>
#include <QTest>
#include <functional>
#include <memory>

using namespace StockDocument;

namespace {

// Keeps what the form prints instead of sending it to a printer.
class CapturingOutput : public ReportOutput {
public:
    CapturingOutput() { ReportOutput::setCurrent(this); }
    ~CapturingOutput() override { ReportOutput::setCurrent(nullptr); }
    void preview(const Report& r, const OutputGuard&) override { previews.push_back(r); }
    bool print(const Report& r, QString*) override {
        prints.push_back(r);
        return true;
    }
    std::vector<Report> previews;
    std::vector<Report> prints;
};

// Every row of the tables a posting writes, to show that nothing changed.
QStringList dumpPosted(const QSqlDatabase& db) {
    QStringList rows;
    for (const char* table : {"Stock", "StockChange", "T_Table"}) {
        QSqlQuery q =
            Sql::exec(db, QStringLiteral("select * from %1 order by rowid").arg(QLatin1String(table)));
        while (q.next()) {
            QStringList fields{QString::fromLatin1(table)};
            for (int i = 0; i < q.record().count(); ++i)
                fields << q.value(i).toString();
            rows << fields.join(QLatin1Char('|'));
        }
    }
    return rows;
}

// The entry forms over the stock fixture's account set, with the operator's
// warehouses loaded as at a login.
class StockFormTest : public StockDocTest {
protected:
    StockFormTest() { dm().LoadUserWarehouses(); }
    ~StockFormTest() override {
        form.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    TF_StockDocument& open(Kind kind) {
        form = std::make_unique<TF_StockDocument>(dm(), messages, kind);
        form->CheckBox2->setChecked(false);
        form->resize(980, 620);
        form->show();
        QApplication::setActiveWindow(form.get());
        QApplication::processEvents();
        return *form;
    }
    static void choose(QComboBox* box, const QString& text) {
        const int i = box->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        box->setCurrentIndex(i);
        Q_EMIT box->activated(i); // as the operator's choice
    }
    // A filled header: a transfer from 总库 to 分库, a note on 总库, 张三.
    void fillHeader() {
        choose(form->AdvComboBox1, QStringLiteral("总库"));
        if (form->AdvComboBox3) choose(form->AdvComboBox3, QStringLiteral("分库"));
        choose(form->AdvComboBox2, QStringLiteral("张三"));
    }
    // A line as the part picker stages it: the warehouse's cost as price.
    qint64 addLine(const QString& part, double qty, const char* price) {
        const qint64 id = ScratchLines::add(db(), form->linesKey(), ctx().OperatorName, part, qty, C(price));
        form->OpenPJ();
        return id;
    }
    double storedQty(qint64 autoId) {
        return scalar("select sl from T_Table where Auto_ID=:v0", {autoId}).toDouble();
    }
    QString focused() const {
        QWidget* w = QApplication::focusWidget();
        return w ? w->objectName() : QString();
    }
    void save() { QTest::keyClick(form.get(), Qt::Key_F5); }

    ScriptedMessages messages;
    std::unique_ptr<TF_StockDocument> form;
};

// What the three forms show when they open.
TEST_F(StockFormTest, EachKindOpensWithItsCaptionWarehousesAndNumber) {
    struct Case {
        Kind kind;
        const char* formName;
        const char* caption;
        const char* title;
        const char* warehouseLabel;
        const char* prefix;
    };
    const Case cases[] = {
        {Kind::Transfer, "F_KC_Change", "库存调拔", "库存调拔单", "发货仓库：", "DB"},
        {Kind::Loss, "F_Bsd", "报损单", "报损单", "报损仓库：", "BS"},
        {Kind::Overflow, "F_Byd", "报溢单", "报溢单", "报溢仓库：", "BY"},
    };
    for (const Case& c : cases) {
        TF_StockDocument& f = open(c.kind);
        const std::string what = c.formName;
        EXPECT_EQ(f.objectName(), c.formName) << what;
        EXPECT_EQ(f.windowTitle(), c.caption) << what;
        EXPECT_EQ(f.TitleLabel->text(), c.title) << what;
        EXPECT_EQ(f.date(), QDate::currentDate()) << what;
        EXPECT_EQ(f.AdvEdit6->text(), c.prefix + QDate::currentDate().toString("yyyyMMdd") + "01-0001")
            << what;
        EXPECT_TRUE(f.AdvEdit6->isReadOnly()) << what;
        EXPECT_EQ(f.DateTimePicker2->objectName(), "AdvEdit1") << what;
        EXPECT_TRUE(f.DateTimePicker2->isEnabled()) << what;
        bool labelled = false;
        for (QLabel* l : f.HeaderPanel->findChildren<QLabel*>())
            labelled = labelled || l->text() == c.warehouseLabel;
        EXPECT_TRUE(labelled) << what;
        // Nothing is chosen for the operator, and no price can be typed.
        EXPECT_EQ(f.AdvComboBox1->currentIndex(), -1) << what;
        EXPECT_EQ(f.AdvComboBox1->count(), 2) << what;
        EXPECT_EQ(f.AdvComboBox2->currentIndex(), -1) << what;
        EXPECT_EQ(f.AdvComboBox2->count(), 1) << what;
        EXPECT_EQ(f.AdvComboBox3 != nullptr, c.kind == Kind::Transfer) << what;
        EXPECT_FALSE(f.DBGridEh1->isFieldEditable("dj")) << what;
        EXPECT_TRUE(f.DBGridEh1->isFieldEditable("sl")) << what;
        EXPECT_TRUE(f.DBGridEh1->isColumnHidden(f.DBGridEh1->columnOfField("P_Import"))) << what;
        EXPECT_FALSE(f.AdvEdit8->isVisibleTo(&f)) << what; // no money on these documents
        EXPECT_FALSE(f.Button3->isVisibleTo(&f)) << what;  // nothing to open: no drafts
        EXPECT_EQ(focused(), "AdvComboBox1") << what;      // the operator starts at the warehouse
        EXPECT_TRUE(messages.log.empty()) << what;
    }
}

// The sending warehouse offers the operator's warehouses; the receiving one
// every warehouse. Without the date right the document is dated today.
TEST_F(StockFormTest, OperatorsWarehousesAndTheDateRight) {
    exec("insert into U_Ware(U_Name,W_Name) values('clerk','分库')");
    ctx().OperatorName = QStringLiteral("clerk");
    for (QString& s : ctx().OperatorRights)
        s = QString(30, '1');
    ctx().OperatorRights[static_cast<std::size_t>(RightsGroup::Kc)][strEditDocDate - 1] = '0';
    dm().LoadUserWarehouses();
    TF_StockDocument& f = open(Kind::Transfer);
    EXPECT_EQ(f.AdvComboBox1->count(), 1);
    EXPECT_EQ(f.AdvComboBox1->itemText(0), "分库");
    EXPECT_EQ(f.AdvComboBox3->count(), 2);
    EXPECT_EQ(f.AdvComboBox3->itemText(0), "总库");
    EXPECT_FALSE(f.DateTimePicker2->isEnabled());
}

// A transfer with its lines in T_Table posts through "保存(F5)": stock moves,
// the printed document carries the lines as posted, and the next document
// keeps the header.
TEST_F(StockFormTest, ATransferPostedThroughTheFormMovesTheStockAndPrintsAfterTheCommit) {
    ProgramFolder::copyTree(QCoreApplication::applicationDirPath() + "/../bin/report",
                            set.folder().file("report"));
    CapturingOutput out;
    holdStock("00001", "总库", 10, "5");
    holdStock("00002", "总库", 4, "2.5");
    holdStock("00001", "分库", 2, "8");
    TF_StockDocument& f = open(Kind::Transfer);
    f.CheckBox2->setChecked(true);
    fillHeader();
    f.AdvEdit2->setText("月底调货");
    addLine("00001", 3, "5");
    addLine("00002", 1, "2.5");
    EXPECT_FALSE(f.AdvComboBox1->isEnabled()) << "the lines carry the sending warehouse's costs";
    const QString posted = f.number();
    QSignalSpy announced(&ChangeHub::instance(), &ChangeHub::changed);

    save();

    EXPECT_TRUE(messages.log.empty()) << messages.log.front().text.toStdString();
    EXPECT_EQ(stockQty("00001"), 7);
    EXPECT_EQ(stockQty("00002"), 3);
    EXPECT_EQ(stockQty("00001", "分库"), 5);
    EXPECT_EQ(stockCost("00001", "分库"), C("6.2")); // (3 × 5 + 2 × 8) / 5
    EXPECT_EQ(stockQty("00002", "分库"), 1);
    EXPECT_EQ(stockCost("00002", "分库"), C("2.5"));
    EXPECT_EQ(count("select count(*) from StockChange where id=:v0 and Zt=7 and W_Name='总库'", {posted}), 2);
    EXPECT_EQ(count("select count(*) from StockChange where id=:v0 and Zt=8 and W_Name='分库' "
                    "and Personnel_Name='张三'",
                    {posted}),
              2);
    EXPECT_TRUE(LedgerInvariants::hold(db()));
    EXPECT_EQ(count("select count(*) from T_Table"), 0);
    ASSERT_FALSE(announced.isEmpty());
    EXPECT_TRUE(announced.last().at(0).value<Changes>().testFlag(Change::Stock));

    ASSERT_EQ(out.prints.size(), 1u);
    const Report& printed = out.prints[0];
    EXPECT_EQ(printed.variable("单号"), posted);
    EXPECT_EQ(printed.variable("发货仓库"), "总库");
    EXPECT_EQ(printed.variable("收货仓库"), "分库");
    EXPECT_EQ(printed.variable("经办人"), "张三");
    EXPECT_EQ(printed.variable("备注"), "月底调货");
    ASSERT_TRUE(printed.dataSet(ReportKit::DataSet1));
    EXPECT_EQ(printed.dataSet(ReportKit::DataSet1)->rowCount(), 2);
    EXPECT_TRUE(out.previews.empty());

    // The next transfer: a new number, no lines, the header kept.
    EXPECT_EQ(f.lineCount(), 0);
    EXPECT_EQ(f.number(), posted.left(posted.size() - 4) + "0002");
    EXPECT_EQ(f.AdvComboBox1->currentText(), "总库");
    EXPECT_TRUE(f.AdvComboBox1->isEnabled());
    EXPECT_EQ(f.AdvComboBox3->currentText(), "分库");
    EXPECT_EQ(f.AdvComboBox2->currentText(), "张三");
    EXPECT_EQ(f.AdvEdit2->text(), "月底调货");
}

// Another copy of the program deletes the sending warehouse of a transfer
// with lines at the moment it is saved: the posting is refused, and once
// the deletion is heard 发货仓库, empty, can be chosen again while the lines
// stay.
TEST_F(StockFormTest, ATransferWhoseWarehouseTheOtherCopyDeletedCanChooseAgain) {
    QObject mainWindow; // reads the operator's warehouses again first
    ChangeHub::follow(&mainWindow, Change::Operators, [this] { dm().LoadUserWarehouses(); });
    TF_StockDocument& f = open(Kind::Transfer);
    choose(f.AdvComboBox1, QStringLiteral("分库"));
    choose(f.AdvComboBox3, QStringLiteral("总库"));
    choose(f.AdvComboBox2, QStringLiteral("张三"));
    addLine("00001", 1, "5");
    ASSERT_FALSE(f.AdvComboBox1->isEnabled()) << "the lines lock the sending warehouse";

    std::unique_ptr<TDM> other = set.anotherCopy();
    OtherCommits watch([this] { return db(); });
    watch.check();
    {
        const QSignalBlocker apart(&ChangeHub::instance()); // told only through the set
        ASSERT_EQ(Warehouses::remove(*other, {QStringLiteral("080001"), QStringLiteral("分库")}),
                  std::nullopt);
    }
    save();
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_TRUE(messages.log[0].text.contains(QStringLiteral("分库"))) << messages.log[0].text.toStdString();
    EXPECT_EQ(count("select count(*) from StockChange"), 0);

    ASSERT_TRUE(watch.check());
    QApplication::processEvents();
    EXPECT_EQ(f.AdvComboBox1->currentIndex(), -1);
    ASSERT_TRUE(f.AdvComboBox1->isEnabled());
    choose(f.AdvComboBox1, QStringLiteral("总库"));
    EXPECT_EQ(f.lineCount(), 1);
    EXPECT_FALSE(f.AdvComboBox1->isEnabled()) << "chosen again, the lines lock it again";
}

// "保存(F5)" refuses in order, shows the message and puts the focus on the
// control concerned; nothing is written and the lines stay.
TEST_F(StockFormTest, SaveRefusalsFocusTheirControlAndWriteNothing) {
    struct Case {
        const char* name;
        Kind kind;
        bool lines;
        std::function<void(TF_StockDocument&)> change; // after the header was filled
        const char* text;
        const char* focus;
    };
    const auto blank = [](QComboBox* box) { box->setCurrentIndex(-1); };
    const Case cases[] = {
        {"no lines", Kind::Transfer, false, {}, "请选择配件信息！", "DBGridEh1"},
        {"no receiving warehouse", Kind::Transfer, true, [&](TF_StockDocument& f) { blank(f.AdvComboBox3); },
         "请选择收货仓库！", "AdvComboBox3"},
        {"the same warehouse twice", Kind::Transfer, true,
         [](TF_StockDocument& f) { f.AdvComboBox3->setCurrentIndex(f.AdvComboBox3->findText("总库")); },
         "发货仓库与收货仓库不能相同！", "AdvComboBox3"},
        {"no handler", Kind::Transfer, true, [&](TF_StockDocument& f) { blank(f.AdvComboBox2); },
         "请选择经办人！", "AdvComboBox2"},
        {"a loss without lines", Kind::Loss, false, {}, "请选择配件信息！", "DBGridEh1"},
        {"a gain without handler", Kind::Overflow, true, [&](TF_StockDocument& f) { blank(f.AdvComboBox2); },
         "请选择经办人！", "AdvComboBox2"},
    };
    holdStock("00001", "总库", 10, "5");
    for (const Case& c : cases) {
        TF_StockDocument& f = open(c.kind);
        fillHeader();
        if (c.lines) addLine("00001", 1, "5");
        if (c.change) c.change(f);
        f.AdvEdit2->setFocus();
        const QString number = f.number();
        const QStringList before = dumpPosted(db());
        messages.log.clear();

        save();

        ASSERT_EQ(messages.log.size(), 1u) << c.name;
        EXPECT_EQ(messages.log[0].kind, "information") << c.name;
        EXPECT_EQ(messages.log[0].caption, "系统信息") << c.name;
        EXPECT_EQ(messages.log[0].text, QString::fromUtf8(c.text)) << c.name;
        EXPECT_EQ(focused(), c.focus) << c.name;
        EXPECT_EQ(dumpPosted(db()), before) << c.name;
        EXPECT_EQ(f.number(), number) << c.name;
        EXPECT_EQ(f.lineCount(), c.lines ? 1 : 0) << c.name;
        ScratchLines::clear(db(), f.linesKey());
    }
}

// Adding parts needs the (sending) warehouse first.
TEST_F(StockFormTest, AddingPartsWithoutAWarehouseIsRefused) {
    const std::pair<Kind, const char*> cases[] = {{Kind::Transfer, "请选择发货仓库！"},
                                                  {Kind::Loss, "请选择报损仓库！"},
                                                  {Kind::Overflow, "请选择报溢仓库！"}};
    for (const auto& [kind, text] : cases) {
        TF_StockDocument& f = open(kind);
        messages.log.clear();
        QTest::keyClick(&f, Qt::Key_F8);
        ASSERT_EQ(messages.log.size(), 1u) << text;
        EXPECT_EQ(messages.log[0].text, QString::fromUtf8(text));
        EXPECT_EQ(focused(), "AdvComboBox1") << text;
    }
}

// The shortage question of transfers and losses comes before anything is
// written: No leaves every table as it was and the document on the form;
// Yes posts. A gain is never asked.
TEST_F(StockFormTest, TheShortageQuestionAnsweredNoWritesNothing) {
    struct Case {
        Kind kind;
        const char* question; // empty: no question
    };
    const Case cases[] = {
        {Kind::Transfer, "下列配件库存数量小于调出数量，请确认是否继续过账？\n"},
        {Kind::Loss, "下列配件库存数量小于报损数量，请确认是否继续过账？\n"},
        {Kind::Overflow, ""},
    };
    ctx().AllowNegativeStock = true;
    ctx().StockShortWarn = true;
    holdStock("00001", "总库", 1, "5");
    for (const Case& c : cases) {
        const std::string what = config(c.kind).formName.toStdString();
        TF_StockDocument& f = open(c.kind);
        fillHeader();
        addLine("00001", 3, "5");
        const QString number = f.number();
        const QStringList before = dumpPosted(db());
        messages.log.clear();
        messages.answer(false);

        save();

        if (*c.question == 0) {
            EXPECT_TRUE(messages.log.empty()) << what;
            EXPECT_EQ(f.lineCount(), 0) << what;
            EXPECT_NE(f.number(), number) << what;
            messages.answers.clear();
            continue;
        }
        ASSERT_EQ(messages.log.size(), 1u) << what;
        EXPECT_EQ(messages.log[0].kind, "question") << what;
        EXPECT_EQ(messages.log[0].caption, "系统提示") << what;
        EXPECT_TRUE(messages.log[0].text.startsWith(QString::fromUtf8(c.question))) << what;
        EXPECT_TRUE(messages.log[0].text.contains("配件编码：00001")) << what;
        EXPECT_EQ(dumpPosted(db()), before) << what;
        EXPECT_EQ(f.number(), number) << what;
        EXPECT_EQ(f.lineCount(), 1) << what;

        // Yes posts the same lines.
        messages.answer(true);
        save();
        EXPECT_EQ(f.lineCount(), 0) << what;
        EXPECT_EQ(count("select count(*) from StockChange where id=:v0", {number}),
                  c.kind == Kind::Transfer ? 2 : 1)
            << what;
        EXPECT_TRUE(LedgerInvariants::hold(db())) << what;
    }
    EXPECT_EQ(stockQty("00001"), 1 - 3 - 3 + 3);
}

// A quantity of 0 or below is refused where it is typed, in the grid or in
// the line panel, with the logic's message; the line keeps its quantity. The
// panel's price is the cost and cannot be changed.
TEST_F(StockFormTest, AQuantityNotAbove0IsRefusedAtEntry) {
    for (const Kind kind : {Kind::Transfer, Kind::Loss, Kind::Overflow}) {
        const std::string what = config(kind).formName.toStdString();
        TF_StockDocument& f = open(kind);
        fillHeader();
        const qint64 id = addLine("00001", 2, "5");
        for (const char* typed : {"0", "-3", "0.0"}) {
            messages.log.clear();
            ASSERT_TRUE(f.DBGridEh1->setCurrentCell(id, "sl")) << what << " " << typed;
            QTest::keyClicks(f.DBGridEh1, QString::fromLatin1(typed).left(1));
            QWidget* editor = f.DBGridEh1->indexWidget(f.DBGridEh1->currentIndex());
            ASSERT_TRUE(editor) << what << " " << typed;
            QTest::keyClicks(editor, QString::fromLatin1(typed).mid(1));
            QTest::keyClick(editor, Qt::Key_Return);
            QApplication::processEvents();
            ASSERT_EQ(messages.log.size(), 1u) << what << " " << typed;
            EXPECT_EQ(messages.log[0].caption, "系统信息");
            EXPECT_EQ(messages.log[0].text, QuantityText) << what << " " << typed;
            EXPECT_EQ(storedQty(id), 2) << what << " " << typed;
        }
        // A quantity above 0 is taken as typed.
        messages.log.clear();
        ASSERT_TRUE(f.DBGridEh1->setCurrentCell(id, "sl"));
        QTest::keyClicks(f.DBGridEh1, "1");
        QWidget* editor = f.DBGridEh1->indexWidget(f.DBGridEh1->currentIndex());
        ASSERT_TRUE(editor);
        QTest::keyClicks(editor, ".25");
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_TRUE(messages.log.empty()) << what;
        EXPECT_EQ(storedQty(id), 1.25) << what;

        // The line panel: the cost is locked, a quantity of 0 is refused.
        f.DBGridEh1->setCurrentCell(id, "sl");
        QTest::keyClick(&f, Qt::Key_F9);
        ASSERT_TRUE(f.Panel3->isVisible()) << what;
        EXPECT_EQ(f.PanelPriceLabel->text(), "成本价：");
        EXPECT_FALSE(f.AdvEdit13->isEnabled()) << what;
        EXPECT_EQ(f.AdvEdit13->value(), C("5"));
        f.AdvEdit14->setValue(0);
        f.PanelOk();
        ASSERT_EQ(messages.log.size(), 1u) << what;
        EXPECT_EQ(messages.log[0].text, QuantityText) << what;
        EXPECT_TRUE(f.Panel3->isVisible()) << what;
        EXPECT_EQ(storedQty(id), 1.25) << what;
        f.AdvEdit14->setValue(4);
        f.PanelOk();
        EXPECT_FALSE(f.Panel3->isVisible()) << what;
        EXPECT_EQ(storedQty(id), 4) << what;
        EXPECT_EQ(scalar("select dj from T_Table where Auto_ID=:v0", {id}).toDouble(), 5) << what;
        ScratchLines::clear(db(), f.linesKey());
        f.OpenPJ();
    }
}

// Closing with lines asks the document's question: No keeps the form and its
// lines, Yes closes it and removes them. Without lines nothing is asked.
TEST_F(StockFormTest, ClosingWithLinesAsksTheDocumentsQuestion) {
    const std::pair<Kind, const char*> cases[] = {
        {Kind::Transfer, "有配件正在进行调拔是否确认要退出?"},
        {Kind::Loss, "有配件正在进行报损是否确认要退出?"},
        {Kind::Overflow, "有配件正在进行报溢是否确认要退出?"},
    };
    for (const auto& [kind, question] : cases) {
        TF_StockDocument& f = open(kind);
        fillHeader();
        addLine("00001", 2, "5");
        const QString lines = f.linesKey();
        messages.log.clear();
        messages.answer(false);
        QTest::keyClick(&f, Qt::Key_Escape);
        ASSERT_EQ(messages.log.size(), 1u) << question;
        EXPECT_EQ(messages.log[0].kind, "question");
        EXPECT_EQ(messages.log[0].caption, "系统提示");
        EXPECT_EQ(messages.log[0].text, QString::fromUtf8(question));
        EXPECT_TRUE(f.isVisible()) << question;
        EXPECT_EQ(count("select count(*) from T_Table where id=:v0", {lines}), 1) << question;

        messages.answer(true);
        f.Button2->click();
        EXPECT_FALSE(f.isVisible()) << question;
        EXPECT_EQ(count("select count(*) from T_Table where id=:v0", {lines}), 0) << question;
    }
    TF_StockDocument& empty = open(Kind::Loss);
    messages.log.clear();
    empty.Button2->click();
    EXPECT_TRUE(messages.log.empty());
    EXPECT_FALSE(empty.isVisible());
}

// A note's warehouse and every form's handler are chosen again at the next
// opening, when still in the list; a transfer's sending warehouse is not.
TEST_F(StockFormTest, TheLastWarehouseAndHandlerAreChosenAgain) {
    for (const Kind kind : {Kind::Transfer, Kind::Loss, Kind::Overflow}) {
        open(kind);
        choose(form->AdvComboBox1, QStringLiteral("分库"));
        choose(form->AdvComboBox2, QStringLiteral("张三"));
        TF_StockDocument& again = open(kind);
        EXPECT_EQ(again.AdvComboBox1->currentText(), kind == Kind::Transfer ? "" : "分库");
        EXPECT_EQ(again.AdvComboBox2->currentText(), "张三");
    }
    SysSetup::writeString("F_Bsd", "AdvComboBox1", "旧仓库");
    EXPECT_EQ(open(Kind::Loss).AdvComboBox1->currentIndex(), -1);
}

// A new date renumbers the document; its lines stay on the form.
TEST_F(StockFormTest, ANewDateRenumbersTheDocumentWithItsLines) {
    TF_StockDocument& f = open(Kind::Loss);
    fillHeader();
    addLine("00001", 2, "5");
    f.DateTimePicker2->setDate(QDate(2024, 5, 1));
    EXPECT_TRUE(messages.log.empty());
    EXPECT_EQ(f.number(), "BS2024050101-0001");
    EXPECT_EQ(f.lineCount(), 1);
    EXPECT_EQ(count("select count(*) from T_Table where id=:v0", {f.linesKey()}), 1);
}

// A posting that fails inside its transaction is shown under "保存失败" and
// leaves everything as it was: the tables, the number and the lines.
TEST_F(StockFormTest, AFailedPostingKeepsTheDocumentOnTheForm) {
    holdStock("00001", "总库", 10, "5");
    TF_StockDocument& f = open(Kind::Transfer);
    fillHeader();
    addLine("00001", 2, "5");
    addLine("00001", 1, "5");
    // The second movement row cannot be written.
    exec("create trigger full_disk before insert on StockChange when new.Zt=8 and "
         "(select count(*) from StockChange where Zt=8)>=1 begin select raise(abort,'磁盘已满'); end");
    const QString number = f.number();
    const QStringList before = dumpPosted(db());

    save();

    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].caption, "保存失败");
    EXPECT_TRUE(messages.log[0].text.contains("磁盘已满")) << messages.log[0].text.toStdString();
    EXPECT_EQ(dumpPosted(db()), before);
    EXPECT_EQ(f.number(), number);
    EXPECT_EQ(f.lineCount(), 2);
    EXPECT_FALSE(f.AdvComboBox1->isEnabled());
}
} // namespace
