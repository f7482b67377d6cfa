/*
 * Builds the program's main window: a toolbar of command buttons, a tab control whose first tab
 * holds a navigation column over a stack of seven menu pages, a menu bar, and a status bar showing
 * the clock, the operator and the account set. Buttons, menu items and function keys run commands
 * from the CommandRegistry by name, and env() hands each command the data module, messages, tab
 * host, window and trees. The constructor wires the timers, the watch for other copies' commits
 * and the ChangeHub reactions. FormCreate must log in before the window is used, and FormShow's
 * work runs only on the first show. Changing the operator or the account set, and closing the
 * window, first close every hosted form, and any form that stays open stops the change.
 */
#include "TForm1.h"

#include "TF_Account.h"
#include "TF_Image_res.h"
#include "TF_Login.h"
#include "TF_Often.h"
#include "TF_Often_Custom.h"
#include "appinfo.h"
#include "backup.h"
#include "backuptimer.h"
#include "changes.h"
#include "datagrid.h"
#include "guarded.h"
#include "hostedform.h"
#include "inifile.h"
#include "login.h"
#include "messages.h"
#include "modal.h"
#include "often.h"
#include "pages.h"
#include "programfolder.h"
#include "rights.h"
#include "shellcommands.h"
#include "shellpictures.h"
#include "sql.h"
#include "tdm.h"
#include "waitcursor.h"

#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDateTime>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Pages of the navigation tab, in the order of the navigation buttons.
enum PageIndex { PagePurchase, PageSale, PageWX, PageKC, PageMoney, PageSetup, PageOften };
} // namespace

// The steps run in order because each one uses what the one before it created. The toolbar must
// exist before the column adds it, the tab sheet before the navigation fills it, and the
// registry's commands before the menus read their captions.
TForm1::TForm1(TDM& dm, Messages& messages, CommandRegistry& registry, QWidget* parent)
    : QMainWindow(parent), dm_(dm), messages_(messages), registry_(registry) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(AppInfo::mainCaption());
    setWindowIcon(ShellPictures::programIcon());
    resize(1280, 760);

    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    setCentralWidget(central);

    // Creates AdvPanel1. Without this call first, the next line would add a null widget to the
    // column.
    buildToolbar();
    column->addWidget(AdvPanel1);

    AdvPageControl1 = new QTabWidget(central);
    AdvPageControl1->setObjectName(QStringLiteral("AdvPageControl1"));
    AdvPageControl1->setDocumentMode(false);
    AdvPageControl1->tabBar()->setObjectName(QStringLiteral("AdvPageControl1TabBar"));
    AdvTabSheet1 = new QWidget;
    AdvTabSheet1->setObjectName(QStringLiteral("AdvTabSheet1"));
    AdvPageControl1->addTab(AdvTabSheet1, QStringLiteral("功能导航窗口"));
    column->addWidget(AdvPageControl1, 1);
    // Made the process-wide host, so forms opened by commands dock as tabs beside the navigation
    // tab. The destructor clears it only if it still points here.
    host_ = new TabHost(AdvPageControl1);
    FormHost::setInstance(host_);

    buildNavigation();
    buildMenus();
    buildStatusBar();

    // Stays idle until FormCreate configures it from the backup settings. Each time it fires it
    // opens the AutoBackup command.
    Timer1 = new BackupTimer(this);
    Timer1->fire = [this] { Timer1Timer(); };
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    // A one-shot of one second that FormShow starts only when the reminder setting is on. When it
    // fires, it opens TF_Remind.
    Timer2->setInterval(1000);
    Timer2->setSingleShot(true);
    connect(Timer2, &QTimer::timeout, this, &TForm1::Timer2Timer);
    // What another copy of the program commits to the set shows in the open
    // screens: read when the program becomes active and while it is idle.
    auto* otherCommits = new OtherCommits([this] { return dm_.db(); }, this);
    // The lambda asks dm_ for its connection on every check, so after an account-set switch it
    // reads the set that is now open.
    otherCommits->start();
    // A save that waited for another copy's write hears it before it is
    // judged again.
    dm_.setOtherCommitsCheck([otherCommits] { return otherCommits->check(); });
    // Returning to the program re-reads other copies' commits at once, without waiting for idle
    // time.
    connect(qApp, &QGuiApplication::applicationStateChanged, otherCommits,
            [otherCommits](Qt::ApplicationState s) {
                if (s == Qt::ApplicationActive) otherCommits->check();
            });
    // What the window keeps for the forms follows every change of it, wherever
    // it was made (another tab, a picker, another copy of the program on the
    // set): the operator's name (shown in the status bar) and warehouses, the
    // set's parameters, and the vehicle-model and customer-type trees that
    // forms opened later copy. Connected before any form is open, this runs
    // before the open forms refill their lists.
    connect(&ChangeHub::instance(), &ChangeHub::changed, this, [this](Changes what) {
        // Before any login there is no connection or operator whose data could be followed, so
        // changes are ignored.
        if (!dm_.isConnected() || dm_.context().OperatorName.isEmpty()) return;
        try {
            // A single notification can carry several flags, and each flag present is handled in
            // turn.
            if (what & Change::Operators) {
                dm_.followOperatorRename();
                dm_.LoadUserWarehouses();
                updateStatusPanes();
            }
            if (what & Change::Parameters) dm_.followParameters();
            if (what & Change::LookupLists) trees_.loadAll(dm_.db());
        } catch (const DbError& e) {
            // They stay as they were; the next change reads them again.
            qWarning("the operator, the parameters or the category trees could not be read again: %s",
                     qPrintable(e.message()));
        }
    });
    // A one-shot of five seconds that FormShow starts. It shows the festival greeting unless timed
    // windows are held.
    Timer_jrtx = new QTimer(this);
    Timer_jrtx->setObjectName(QStringLiteral("Timer_jrtx"));
    Timer_jrtx->setInterval(5000);
    Timer_jrtx->setSingleShot(true);
    connect(Timer_jrtx, &QTimer::timeout, this, &TForm1::Timer_jrtxTimer);

    // After a successful login, the callback reloads the category trees from the newly connected
    // database.
    login = [this] {
        return TF_Login::execLogin(
            dm_, messages_, [this] { trees_.loadAll(dm_.db()); }, this);
    };
    // Returns nullopt when the chooser is cancelled. A fatal error in the chooser, a failed
    // deletion, throws even if the dialog was accepted, because it is checked before the result.
    chooseAccountSet = [this]() -> std::optional<RegistryRow> {
        AccountSetRegistry reg;
        TF_Account chooser(reg, messages_, this);
        chooser.Tag = 1;
        chooser.OpenSetPath = dm_.context().CurrentDBPath;
        // Switching is free; adding and deleting sets is the account-set management's.
        chooser.mayManage = [this] { return HasRight(dm_.context(), orAccountSets, messages_); };
        const bool ok = runModal(chooser) == QDialog::Accepted;
        if (chooser.fatalError()) throw DbError(QStringLiteral("删除账套失败"));
        if (!ok) return std::nullopt;
        return chooser.chosenRow();
    };
    // leaving_ is set before close(), so closeEvent accepts without asking the exit question or
    // offering a backup. The event loop then exits with code 0.
    endProgram = [this] {
        leaving_ = true;
        close();
        QCoreApplication::exit(0);
    };
    festivalGreeting = [this] { showFestivalGreeting(QDate::currentDate(), this); };

    registerShellActions();
    // The listener keeps the enabled state of buttons and menus in step with the registry. The
    // direct call below sets the first state.
    listenerId_ = registry_.addListener([this] { updateEnabled(); });
    DataGrid::setColumnChooserGuard([this] { return HasRight(dm_.context(), orGridColumns, messages_); });
    // An application-wide filter, so eventFilter sees key presses aimed at any widget, including
    // widgets inside hosted forms.
    qApp->installEventFilter(this);
    updateEnabled();
    showPage(PagePurchase);
}

// Undoes everything the constructor left with shared objects, which outlive this window: the event
// filter, the commit check, the registry listener, the four shell actions, the column-chooser
// guard and the form host.
TForm1::~TForm1() {
    qApp->removeEventFilter(this);
    dm_.setOtherCommitsCheck({});
    registry_.removeListener(listenerId_);
    for (const QString& t : {ShellTargets::ChangeOperator, ShellTargets::Exit, ShellTargets::Help,
                             ShellTargets::SwitchAccountSet})
        registry_.unregister(t);
    DataGrid::setColumnChooserGuard({});
    if (FormHost::instance() == host_) FormHost::setInstance(nullptr);
}

// These four targets are the ones the destructor unregisters. Exit goes through close(), so it
// gets the same confirmation as closing the window.
void TForm1::registerShellActions() {
    registry_.registerAction(ShellTargets::ChangeOperator, [this](const CommandEnv&) { changeOperator(); });
    registry_.registerAction(ShellTargets::Exit, [this](const CommandEnv&) { close(); });
    registry_.registerAction(ShellTargets::Help, [this](const CommandEnv&) { openHelp(); });
    registry_.registerAction(ShellTargets::SwitchAccountSet,
                             [this](const CommandEnv&) { switchAccountSet(); });
}

void TForm1::buildToolbar() {
    AdvPanel1 = new QFrame(this);
    AdvPanel1->setObjectName(QStringLiteral("AdvPanel1"));
    AdvPanel1->setProperty("role", QStringLiteral("toolbar"));
    AdvPanel1->setFixedHeight(106);
    auto* row = new QHBoxLayout(AdvPanel1);
    row->setContentsMargins(12, 8, 20, 8);
    row->setSpacing(4);

    struct Def {
        QToolButton** field;
        const char* name;
        const char* caption;
        const char* glyph;
        const char* hint;
        const char* note;
        const char* command;
        int key; // on the navigation tab; Esc closes the window (handleKey)
    };
    // Each row fills the member its field points at. The command is run on click, and the key is
    // kept as a property that handleKey matches. The exit row has key 0, so no function key runs
    // it; Esc closes the window in handleKey instead.
    const Def defs[] = {
        {&AdvShapeButton2, "AdvShapeButton2", "客户管理", "客", "快捷键是F2", "客户管理",
         "Setup.AdvShapeButton4", Qt::Key_F2},
        {&AdvShapeButton3, "AdvShapeButton3", "库存状况", "库", "快捷键是F3",
         "查看当前库存数量、库存分布情况、进销存变动情况。", "Form1.AdvShapeButton3", Qt::Key_F3},
        {&AdvShapeButton4, "AdvShapeButton4", "营业报表", "报", "快捷键是F4", "查看当前的日报表、月报表。",
         "Form1.AdvShapeButton4", Qt::Key_F4},
        {&AdvShapeButton6, "AdvShapeButton6", "提醒查询", "醒", "快捷键是F6",
         "查看客户还款、会员生日、其它情况的提醒。", "Form1.AdvShapeButton6", Qt::Key_F6},
        {&AdvShapeButton7, "AdvShapeButton7", "更换操作员", "换", "快捷键是F7", "更换其它的操作员。",
         "Form1.AdvShapeButton7", Qt::Key_F7},
        {&AdvShapeButton16, "AdvShapeButton16", "退出系统", "退", "快捷键是Esc", "退出本系统。",
         "Form1.AdvShapeButton16", 0},
    };
    for (const Def& d : defs) {
        auto* b = new QToolButton(AdvPanel1);
        b->setObjectName(QString::fromLatin1(d.name));
        b->setProperty("role", QStringLiteral("toolbarButton"));
        b->setProperty("tag", 98);
        b->setText(QString::fromUtf8(d.caption));
        b->setIcon(ShellPictures::toolbarGlyph(QString::fromUtf8(d.glyph), 46));
        b->setIconSize(QSize(46, 46));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setFixedSize(93, 90);
        b->setCursor(Qt::PointingHandCursor);
        // The office hint: title, note, and the key to press as its help line.
        b->setToolTip(QStringLiteral("<b>系统提示</b><br>%1<hr>%2")
                          .arg(QString::fromUtf8(d.note), QString::fromUtf8(d.hint)));
        // The command and key properties are what handleKey reads to let a function key act like a
        // click on this button.
        const QString command = QString::fromLatin1(d.command);
        b->setProperty("command", command);
        b->setProperty("key", d.key);
        // The command is captured by value because the lambda outlives this loop iteration.
        connect(b, &QToolButton::clicked, this, [this, command] { runCommand(command); });
        *d.field = b;
        row->addWidget(b);
    }
    // The stretch pushes the product title and version to the right edge.
    row->addStretch();
    auto* titleBox = new QVBoxLayout;
    titleBox->setSpacing(0);
    auto* title = new QLabel(AppInfo::ShortTitle, AdvPanel1);
    title->setObjectName(QStringLiteral("ProductTitle"));
    auto* version = new QLabel(AppInfo::Version, AdvPanel1);
    version->setObjectName(QStringLiteral("ProductVersion"));
    version->setAlignment(Qt::AlignRight);
    titleBox->addStretch();
    titleBox->addWidget(title, 0, Qt::AlignRight);
    titleBox->addWidget(version, 0, Qt::AlignRight);
    titleBox->addStretch();
    row->addLayout(titleBox);
}

void TForm1::buildNavigation() {
    auto* row = new QHBoxLayout(AdvTabSheet1);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    AdvPanel2 = new QFrame(AdvTabSheet1);
    AdvPanel2->setObjectName(QStringLiteral("AdvPanel2"));
    AdvPanel2->setFixedWidth(183);
    auto* nav = new QVBoxLayout(AdvPanel2);
    nav->setContentsMargins(0, 12, 0, 12);
    nav->setSpacing(2);
    // The group is exclusive, so checking one navigation button in showPage unchecks the others.
    // Button ids 0 to 6 follow PageIndex.
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);

    struct Def {
        QToolButton** field;
        const char* name;
        const char* caption;
        const char* glyph;
        const char* area;
    };
    const Def defs[] = {
        {&AdvShapeButton10, "AdvShapeButton10", "配件进货", "购", "Purchase"},
        {&AdvShapeButton11, "AdvShapeButton11", "配件销售", "销", "Sale"},
        {&AdvShapeButton12, "AdvShapeButton12", "维修管理", "修", "WX"},
        {&AdvShapeButton13, "AdvShapeButton13", "库存管理", "库", "KC"},
        {&AdvShapeButton14, "AdvShapeButton14", "钱流管理", "钱", "Money1"},
        {&AdvShapeButton15, "AdvShapeButton15", "基本设置", "设", "Setup"},
        {&AdvShapeButton9, "AdvShapeButton9", "快捷操作", "快", "Form1"},
    };
    int index = 0;
    for (const Def& d : defs) {
        auto* b = new QToolButton(AdvPanel2);
        b->setObjectName(QString::fromLatin1(d.name));
        b->setProperty("role", QStringLiteral("navigation"));
        b->setText(QString::fromUtf8(d.caption));
        b->setIcon(ShellPictures::tile(QString::fromUtf8(d.glyph),
                                       ShellPictures::areaColor(QString::fromLatin1(d.area)), 30));
        b->setIconSize(QSize(30, 30));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setCheckable(true);
        b->setFixedSize(183, 51);
        b->setCursor(Qt::PointingHandCursor);
        group->addButton(b, index);
        *d.field = b;
        nav->addWidget(b);
        const int page = index++;
        // The shortcut page clears and reloads the recent-operations buttons before it is shown,
        // so the list is current each time it is opened.
        if (page == PageOften) {
            connect(b, &QToolButton::clicked, this, [this] {
                ClearOftenButtons(TF_Often::RecentTag);
                ShowRecentOps();
                showPage(PageOften);
            });
        } else {
            connect(b, &QToolButton::clicked, this, [this, page] { showPage(page); });
        }
    }
    // The shortcuts page has a navigation button, but it is not shown.
    AdvShapeButton9->setVisible(false);
    nav->addStretch();
    row->addWidget(AdvPanel2);

    Pages = new QStackedWidget(AdvTabSheet1);
    Pages->setObjectName(QStringLiteral("Pages"));
    // Each page runs its commands through the window, so every command gets the same env().
    auto run = [this](const QString& command) { runCommand(command); };
    F_Purchase1 = new TF_Purchase(registry_, run, Pages);
    F_Sale1 = new TF_Sale(registry_, run, Pages);
    F_wx1 = new TF_wx(registry_, run, Pages);
    F_KC1 = new TF_KC(registry_, run, Pages);
    F_Money1 = new TF_Money(registry_, run, Pages);
    F_Setup1 = new TF_Setup(registry_, run, Pages);
    F_Often1 = new TF_Often(registry_, run, Pages);
    F_Often1->customize = [this] { customizeShortcuts(); };
    F_Often1->clearRecent = [this] { clearRecentOperations(); };
    // The stack order must match PageIndex and the navigation button order, because showPage uses
    // one index for both the stack and the buttons.
    for (QWidget* p :
         std::initializer_list<QWidget*>{F_Purchase1, F_Sale1, F_wx1, F_KC1, F_Money1, F_Setup1, F_Often1})
        Pages->addWidget(p);
    // A resize of the stack reaches eventFilter, which lays out the pages' panels again.
    Pages->installEventFilter(this);
    row->addWidget(Pages, 1);
}

void TForm1::buildMenus() {
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    for (const MenuDef& def : mainMenus()) {
        QMenu* menu = MainMenu1->addMenu(def.caption);
        menu->setObjectName(def.objectName);
        for (const QString& name : def.items) {
            // A "-" item becomes a separator. Any other item is a command name, shown with the
            // registry's caption, or with the bare name if no such command is registered.
            if (name == QStringLiteral("-")) {
                menu->addSeparator();
                continue;
            }
            const Command* c = registry_.find(name);
            QAction* a = menu->addAction(c ? c->caption : name);
            a->setObjectName(name);
            a->setProperty("command", name);
            connect(a, &QAction::triggered, this, [this, name] { runCommand(name); });
        }
    }
    setMenuBar(MainMenu1);
}

void TForm1::buildStatusBar() {
    RzStatusBar1 = new QStatusBar(this);
    RzStatusBar1->setObjectName(QStringLiteral("RzStatusBar1"));
    RzStatusBar1->setSizeGripEnabled(false);
    // A width of 0 leaves the pane free to stretch. RzStatusPane3 uses this and takes the stretch
    // factor of 1 below.
    auto pane = [this](const char* name, int width) {
        auto* l = new QLabel(RzStatusBar1);
        l->setObjectName(QString::fromLatin1(name));
        l->setProperty("role", QStringLiteral("pane"));
        if (width > 0) l->setFixedWidth(width);
        return l;
    };
    RzClockStatus1 = pane("RzClockStatus1", 145);
    RzClockStatus1->setAlignment(Qt::AlignCenter);
    RzStatusPane1 = pane("RzStatusPane1", 184);
    auto* setPane = new QWidget(RzStatusBar1);
    setPane->setMinimumWidth(232);
    auto* setRow = new QHBoxLayout(setPane);
    setRow->setContentsMargins(0, 0, 0, 0);
    setRow->setSpacing(0);
    RzStatusPane2 = new QLabel(setPane);
    RzStatusPane2->setObjectName(QStringLiteral("RzStatusPane2"));
    RzStatusPane2->setContentsMargins(8, 0, 4, 0);
    Label1 = new QLabel(QStringLiteral("点击更换账套"), setPane);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setCursor(Qt::PointingHandCursor);
    // Clicks on this label are caught in eventFilter and run the Form1.Label1 command.
    Label1->installEventFilter(this);
    setRow->addWidget(RzStatusPane2, 1);
    setRow->addWidget(Label1);
    RzStatusPane3 = pane("RzStatusPane3", 0);
    RzStatusBar1->addWidget(RzClockStatus1);
    RzStatusBar1->addWidget(RzStatusPane1);
    RzStatusBar1->addWidget(setPane);
    RzStatusBar1->addWidget(RzStatusPane3, 1);
    setStatusBar(RzStatusBar1);

    auto tick = [this] {
        RzClockStatus1->setText(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    };
    // Called once now, so the clock pane is not blank during the first second.
    tick();
    clock_.setInterval(1000);
    connect(&clock_, &QTimer::timeout, this, tick);
    clock_.start();
}

CommandEnv TForm1::env() {
    // Pointers to this window's members, valid for as long as the window lives.
    return CommandEnv{&dm_, &messages_, host_, this, &trees_};
}

CommandRegistry::Result TForm1::runCommand(const QString& name) {
    return registry_.run(name, env());
}

// Runs on every registry listener notification. The menu actions and toolbar buttons are enabled
// by their command names, and each page directly under the stack updates itself.
void TForm1::updateEnabled() {
    enableByCommand(MainMenu1->findChildren<QAction*>(), registry_);
    enableByCommand(AdvPanel1->findChildren<QToolButton*>(), registry_);
    for (MenuPage* p : Pages->findChildren<MenuPage*>(Qt::FindDirectChildrenOnly))
        p->updateEnabled();
    F_Often1->updateEnabled();
}

// Returns false when the login does not succeed, and then none of the set's details, the
// backup-folder sweep or the backup timer are set up. The backup timer reads the F_Bf settings,
// which default to off and 0.
bool TForm1::FormCreate() {
    if (!login()) return false;
    updateStatusPanes();
    loadAccountSetDetails();
    Backup::sweepBackupFolder();
    Timer1->configure(SysSetup::readBool(QStringLiteral("F_Bf"), QStringLiteral("CheckBox1"), false),
                      SysSetup::readInteger(QStringLiteral("F_Bf"), QStringLiteral("AdvEdit3"), 0));
    return true;
}

void TForm1::FormShow() {
    // showEvent runs again each time the window is shown, for example after being restored. shown_
    // limits this work to the first show.
    if (shown_) return;
    shown_ = true;
    // The click goes through the button's connection, so the purchase page is shown and its button
    // checked.
    AdvShapeButton10->click();
    // The reminder defaults to on when the setting has never been saved.
    if (SysSetup::readBool(QStringLiteral("F_Remind"), QStringLiteral("CheckBox1"), true)) Timer2->start();
    ShowShortcuts();
    Timer_jrtx->start();
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    FormShow();
    FormResize();
}

void TForm1::loadAccountSetDetails() {
    // The parameters and the company are read inside guarded, which reports a failure under the
    // system-info title instead of letting it escape.
    guarded(messages_, Messages::SystemInfo(), [&] {
        loadParameters(dm_);
        loadCompany(dm_);
    });
}

void TForm1::updateStatusPanes() {
    RzStatusPane1->setText(QStringLiteral("当前操作员：") + dm_.context().OperatorName);
    RzStatusPane2->setText(QStringLiteral("当前账套：") + dm_.context().CurrentDBName);
}

void TForm1::showPage(int index) {
    // Out-of-range indexes are ignored. This also keeps the seven-entry button array below within
    // bounds when the stack holds seven pages.
    if (index < 0 || index >= Pages->count()) return;
    Pages->setCurrentIndex(index);
    QToolButton* const buttons[] = {AdvShapeButton10, AdvShapeButton11, AdvShapeButton12, AdvShapeButton13,
                                    AdvShapeButton14, AdvShapeButton15, AdvShapeButton9};
    buttons[index]->setChecked(true);
    FormResize();
}

int TForm1::currentPage() const {
    return Pages->currentIndex();
}

// Lays out the pages' panels by hand in the stack's current size. Worked example: with w=1000, p1
// 400 wide and p2 200 wide, p1 goes to x=500-200-100=200 and p2 to x=1000-200-2=798.
void TForm1::FormResize() {
    const int w = Pages->width();
    const int h = Pages->height();
    // Purchase page: the buttons centred in the room the links leave.
    QFrame* p1 = F_Purchase1->RzPanel1;
    QFrame* p2 = F_Purchase1->RzPanel2;
    p1->move(w / 2 - p1->width() / 2 - p2->width() / 2, 40);
    p2->move(w - p2->width() - 2, 40);
    // The link panel is as tall as its contents or p1, whichever is taller, but no taller than
    // h-60. It is never limited below 120. With h=500 the limit is 440; with h=150 it is 120.
    p2->setFixedHeight(std::min(std::max(p2->sizeHint().height(), p1->height()), std::max(120, h - 60)));
    // Sales and stock pages sit where the purchase page's panels sit.
    for (MenuPage* page : std::initializer_list<MenuPage*>{F_Sale1, F_KC1}) {
        // As wide as the purchase page's panel, so that the same place centres it too.
        page->RzPanel1->resize(std::max(page->RzPanel1->sizeHint().width(), p1->width()),
                               page->RzPanel1->sizeHint().height());
        page->RzPanel1->move(p1->pos());
        if (page->RzPanel2) {
            page->RzPanel2->move(p2->pos());
            page->RzPanel2->setFixedHeight(
                std::min(std::max(page->RzPanel2->sizeHint().height(), p1->height()), std::max(120, h - 60)));
        }
    }
    // Money page centred; the settings page under it, ten pixels lower.
    F_Money1->RzPanel1->move(w / 2 - F_Money1->RzPanel1->width() / 2, p1->y());
    F_Setup1->RzPanel1->move(w / 2 - F_Setup1->RzPanel1->width() / 2, p1->y() + 10);
    // The repair page keeps its place in the middle of the page.
    F_wx1->RzPanel1->move(std::max(0, w / 2 - F_wx1->RzPanel1->width() / 2), 60);
}

void TForm1::ShowShortcuts() {
    // A read failure is reported, and the shortcut buttons then stay as they were.
    guarded(messages_, Messages::SystemInfo(), [&] { F_Often1->ShowShortcuts(Often::shortcuts(dm_.db())); });
}

void TForm1::ShowRecentOps() {
    guarded(messages_, Messages::SystemInfo(),
            [&] { F_Often1->ShowRecentOps(Often::recentOperations(dm_.db())); });
}

void TForm1::ClearOftenButtons(int tag) {
    F_Often1->ClearOftenButtons(tag);
}

void TForm1::clearRecentOperations() {
    // Nothing is cleared without confirmation. The recent buttons are removed only after the
    // database clear succeeds, so a failed clear leaves what is shown in step with what is stored.
    if (!messages_.question(Messages::SystemPrompt(), QStringLiteral("确认要清除掉所有的操作吗?"))) return;
    if (!guarded(messages_, Messages::SaveFailed(), [&] {
            WaitCursor wait;
            Often::clearRecentOperations(dm_.db());
        }))
        return;
    ClearOftenButtons(TF_Often::RecentTag);
}

// The current shortcuts are read first, and a read failure returns before any dialog opens.
void TForm1::customizeShortcuts() {
    std::vector<OftenEntry> current;
    if (!guarded(messages_, Messages::SystemInfo(), [&] {
            WaitCursor wait;
            current = Often::shortcuts(dm_.db());
        }))
        return;
    WaitCursor wait;
    // The connection handle is captured by value, so the save uses the database open when the
    // dialog was created. Per the dialog's contract, a failed save throws DbError.
    const QSqlDatabase db = dm_.db();
    TF_Often_Custom dialog(
        current, messages_,
        [db](const std::vector<OftenEntry>& entries) { Often::saveShortcuts(db, entries); },
        [this] {
            ClearOftenButtons(TF_Often::ShortcutTag);
            ShowShortcuts();
        },
        this);
    // The wait cursor covers only the dialog's construction and is restored before the modal loop,
    // so the operator works with a normal cursor.
    wait.restore();
    runModal(dialog);
}

void TForm1::changeOperator() {
    if (!host_->closeAll()) return; // a form kept itself open
    // A refused or failed login leaves no operator, so the program ends instead of carrying on
    // with the old one.
    if (!login()) {
        endProgram();
        return;
    }
    updateStatusPanes();
}

// Flow: close the forms, choose a set, connect, then log in to the new set. If the connection or
// the login fails, the window reconnects to the set that was open before. If even that
// reconnection fails, the program ends.
void TForm1::switchAccountSet() {
    if (!host_->closeAll()) return; // a form kept itself open
    std::optional<RegistryRow> chosen;
    try {
        chosen = chooseAccountSet();
    } catch (const DbError& e) {
        messages_.information(Messages::SystemInfo(), QStringLiteral("打开系统错误：") + e.message());
        endProgram();
        return;
    }
    if (!chosen) return; // the open set stays open
    // Copied before connecting, because connecting to the chosen set changes the context these
    // values are read from.
    const QString oldPath = dm_.context().CurrentDBPath;
    const QString oldName = dm_.context().CurrentDBName;
    auto backToOld = [&] {
        if (!dm_.connectOrReport(oldPath, oldName, messages_)) {
            endProgram();
            return;
        }
        updateStatusPanes();
    };
    if (!dm_.connectOrReport(chosen->DB_Path, chosen->DB_Name, messages_)) {
        backToOld();
        return;
    }
    // The new set gets its own login: schema, rights, trees and warehouses.
    if (!login()) {
        backToOld();
        return;
    }
    loadAccountSetDetails();
    updateStatusPanes();
    ClearOftenButtons(TF_Often::ShortcutTag);
    ShowShortcuts();
    // Recent operations are shown only on the shortcut page, so they are reloaded only when that
    // page is the one in view.
    if (currentPage() == PageOften) {
        ClearOftenButtons(TF_Often::RecentTag);
        ShowRecentOps();
    }
}

void TForm1::openHelp() {
    const QString file = ProgramFolder::file(AppInfo::HelpFile);
    // A missing help file does nothing, with no message.
    if (!QFileInfo::exists(file)) return;
    QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

namespace {
// Shared by all windows in the process. While it is set, the reminder and the festival greeting
// are skipped.
bool timedWindowsHeld_ = false;
}

void TForm1::holdTimedWindows(bool hold) {
    timedWindowsHeld_ = hold;
}

bool TForm1::timedWindowsHeld() {
    return timedWindowsHeld_;
}

void TForm1::Timer2Timer() {
    Timer2->stop();
    // Both timers are single-shot and not restarted, so a window skipped while held does not
    // appear later.
    if (timedWindowsHeld_) return;
    registry_.open(QStringLiteral("TF_Remind"), env());
}

void TForm1::Timer_jrtxTimer() {
    Timer_jrtx->stop();
    if (timedWindowsHeld_) return;
    if (festivalGreeting) festivalGreeting();
}

void TForm1::Timer1Timer() {
    registry_.open(QStringLiteral("AutoBackup"), env());
}

// The steps run in order: confirm, close the hosted forms, offer a backup, write the log, stop the
// timers. Any refusal before the log leaves the window open, and nothing after that point is run.
void TForm1::closeEvent(QCloseEvent* event) {
    // Set by endProgram and at the end of a confirmed close, so a second close request goes
    // through without asking again.
    if (leaving_) {
        event->accept();
        return;
    }
    if (!messages_.question(Messages::SystemPrompt(), QStringLiteral("是否要退出该系统?"))) {
        event->ignore();
        return;
    }
    // The docked forms close as they would by hand (layouts saved, scratch
    // rows gone); one that keeps itself open keeps the program running.
    if (!host_->closeAll()) {
        event->ignore();
        return;
    }
    // The backup is offered only to an operator who may back up.
    if (SysSetup::readBool(QStringLiteral("F_Bf"), QStringLiteral("CheckBox2"), false) &&
        rightAllowed(dm_.context(), serBackup))
        registry_.open(QStringLiteral("TF_AutoBf"), env());
    // A failure to write the log is reported but does not stop the program from closing.
    guarded(messages_, Messages::SaveFailed(), [&] { dm_.WriteLog(QStringLiteral("退出程序")); });
    leaving_ = true;
    // The timers are stopped so that no backup, reminder or greeting opens while the program shuts
    // down.
    Timer1->configure(false, 0);
    Timer2->stop();
    Timer_jrtx->stop();
    event->accept();
}

// Returns true when the key was used. On the navigation tab, Esc closes the window and F-keys run
// the matching toolbar button; for example, F3 runs Form1.AdvShapeButton3. Keys with no button,
// such as F5, are passed on.
bool TForm1::handleKey(QKeyEvent* event) {
    const int key = event->key();
    const bool functionKey = key >= Qt::Key_F1 && key <= Qt::Key_F9;
    if (AdvPageControl1->currentIndex() == 0) {
        if (key == Qt::Key_Escape) {
            close();
            return true;
        }
        // The function keys run the toolbar buttons that name them.
        for (QToolButton* b : AdvPanel1->findChildren<QToolButton*>()) {
            const int buttonKey = b->property("key").toInt();
            if (buttonKey == 0 || buttonKey != key) continue;
            runCommand(b->property("command").toString());
            return true;
        }
        return false;
    }
    // On a form tab, only Esc and F1 to F9 go to the active hosted form; other keys continue
    // normally.
    if (key != Qt::Key_Escape && !functionKey) return false;
    // QPointer becomes null if FormKeyDown deletes the form, so the check after the call does not
    // touch a deleted object.
    QPointer<HostedForm> form = host_->activeForm();
    if (!form) return false;
    form->FormKeyDown(event);
    // A form that closed itself takes the key with it.
    return !form || !form->hostTab();
}

// Because the filter is installed on the whole application, it sees a key press once at the focus
// widget and again at each parent the key travels up to.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        // The window sees every key of its own first, once: at the widget the
        // key is delivered to before it travels up to the parents.
        QWidget* first = QApplication::focusWidget() ? QApplication::focusWidget() : w->window();
        auto* key = static_cast<QKeyEvent*>(event);
        // A key that is passed on travels up to the parents; when its handler
        // moved the focus (a dialog opened and closed), a parent may now be
        // the focus: the same key on its way up is not handled twice.
        const bool passedOn = key == lastKey_ && key->timestamp() == lastKeyTime_ && lastKeyTarget_ &&
                              w != lastKeyTarget_ && w->isAncestorOf(lastKeyTarget_);
        // Keys aimed at other top-level windows, such as dialogs, are left alone.
        if (w == first && w->window() == this && !passedOn) {
            lastKey_ = key;
            lastKeyTime_ = key->timestamp();
            lastKeyTarget_ = w;
            return handleKey(key);
        }
    }
    // Every mouse release on the label is consumed, but only the left button runs the account-set
    // command.
    if (watched == Label1 && event->type() == QEvent::MouseButtonRelease) {
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            runCommand(QStringLiteral("Form1.Label1"));
        return true;
    }
    if (watched == Pages && event->type() == QEvent::Resize) FormResize();
    return QMainWindow::eventFilter(watched, event);
}
