#include "TF_PartBegin.h"
#include "TF_QueryFrame.h"
#include "TF_wx_QuotationsCX.h"
#include "TForm1.h"
#include "cashbank.h"
#include "changes.h"
#include "commandregistry.h"
#include "customers.h"
#include "datagrid.h"
#include "employees.h"
#include "estimates.h"
#include "expenses.h"
#include "hostedform.h"
#include "modal.h"
#include "modals.h"
#include "moneyitems.h"
#include "numberedit.h"
#include "openers.h"
#include "openingstock.h"
#include "queryframe.h"
#include "settlementmethods.h"
#include "shellcommands.h"
#include "shopyear.h"
#include "sqllist.h"
#include "sqllistmodel.h"
#include "stockcount.h"
#include "suppliers.h"
#include "warehouses.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <gtest/gtest.h>
#include <map>

namespace {

// A name the screens offer, its kind, and what another copy renames it to.
struct Named {
    ListedName kind;
    QString name;
    QString renamed;
};

// The shop of ShopYear with a document of every kind posted today through
// the program's own routines, each naming 分库, the handler 张三 (the repair
// order's mechanic 李师傅), the account 现金, the customer 鸿运车行 or the
// supplier 华通汽配; an expense of 房租 and an income of 废品; an estimate.
// The main window over the program's own screens, and another copy of the
// program on the set, whose commits this one hears.
class OpenShop : public ShopYear {
protected:
    OpenShop() {
        QApplication::setQuitOnLastWindowClosed(false);
        registerShellCommands(registry);
        registerOpeners(registry);
        exec("update PersonnelBasic set Personnel_Repair=1 where Personnel_Name='李师傅'");
        exec("update CustomerBasic set C_Type='00000001'");
        dm().LoadUserWarehouses();
        const QDate today = QDate::currentDate();
        const QString branch = QStringLiteral("分库"), cash = QStringLiteral("现金");
        purchase(Purchase::Kind::Purchase, today, "00001", branch, {{"00001", 10, "20"}, {"00002", 6, "8"}},
                 "100", "0", cash, QTime(8, 0, 0));
        purchase(Purchase::Kind::Return, today, "00001", branch, {{"00002", 1, "8"}}, "8", "0", cash,
                 QTime(8, 10, 0));
        sale(Sales::Kind::Sale, today, "00002", branch, {{"00001", 2, "35"}}, "30", "0", cash);
        sale(Sales::Kind::Return, today, "00002", branch, {{"00001", 1, "35"}}, "35", "0", cash);
        stockDocument(StockDocument::Kind::Transfer, today, branch, QStringLiteral("总库"),
                      {{"00002", 1, "8"}});
        stockDocument(StockDocument::Kind::Loss, today, branch, {}, {{"00002", 1, "8"}});
        stockDocument(StockDocument::Kind::Overflow, today, branch, {}, {{"00002", 1, "8"}});
        settle(PartnerSettlement::Side::Customer, today, QTime(13, 0, 0), "00002", "10", "0", cash, {});
        settle(PartnerSettlement::Side::Supplier, today, QTime(13, 10, 0), "00001", "10", "0", cash, {});
        {
            Repair::RepairOrder o = repairOrder(today, today, branch);
            ScriptedMessages messages;
            const Repair::PostResult r = Repair::post(dm(), o, messages, QTime(15, 0, 0));
            EXPECT_EQ(r.status, Repair::PostResult::Status::Posted) << r.error.toStdString();
        }
        estimate(today);
        {
            // A count of 分库 corrected: the count history has rows of it.
            StockCount::FromStock request;
            request.warehouse = branch;
            StockCount::Created count =
                StockCount::createFromStock(db(), request, QDateTime(today, QTime(16, 30, 0)));
            EXPECT_FALSE(count.refusal.has_value());
            count.sheet.handler = QStringLiteral("张三");
            exec("update StockPD set PD_SL=PD_SL+1 where pd_id=:v0 and P_ID='00001'", {count.sheet.number});
            ScriptedMessages answers;
            answers.answer(true);
            EXPECT_EQ(
                StockCount::correct(dm(), count.sheet, answers, QDateTime(today, QTime(16, 40, 0))).status,
                StockCount::CorrectionResult::Status::Corrected);
        }
        EXPECT_FALSE(MoneyItems::add(db(), MoneyItems::Kind::Expense, QStringLiteral("房租"), {}));
        EXPECT_FALSE(MoneyItems::add(db(), MoneyItems::Kind::Income, QStringLiteral("废品"), {}));
        for (const auto& [kind, item] : {std::pair{MoneyItems::Kind::Expense, QStringLiteral("房租")},
                                         std::pair{MoneyItems::Kind::Income, QStringLiteral("废品")}}) {
            MoneyRecords::MoneyRecord r;
            r.item = item;
            r.amount = C("50");
            r.date = today;
            r.handler = QStringLiteral("张三");
            r.account = cash;
            EXPECT_FALSE(MoneyRecords::save(dm(), kind, r, QTime(14, 0, 0)));
        }
        CashBank::Movement deposit;
        deposit.kind = CashBank::MoveKind::Deposit;
        deposit.account = cash;
        deposit.amount = C("20");
        deposit.moment = QDateTime(today, QTime(14, 10, 0));
        deposit.handler = QStringLiteral("张三");
        QString group;
        EXPECT_FALSE(CashBank::save(dm(), deposit, group, deposit.moment));
        other = set.anotherCopy();
        watch = std::make_unique<OtherCommits>([this] { return db(); });
        watch->check();
        form = std::make_unique<TForm1>(set.dm(), messages, registry);
        form->festivalGreeting = [] {};
    }
    ~OpenShop() override {
        form.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void estimate(const QDate& day) {
        Estimates::EstimateHeader h;
        h.number = Estimates::nextNumber(db(), day, QTime(16, 0, 0));
        h.linesKey = dm().newLinesKey();
        h.date = day;
        h.customerId = QStringLiteral("00002");
        h.customerName = customerName(h.customerId);
        h.handler = QStringLiteral("张三");
        addLines(h.linesKey, {{"00001", 1, "95"}});
        ASSERT_TRUE(Estimates::save(db(), h, QTime(16, 0, 0)).ok());
    }

    // Every screen of the main window's commands in turn (a docked form as
    // its tab, a dialog as it shows), handed to `visit` while it is open,
    // each once; the shell's own actions and the automatic backup left out.
    void walk(const std::function<void(const QString& screen, QWidget& widget)>& visit) {
        const QStringList leftOut{ShellTargets::ChangeOperator, ShellTargets::Exit, ShellTargets::Help,
                                  ShellTargets::SwitchAccountSet, QStringLiteral("AutoBackup")};
        QSet<QString> walked;
        QString current;
        bool visiting = false;
        const auto visitOnce = [&](QWidget& widget) {
            if (std::exchange(visiting, true)) return;
            SCOPED_TRACE(current.toStdString());
            visit(current, widget);
            visiting = false;
        };
        const ModalHandler previous = setModalHandler([&](QDialog& dialog) {
            visitOnce(dialog);
            return int(QDialog::Rejected);
        });
        for (const Command* c : registry.commands()) {
            if (!registry.isEnabled(c->name) || leftOut.contains(c->target) || !c->runs.isEmpty() ||
                walked.contains(c->target))
                continue;
            walked.insert(c->target);
            current = c->target + QLatin1Char(' ') + c->caption;
            form->runCommand(c->name);
            QTabWidget* tabs = form->AdvPageControl1;
            if (tabs->count() > 1)
                if (auto* hosted = tabs->widget(tabs->count() - 1)->findChild<HostedForm*>())
                    visitOnce(*hosted);
            for (int i = tabs->count() - 1; i > 0; --i) {
                messages.answer(true);
                Q_EMIT tabs->tabCloseRequested(i);
            }
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QApplication::processEvents();
        }
        setModalHandler(previous);
    }

    // Runs what the screen shows as the operator asks for it: its "查询".
    static void runQuery(QWidget& screen) {
        for (QAbstractButton* b : screen.findChildren<QAbstractButton*>())
            if (b->text() == QStringLiteral("查询")) b->click();
    }

    // Another copy renames each name, or back.
    void renameAll(const std::vector<Named>& names, bool back) {
        const QSqlDatabase odb = other->db();
        for (const Named& n : names) {
            const QString from = back ? n.renamed : n.name, to = back ? n.name : n.renamed;
            switch (n.kind) {
            case ListedName::Warehouse: {
                const QString id =
                    Sql::scalar(odb, QStringLiteral("select id from WareBasic where W_Name=:v0"), {from})
                        .toString();
                ASSERT_FALSE(Warehouses::rename(*other, {id, from}, to));
                break;
            }
            case ListedName::Employee: {
                const QString id = Sql::scalar(odb,
                                               QStringLiteral("select Personnel_id from PersonnelBasic where "
                                                              "Personnel_Name=:v0"),
                                               {from})
                                       .toString();
                Employees::EmployeeRecord e = *Employees::load(odb, id);
                e.Personnel_Name = to;
                ASSERT_FALSE(Employees::modify(odb, e));
                break;
            }
            case ListedName::Settlement: {
                SettlementMethods::SettlementRecord r = *SettlementMethods::load(odb, from);
                r.Settlement = to;
                ASSERT_FALSE(SettlementMethods::modify(odb, from, r));
                break;
            }
            case ListedName::ExpenseItem:
            case ListedName::IncomeItem: {
                const MoneyItems::Kind kind =
                    n.kind == ListedName::ExpenseItem ? MoneyItems::Kind::Expense : MoneyItems::Kind::Income;
                const qint64 id =
                    Sql::scalar(odb, QStringLiteral("select id from Fy_Sr where mc=:v0 and zt=:v1"),
                                {from, MoneyItems::kindText(kind)})
                        .toLongLong();
                ASSERT_FALSE(MoneyItems::modify(odb, kind, id, to, {}));
                break;
            }
            case ListedName::Customer: {
                Customers::CustomerRecord r = *Customers::load(odb, QStringLiteral("00002"));
                r.C_Name = to;
                ASSERT_FALSE(Customers::modify(odb, r));
                break;
            }
            case ListedName::Supplier: {
                Suppliers::SupplierRecord r = *Suppliers::load(odb, QStringLiteral("00001"));
                r.Provide_Name = to;
                ASSERT_FALSE(Suppliers::modify(odb, r));
                break;
            }
            }
        }
        ASSERT_TRUE(watch->check());
        QApplication::processEvents();
    }

    // What every screen's lists show once each of its pages has run over
    // every day (the preset "所有" where the page has it, else its own
    // period, which holds today): each list's count and footers, by screen
    // and grid.
    std::map<QString, QString> shownFigures() {
        std::map<QString, QString> out;
        walk([&](const QString& screen, QWidget& widget) {
            auto* frame = qobject_cast<TF_QueryFrame*>(&widget);
            if (!frame) frame = widget.findChild<TF_QueryFrame*>(); // a query screen shown as a dialog
            if (frame) {
                for (int view = 0; view < frame->PageControl1->count(); ++view) {
                    frame->setActiveView(view);
                    frame->applyPreset(QueryFrame::DatePreset::All);
                }
            } else {
                for (QAction* a : widget.findChildren<QAction*>())
                    if (a->text() == QStringLiteral("所有")) a->trigger();
                runQuery(widget);
            }
            int n = 0;
            for (SqlList* list : widget.findChildren<SqlList*>()) {
                ++n;
                if (list->model()->statement().sql.isEmpty()) continue;
                QStringList figures{QString::number(list->rowCount())};
                for (int c = 0; c < list->model()->columnCount(); ++c)
                    figures << list->grid()->footerText(c);
                out[QStringLiteral("%1 %2#%3").arg(screen, list->grid()->objectName()).arg(n)] =
                    figures.join(QLatin1Char('|'));
            }
        });
        return out;
    }

    // Names no document names, which another copy may delete: a warehouse,
    // an employee, an account, an expense and an income item, a customer
    // and a supplier, each added by this copy or (`byOther`) by the other.
    static std::vector<Named> spareNames() {
        return {{ListedName::Warehouse, QStringLiteral("备件库"), {}},
                {ListedName::Employee, QStringLiteral("王五"), {}},
                {ListedName::Settlement, QStringLiteral("支票"), {}},
                {ListedName::ExpenseItem, QStringLiteral("杂费"), {}},
                {ListedName::IncomeItem, QStringLiteral("利息"), {}},
                {ListedName::Customer, QStringLiteral("新华车行"), {}},
                {ListedName::Supplier, QStringLiteral("新华配件"), {}}};
    }
    void addSpareNames(bool byOther) {
        TDM& on = byOther ? *other : dm();
        const QSqlDatabase odb = on.db();
        for (const Named& n : spareNames()) {
            switch (n.kind) {
            case ListedName::Warehouse:
                ASSERT_FALSE(Warehouses::add(odb, n.name));
                break;
            case ListedName::Employee: {
                Employees::EmployeeRecord e;
                e.Personnel_id = QStringLiteral("00009");
                e.Personnel_Name = n.name;
                ASSERT_FALSE(Employees::add(odb, e));
                break;
            }
            case ListedName::Settlement:
                ASSERT_FALSE(SettlementMethods::add(odb, {n.name, Currency()}));
                break;
            case ListedName::ExpenseItem:
                ASSERT_FALSE(MoneyItems::add(odb, MoneyItems::Kind::Expense, n.name, {}));
                break;
            case ListedName::IncomeItem:
                ASSERT_FALSE(MoneyItems::add(odb, MoneyItems::Kind::Income, n.name, {}));
                break;
            case ListedName::Customer:
                Sql::exec(
                    odb,
                    QStringLiteral("insert into CustomerBasic(C_ID,C_Name,C_Money,C_Stop,C_ZT,C_Type,mr) "
                                   "values('00009',:v0,0,0,'维修客户','00000001',0)"),
                    {n.name});
                ChangeHub::announce(odb, Change::PartnerBalances);
                break;
            case ListedName::Supplier:
                Sql::exec(odb,
                          QStringLiteral("insert into ProvideBasic(Provide_id,Provide_Name,Provide_Money,"
                                         "Provide_Stop,mr) values('00009',:v0,0,0,0)"),
                          {n.name});
                ChangeHub::announce(odb, Change::PartnerBalances);
                break;
            }
        }
        on.LoadUserWarehouses();
        if (byOther) {
            ASSERT_TRUE(watch->check());
            QApplication::processEvents();
        }
    }
    // Another copy deletes each of them, through its own routines.
    void deleteSpareNames() {
        const QSqlDatabase odb = other->db();
        for (const Named& n : spareNames()) {
            switch (n.kind) {
            case ListedName::Warehouse: {
                const QString id =
                    Sql::scalar(odb, QStringLiteral("select id from WareBasic where W_Name=:v0"), {n.name})
                        .toString();
                ASSERT_FALSE(Warehouses::remove(*other, {id, n.name}));
                break;
            }
            case ListedName::Employee: {
                const qint64 row = Sql::scalar(odb,
                                               QStringLiteral("select rowid from PersonnelBasic where "
                                                              "Personnel_Name=:v0"),
                                               {n.name})
                                       .toLongLong();
                ASSERT_FALSE(Employees::remove(odb, {row, QStringLiteral("00009"), n.name}));
                break;
            }
            case ListedName::Settlement:
                ASSERT_FALSE(SettlementMethods::remove(odb, n.name));
                break;
            case ListedName::ExpenseItem:
            case ListedName::IncomeItem: {
                const MoneyItems::Kind kind =
                    n.kind == ListedName::ExpenseItem ? MoneyItems::Kind::Expense : MoneyItems::Kind::Income;
                const qint64 id =
                    Sql::scalar(odb, QStringLiteral("select id from Fy_Sr where mc=:v0 and zt=:v1"),
                                {n.name, MoneyItems::kindText(kind)})
                        .toLongLong();
                ASSERT_FALSE(MoneyItems::remove(odb, kind, id, n.name));
                break;
            }
            case ListedName::Customer: {
                const qint64 row =
                    Sql::scalar(odb, QStringLiteral("select rowid from CustomerBasic where C_ID='00009'"))
                        .toLongLong();
                ASSERT_FALSE(Customers::remove(odb, {row, QStringLiteral("00009"), n.name}));
                break;
            }
            case ListedName::Supplier: {
                const qint64 row =
                    Sql::scalar(odb,
                                QStringLiteral("select rowid from ProvideBasic where Provide_id='00009'"))
                        .toLongLong();
                ASSERT_FALSE(Suppliers::remove(odb, {row, QStringLiteral("00009"), n.name}));
                break;
            }
            }
        }
        other->LoadUserWarehouses();
        ASSERT_TRUE(watch->check());
        QApplication::processEvents();
    }

    CommandRegistry registry;
    ScriptedMessages messages;
    std::unique_ptr<TDM> other;
    std::unique_ptr<OtherCommits> watch;
    std::unique_ptr<TForm1> form;
};

// Every name box of every screen the main window opens follows the renames
// of another copy of the program on the set: a warehouse, an employee (a
// handler, a mechanic), an account, an expense or income item, a customer
// or a supplier chosen in it is shown under its new name, still chosen, the
// old name no longer offered, and every list of the screen keeps the rows
// it had, run again with the name as it is now. Renamed back, the same.
TEST_F(OpenShop, EveryNameBoxFollowsTheRenamesOfAnotherCopyAndItsListsKeepTheirRows) {
    const std::vector<Named> names{
        {ListedName::Warehouse, QStringLiteral("分库"), QStringLiteral("二号库")},
        {ListedName::Employee, QStringLiteral("张三"), QStringLiteral("张三丰")},
        {ListedName::Employee, QStringLiteral("李师傅"), QStringLiteral("李大师傅")},
        {ListedName::Settlement, QStringLiteral("现金"), QStringLiteral("库存现金")},
        {ListedName::ExpenseItem, QStringLiteral("房租"), QStringLiteral("办公房租")},
        {ListedName::IncomeItem, QStringLiteral("废品"), QStringLiteral("旧件回收")},
        {ListedName::Customer, QStringLiteral("鸿运车行"), QStringLiteral("鸿运汽修")},
        {ListedName::Supplier, QStringLiteral("华通汽配"), QStringLiteral("华通配件")}};
    int boxes = 0, partnerBoxes = 0, listsWithRows = 0;
    walk([&](const QString&, QWidget& screen) {
        // What the operator chooses: in every drop-down the first of the
        // names it offers; in every partner field the partner it lists.
        struct Chosen {
            QComboBox* box = nullptr;
            QLineEdit* edit = nullptr;
            const Named* named = nullptr;
        };
        std::vector<Chosen> chosen;
        for (QComboBox* box : screen.findChildren<QComboBox*>()) {
            const auto n = std::find_if(names.begin(), names.end(),
                                        [box](const Named& n) { return box->findText(n.name) >= 0; });
            if (n == names.end()) continue;
            box->setCurrentIndex(box->findText(n->name));
            chosen.push_back({box, nullptr, &*n});
        }
        for (QueryPartnerBox* partner : screen.findChildren<QueryPartnerBox*>()) {
            partner->showAll();
            QStringList listed;
            for (int r = 0; r < partner->list()->model()->rowCount(); ++r)
                for (int c = 0; c < partner->list()->model()->columnCount(); ++c)
                    listed << partner->list()->model()->index(r, c).data().toString();
            partner->hidePanel();
            const auto n = std::find_if(names.begin(), names.end(), [&listed](const Named& n) {
                return (n.kind == ListedName::Customer || n.kind == ListedName::Supplier) &&
                       listed.contains(n.name);
            });
            if (n == names.end()) continue;
            partner->edit()->setText(n->name);
            chosen.push_back({nullptr, partner->edit(), &*n});
        }
        if (chosen.empty()) return;
        runQuery(screen);
        std::vector<std::pair<SqlList*, int>> lists;
        for (SqlList* list : screen.findChildren<SqlList*>())
            if (!list->model()->statement().sql.isEmpty()) lists.emplace_back(list, list->rowCount());
        for (const bool back : {false, true}) {
            SCOPED_TRACE(back ? "renamed back" : "renamed");
            renameAll(names, back);
            for (const Chosen& c : chosen) {
                const QString was = back ? c.named->renamed : c.named->name;
                const QString now = back ? c.named->name : c.named->renamed;
                const QString name = c.box ? c.box->objectName() : c.edit->objectName();
                // A search in names the records keep as typed searches on
                // for the text the operator left, while offering the new name.
                const bool searched = c.box && c.box->property("offeredNames").isValid();
                EXPECT_EQ((c.box ? c.box->currentText() : c.edit->text()).toStdString(),
                          (searched ? c.named->name : now).toStdString())
                    << name.toStdString();
                if (c.box) EXPECT_EQ(c.box->findText(was), -1) << name.toStdString();
                if (searched) EXPECT_GE(c.box->findText(now), 0) << name.toStdString();
            }
            for (const auto& [list, rows] : lists)
                EXPECT_EQ(list->rowCount(), rows) << list->grid()->objectName().toStdString();
        }
        for (const Chosen& c : chosen)
            ++(c.box ? boxes : partnerBoxes);

        for (const auto& [list, rows] : lists)
            listsWithRows += rows > 0;
    });
    EXPECT_GT(boxes, 40);
    EXPECT_GT(partnerBoxes, 10);
    EXPECT_GT(listsWithRows, 30);
}

// Every name box of every screen whose chosen name another copy deletes
// shows no other name over what was run for it: the box is left without a
// choice (the name no longer offered, no other entry chosen in its place)
// and every list run with the name shows nothing until the screen runs
// again; no list keeps rows of a name that is gone under a box that shows
// another or none. The other copy adds the names again for the next screen.
TEST_F(OpenShop, EveryNameBoxWhoseChoiceAnotherCopyDeletesShowsNoOtherNameOverItsRows) {
    addSpareNames(false);
    const std::vector<Named> names = spareNames();
    int boxes = 0, listsCleared = 0;
    walk([&](const QString&, QWidget& screen) {
        struct Chosen {
            QComboBox* box = nullptr;
            const Named* named = nullptr;
        };
        std::vector<Chosen> chosen;
        for (QComboBox* box : screen.findChildren<QComboBox*>()) {
            // A box typed into keeps the text typed, a name or part of one.
            if (box->isEditable()) continue;
            const auto n = std::find_if(names.begin(), names.end(),
                                        [box](const Named& n) { return box->findText(n.name) >= 0; });
            if (n == names.end()) continue;
            box->setCurrentIndex(box->findText(n->name));
            chosen.push_back({box, &*n});
        }
        if (chosen.empty()) return;
        runQuery(screen);
        std::vector<SqlList*> ranWithAName;
        for (SqlList* list : screen.findChildren<SqlList*>())
            for (const Named& n : names)
                if (list->model()->statement().params.contains(QVariant(n.name))) {
                    ranWithAName.push_back(list);
                    break;
                }
        deleteSpareNames();
        for (const Chosen& c : chosen) {
            const std::string name = c.box->objectName().toStdString();
            EXPECT_EQ(c.box->currentIndex(), -1) << name << " shows " << c.box->currentText().toStdString();
            EXPECT_EQ(c.box->findText(c.named->name), -1) << name;
        }
        for (SqlList* list : screen.findChildren<SqlList*>())
            for (const Named& n : names)
                EXPECT_FALSE(list->model()->statement().params.contains(QVariant(n.name)))
                    << list->grid()->objectName().toStdString() << " still runs for " << n.name.toStdString();
        for (SqlList* list : ranWithAName) {
            EXPECT_EQ(list->rowCount(), 0) << list->grid()->objectName().toStdString();
            ++listsCleared;
        }
        boxes += int(chosen.size());
        addSpareNames(true);
    });
    EXPECT_GT(boxes, 30);
    EXPECT_GT(listsCleared, 10);
}

// 期初建账 over a warehouse another copy deletes: the box is left without a
// choice, the list without rows, and 期初建账 opens nothing; an entry already
// open for the warehouse saves nothing ("…不存在…"), so the opening of the same
// part in another warehouse (总库's 10 @ 20.1234) is never replaced.
TEST_F(OpenShop, AnOpeningEntryForAWarehouseAnotherCopyDeletesReplacesNoOtherWarehousesOpening) {
    ASSERT_FALSE(Warehouses::add(db(), QStringLiteral("备件库")));
    dm().LoadUserWarehouses();
    ASSERT_FALSE(PartBegin::save(dm(), QStringLiteral("00003"), QStringLiteral("总库"), 10, C("20.1234")));
    const auto opening = [this] {
        return scalar("select Part_SL||'@'||Part_CB from Stock where P_ID='00003' and W_Name='总库'")
            .toString();
    };
    const QString before = opening();
    const int openings = count("select count(*) from StockChange where P_ID='00003'");
    const auto deleteSpare = [this] {
        const QString id =
            Sql::scalar(other->db(), QStringLiteral("select id from WareBasic where W_Name='备件库'"))
                .toString();
        ASSERT_FALSE(Warehouses::remove(*other, {id, QStringLiteral("备件库")}));
        ASSERT_TRUE(watch->check());
        QApplication::processEvents();
    };

    TF_PartBegin screen(dm(), messages);
    screen.AdvComboBox1->setCurrentIndex(screen.AdvComboBox1->findText(QStringLiteral("备件库")));
    ASSERT_TRUE(screen.List->locate(QStringLiteral("P_ID"), QStringLiteral("00003")));
    deleteSpare();
    EXPECT_EQ(screen.AdvComboBox1->currentIndex(), -1);
    EXPECT_EQ(screen.AdvComboBox1->findText(QStringLiteral("备件库")), -1);
    EXPECT_EQ(screen.List->rowCount(), 0);
    int entries = 0;
    {
        const ModalHandler previous = setModalHandler([&](QDialog&) {
            ++entries;
            return int(QDialog::Rejected);
        });
        screen.SpeedButton5->click();
        setModalHandler(previous);
    }
    EXPECT_EQ(entries, 0);
    // Chosen again (another warehouse), the list runs for it.
    screen.AdvComboBox1->setCurrentIndex(screen.AdvComboBox1->findText(QStringLiteral("总库")));
    EXPECT_GT(screen.List->rowCount(), 0);

    // The warehouse back, chosen, and deleted while its entry is open.
    ASSERT_FALSE(Warehouses::add(other->db(), QStringLiteral("备件库")));
    ASSERT_TRUE(watch->check());
    QApplication::processEvents();
    screen.AdvComboBox1->setCurrentIndex(screen.AdvComboBox1->findText(QStringLiteral("备件库")));
    ASSERT_TRUE(screen.List->locate(QStringLiteral("P_ID"), QStringLiteral("00003")));
    messages.log.clear();
    bool saved = true;
    {
        const ModalHandler previous = setModalHandler([&](QDialog& d) {
            auto* entry = dynamic_cast<TF_PartBeginAdd*>(&d);
            if (!entry) return int(QDialog::Rejected);
            deleteSpare();
            entry->AdvEdit1->setValue(qint64(4));
            entry->AdvEdit2->setValue(C("22"));
            entry->Button1->click();
            saved = d.result() == QDialog::Accepted;
            return int(QDialog::Rejected);
        });
        screen.SpeedButton5->click();
        setModalHandler(previous);
    }
    EXPECT_FALSE(saved);
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_TRUE(messages.log[0].text.contains(QStringLiteral("备件库")))
        << messages.log[0].text.toStdString();
    EXPECT_EQ(opening(), before);
    EXPECT_EQ(count("select count(*) from StockChange where P_ID='00003'"), openings);
    EXPECT_EQ(count("select count(*) from Stock where W_Name='备件库'"), 0);
    EXPECT_EQ(screen.AdvComboBox1->currentIndex(), -1);
    EXPECT_EQ(screen.List->rowCount(), 0);
}

// The customer drop-downs of the query screens follow the customers another
// copy adds and deletes, and a refill keeps the text the operator typed.
TEST_F(OpenShop, ACustomerBoxFollowsCustomersAnotherCopyAddsAndKeepsTheTextTyped) {
    TF_wx_QuotationsCX screen(dm(), messages);
    QComboBox* box = screen.AdvComboBox1;
    box->setEditText(QStringLiteral("鸿运"));
    addSpareNames(true);
    EXPECT_GE(box->findText(QStringLiteral("新华车行")), 0);
    EXPECT_EQ(box->currentText(), QStringLiteral("鸿运"));
    // Run with the text typed and a handler, then a rename of the handler runs
    // the list again: the text stays.
    screen.AdvComboBox2->setCurrentIndex(screen.AdvComboBox2->findText(QStringLiteral("张三")));
    screen.query();
    const int rows = screen.DBGridEh1->rowCount();
    renameAll({{ListedName::Employee, QStringLiteral("张三"), QStringLiteral("张三丰")}}, false);
    EXPECT_EQ(box->currentText(), QStringLiteral("鸿运"));
    EXPECT_EQ(screen.AdvComboBox2->currentText(), QStringLiteral("张三丰"));
    EXPECT_EQ(screen.DBGridEh1->rowCount(), rows);
    EXPECT_GT(rows, 0);
    deleteSpareNames();
    EXPECT_EQ(box->findText(QStringLiteral("新华车行")), -1);
    EXPECT_EQ(box->currentText(), QStringLiteral("鸿运"));
}

// A set written by another program can hold a second header of a document
// number, other money in it. Every list of every screen takes the number's
// first header, as the business journal does: each document is listed once,
// its lines once, its money as its first header has it; no count and no
// footer moves.
TEST_F(OpenShop, EveryListTakesTheFirstHeaderOfANumberAnotherProgramWroteTwice) {
    const std::map<QString, QString> before = shownFigures();
    const std::pair<const char*, const char*> headers[] = {
        {"PJ_CK", "YS_je=YS_je+100,SS_je=SS_je+100,SS=coalesce(SS,0)+100,XS_CB=coalesce(XS_CB,0)+7"},
        {"PJ_RK", "YF_je=YF_je+100,SF_je=SF_je+100,SF=coalesce(SF,0)+100"}};
    for (const auto& [table, money] : headers) {
        const qint64 last =
            Sql::scalar(db(), QStringLiteral("select max(rowid) from %1").arg(QLatin1String(table)))
                .toLongLong();
        Sql::exec(db(), QStringLiteral("insert into %1 select * from %1").arg(QLatin1String(table)));
        Sql::exec(db(),
                  QStringLiteral("update %1 set %2 where rowid>:v0")
                      .arg(QLatin1String(table), QLatin1String(money)),
                  {last});
    }
    const std::map<QString, QString> after = shownFigures();

    int withRows = 0;
    for (const auto& [list, figures] : before) {
        EXPECT_EQ((after.count(list) ? after.at(list) : QString()).toStdString(), figures.toStdString())
            << list.toStdString();
        withRows += !figures.startsWith(QStringLiteral("0|"));
    }
    EXPECT_GT(withRows, 40);
}

} // namespace
