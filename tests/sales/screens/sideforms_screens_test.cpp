/*
 * Checks that the payables, receivables, purchase query and sales query forms, all opened as
 * TF_QueryFrame, each come up with their own object name, caption, tabs, filter labels and grid
 * columns. It also checks that the starter button on the two partner-account sides depends both on
 * the operator's right and on whether a starter callback is set. Finally, it checks that an empty
 * paid amount or discount counts as zero in the owed figures of both sides. Each test walks a
 * table of cases under SCOPED_TRACE, so a failure names its side. All tests read the fixture's
 * ScriptedMessages log to see which messages a form raised.
 */
#include "TF_FK.h"
#include "TF_P_RKTH.h"
#include "TF_SK.h"
#include "TF_S_XS_TH.h"
#include "rightstable.h"
#include "salesfixture.h"
#include "sqllist.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>
#include <functional>
#include <memory>

namespace {

// Adds one ScriptedMessages to the sales fixture; it is handed to every form the tests open, so
// its log shows what each form raised.
class SideFormsTest : public SalesTest {
protected:
    ScriptedMessages messages;
};

// The titles a form shows: its tabs, and the columns of each of its grids.
QString tabTitles(const TF_QueryFrame& form) {
    // Joins the tab texts in page order with " | ", so tabs A and B yield "A | B", the shape of
    // FormCase::tabs.
    QStringList titles;
    for (int i = 0; i < form.PageControl1->count(); ++i)
        titles << form.PageControl1->tabText(i);
    return titles.join(QStringLiteral(" | "));
}

// Finds the grid by object name among the form's descendants; a missing grid yields "no grid",
// which fails the comparison with the expected titles instead of dereferencing null.
QString columnTitles(const TF_QueryFrame& form, const char* gridName) {
    const auto* grid = form.findChild<DataGrid*>(QString::fromLatin1(gridName));
    if (!grid) return QStringLiteral("no grid");
    QStringList titles;
    // Only visible columns count, in the order visibleColumns returns them, so hidden columns
    // never appear in the expected strings.
    for (int column : grid->visibleColumns())
        titles << grid->columnTitle(column);
    return titles.join(QLatin1Char(' '));
}

// True as soon as any QLabel descendant's text equals the given text exactly, so full-width colons
// and inner spacing in the expected captions must match too.
bool hasLabel(const QWidget& form, const QString& text) {
    for (const QLabel* label : form.findChildren<QLabel*>())
        if (label->text() == text) return true;
    return false;
}

struct FormCase {
    const char* what;
    // Builds the form under test from the fixture's data module and message sink; all but the
    // payables factory pass nullptr as a third argument.
    std::function<std::unique_ptr<TF_QueryFrame>(TDM&, Messages&)> open;
    const char* formName;
    const char* caption;
    const char* tabs;
    std::vector<const char*> filterCaptions;
    std::vector<std::pair<const char*, const char*>> grids; // grid, its column titles
    // Null for the two query forms; set only for the payables and receivables cases, because
    // checking it casts the form to TF_PartnerAccounts.
    const char* kinds;                                      // "单据过滤" of view 2 (partner accounts)
};

} // namespace

// Each side of the two shared forms opens under its own name, caption, tabs,
// filters and columns.
TEST_F(SideFormsTest, EachSideShowsItsOwnCaptionsAndColumns) {
    const FormCase cases[] = {
        {"payables",
         [](TDM& dm, Messages& m) { return std::make_unique<TF_FK>(dm, m); },
         "F_FK",
         "付款账务",
         "应付款统计 | 应付实付款明细账 | 付款单明细 | 应付款对账",
         {"经办人：", "供货商名称：", "供货商帐务明细    供货商名称：", "该单据配件明细    单据号码："},
         {{"DBGridEh1", "供货商编号 供货商名称 应付金额 实付金额 优惠金额 欠款金额"},
          {"DBGridEh5", "单据号 日期 单据说明 经办人 应付金额 实付金额 优惠金额 欠款金额 备注"},
          {"DBGridEh2", "单据号 日期 单据说明 经办人 应付金额 实付金额 优惠金额 欠款金额 备注"},
          {"DBGridEh6", "单据号 日期 供货商名称 仓库名称 配件编码 配件名称 单位 进价 进货数量 总金额"},
          {"DBGridEh4", "单据号 日期 供货商名称 经办人 付款金额 优惠金额 付款方式"},
          {"DBGridEh3", "单据号 日期 供货商名称 单据类型 配件编码 配件名称 进价 进货数量 总金额 对账标记"}},
         "所有单据 进货单 退货单 付款单"},
        {"receivables",
         [](TDM& dm, Messages& m) { return std::make_unique<TF_SK>(dm, m, nullptr); },
         "F_SK",
         "收款账务",
         "应收款统计 | 应收实收明细账 | 应收单明细 | 应收款对账",
         {"经办人：", "客户类型：", "客户名称：", "客户帐务明细    客户名称：",
          "该单据配件明细    单据号码："},
         {{"DBGridEh1", "客户编号 客户名称 应收金额 实收金额 优惠金额 欠款金额"},
          {"DBGridEh5", "单据号 日期 单据说明 经办人 应收金额 实收金额 优惠金额 欠款金额 还款日期 备注"},
          {"DBGridEh2", "单据号 日期 单据说明 经办人 应收金额 实收金额 优惠金额 欠款金额 还款日期 备注"},
          {"DBGridEh6", "单据号 日期 客户名称 仓库名称 配件编码 配件名称 单位 单价 销售数量 总金额"},
          {"DBGridEh4", "单据号 日期 客户名称 经办人 付款金额 优惠金额 付款方式"},
          {"DBGridEh3", "单据号 日期 客户名称 单据类型 配件编码 配件名称 售价 销售数量 总金额 对账标记"}},
         "所有单据 销售单 退货单 维修单 收款单"},
        {"purchase query",
         [](TDM& dm, Messages& m) { return std::make_unique<TF_P_RKTH>(dm, m, nullptr); },
         "F_P_RKTH",
         "进退货查询",
         "进退货单查询 | 进退货汇总查询 | 进退货流水查询 | 配件进货分类查询",
         {"单据号/配件：", "单据类型：", "仓库名称：", "经办人：", "适用车型：", "供货商名称："},
         {{"DBGridEh1",
           "单据号 进货日期 供货商名称 仓库名称 经办人 应付金额 实付金额 优惠金额 欠款金额 付款方式 "
           "发票号 备注"},
          {"DBGridEh4", "单据号 日期 供货商名称 仓库名称 配件编码 配件名称 单位 进价 进货数量 总金额 备注"},
          {"DBGridEh2", "配件编码 配件名称 单位 规格 适用车型 进货数量 平均进价 总金额"},
          {"DBGridEh3", "单据号 日期 供货商名称 仓库名称 配件编码 配件名称 单位 进价 进货数量 总金额"},
          {"DBGridEh7", "适用车型 进货数量 进货总额 退货数量 退货总额 数量合计 金额合计"}},
         nullptr},
        {"sales query",
         [](TDM& dm, Messages& m) { return std::make_unique<TF_S_XS_TH>(dm, m, nullptr); },
         "F_S_XS_TH",
         "销售及退货查询",
         "销退货单查询 | 销退货汇总查询 | 销退货流水查询 | 配件销售分类查询",
         {"单据号/配件：", "单据类型：", "仓库名称：", "经办人：", "适用车型：", "客户名称："},
         {{"DBGridEh1",
           "单据号 销售日期 客户类型 客户编号 客户名称 仓库名称 经办人 应收金额 实收金额 优惠金额 "
           "欠款金额 利润 付款方式 发票号 备注"},
          {"DBGridEh4", "单据号 日期 客户名称 仓库名称 配件编码 配件名称 单位 单价 销售数量 总金额 备注"},
          {"DBGridEh2", "配件编码 配件名称 单位 规格 适用车型 销售数量 销售成本 销售总额 利润"},
          {"DBGridEh3",
           "单据号 日期 客户编号 客户名称 仓库名称 配件编码 配件名称 单位 售价 销售数量 总金额 利润"},
          {"DBGridEh7", "商品类型 销售数量 销售总额 退货数量 退货总额 数量合计 金额合计"}},
         nullptr},
    };
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh form per case, destroyed at the end of the iteration, so nothing carries over
        // between sides.
        std::unique_ptr<TF_QueryFrame> form = c.open(dm(), messages);
        EXPECT_EQ(form->objectName(), QString::fromUtf8(c.formName));
        EXPECT_EQ(form->windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(tabTitles(*form), QString::fromUtf8(c.tabs));
        // Filter captions are checked only for presence, not position; streaming the caption names
        // the missing one in a failure.
        for (const char* caption : c.filterCaptions)
            EXPECT_TRUE(hasLabel(*form, QString::fromUtf8(caption))) << caption;
        for (const auto& [grid, titles] : c.grids)
            EXPECT_EQ(columnTitles(*form, grid), QString::fromUtf8(titles)) << grid;
        if (c.kinds) {
            // Unchecked cast: only cases with kinds reach it, and those are the forms built by
            // TF_FK and TF_SK.
            auto* accounts = static_cast<TF_PartnerAccounts*>(form.get());
            QStringList kinds;
            // Collects, in menu order, the entries of the ledger grid's row-action submenu titled
            // "单据过滤", joined by spaces, for example the four payables kinds.
            for (QAction* a : accounts->Ledger->grid()->rowActions())
                if (a->text() == QStringLiteral("单据过滤"))
                    for (QAction* kind : a->menu()->actions())
                        kinds << kind->text();
            EXPECT_EQ(kinds.join(QLatin1Char(' ')), QString::fromUtf8(c.kinds));
        }
    }
    // Opening and inspecting all four forms must raise no message at all.
    EXPECT_TRUE(messages.log.empty());
}

// "付款" and "收款" need their side's right, and show only while a payment
// form is offered: without one, a click neither starts nor refuses anything.
TEST_F(SideFormsTest, TheStarterAsksItsSidesRightOnlyWhileOffered) {
    struct Case {
        const char* what;
        std::function<std::unique_ptr<TF_PartnerAccounts>(TDM&, Messages&)> open;
        const char* caption;
        bool offeredAtOpening;
        RightsGroup group;
        // Position is the 1-based place of the starter's right within the rights string of the
        // chosen group.
        int position;
    };
    const Case cases[] = {
        {"payables", [](TDM& dm, Messages& m) { return std::make_unique<TF_FK>(dm, m); }, "付款", false,
         RightsGroup::Purchase, prAddPayment},
        {"receivables", [](TDM& dm, Messages& m) { return std::make_unique<TF_SK>(dm, m, nullptr); }, "收款",
         true, RightsGroup::Sale, sarAddReceipt},
    };
    ctx().OperatorName = QStringLiteral("李会计"); // admin holds every right
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared per case so the single-message check below counts only this side's refusal.
        messages.log.clear();
        // Twenty '1' characters grant every position of the group before the form opens.
        ctx().OperatorRights[int(c.group)] = QString(20, QLatin1Char('1'));
        std::unique_ptr<TF_PartnerAccounts> form = c.open(dm(), messages);
        EXPECT_EQ(form->SpeedButton2->text(), QString::fromUtf8(c.caption));
        // Receivables shows its starter at opening; payables hides it until a starter is set.
        EXPECT_EQ(form->SpeedButton2->isHidden(), !c.offeredAtOpening);

        int started = 0;
        // A starter that only counts calls and returns false; setting it must reveal the button,
        // and the count later proves no click ever reached it.
        form->setStarter([&](const QString&) {
            ++started;
            return false;
        });
        EXPECT_FALSE(form->SpeedButton2->isHidden());
        QString refused(20, QLatin1Char('1'));
        // With position 3, for example, the string becomes "110" followed by seventeen '1'
        // characters, withdrawing just that right.
        refused[c.position - 1] = QLatin1Char('0');
        ctx().OperatorRights[int(c.group)] = refused;
        // With the right withdrawn, the click must raise exactly one "noPermission" message before
        // any starter runs.
        form->SpeedButton2Click();
        ASSERT_EQ(messages.log.size(), 1u);
        EXPECT_EQ(messages.log[0].kind, "noPermission");

        // Withdrawn, the starter is hidden and a click is silent, right or not.
        form->setStarter({});
        EXPECT_TRUE(form->SpeedButton2->isHidden());
        form->SpeedButton2Click();
        // Still one message: the silent click added none, although the right is still withdrawn.
        EXPECT_EQ(messages.log.size(), 1u);
        EXPECT_EQ(started, 0);
    }
}

// A header whose paid amount and discount are stored empty still shows
// what is owed, on both sides, in the totals, the partner's documents and
// the ledger.
TEST_F(SideFormsTest, AnEmptyAmountCountsAsNoughtInWhatIsOwed) {
    // Owed 120 with paid and discount null: 120 − 0 − 0 = 120 only if nulls count as nought, since
    // a plain SQL subtraction with null yields null.
    exec("insert into PJ_RK(id,Date_Time,Provide_id,Provide_Name,YF_je,SF_je,YH_je,dj_zt) "
         "values('RK1','2024-03-05 10:00:00','00009','远大配件',120,null,null,1)");
    // The receivables counterpart: owed 80, received and discount null, expected 80.
    exec("insert into PJ_CK(id,Date_Time,C_id,C_Name,YS_je,SS_je,YH_je,dj_zt) "
         "values('XS1','2024-03-05 10:00:00','00002','鸿运车行',80,null,null,1)");
    struct Case {
        const char* what;
        const PartnerAccountsSide& side;
        const char* partnerId;
        const char* owed;
    };
    const Case cases[] = {{"payables", TF_FK::side(), "00009", "120"},
                          {"receivables", TF_SK::side(), "00002", "80"}};
    // Both headers fall inside this window, so all three statements must include them.
    PartnerAccountsFilters march;
    march.first = QDate(2024, 3, 1);
    march.last = QDate(2024, 3, 31);
    // Runs a statement and collects the qk column of every row; no rows gives an empty vector,
    // which fails the comparison.
    auto owed = [&](const Statement& s) {
        std::vector<Currency> out;
        QSqlQuery q = Sql::exec(db(), s.sql, s.params);
        while (q.next())
            out.push_back(Currency::fromVariant(q.value(QStringLiteral("qk"))));
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Exactly one row with the owed amount is expected, since each side has a single header.
        const std::vector<Currency> expected{C(c.owed)};
        EXPECT_EQ(owed(c.side.totals(march)), expected);
        EXPECT_EQ(owed(c.side.partnerDocuments(march, QString::fromLatin1(c.partnerId))), expected);
        // The ledger is queried with no partner given, and must show the same single owed figure.
        EXPECT_EQ(owed(c.side.ledger(march, std::nullopt)), expected);
    }
}
