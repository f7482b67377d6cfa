#include "TF_Account.h"
#include "TF_KC_Stock.h"
#include "TF_PartBegin.h"
#include "TF_Set_Other.h"
#include "TForm1.h"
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
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// The main window over the program's own screens, on a shop with a second
// account set beside the open one and one part in stock, the exit backup
// switched on.
struct Shop {
    Shop() {
        QApplication::setQuitOnLastWindowClosed(false);
        registerShellCommands(registry);
        registerOpeners(registry);
        QFile::copy(ProgramFolder::file("data/Car_DB.mdb"), ProgramFolder::file("data/branch.mdb"));
        AccountSetRegistry(AccountSetRegistry::defaultFile())
            .add("分店", "data/branch.mdb", "2024-01-01", false);
        Sql::exec(set.db(),
                  "insert into Part_Class(Father_Num,Child_Num,NoteName,Folder) values('','A01','轿车',0)");
        Sql::exec(set.db(), "insert into PartBasic(P_ID,P_Name,P_Specifications,P_StopUse) "
                            "values('00001','刹车片','A01',0)");
        Sql::exec(set.db(), "insert into Stock(W_Name,P_ID,Part_SL,Part_CB,Begin_SL) values('总库','00001',5,"
                            "12.5,5)");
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

// Chooses an entry of a grid's own menu, as a right click and a choice do.
void gridMenu(DataGrid* grid, const QString& entry) {
    QTimer::singleShot(0, [entry] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) {
            ADD_FAILURE() << "no menu";
            return;
        }
        for (QAction* a : menu->actions())
            if (a->text() == entry) {
                menu->setActiveAction(a);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        ADD_FAILURE() << "no menu entry " << entry.toStdString();
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                            grid->viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(grid->viewport(), &event);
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
            EXPECT_TRUE(shows(s, script, QString::fromUtf8(c.runs)));
        }
        for (const auto& e : s.messages.log)
            EXPECT_NE(e.kind, "noPermission");
        // Every function was left at its first dialog or question.
        EXPECT_EQ(s.written(), before);
    }
}
