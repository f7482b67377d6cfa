#pragma once

#include "rightstable.h"

#include <QDialog>
#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class FormHost;
class HostedForm;
struct CategoryTrees;
class Messages;
class QWidget;
class TDM;

// What a command needs to run: the data module, the message boxes, the
// host of docked forms and the window that owns modal dialogs.
struct CommandEnv {
    TDM* dm = nullptr;
    Messages* messages = nullptr;
    FormHost* host = nullptr;
    QWidget* window = nullptr;
    // The vehicle-model and customer-type trees loaded at login, which forms
    // that show a tree copy.
    CategoryTrees* trees = nullptr;
};

// How the target of a command is shown.
enum class Hosting {
    Docked, // a closable tab of the main window, one per form name
    Modal,  // a dialog made, shown modally and freed
    Action, // anything else (the account-set switch, the help, the exit)
};

// The recent-operations row a command appends (Often: Form, Sender, Caption).
struct RecentEntry {
    QString form; // page code
    QString sender;
    QString caption;
};

// One command of the menus, the toolbar, the page buttons and links, and the
// replay of recent operations and shortcuts.
struct Command {
    QString name;    // "N19", "Purchase.AdvShapeButton1", "Form1.AdvShapeButton3"
    QString caption; // the menu item's or button's text
    std::optional<RightId> right;
    QString target;   // the opener that shows it: a form class ("TF_P_Purchase") or an action name
    QString formName; // docked forms: the tab's and form's name ("F_P_Purchase")
    Hosting hosting = Hosting::Modal;
    std::optional<RecentEntry> recent;
    bool centred = false; // docked document forms sit centred in their tab
    QString runs;         // runs that other command as it is (a menu item that clicks a page button)
};

// Every command by name, and the openers that later parts of the program
// register for the forms they build. A command whose opener is not
// registered is disabled: its menu item and buttons show greyed and running
// it does nothing.
class CommandRegistry {
public:
    using DockedFactory = std::function<HostedForm*(const CommandEnv&)>;
    using ModalFactory = std::function<std::unique_ptr<QDialog>(const CommandEnv&)>;
    using Action = std::function<void(const CommandEnv&)>;

    // The registry of the running program.
    static CommandRegistry& instance();

    void add(const Command& command);
    const Command* find(const QString& name) const;
    // Every command in the order added.
    std::vector<const Command*> commands() const;

    // Openers, by target name.
    void registerDocked(const QString& target, DockedFactory create);
    void registerModal(const QString& target, ModalFactory create);
    void registerAction(const QString& target, Action action);
    // A dialog made from the data module and the message boxes.
    template <class Dialog> void registerDialog(const QString& target) {
        registerModal(target, [](const CommandEnv& env) {
            return std::make_unique<Dialog>(*env.dm, *env.messages, env.window);
        });
    }
    void unregister(const QString& target);
    bool hasOpener(const QString& target) const;

    // True when running the command would open something.
    bool isEnabled(const QString& name) const;

    enum class Result {
        Ran,      // the target was opened or activated
        Refused,  // the rights test said no (the no-permission dialog was shown)
        Disabled, // no opener registered for the target
        Unknown,  // no such command
        Failed,   // opening it threw; the error was shown
    };
    // The common opener: rights test (stop on refusal), hourglass, the
    // recent-operations row, then the target (docked: open or activate;
    // modal: made with the hourglass, shown after it, freed).
    Result run(const QString& name, const CommandEnv& env) const;

    // The name under which a recent-operation or shortcut row is replayed.
    static QString replayName(const QString& form, const QString& sender) { return form + '.' + sender; }

    // Called after commands or openers change, so that menus and buttons
    // update. Returns an id for removeListener.
    int addListener(std::function<void()> listener);
    void removeListener(int id);

    // Opens a target directly, without a command (the reminders at start,
    // the exit backup). False when no opener is registered.
    bool open(const QString& target, const CommandEnv& env) const;

    void clear();

private:
    struct Opener {
        Hosting hosting = Hosting::Modal;
        DockedFactory docked;
        ModalFactory modal;
        Action action;
    };
    const Command* resolve(const QString& name) const;
    void changed();
    bool openTarget(const Command* command, const QString& target, const CommandEnv& env) const;
    // Runs `work`; what it throws is shown through env.messages.
    static bool runGuarded(const CommandEnv& env, const std::function<void()>& work);

    std::vector<Command> commands_;
    std::unordered_map<QString, std::size_t> index_;
    std::unordered_map<QString, Opener> openers_;
    std::vector<std::pair<int, std::function<void()>>> listeners_;
    int nextListener_ = 0;
};
