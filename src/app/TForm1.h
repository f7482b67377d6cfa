#pragma once

#include "categorytree.h"
#include "commandregistry.h"
#include "registry.h"

#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <optional>

class BackupTimer;
class MenuPage;
class QLabel;
class QMenuBar;
class QStackedWidget;
class QStatusBar;
class QTabWidget;
class QToolButton;
class TabHost;
class TF_Often;
class TF_Purchase;
class TF_Sale;
class TF_wx;
class TF_KC;
class TF_Money;
class TF_Setup;
class TDM;
class Messages;

// The main window: toolbar, navigation tab with the menu pages, closable
// tabs of module forms, main menu, status bar, keys and timers. Every
// function is reached through a command of the registry.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    TForm1(TDM& dm, Messages& messages, CommandRegistry& registry, QWidget* parent = nullptr);
    ~TForm1() override;

    // --- Replaceable steps (the program's own by default; tests set their own).
    // Shows the login of the open account set; true after a successful login.
    std::function<bool()> login;
    // The chooser of the account-set switch; nullopt when cancelled. Throws
    // DbError when the registry cannot be read.
    std::function<std::optional<RegistryRow>()> chooseAccountSet;
    // Ends the program at once (after a login was left).
    std::function<void()> endProgram;
    // The festival greeting of the five-second timer.
    std::function<void()> festivalGreeting;

    // Start-up once the data module is connected: the login, the status
    // panes, parameters and company details, the backup timer. False when
    // the login was left (the program must end).
    bool FormCreate();
    // The part of the start-up that happens when the window shows: purchase
    // page in front, reminder and greeting timers, shortcut buttons.
    void FormShow();

    // --- Commands
    CommandEnv env();
    CommandRegistry::Result runCommand(const QString& name);
    TabHost* host() const { return host_; }
    CategoryTrees& trees() { return trees_; }

    // --- Shortcuts page
    void ShowShortcuts();
    void ShowRecentOps();
    void ClearOftenButtons(int tag);
    void customizeShortcuts();
    void clearRecentOperations();

    // --- Shell actions
    // F7: closes the tabs (each form may keep itself open, which stops the
    // change), then the login.
    void changeOperator();
    // "点击更换账套": closes the tabs as F7 does, chooses a set, logs in to it.
    void switchAccountSet();
    void openHelp();

    // Navigation: brings the page of that index (0 purchase … 5 settings,
    // 6 shortcuts) to the front.
    void showPage(int index);
    int currentPage() const;
    void FormResize();
    void updateStatusPanes();
    void updateEnabled();

    // Timers. Each runs as configured; the windows they open by themselves
    // (the reminders, the festival greeting) open only while the program's
    // timed windows are not held. The automatic backup shows nothing.
    void Timer2Timer();
    void Timer_jrtxTimer();
    void Timer1Timer();
    BackupTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;
    QTimer* Timer_jrtx = nullptr;
    // A program that drives the window by script (the tests) holds the timed
    // windows, so that no timer opens one in the middle of its script while a
    // slow machine lets a second go by; the timers themselves still start,
    // stop and fire. Process-wide; released by default.
    static void holdTimedWindows(bool hold);
    static bool timedWindowsHeld();

    // Controls
    QWidget* AdvPanel1 = nullptr; // toolbar
    QToolButton* AdvShapeButton2 = nullptr;
    QToolButton* AdvShapeButton3 = nullptr;
    QToolButton* AdvShapeButton4 = nullptr;
    QToolButton* AdvShapeButton6 = nullptr;
    QToolButton* AdvShapeButton7 = nullptr;
    QToolButton* AdvShapeButton16 = nullptr;
    QTabWidget* AdvPageControl1 = nullptr;
    QWidget* AdvTabSheet1 = nullptr;
    QWidget* AdvPanel2 = nullptr; // navigation column
    QToolButton* AdvShapeButton10 = nullptr;
    QToolButton* AdvShapeButton11 = nullptr;
    QToolButton* AdvShapeButton12 = nullptr;
    QToolButton* AdvShapeButton13 = nullptr;
    QToolButton* AdvShapeButton14 = nullptr;
    QToolButton* AdvShapeButton15 = nullptr;
    QToolButton* AdvShapeButton9 = nullptr; // shortcuts page, hidden
    QStackedWidget* Pages = nullptr;
    TF_Purchase* F_Purchase1 = nullptr;
    TF_Sale* F_Sale1 = nullptr;
    TF_wx* F_wx1 = nullptr;
    TF_KC* F_KC1 = nullptr;
    TF_Money* F_Money1 = nullptr;
    TF_Setup* F_Setup1 = nullptr;
    TF_Often* F_Often1 = nullptr;
    QStatusBar* RzStatusBar1 = nullptr;
    QLabel* RzClockStatus1 = nullptr;
    QLabel* RzStatusPane1 = nullptr;
    QLabel* RzStatusPane2 = nullptr;
    QLabel* RzStatusPane3 = nullptr;
    QLabel* Label1 = nullptr; // "点击更换账套"
    QMenuBar* MainMenu1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildToolbar();
    void buildNavigation();
    void buildMenus();
    void buildStatusBar();
    void registerShellActions();
    void loadAccountSetDetails();
    bool handleKey(QKeyEvent* event);

    TDM& dm_;
    Messages& messages_;
    CommandRegistry& registry_;
    TabHost* host_ = nullptr;
    CategoryTrees trees_;
    QTimer clock_;
    bool shown_ = false;
    bool leaving_ = false; // the program ends without asking
    int listenerId_ = 0;
    // The key event the window handled last, so that it is handled once.
    const QKeyEvent* lastKey_ = nullptr;
    quint64 lastKeyTime_ = 0;
    QPointer<QWidget> lastKeyTarget_;
};
