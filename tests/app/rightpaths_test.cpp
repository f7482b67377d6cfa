#include "TF_Account.h"
#include "TF_KC_MX.h"
#include "TF_KC_Stock.h"
#include "TF_PartBegin.h"
#include "TF_Set_Other.h"
#include "TF_kc_jxcbdqk.h"
#include "TF_yybb.h"
#include "TForm1.h"
#include "TFzhcx.h"
#include "commandregistry.h"
#include "datagrid.h"
#include "inifile.h"
#include "menupage.h"
#include "messages.h"
#include "modals.h"
#include "openers.h"
#include "pages.h"
#include "programfolder.h"
#include "registry.h"
#include "rightstable.h"
#include "shellcommands.h"
#include "sql.h"
#include "sqllist.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// The main window over the program's own screens, on a shop with a second
// account set beside the open one and one part in stock, bought today, the
// exit backup switched on and the document templates in place.
struct Shop {
    Shop() {
        QApplication::setQuitOnLastWindowClosed(false);
        registerShellCommands(registry);
        registerOpeners(registry);
        QFile::copy(ProgramFolder::file("data/Car_DB.mdb"), ProgramFolder::file("data/branch.mdb"));
        ProgramFolder::copyTree(QCoreApplication::applicationDirPath() + "/../bin/report",
                                ProgramFolder::file("report"));
        AccountSetRegistry(AccountSetRegistry::defaultFile())
            .add("分店", "data/branch.mdb", "2024-01-01", false);
        Sql::exec(set.db(),
                  "insert into Part_Class(Father_Num,Child_Num,NoteName,Folder) values('','A01','轿车',0)");
        Sql::exec(set.db(), "insert into PartBasic(P_ID,P_Name,P_Specifications,P_StopUse) "
                            "values('00001','刹车片','A01',0)");
        Sql::exec(set.db(), "insert into Stock(W_Name,P_ID,Part_SL,Part_CB,Begin_SL) values('总库','00001',5,"
                            "12.5,5)");
        Sql::exec(set.db(), "insert into WareBasic(id,W_Name) values('01','总库')");
        Sql::exec(set.db(), "insert into ProvideBasic(Provide_id,Provide_Name,Provide_Money,Provide_Stop) "
                            "values('00001','华东配件',0,0)");
        const QString now = QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss");
        Sql::exec(set.db(),
                  "insert into PJ_RK(id,Date_Time,Provide_id,Provide_Name,W_Name,YF_je,SF_je,YH_je,dj_zt) "
                  "values('RK0001',:v0,'00001','华东配件','总库',62.5,62.5,0,1)",
                  {now});
        Sql::exec(set.db(),
                  "insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,Date_Time,U_Name,W_Name,DW_ID,DW_Name,"
                  "KC_sl) "
                  "values('RK0001',2,'采购进货','00001',12.5,5,12.5,:v0,'admin','总库','00001','华东配件',5)",
                  {now});
        SysSetup::writeBool("F_Bf", "CheckBox2", true);
        form = std::make_unique<TForm1>(set.dm(), messages, registry);
        form->festivalGreeting = [] {};
        form->endProgram = [] {};
        form->show();
        QApplication::processEvents();
    }
    ~Shop() {
        form.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A clerk with every right, or with every right but one.
    void clerk(std::optional<RightId> refused) {
        OperatorContext& ctx = set.dm().context();
        ctx.OperatorName = "clerk";
        for (QString& s : ctx.OperatorRights)
            s = QString(30, '1');
        if (refused)
            ctx.OperatorRights[static_cast<std::size_t>(refused->group)][refused->position - 1] = '0';
    }

    // What a refused function must leave as it was: the registry's rows with
    // their default marks, and the files of the program folder (sets,
    // backups, exports); settings files and the database's own journal aside.
    QStringList written() {
        QStringList out;
        for (const RegistryRow& r : AccountSetRegistry(AccountSetRegistry::defaultFile()).rows())
            out << QString("%1|%2|%3|%4").arg(r.id).arg(r.DB_Name, r.DB_Path).arg(r.zt);
        QDirIterator it(ProgramFolder::path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            if (f.endsWith(".ini") || f.endsWith("-wal") || f.endsWith("-shm") || f.endsWith("-journal"))
                continue;
            out << f;
        }
        out.sort();
        return out;
    }

    void menu(const char* item) { form->MainMenu1->findChild<QAction*>(item)->trigger(); }
    void settingsPage(const char* button) { form->F_Setup1->control(button)->click(); }
    void statusBarLink() { QTest::mouseClick(form->Label1, Qt::LeftButton); }
    // A key pressed on the navigation tab, where the focus is.
    void key(Qt::Key k) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : form.get(), k);
    }
    // "其它设置" of the settings page, then one of its buttons.
    void otherSettings(ModalScript& script, const char* button) {
        script.then<TF_Set_Other>([button](TF_Set_Other& page) {
            page.button(button)->click();
            page.reject();
        });
        settingsPage("AdvShapeButton8");
    }

    TestAccountSet set;
    ScriptedMessages messages;
    CommandRegistry registry;
    std::unique_ptr<TForm1> form;
};

// Chooses an entry of a grid's own menu, as a right click and a choice do;
// entries compare without their padding blanks ("导    出"). False, the menu
// closed, when it has no such entry (a failure unless `optional`).
bool gridMenu(DataGrid* grid, const QString& entry, bool optional = false) {
    bool found = false;
    QTimer::singleShot(0, [entry, optional, &found] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) {
            ADD_FAILURE() << "no menu";
            return;
        }
        for (QAction* a : menu->actions())
            if (a->text().remove(' ') == entry) {
                found = true;
                menu->setActiveAction(a);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        if (!optional) ADD_FAILURE() << "no menu entry " << entry.toStdString();
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                            grid->viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(grid->viewport(), &event);
    return found;
}

// A button of a window by its text.
template <class Button> Button* buttonOf(QWidget& window, const QString& text) {
    for (Button* b : window.findChildren<Button*>())
        if (b->text().remove(' ') == text) return b;
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
}

void click(QAbstractButton* b) {
    if (b) b->click();
}

// What the print preview of a report offers: its "导出PDF" and its print.
enum class PreviewTool { ExportPdf, Print };
// The preview of a report opened next: the tool chosen there, then closed.
void inPreview(ModalScript& script, PreviewTool tool) {
    script.then<QPrintPreviewDialog>([tool](QPrintPreviewDialog& preview) {
        if (tool == PreviewTool::ExportPdf) {
            preview.findChild<QAction*>("actionExportPdf")->trigger();
        } else {
            const QString print = QCoreApplication::translate("QPrintPreviewDialog", "Print");
            for (QAction* a : preview.findChildren<QAction*>())
                if (a->text() == print) {
                    a->trigger();
                    break;
                }
        }
        preview.reject();
    });
}

// One way to one guarded function. `drive` takes the path and asks for the
// function where the path ends; `opens` is the step that ends the function's
// own dialog, added by `drive` after the steps of the dialogs on the way
// (nothing when the function is expected not to run).
struct PathCase {
    const char* function;
    const char* path;
    RightId right;
    // What shows when the function runs: its dialog's title or its question.
    const char* runs;
    std::function<void(Shop&, ModalScript&, const std::function<void()>& opens)> drive;
    // Refused without a message: the function is simply not offered.
    bool silent = false;
};

// The chooser of the account-set switch, and one of its buttons there: "新增"
// opens the new-set wizard, "删除" asks first (and is answered No).
void inChooser(ModalScript& script, QPushButton* TF_Account::*button, const std::function<void()>& opens) {
    script.then<TF_Account>([button](TF_Account& chooser) {
        chooser.AdvStringGrid1->selectRow(1); // the other set, not the open one
        (chooser.*button)->click();
        chooser.reject();
    });
    if (button == &TF_Account::ButtonAdd) opens();
}

// The opening-stock screen, and its export or print there.
enum class PartBeginTool { ExportButton, PrintButton, MenuExport, MenuPrint };
void inPartBegin(ModalScript& script, PartBeginTool tool, const std::function<void()>& opens) {
    script.then<TF_PartBegin>([tool](TF_PartBegin& screen) {
        EXPECT_EQ(screen.List->rowCount(), 1);
        switch (tool) {
        case PartBeginTool::ExportButton:
            screen.SpeedButton7->click();
            break;
        case PartBeginTool::PrintButton:
            screen.SpeedButton8->click();
            break;
        case PartBeginTool::MenuExport:
            gridMenu(screen.DBGridEh1, "导出");
            break;
        case PartBeginTool::MenuPrint:
            gridMenu(screen.DBGridEh1, "打印");
            break;
        }
        screen.reject();
    });
    opens();
}

TF_KC_Stock* stockQuery(Shop& s) {
    auto* screen = s.form->findChild<TF_KC_Stock*>();
    EXPECT_TRUE(screen);
    if (screen) EXPECT_EQ(screen->StockList->rowCount(), 1);
    return screen;
}

TF_yybb* businessReport(Shop& s) {
    s.form->AdvShapeButton4->click();
    return s.form->findChild<TF_yybb*>();
}

// The stock query's "商品明细" of its first row: `step` acts there.
void inStockDetail(ModalScript& script, std::function<void(TF_KC_MX&)> step) {
    script.then<TF_KC_MX>([step](TF_KC_MX& detail) {
        EXPECT_EQ(detail.List->rowCount(), 1);
        step(detail);
        detail.reject();
    });
}

// The title of the print dialog a preview's print opens.
const char* const PrintDialogTitle = "打印";

const std::vector<PathCase>& pathCases() {
    using M = ModalScript;
    using O = const std::function<void()>&;
    static const std::vector<PathCase> cases{
        // Managing the account sets: adding (which may make the new set the
        // default one) and deleting, whichever screen offers them.
        {"账套管理", "main menu", orAccountSets, "账套管理",
         [](Shop& s, M&, O opens) {
             opens();
             s.menu("N7");
         }},
        {"账套管理", "其它设置 → 账套管理", orAccountSets, "账套管理",
         [](Shop& s, M& script, O opens) {
             script.then<TF_Set_Other>([](TF_Set_Other& page) {
                 page.button("Button15")->click();
                 page.reject();
             });
             opens();
             s.settingsPage("AdvShapeButton8");
         }},
        {"新增账套", "status bar 点击更换账套 → 新增", orAccountSets, "新增账套",
         [](Shop& s, M& script, O opens) {
             inChooser(script, &TF_Account::ButtonAdd, opens);
             s.statusBarLink();
         }},
        {"删除账套", "status bar 点击更换账套 → 删除", orAccountSets, "确认要删除该账套吗?",
         [](Shop& s, M& script, O opens) {
             inChooser(script, &TF_Account::ButtonDelete, opens);
             s.statusBarLink();
         }},
        {"新增账套", "其它设置 → 更换账套 → 新增", orAccountSets, "新增账套",
         [](Shop& s, M& script, O opens) {
             script.then<TF_Set_Other>([](TF_Set_Other& page) {
                 page.button("Button11")->click();
                 page.reject();
             });
             inChooser(script, &TF_Account::ButtonAdd, opens);
             s.settingsPage("AdvShapeButton8");
         }},
        {"删除账套", "其它设置 → 更换账套 → 删除", orAccountSets, "确认要删除该账套吗?",
         [](Shop& s, M& script, O opens) {
             script.then<TF_Set_Other>([](TF_Set_Other& page) {
                 page.button("Button11")->click();
                 page.reject();
             });
             inChooser(script, &TF_Account::ButtonDelete, opens);
             s.settingsPage("AdvShapeButton8");
         }},
        // Every part with its stock and cost: the parts list's export and
        // print, offered again by the opening stock.
        {"导出配件", "menu 期初建账 → 导出", serExportParts, "导出",
         [](Shop& s, M& script, O opens) {
             inPartBegin(script, PartBeginTool::ExportButton, opens);
             s.menu("MenuItem10");
         }},
        {"打印配件", "settings page 期初建账 → 打印", serExportParts, "打印预览",
         [](Shop& s, M& script, O opens) {
             inPartBegin(script, PartBeginTool::PrintButton, opens);
             s.settingsPage("AdvShapeButton10");
         }},
        {"导出配件", "其它设置 → 期初建账 → grid menu 导出", serExportParts, "导出",
         [](Shop& s, M& script, O opens) {
             script.then<TF_Set_Other>([](TF_Set_Other& page) {
                 page.button("Button9")->click();
                 page.reject();
             });
             inPartBegin(script, PartBeginTool::MenuExport, opens);
             s.settingsPage("AdvShapeButton8");
         }},
        {"打印配件", "menu 期初建账 → grid menu 打印", serExportParts, "打印预览",
         [](Shop& s, M& script, O opens) {
             inPartBegin(script, PartBeginTool::MenuPrint, opens);
             s.menu("MenuItem10");
         }},
        // The stock figures: the stock query's buttons and its grids' menu.
        {"导出库存", "F3 → 导出", orExportStock, "导出",
         [](Shop& s, M&, O opens) {
             s.key(Qt::Key_F3);
             TF_KC_Stock* screen = stockQuery(s);
             if (!screen) return;
             opens();
             screen->ExportButton->click();
         }},
        {"导出库存", "toolbar 库存状况 → grid menu 导出", orExportStock, "导出",
         [](Shop& s, M&, O opens) {
             s.form->AdvShapeButton3->click();
             TF_KC_Stock* screen = stockQuery(s);
             if (!screen) return;
             opens();
             gridMenu(screen->StockList->grid(), "导出");
         }},
        {"打印库存", "F3 → grid menu 打印", orExportStock, "打印预览",
         [](Shop& s, M&, O opens) {
             s.key(Qt::Key_F3);
             TF_KC_Stock* screen = stockQuery(s);
             if (!screen) return;
             opens();
             gridMenu(screen->StockList->grid(), "打印");
         }},
        // The day's turnover, cost and profit: the business report's
        // summary preview exports and prints under the report's right.
        {"导出营业报表", "toolbar 营业报表 → 查看明细 → 导出PDF", orExportReport, "导出PDF",
         [](Shop& s, M& script, O opens) {
             inPreview(script, PreviewTool::ExportPdf);
             opens();
             if (TF_yybb* screen = businessReport(s)) screen->SpeedButton3->click();
         }},
        {"打印营业报表", "toolbar 营业报表 → grid menu 查看明细 → 打印", orExportReport, PrintDialogTitle,
         [](Shop& s, M& script, O opens) {
             inPreview(script, PreviewTool::Print);
             opens();
             if (TF_yybb* screen = businessReport(s)) gridMenu(screen->DBGridEh1, "查看明细");
         }},
        // The movement lines with their unit costs: the stock query's
        // detail exports and prints under the stock right, and so does the
        // preview of a document reprinted from it.
        {"导出库存", "F3 → 查看明细 → 导出", orExportStock, "导出",
         [](Shop& s, M& script, O opens) {
             inStockDetail(script, [](TF_KC_MX& d) { click(buttonOf<QPushButton>(d, "导出")); });
             opens();
             s.key(Qt::Key_F3);
             if (TF_KC_Stock* screen = stockQuery(s)) screen->DetailButton->click();
         }},
        {"打印库存", "F3 → grid menu 查看明细 → 打印", orExportStock, "打印预览",
         [](Shop& s, M& script, O opens) {
             inStockDetail(script, [](TF_KC_MX& d) { click(buttonOf<QPushButton>(d, "打印")); });
             opens();
             s.key(Qt::Key_F3);
             if (TF_KC_Stock* screen = stockQuery(s)) gridMenu(screen->StockList->grid(), "查看明细");
         }},
        {"导出库存", "toolbar 库存状况 → 查看明细 → grid menu 导出", orExportStock, "导出",
         [](Shop& s, M& script, O opens) {
             inStockDetail(script, [](TF_KC_MX& d) { gridMenu(d.List->grid(), "导出"); });
             opens();
             s.form->AdvShapeButton3->click();
             if (TF_KC_Stock* screen = stockQuery(s)) screen->DetailButton->click();
         }},
        {"打印库存", "F3 → 查看明细 → grid menu 打印", orExportStock, "打印预览",
         [](Shop& s, M& script, O opens) {
             inStockDetail(script, [](TF_KC_MX& d) { gridMenu(d.List->grid(), "打印"); });
             opens();
             s.key(Qt::Key_F3);
             if (TF_KC_Stock* screen = stockQuery(s)) screen->DetailButton->click();
         }},
        {"导出库存", "F3 → 查看明细 → 查看单据 → 导出PDF", orExportStock, "导出PDF",
         [](Shop& s, M& script, O opens) {
             inStockDetail(script, [](TF_KC_MX& d) { click(buttonOf<QPushButton>(d, "查看单据")); });
             inPreview(script, PreviewTool::ExportPdf);
             opens();
             s.key(Qt::Key_F3);
             if (TF_KC_Stock* screen = stockQuery(s)) screen->DetailButton->click();
         }},
        {"导出库存", "F3 → 查看明细 → grid menu 查看单据 → 导出PDF", orExportStock, "导出PDF",
         [](Shop& s, M& script, O opens) {
             inStockDetail(script, [](TF_KC_MX& d) { gridMenu(d.List->grid(), "查看单据"); });
             inPreview(script, PreviewTool::ExportPdf);
             opens();
             s.key(Qt::Key_F3);
             if (TF_KC_Stock* screen = stockQuery(s)) screen->DetailButton->click();
         }},
        {"打印库存", "F3 → 查看明细 → double click → 打印", orExportStock, PrintDialogTitle,
         [](Shop& s, M& script, O opens) {
             inStockDetail(script, [](TF_KC_MX& d) { d.openDocument(); });
             inPreview(script, PreviewTool::Print);
             opens();
             s.key(Qt::Key_F3);
             if (TF_KC_Stock* screen = stockQuery(s)) screen->DetailButton->click();
         }},
        // Screens whose export and print ask no right beyond the one that
        // opens them: their detail and their reprints meet that right.
        {"经营历程单据", "menu 经营历程 → 查看单据 → 导出PDF", orJournal, "导出PDF",
         [](Shop& s, M& script, O opens) {
             s.menu("N15");
             auto* journal = s.form->findChild<TFzhcx*>();
             if (!journal) return;
             inPreview(script, PreviewTool::ExportPdf);
             opens();
             journal->runQuery();
             EXPECT_EQ(journal->PostedList->rowCount(), 1);
             journal->ViewButton->click();
         }},
        {"进销存变动明细", "menu 进销存变动情况 → 查看明细 → 导出", strStockMovement, "导出",
         [](Shop& s, M& script, O opens) {
             s.menu("kc_jxcbdqk");
             auto* screen = s.form->findChild<TF_kc_jxcbdqk*>();
             if (!screen) return;
             inStockDetail(script, [](TF_KC_MX& d) { click(buttonOf<QPushButton>(d, "导出")); });
             opens();
             screen->query();
             screen->DetailButton->click();
         }},
        // A full copy of the set where the operator chooses.
        {"数据备份", "main menu", serBackup, "数据备份",
         [](Shop& s, M&, O opens) {
             opens();
             s.menu("MenuItem12");
         }},
        {"数据备份", "settings page", serBackup, "数据备份",
         [](Shop& s, M&, O opens) {
             opens();
             s.settingsPage("AdvShapeButton13");
         }},
        {"数据备份", "其它设置 → 数据备份", serBackup, "数据备份",
         [](Shop& s, M& script, O opens) {
             script.then<TF_Set_Other>([](TF_Set_Other& page) {
                 page.button("Button2")->click();
                 page.reject();
             });
             opens();
             s.settingsPage("AdvShapeButton8");
         }},
        {"数据备份", "the exit (Esc, 是)", serBackup, "备份数据",
         [](Shop& s, M&, O opens) {
             s.messages.answer(true); // "是否要退出该系统?"
             opens();
             s.key(Qt::Key_Escape);
             EXPECT_FALSE(s.form->isVisible()) << "the program closes all the same";
         },
         true},
    };
    return cases;
}

std::string name(const PathCase& c) {
    return std::string(c.function) + " by " + c.path;
}

bool shows(const Shop& s, const ModalScript& script, const QString& what) {
    if (script.titles().contains(what)) return true;
    for (const auto& e : s.messages.log)
        if (e.text == what) return true;
    return false;
}

} // namespace

// An operator without the right is refused the function by every path that
// reaches it: the no-permission message (none at the exit, where the backup
// is simply not offered), no dialog of the function, nothing written.
TEST(RightPaths, WithoutTheRightEveryPathIsRefusedAndNothingIsWritten) {
    for (const PathCase& c : pathCases()) {
        SCOPED_TRACE(name(c));
        Shop s;
        s.clerk(c.right);
        const QStringList before = s.written();
        {
            ModalScript script;
            c.drive(s, script, [] {});
            EXPECT_FALSE(shows(s, script, QString::fromUtf8(c.runs)));
        }
        int refusals = 0;
        for (const auto& e : s.messages.log) {
            if (e.kind == "noPermission")
                ++refusals;
            else
                EXPECT_EQ(e.text, "是否要退出该系统?") << "no other message: " << e.text.toStdString();
        }
        EXPECT_EQ(refusals, c.silent ? 0 : 1);
        EXPECT_EQ(s.written(), before);
    }
}

// The same paths with the right reach the function, so the refusals above
// are those of the right and not of a path that leads nowhere.
TEST(RightPaths, WithTheRightEveryPathReachesItsFunction) {
    for (const PathCase& c : pathCases()) {
        SCOPED_TRACE(name(c));
        Shop s;
        s.clerk(std::nullopt);
        const QStringList before = s.written();
        {
            ModalScript script;
            c.drive(s, script, [&script] { script.thenDone(QDialog::Rejected); });
            QStringList messages;
            for (const auto& e : s.messages.log)
                messages << e.text;
            EXPECT_TRUE(shows(s, script, QString::fromUtf8(c.runs)))
                << "dialogs: " << script.titles().join(", ").toStdString()
                << "; messages: " << messages.join(", ").toStdString();
        }
        for (const auto& e : s.messages.log)
            EXPECT_NE(e.kind, "noPermission");
        // Every function was left at its first dialog or question.
        EXPECT_EQ(s.written(), before);
    }
}

namespace {

// A screen whose export and print ask a right of their own: `open` shows it
// and calls `visit` on it (for a dialog, from within its step).
struct GuardedScreen {
    const char* screen;
    RightId right;
    // Grids that offer the list tools at least (so that the sweep below
    // cannot pass by finding none).
    int grids;
    std::function<void(Shop&, ModalScript&, const std::function<void(QWidget&)>& visit)> open;
};

const std::vector<GuardedScreen>& guardedScreens() {
    static const std::vector<GuardedScreen> screens{
        {"库存综合查询", orExportStock, 3,
         [](Shop& s, ModalScript&, const std::function<void(QWidget&)>& visit) {
             s.key(Qt::Key_F3);
             if (TF_KC_Stock* screen = stockQuery(s)) visit(*screen);
         }},
        {"库存综合查询 → 商品明细", orExportStock, 1,
         [](Shop& s, ModalScript& script, const std::function<void(QWidget&)>& visit) {
             script.then<TF_KC_MX>([visit](TF_KC_MX& detail) {
                 visit(detail);
                 detail.reject();
             });
             s.key(Qt::Key_F3);
             if (TF_KC_Stock* screen = stockQuery(s)) screen->DetailButton->click();
         }},
        {"营业报表", orExportReport, 2,
         [](Shop& s, ModalScript&, const std::function<void(QWidget&)>& visit) {
             TF_yybb* screen = businessReport(s);
             if (!screen) return;
             screen->queryMonths();
             visit(*screen);
         }},
        {"期初建账", serExportParts, 1,
         [](Shop& s, ModalScript& script, const std::function<void(QWidget&)>& visit) {
             script.then<TF_PartBegin>([visit](TF_PartBegin& screen) {
                 visit(screen);
                 screen.reject();
             });
             s.menu("MenuItem10");
         }},
    };
    return screens;
}

// Shows the page of a page control that holds the grid, and runs a query
// screen's lists again, so that the grid lists what its page shows.
void bringToFront(QWidget& screen, DataGrid* grid) {
    for (QWidget* w = grid; w && w != &screen; w = w->parentWidget())
        if (auto* pages =
                qobject_cast<QTabWidget*>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr))
            if (pages->indexOf(w) >= 0) pages->setCurrentWidget(w);
    if (auto* frame = qobject_cast<TF_QueryFrame*>(&screen)) frame->query();
    QApplication::processEvents();
}

struct GridTool {
    const char* entry; // in the grid's menu
    const char* runs;  // the dialog it opens
};
const GridTool gridTools[] = {{"导出", "导出"}, {"打印", "打印预览"}};

} // namespace

// The grid menu of every grid of a screen whose export and print ask a right
// of their own (each page of a page control, a detail opened from it) asks
// that right: refused without it, nothing shown or written; offered with it.
TEST(RightPaths, EveryGridOfAGuardedScreenAsksItsRightInItsMenu) {
    for (const GuardedScreen& c : guardedScreens()) {
        for (const GridTool& tool : gridTools) {
            for (const bool granted : {false, true}) {
                SCOPED_TRACE(std::string(c.screen) + " grid menu " + tool.entry +
                             (granted ? " with the right" : " without the right"));
                Shop s;
                s.clerk(granted ? std::nullopt : std::optional<RightId>(c.right));
                const QStringList before = s.written();
                int offered = 0;
                {
                    ModalScript script;
                    c.open(s, script, [&](QWidget& screen) {
                        for (DataGrid* grid : screen.findChildren<DataGrid*>()) {
                            SCOPED_TRACE(grid->objectName().toStdString());
                            bringToFront(screen, grid);
                            const auto refusalsBefore = s.messages.log.size();
                            const bool hasRows = grid->model() && grid->model()->rowCount() > 0;
                            // The export of an empty list opens nothing.
                            const bool opens = granted && (hasRows || QString(tool.entry) == "打印");
                            ModalScript inner;
                            if (opens) inner.thenDone(QDialog::Rejected);
                            if (!gridMenu(grid, QString::fromUtf8(tool.entry), true)) continue;
                            ++offered;
                            EXPECT_TRUE(hasRows) << "a grid left empty proves less";
                            EXPECT_EQ(inner.titles().contains(QString::fromUtf8(tool.runs)), opens);
                            EXPECT_EQ(s.messages.log.size() - refusalsBefore, granted ? 0u : 1u);
                        }
                    });
                }
                EXPECT_GE(offered, c.grids);
                for (const auto& e : s.messages.log)
                    EXPECT_EQ(e.kind == "noPermission", !granted) << e.text.toStdString();
                EXPECT_EQ(s.written(), before);
            }
        }
    }
}
