#pragma once

#include <QWidget>
#include <functional>

class DataGrid;
class FormHost;
class Messages;
class QKeyEvent;
class QTabWidget;

// A module screen that lives as a closable tab of the main window (a
// document, query, analysis or list form). Its objectName() is its form name
// ("F_P_Purchase"), the identity by which it is found; windowTitle() is the
// tab's caption.
//
// Closing it (tab button, double click on the tabs, its own exit button or
// Esc, all through close(); a change of operator or account set and the end
// of the program through TabHost::closeAll()) first asks FormCloseQuery(),
// then saves the layouts of its grids to "Grid.ini" under its name, runs
// FormClose() and frees the tab and the form.
class HostedForm : public QWidget {
    Q_OBJECT
public:
    explicit HostedForm(QWidget* parent = nullptr);
    ~HostedForm() override;

    // The tab that holds the form; nullptr while it is not hosted.
    QWidget* hostTab() const { return tab_; }
    FormHost* host() const { return host_; }

    // Asked before the form closes, whichever way it is closed; false keeps
    // it open (and stops a change of operator, of account set or the end of
    // the program). A form holding work not saved yet asks its own question
    // here, e.g. confirmDropUnsavedLines().
    virtual bool FormCloseQuery() { return true; }

    // Esc and F1 to F9 while the form's tab is active, before the focused
    // control gets them (the key is not consumed here).
    virtual void FormKeyDown(QKeyEvent* event);

    // Restores the layouts of every named DataGrid of the form from
    // "Grid.ini" (section = the form's name). Call at the end of the
    // constructor, once the grids exist.
    void restoreGridLayouts();
    void saveGridLayouts() const;

Q_SIGNALS:
    // The form has done its closing work.
    void formClosed();

protected:
    // Work of the form's own on closing (e.g. deleting its scratch rows).
    virtual void FormClose() {}
    void closeEvent(QCloseEvent* event) override;

    // The question of a form whose document lines are not saved yet
    // (caption "系统提示", default No): true when the operator lets them go.
    bool confirmDropUnsavedLines(Messages& messages) const;

private:
    friend class TabHost;
    FormHost* host_ = nullptr;
    QWidget* tab_ = nullptr;
    bool closing_ = false;
    bool closeAgreed_ = false; // FormCloseQuery() already said yes
};

// Hosts module forms as tabs of the main window's page control.
class FormHost {
public:
    virtual ~FormHost() = default;
    // Creates the form (with no parent).
    using Factory = std::function<HostedForm*()>;

    // Open or activate: when a form of that name is open its tab becomes the
    // active one; otherwise the form is made and placed in a new tab (centred
    // at its own size when `centred`, smaller where the tab is, else filling
    // the tab). Returns the form.
    virtual HostedForm* OpenDockedForm(const QString& formName, const Factory& create,
                                       bool centred = false) = 0;
    // True when a hosted form of exactly that name exists.
    virtual bool FindForm(const QString& formName) const = 0;
    virtual HostedForm* form(const QString& formName) const = 0;
    // Called by a hosted form while it closes: activates the tab to the left,
    // takes the form off its tab and frees the tab.
    virtual void CloseDockForm(HostedForm* form) = 0;

    // The host of the running program (the main window's).
    static FormHost* instance();
    static void setInstance(FormHost* host);
};

// The host over a QTabWidget whose first tab is the navigation tab.
class TabHost : public QObject, public FormHost {
    Q_OBJECT
public:
    explicit TabHost(QTabWidget* tabs);

    HostedForm* OpenDockedForm(const QString& formName, const Factory& create, bool centred = false) override;
    bool FindForm(const QString& formName) const override;
    HostedForm* form(const QString& formName) const override;
    void CloseDockForm(HostedForm* form) override;

    // Closes the form of the active tab unless it is the navigation tab.
    void TabClose();
    // Closes the form of the tab at `index` (its close button).
    void closeTab(int index);
    // The hosted forms, left to right.
    QList<HostedForm*> forms() const;
    // The form of the active tab, nullptr on the navigation tab.
    HostedForm* activeForm() const;
    // Asks every hosted form's FormCloseQuery(), left to right with its tab
    // in front; when all agree, closes them all and returns true. When one
    // refuses, none is closed and its tab stays in front.
    bool closeAll();

    QTabWidget* tabs() const { return tabs_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTabWidget* tabs_;
};

// Shows a tab form as a modal dialog of its own (a drill-down from another
// screen); closing either closes both, and the form is freed with the dialog.
void runFormAsDialog(HostedForm* form, QWidget* parent);
