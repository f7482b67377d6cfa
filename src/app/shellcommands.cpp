/*
 * Defines the shell's commands in one registry: page buttons that open forms, menu items, and
 * aliases that run another command. It also holds the fixed lists of the main menus and the
 * shortcut operations. Page commands are named "<page code>.<control name>", the same form
 * MenuPage builds, so each page control finds its command by name. The helpers each fill a
 * Command: opens picks docked or dialog hosting from whether a form name is given, and pageButton
 * adds a recent entry. runs only names another command, and action sets Hosting::Action with a
 * shell target.
 */
#include "shellcommands.h"

#include "commandregistry.h"
#include "utf8.h"

namespace {

// These codes must match the page codes passed to the MenuPage constructors in pages.cpp,
// including "Money1" for the money page.
const QString kPurchase = QStringLiteral("Purchase");
const QString kSale = QStringLiteral("Sale");
const QString kWX = QStringLiteral("WX");
const QString kKC = QStringLiteral("KC");
const QString kMoney = QStringLiteral("Money1");
const QString kSetup = QStringLiteral("Setup");
const QString kForm1 = QStringLiteral("Form1");

// Builds the same "<code>.<name>" form as MenuPage::commandOf; for example, "KC" and
// "AdvShapeButton4" give "KC.AdvShapeButton4".
QString page(const QString& code, const QString& button) {
    return code + '.' + button;
}

// A command that opens a form: docked under its form name when it has one,
// else as a dialog.
Command opens(const QString& name, const QString& caption, std::optional<RightId> right,
              const QString& formClass, const QString& formName = {}) {
    Command c;
    c.name = name;
    c.caption = caption;
    c.right = right;
    c.target = formClass;
    c.formName = formName;
    // Hosting follows the form name. "TF_P_RKTH" with "F_P_RKTH" is docked, while "TF_Money_Out"
    // with no form name opens modal.
    c.hosting = formName.isEmpty() ? Hosting::Modal : Hosting::Docked;
    return c;
}

// A page button that opens a form and writes its own recent entry.
Command pageButton(const QString& code, const QString& button, const QString& caption,
                   std::optional<RightId> right, const QString& formClass, const QString& formName = {},
                   bool centred = false) {
    Command c = opens(page(code, button), caption, right, formClass, formName);
    // The recent entry records the page code, the button and the caption.
    c.recent = RecentEntry{code, button, caption};
    // centred is set only here, so commands made with opens, runs or action keep the Command
    // default.
    c.centred = centred;
    return c;
}

// A menu item or link that does exactly what another command does.
Command runs(const QString& name, const QString& caption, const QString& other) {
    // Only name, caption and runs are set; right, target and hosting keep their defaults.
    Command c;
    c.name = name;
    c.caption = caption;
    c.runs = other;
    return c;
}

Command action(const QString& name, const QString& caption, const QString& target) {
    Command c;
    c.name = name;
    c.caption = caption;
    c.target = target;
    // An action carries a shell target in place of a form class, and no right.
    c.hosting = Hosting::Action;
    return c;
}

} // namespace

void registerShellCommands(CommandRegistry& r) {
    // Purchase page
    r.add(pageButton(kPurchase, "AdvShapeButton1", S("采购进货"), prAddPurchase, "TF_P_Purchase",
                     "F_P_Purchase", true));
    // The two entry buttons of this page pass centred as true; the query and analysis buttons
    // leave it false.
    r.add(pageButton(kPurchase, "AdvShapeButton2", S("采购退货"), prAddPurchaseReturn, "TF_P_TH", "F_P_TH",
                     true));
    r.add(
        pageButton(kPurchase, "AdvShapeButton3", S("进退货查询"), prPurchaseQuery, "TF_P_RKTH", "F_P_RKTH"));
    r.add(pageButton(kPurchase, "AdvShapeButton4", S("付款分析"), prPayables, "TF_FK", "F_FK"));

    // Sales page
    r.add(pageButton(kSale, "AdvShapeButton1", S("商品销售"), sarAddSale, "TF_S_XS", "F_S_XS", true));
    r.add(
        pageButton(kSale, "AdvShapeButton2", S("销售退货"), sarAddSaleReturn, "TF_S_XSTH", "F_S_XSTH", true));
    r.add(pageButton(kSale, "AdvShapeButton3", S("销售查询"), sarSalesQuery, "TF_S_XS_TH", "F_S_XS_TH"));
    r.add(pageButton(kSale, "AdvShapeButton4", S("收款分析"), sarReceivables, "TF_SK", "F_SK"));

    // Repair page: every function is a dialog.
    r.add(pageButton(kWX, "AdvPanel1", S("估价单"), strAddTransfer, "TF_wx_Quotations"));
    // No form name is passed, so these repair commands open as dialogs.
    r.add(pageButton(kWX, "AdvPanel2", S("维修单"), strAddLoss, "TF_wx_wxd"));
    r.add(pageButton(kWX, "AdvPanel3", S("维修单查询"), strPostStocktake, "TF_wx_cx"));
    {
        // The receivables, shown as a dialog from here; no recent entry.
        Command c = opens(page(kWX, "AdvPanel4"), S("收款账务"), strLossOverflowQuery, "TF_SK");
        // Setting formName after opens() has already chosen Modal leaves hosting Modal. The
        // command therefore opens as a dialog while still carrying F_SK, and because it is built
        // with opens it writes no recent entry.
        c.formName = QStringLiteral("F_SK");
        r.add(c);
    }
    // This link writes its own recent entry, unlike the page's other link, Label1, which is an
    // alias.
    r.add(pageButton(kWX, "AdvSmoothLabel110", S("估价单查询"), strTransferQuery, "TF_wx_QuotationsCX"));

    // Stock page
    r.add(pageButton(kKC, "AdvShapeButton1", S("库存调拔"), strAddTransfer, "TF_KC_Change", "F_KC_Change",
                     true));
    // Buttons 8, 9 and 10 of the stock page are not tiles on that page. They are reached through
    // its links and through menu items N37 to N39.
    r.add(pageButton(kKC, "AdvShapeButton2", S("商品报损"), strAddLoss, "TF_Bsd", "F_Bsd", true));
    r.add(pageButton(kKC, "AdvShapeButton3", S("商品报溢"), strAddOverflow, "TF_Byd", "F_Byd", true));
    r.add(pageButton(kKC, "AdvShapeButton4", S("库存盘点"), strStocktaking, "TF_KcPd", "F_KcPd"));
    r.add(pageButton(kKC, "AdvShapeButton8", S("调拔查询"), strTransferQuery, "TF_KC_ChangeCX",
                     "F_KC_ChangeCX"));
    r.add(
        pageButton(kKC, "AdvShapeButton9", S("报损报溢查询"), strLossOverflowQuery, "TF_BsByCX", "F_BsByCX"));
    r.add(pageButton(kKC, "AdvShapeButton10", S("库存报警"), strStockAlarm, "TF_KC_BJ", "F_KC_BJ"));

    // Money page: every function is a dialog.
    r.add(pageButton(kMoney, "AdvShapeButton1", S("费用支出"), mrExpenses, "TF_Money_Out"));
    // Like the repair page, every money command is a dialog because no form name is passed.
    r.add(pageButton(kMoney, "AdvShapeButton2", S("其它收入"), mrOtherIncome, "TF_Money_In"));
    r.add(pageButton(kMoney, "AdvShapeButton3", S("现金银行"), mrCashBank, "TF_Money_Yh"));
    r.add(pageButton(kMoney, "AdvShapeButton4", S("经营情况表"), mrBusinessOverview, "TF_Money_Jyqk"));

    // Settings page
    r.add(pageButton(kSetup, "AdvShapeButton1", S("商品设置"), serViewParts, "TF_Part", "F_Part"));
    // Settings buttons 1, 3, 4 and 6 open docked; 5 and 8 have no form name and open as dialogs.
    r.add(pageButton(kSetup, "AdvShapeButton3", S("供货商设置"), serSuppliers, "TF_Set_Provide",
                     "F_Set_Provide"));
    r.add(pageButton(kSetup, "AdvShapeButton4", S("客户设置"), serCustomers, "TF_Set_Customer",
                     "F_Set_Customer"));
    r.add(pageButton(kSetup, "AdvShapeButton5", S("仓库设置"), serWarehouses, "TF_Set_WareHouse"));
    r.add(pageButton(kSetup, "AdvShapeButton6", S("员工设置"), serEmployees, "TF_Set_Personnel",
                     "F_Set_Personnel"));
    // Built with opens rather than pageButton, so the operators screen writes no recent entry. Its
    // opener in openers.cpp is registered as modal.
    r.add(opens(page(kSetup, "AdvShapeButton7"), S("操作员设置"), serOperators, "TF_Set_Use"));
    // std::nullopt means this command carries no right.
    r.add(pageButton(kSetup, "AdvShapeButton8", S("其它设置"), std::nullopt, "TF_Set_Other"));

    // Commands of the main window (page code "Form1").
    r.add(pageButton(kForm1, "AdvShapeButton3", S("库存状况"), strStockQuery, "TF_KC_Stock", "F_KC_Stock"));
    // Each of these main-window buttons writes a recent entry with page code "Form1".
    r.add(pageButton(kForm1, "AdvShapeButton4", S("营业报表"), orBusinessReport, "TF_yybb", "F_yybb"));
    r.add(pageButton(kForm1, "AdvShapeButton5", S("销售排行"), orSalesRanking, "TF_S_XSPH", "F_S_XSPH"));
    r.add(pageButton(kForm1, "AdvShapeButton6", S("提醒查询"), std::nullopt, "TF_Remind"));
    // The business journal (jylc): its recent entry is Form1 / AdvShapeButton2.
    r.add(pageButton(kForm1, "AdvShapeButton2", S("经营历程"), orJournal, "TFzhcx", "Fzhcx"));
    // These three entries hand a shell target to whatever runs Hosting::Action commands, instead
    // of opening a form.
    r.add(action(page(kForm1, "AdvShapeButton7"), S("更换操作员"), ShellTargets::ChangeOperator));
    r.add(action(page(kForm1, "AdvShapeButton16"), S("退出系统"), ShellTargets::Exit));
    r.add(action(page(kForm1, "Label1"), S("点击更换账套"), ShellTargets::SwitchAccountSet));

    // Menu "配件进货"
    r.add(runs("N19", S("采购进货"), page(kPurchase, "AdvShapeButton1")));
    // A menu item that repeats a page button is an alias of that button's command, so the menu and
    // the page share one definition.
    r.add(runs("N20", S("采购退货"), page(kPurchase, "AdvShapeButton2")));
    r.add(runs("N22", S("进货单查询"), page(kPurchase, "AdvShapeButton3")));
    r.add(runs("N23", S("供货商往来账"), page(kPurchase, "AdvShapeButton4")));
    // Commands reached only from menus and links are built with opens, so none of them writes a
    // recent entry.
    r.add(opens("P_cghz", S("采购汇总报表"), prPurchaseSummary, "TF_P_cghz", "F_P_cghz"));
    r.add(opens("p_ghsspxs", S("供货商商品销售查询"), prSupplierSales, "TF_p_ghsspxs", "F_p_ghsspxs"));
    r.add(opens("p_ghssjgz", S("供货商事件跟踪"), prSupplierEvents, "TF_p_ghssjgz", "F_p_ghssjgz"));
    r.add(opens("p_jjfx", S("商品进价分析"), prPriceAnalysis, "TF_p_jjfx", "F_p_jjfx"));
    r.add(opens("p_jhyfx", S("商品进货月分析"), prMonthlyPurchase, "TF_p_jhyfx", "F_p_jhyfx"));

    // Menu "配件销售"
    r.add(runs("N24", S("配件销售"), page(kSale, "AdvShapeButton1")));
    r.add(runs("N25", S("配件退货"), page(kSale, "AdvShapeButton2")));
    // N65 has no form name and opens as a dialog; Sale.AdvShapeButton7 runs it through an alias.
    r.add(opens("N65", S("返厂维修"), sarFactoryRepair, "TF_fcwx"));
    r.add(runs("N27", S("销售单查询"), page(kSale, "AdvShapeButton3")));
    r.add(runs("N28", S("客户往来账"), page(kSale, "AdvShapeButton4")));
    r.add(opens("s_xshz", S("销售汇总报表"), sarSalesSummary, "TF_s_xshz", "F_s_xshz"));
    r.add(opens("spxsfx", S("商品销售跟踪分析"), sarPartSalesTracking, "TF_spxsfx", "F_spxsfx"));
    r.add(opens("s_khxsfx", S("客户销售跟踪分析"), sarCustomerTracking, "TF_s_khxsfx", "F_s_khxsfx"));
    r.add(opens("s_khxfnl", S("客户消费能力排行"), sarCustomerRanking, "TF_s_khxfnl", "F_s_khxfnl"));
    r.add(opens("s_zxsptj", S("滞销商品查询"), sarSlowMovers, "TF_s_zxsptj", "F_s_zxsptj"));
    r.add(opens("s_ygxsfx", S("员工销售能力"), sarStaffSales, "TF_s_ygxsfx", "F_s_ygxsfx"));
    r.add(opens("s_khsjgz", S("客户事件跟踪"), sarCustomerEvents, "TF_s_khsjgz", "F_s_khsjgz"));
    r.add(opens("s_xsrb", S("销售日报"), sarDailySales, "TF_s_xsrb", "F_s_xsrb"));
    r.add(opens("s_xsyb", S("销售月报"), sarMonthlySales, "TF_s_xsyb", "F_s_xsyb"));
    r.add(opens("s_xsyfx", S("商品销售月分析"), sarMonthlyPartSales, "TF_s_xsyfx", "F_s_xsyfx"));
    // The main window's sales ranking, with its right and its recent entry.
    r.add(runs("s_xsph", S("销售排行"), page(kForm1, "AdvShapeButton5")));
    r.add(runs("N15", S("经营历程"), page(kForm1, "AdvShapeButton2")));

    // Menu "库存管理"
    r.add(runs("N29", S("库存调拨"), page(kKC, "AdvShapeButton1")));
    r.add(runs("N30", S("库存盘点"), page(kKC, "AdvShapeButton4")));
    r.add(runs("N31", S("库存报损"), page(kKC, "AdvShapeButton2")));
    r.add(runs("N32", S("库存报溢"), page(kKC, "AdvShapeButton3")));
    // N36 aliases the main window's stock button, the same command that the purchase, sale, stock
    // and repair pages reach through their own aliases.
    r.add(runs("N36", S("库存综合查询"), page(kForm1, "AdvShapeButton3")));
    r.add(runs("N37", S("库存调拨查询"), page(kKC, "AdvShapeButton8")));
    r.add(runs("N38", S("报损报溢查询"), page(kKC, "AdvShapeButton9")));
    r.add(runs("N39", S("库存报警"), page(kKC, "AdvShapeButton10")));
    r.add(opens("kc_kcfbqk", S("库存分布情况"), strStockDistribution, "TF_kc_kcfbqk", "F_kc_kcfbqk"));
    r.add(opens("kc_jxcbdqk", S("进销存变动情况"), strStockMovement, "TF_kc_jxcbdqk", "F_kc_jxcbdqk"));

    // Menu "钱流管理"
    r.add(runs("N52", S("费用支出"), page(kMoney, "AdvShapeButton1")));
    r.add(runs("N53", S("其它收入"), page(kMoney, "AdvShapeButton2")));
    r.add(runs("N54", S("现金银行"), page(kMoney, "AdvShapeButton3")));
    r.add(runs("N55", S("经营情况表"), page(kMoney, "AdvShapeButton4")));

    // Menu "基本设置"
    r.add(runs("N56", S("配件设置"), page(kSetup, "AdvShapeButton1")));
    r.add(runs("MenuItem2", S("供货商设置"), page(kSetup, "AdvShapeButton3")));
    r.add(runs("MenuItem3", S("客户设置"), page(kSetup, "AdvShapeButton4")));
    r.add(runs("MenuItem5", S("仓库设置"), page(kSetup, "AdvShapeButton5")));
    r.add(runs("MenuItem6", S("员工设置"), page(kSetup, "AdvShapeButton6")));
    r.add(runs("MenuItem7", S("操作员设置"), page(kSetup, "AdvShapeButton7")));
    r.add(opens("MenuItem9", S("付款方式设置"), serSettlements, "TF_Set_Settlement"));
    r.add(opens("MenuItem10", S("期初建账"), serOpeningStock, "TF_PartBegin"));
    r.add(opens("MenuItem11", S("参数设置"), serParameters, "TF_Set_Parameter"));

    // Menu "其它操作"
    r.add(opens("MenuItem12", S("数据备份"), serBackup, "TF_Bf"));
    r.add(opens("N57", S("数据恢复"), serRestore, "TF_Restore"));
    r.add(opens("N58", S("报表设计"), serReportDesign, "TF_Report"));
    // N59, N63 and N8 carry no right.
    r.add(opens("N59", S("修改密码"), std::nullopt, "TF_ChangePassword"));
    r.add(opens("N60", S("本单位信息"), serCompany, "TF_Company"));
    r.add(opens("N61", S("查看日志"), serViewLog, "TF_Log"));
    r.add(opens("N62", S("系统初始化"), serInitialize, "TF_Set_Initialization"));
    // N63 opens TF_SET_UpdateDB, whose opener is registered in openers.cpp.
    r.add(opens("N63", S("升级数据库"), std::nullopt, "TF_SET_UpdateDB"));
    r.add(opens("N7", S("账套管理"), orAccountSets, "TF_Set_Account"));
    r.add(opens("N8", S("连接数据库"), std::nullopt, "TF_LinkData"));
    // Help is an action with a shell target, like the main window's last three buttons.
    r.add(action(QStringLiteral("N9"), S("软件帮助"), ShellTargets::Help));

    // Buttons and links of the pages that run other commands.
    r.add(runs(page(kPurchase, "AdvShapeButton10"), S("库存状况"), page(kForm1, "AdvShapeButton3")));
    // Aliases for page controls are named with page() so they match what MenuPage looks up. Their
    // targets are either another page command or a menu item name. A chain can take two steps:
    // Setup.AdvShapeButton10 runs MenuItem10, which opens TF_PartBegin.
    r.add(runs(page(kPurchase, "AdvShapeButton6"), S("商品设置"), page(kSetup, "AdvShapeButton1")));
    r.add(runs(page(kPurchase, "AdvShapeButton7"), S("供货商设置"), page(kSetup, "AdvShapeButton3")));
    r.add(runs(page(kPurchase, "AdvShapeButton8"), S("员工设置"), page(kSetup, "AdvShapeButton6")));
    // When the target is a plain menu item name such as "P_cghz", the link runs that menu command
    // directly.
    r.add(runs(page(kPurchase, "Label1"), S("采购汇总报表"), QStringLiteral("P_cghz")));
    r.add(runs(page(kPurchase, "Label2"), S("供货商商品销售查询"), QStringLiteral("p_ghsspxs")));
    r.add(runs(page(kPurchase, "Label3"), S("采购或退货查询"), page(kPurchase, "AdvShapeButton3")));
    r.add(runs(page(kPurchase, "Label5"), S("供货商事件跟踪"), QStringLiteral("p_ghssjgz")));
    r.add(runs(page(kPurchase, "Label6"), S("商品进价分析"), QStringLiteral("p_jjfx")));
    r.add(runs(page(kPurchase, "Label7"), S("商品进货月分析"), QStringLiteral("p_jhyfx")));
    r.add(runs(page(kPurchase, "Label4"), S("供货商往来账务"), page(kPurchase, "AdvShapeButton4")));
    r.add(runs(page(kPurchase, "Label8"), S("经营历程"), page(kForm1, "AdvShapeButton2")));

    r.add(runs(page(kSale, "AdvShapeButton12"), S("库存查询"), page(kForm1, "AdvShapeButton3")));
    r.add(runs(page(kSale, "AdvShapeButton7"), S("返厂维修"), QStringLiteral("N65")));
    r.add(runs(page(kSale, "AdvShapeButton8"), S("商品设置"), page(kSetup, "AdvShapeButton1")));
    r.add(runs(page(kSale, "AdvShapeButton9"), S("客户设置"), page(kSetup, "AdvShapeButton4")));
    r.add(runs(page(kSale, "Label12"), S("销售汇总报表"), QStringLiteral("s_xshz")));
    r.add(runs(page(kSale, "Label1"), S("商品销售跟踪分析"), QStringLiteral("spxsfx")));
    r.add(runs(page(kSale, "Label2"), S("客户销售跟踪分析"), QStringLiteral("s_khxsfx")));
    r.add(runs(page(kSale, "Label5"), S("客户销售能力分析"), QStringLiteral("s_khxfnl")));
    r.add(runs(page(kSale, "Label8"), S("滞销商品查询"), QStringLiteral("s_zxsptj")));
    r.add(runs(page(kSale, "Label6"), S("员工销售能力"), QStringLiteral("s_ygxsfx")));
    r.add(runs(page(kSale, "Label4"), S("客户事件跟踪"), QStringLiteral("s_khsjgz")));
    r.add(runs(page(kSale, "Label9"), S("销售日报"), QStringLiteral("s_xsrb")));
    r.add(runs(page(kSale, "Label10"), S("销售月报"), QStringLiteral("s_xsyb")));
    r.add(runs(page(kSale, "Label11"), S("商品销售月分析"), QStringLiteral("s_xsyfx")));
    r.add(runs(page(kSale, "Label13"), S("销售排行"), page(kForm1, "AdvShapeButton5")));
    r.add(runs(page(kSale, "Label7"), S("经营历程"), page(kForm1, "AdvShapeButton2")));

    r.add(runs(page(kKC, "AdvShapeButton7"), S("库存查询"), page(kForm1, "AdvShapeButton3")));
    r.add(runs(page(kKC, "Label7"), S("库存综合查询"), page(kForm1, "AdvShapeButton3")));
    r.add(runs(page(kKC, "Label1"), S("库存调拨查询"), page(kKC, "AdvShapeButton8")));
    r.add(runs(page(kKC, "Label2"), S("报损报溢查询"), page(kKC, "AdvShapeButton9")));
    r.add(runs(page(kKC, "Label8"), S("库存报警"), page(kKC, "AdvShapeButton10")));
    r.add(runs(page(kKC, "Label5"), S("库存分布情况"), QStringLiteral("kc_kcfbqk")));
    r.add(runs(page(kKC, "Label6"), S("进销存变动情况"), QStringLiteral("kc_jxcbdqk")));

    // The repair page's Label1 link reaches the main window's stock status, as the other pages'
    // stock buttons do.
    r.add(runs(page(kWX, "Label1"), S("库存状况"), page(kForm1, "AdvShapeButton3")));

    // Settings tiles 10 to 17 are aliases of menu items, so the tile and the menu item share one
    // command.
    r.add(runs(page(kSetup, "AdvShapeButton10"), S("期初建账"), QStringLiteral("MenuItem10")));
    r.add(runs(page(kSetup, "AdvShapeButton12"), S("参数设置"), QStringLiteral("MenuItem11")));
    r.add(runs(page(kSetup, "AdvShapeButton13"), S("数据备份"), QStringLiteral("MenuItem12")));
    r.add(runs(page(kSetup, "AdvShapeButton14"), S("数据恢复"), QStringLiteral("N57")));
    r.add(runs(page(kSetup, "AdvShapeButton15"), S("报表设计"), QStringLiteral("N58")));
    r.add(runs(page(kSetup, "AdvShapeButton16"), S("付款方式"), QStringLiteral("MenuItem9")));
    r.add(runs(page(kSetup, "AdvShapeButton17"), S("操作日志"), QStringLiteral("N61")));
}

const std::vector<MenuDef>& mainMenus() {
    // Built once, on the first call, and kept for the rest of the program. Each entry gives a menu
    // name, its caption, and its items' command names in display order. Every item except "-"
    // names a command registered above.
    static const std::vector<MenuDef> menus{
        {QStringLiteral("N1"),
         S("配件进货"),
         {"N19", "N20", "-", "N22", "N23", "-", "P_cghz", "p_ghsspxs", "p_ghssjgz", "p_jjfx", "p_jhyfx"}},
        {QStringLiteral("N2"),
         S("配件销售"),
         {"N24",      "N25",    "-",      "N65",      "-",        "N27",      "N28",
          "-",        "s_xshz", "spxsfx", "s_khxsfx", "s_khxfnl", "s_zxsptj", "s_ygxsfx",
          "s_khsjgz", "s_xsrb", "s_xsyb", "s_xsyfx",  "s_xsph",   "-",        "N15"}},
        {QStringLiteral("N3"),
         S("库存管理"),
         {"N29", "N30", "N31", "N32", "-", "N36", "N37", "N38", "N39", "-", "kc_kcfbqk", "kc_jxcbdqk"}},
        {QStringLiteral("N4"), S("钱流管理"), {"N52", "N53", "N54", "N55"}},
        {QStringLiteral("N5"),
         S("基本设置"),
         {"N56", "MenuItem2", "MenuItem3", "MenuItem5", "MenuItem6", "MenuItem7", "-", "MenuItem9",
          "MenuItem10", "MenuItem11"}},
        {QStringLiteral("N6"),
         S("其它操作"),
         {"MenuItem12", "N57", "N58", "-", "N59", "N60", "N61", "N62", "N63", "-", "N7", "N8", "-", "N9"}},
    };
    return menus;
}

const std::vector<ShortcutOperation>& shortcutOperations() {
    // Each operation pairs a caption with a page code and a button, which together name a page
    // command registered above. The captions here are kept separately from the commands' own
    // captions.
    static const std::vector<ShortcutOperation> ops{
        {S("采购进货"), kPurchase, "AdvShapeButton1"},   {S("采购退货"), kPurchase, "AdvShapeButton2"},
        {S("进退货查询"), kPurchase, "AdvShapeButton3"}, {S("付款分析"), kPurchase, "AdvShapeButton4"},
        {S("配件销售"), kSale, "AdvShapeButton1"},       {S("销售退货"), kSale, "AdvShapeButton2"},
        {S("销售查询"), kSale, "AdvShapeButton3"},       {S("收款分析"), kSale, "AdvShapeButton4"},
        {S("库存调拨"), kKC, "AdvShapeButton1"},         {S("商品报损"), kKC, "AdvShapeButton2"},
        {S("商品报溢"), kKC, "AdvShapeButton3"},         {S("库存盘点"), kKC, "AdvShapeButton4"},
        {S("调拔查询"), kKC, "AdvShapeButton8"},         {S("报损报溢查询"), kKC, "AdvShapeButton9"},
        {S("库存报警"), kKC, "AdvShapeButton10"},        {S("费用支出"), kMoney, "AdvShapeButton1"},
        {S("其它收入"), kMoney, "AdvShapeButton2"},      {S("现金银行"), kMoney, "AdvShapeButton3"},
        {S("经营情况表"), kMoney, "AdvShapeButton4"},    {S("经营历程"), kForm1, "AdvShapeButton2"},
        {S("库存状况"), kForm1, "AdvShapeButton3"},      {S("营业报表"), kForm1, "AdvShapeButton4"},
        {S("销售排行"), kForm1, "AdvShapeButton5"},      {S("提醒查询"), kForm1, "AdvShapeButton6"},
        {S("配件设置"), kSetup, "AdvShapeButton1"},      {S("供货商设置"), kSetup, "AdvShapeButton3"},
        {S("客户设置"), kSetup, "AdvShapeButton4"},      {S("仓库设置"), kSetup, "AdvShapeButton5"},
        {S("员工设置"), kSetup, "AdvShapeButton6"},      {S("操作员设置"), kSetup, "AdvShapeButton7"},
        {S("其它设置"), kSetup, "AdvShapeButton8"},
    };
    // Built once, like the menu list, and returned by reference.
    return ops;
}
