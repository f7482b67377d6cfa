/*
 * Keeps the program's commands in the order they were added, with an index by name, and keeps the
 * openers by target name. Opening a target depends on how it is hosted. run() looks up the
 * command, follows its runs chain, tests the right and writes the recent-operations row under a
 * wait cursor. It then opens the target inside runGuarded, so a throw is shown to the operator and
 * not passed on. Every change to commands or openers calls each listener, so menus and buttons can
 * refresh.
 */
#include "commandregistry.h"
#include "waitcursor.h"

#include "guarded.h"
#include "hostedform.h"
#include "messages.h"
#include "modal.h"
#include "often.h"
#include "rights.h"
#include "tdm.h"

#include <QApplication>
#include <QPointer>
#include <QVBoxLayout>

namespace {
// The dialog of a tab form shown as a dialog: closing it (Esc, its close
// button) closes the form, which may keep itself, and the dialog, open.
class FormDialog : public QDialog {
public:
    using QDialog::QDialog;
    // Guarded pointer: a form that is deleted while the dialog is open reads as null here and in
    // openTarget.
    QPointer<HostedForm> form;
    void reject() override {
        // A form whose close() returns false keeps the dialog open.
        if (form && !form->close()) return;
        QDialog::reject();
    }
};
} // namespace

CommandRegistry& CommandRegistry::instance() {
    // A function-local static: it is created on the first call and is the same object for every
    // caller.
    static CommandRegistry registry;
    return registry;
}

void CommandRegistry::add(const Command& command) {
    // A name that is already present is replaced in place. It keeps its position in commands() and
    // its index entry, and no duplicate is appended.
    auto it = index_.find(command.name);
    if (it != index_.end()) {
        commands_[it->second] = command;
    } else {
        index_.emplace(command.name, commands_.size());
        commands_.push_back(command);
    }
    changed();
}

const Command* CommandRegistry::find(const QString& name) const {
    auto it = index_.find(name);
    // The pointer points into commands_. It stays valid only until the next add that appends, or
    // the next clear.
    return it == index_.end() ? nullptr : &commands_[it->second];
}

std::vector<const Command*> CommandRegistry::commands() const {
    std::vector<const Command*> out;
    for (const Command& c : commands_)
        out.push_back(&c);
    return out;
}

void CommandRegistry::registerDocked(const QString& target, DockedFactory create) {
    // Replaces any earlier opener of the same target, whatever its hosting was. The same holds for
    // the other two register calls.
    openers_[target] = Opener{Hosting::Docked, std::move(create), {}, {}};
    changed();
}

void CommandRegistry::registerModal(const QString& target, ModalFactory create) {
    openers_[target] = Opener{Hosting::Modal, {}, std::move(create), {}};
    changed();
}

void CommandRegistry::registerAction(const QString& target, Action action) {
    openers_[target] = Opener{Hosting::Action, {}, {}, std::move(action)};
    changed();
}

void CommandRegistry::unregister(const QString& target) {
    openers_.erase(target);
    changed();
}

bool CommandRegistry::hasOpener(const QString& target) const {
    return openers_.count(target) != 0;
}

void CommandRegistry::clear() {
    commands_.clear();
    index_.clear();
    openers_.clear();
    changed();
}

int CommandRegistry::addListener(std::function<void()> listener) {
    // Ids start at 1 and only grow, so an id that has been removed is never handed out again.
    listeners_.emplace_back(++nextListener_, std::move(listener));
    return nextListener_;
}

void CommandRegistry::removeListener(int id) {
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

void CommandRegistry::changed() {
    // A listener that adds or removes listeners does not disturb this round. A listener removed
    // during the round is still called in it.
    const auto listeners = listeners_; // a listener may remove itself
    for (const auto& l : listeners)
        l.second();
}

// Follows `runs` to the command that does the work (at most a few steps; a
// loop resolves to nothing).
const Command* CommandRegistry::resolve(const QString& name) const {
    const Command* c = find(name);
    // Each hop looks up the next name. At depth 9 the walk gives up, so at most nine hops are
    // followed. A loop such as A runs B and B runs A comes back as null, and so does a name in the
    // chain that is missing.
    for (int depth = 0; c && !c->runs.isEmpty(); ++depth) {
        if (depth > 8) return nullptr;
        c = find(c->runs);
    }
    return c;
}

bool CommandRegistry::isEnabled(const QString& name) const {
    const Command* c = resolve(name);
    // Decided by the command the chain ends at: a menu item that runs a page button is enabled
    // when the button's target has an opener.
    return c && hasOpener(c->target);
}

CommandRegistry::Result CommandRegistry::run(const QString& name, const CommandEnv& env) const {
    // Unknown only when the name itself is missing. A broken or looping runs chain gives Disabled.
    if (!find(name)) return Result::Unknown;
    const Command* c = resolve(name);
    if (!c || !hasOpener(c->target)) return Result::Disabled;
    // The right tested is the resolved command's right, not the named command's right.
    if (c->right && !HasRight(env.dm->context(), *c->right, *env.messages)) return Result::Refused;
    const bool ran = runGuarded(env, [&] {
        {
            // The wait cursor ends with this inner block. The recent row is written before the
            // target opens, so it stays recorded even when opening throws.
            WaitCursor wait;
            if (c->recent)
                Often::AddOften(env.dm->db(), c->recent->form, c->recent->sender, c->recent->caption);
        }
        openTarget(c, c->target, env);
    });
    // Ran also covers an openTarget that returned false, for example with no host or a null form,
    // because only a throw counts as Failed.
    return ran ? Result::Ran : Result::Failed;
}

bool CommandRegistry::open(const QString& target, const CommandEnv& env) const {
    if (!hasOpener(target)) return false;
    bool opened = false;
    // False both when openTarget returned false and when the work threw.
    runGuarded(env, [&] { opened = openTarget(nullptr, target, env); });
    return opened;
}

bool CommandRegistry::runGuarded(const CommandEnv& env, const std::function<void()>& work) {
    // Without message boxes nothing is caught: whatever the work throws reaches the caller, and
    // the result is always true.
    if (!env.messages) {
        work();
        return true;
    }
    return guarded(*env.messages, Messages::SystemInfo(), work);
}

bool CommandRegistry::openTarget(const Command* command, const QString& target, const CommandEnv& env) const {
    // at() throws for a target with no opener. Both callers test hasOpener first.
    const Opener& o = openers_.at(target);
    switch (o.hosting) {
    case Hosting::Docked: {
        // Applies only when a command asks for a dialog. A docked opener reached through open()
        // has no command, so it always goes to the host.
        if (command && command->hosting == Hosting::Modal) {
            // A tab form that this command shows as a dialog of its own.
            WaitCursor wait;
            FormDialog dialog(env.window);
            HostedForm* form = o.docked(env);
            // A null form returns before anything is shown. The empty dialog on the stack is freed
            // as the function returns.
            if (!form) return false;
            dialog.setObjectName(form->objectName());
            dialog.setWindowTitle(form->windowTitle());
            auto* layout = new QVBoxLayout(&dialog);
            layout->setContentsMargins(0, 0, 0, 0);
            // Reparented into the stack dialog, so the form is destroyed together with the dialog
            // at the end of this block.
            form->setParent(&dialog);
            layout->addWidget(form);
            // Never smaller than 900 by 600, so a form 700 by 800 opens at 900 by 800.
            dialog.resize(form->size().expandedTo(QSize(900, 600)));
            // A form that closes itself, for example after saving, ends the modal loop with
            // accept.
            QObject::connect(form, &HostedForm::formClosed, &dialog, &QDialog::accept);
            dialog.form = form;
            // The normal cursor is back before the modal loop, so the operator does not work under
            // the hourglass.
            wait.restore();
            runModal(dialog);
            // A dialog ended otherwise than by closing still closes its form,
            // which saves its layouts.
            if (dialog.form) dialog.form->close();
            return true;
        }
        if (!env.host) return false;
        WaitCursor wait;
        // The tab's name falls back to the target name when the command gives none or there is no
        // command.
        const QString formName = command && !command->formName.isEmpty() ? command->formName : target;
        env.host->OpenDockedForm(
            formName, [&] { return o.docked(env); }, command && command->centred);
        return true;
    }
    case Hosting::Modal: {
        WaitCursor wait;
        // The dialog is built under the hourglass. A null dialog is not shown but still counts as
        // opened.
        std::unique_ptr<QDialog> dialog = o.modal(env);
        wait.restore();
        if (dialog) runModal(*dialog);
        return true;
    }
    case Hosting::Action:
        // Actions run straight away, with no wait cursor.
        o.action(env);
        return true;
    }
    // Reached only by a Hosting value outside the three cases.
    return false;
}
