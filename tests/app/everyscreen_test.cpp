#include "TForm1.h"
#include "commandregistry.h"
#include "messages.h"
#include "modal.h"
#include "openers.h"
#include "shellcommands.h"
#include "testsupport.h"

#include <QApplication>
#include <QDialog>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

// Every function the main window offers opens and closes on a new account
// set without an error: a docked form opens as its tab and closes again, a
// dialog is built and closed as soon as it would show. The shell's own
// actions (change of operator, exit, help, account switch) and the automatic
// backup are left out: they end the session or start work of their own.
TEST(EveryScreen, OpensAndClosesOnANewAccountSetWithoutAnError) {
    QApplication::setQuitOnLastWindowClosed(false);
    TestAccountSet set;
    ScriptedMessages messages;
    CommandRegistry registry;
    registerShellCommands(registry);
    registerOpeners(registry);
    auto form = std::make_unique<TForm1>(set.dm(), messages, registry);
    form->festivalGreeting = [] {};
    QStringList shown;
    const ModalHandler previous = setModalHandler([&shown](QDialog& dialog) {
        shown << dialog.windowTitle();
        return int(QDialog::Rejected);
    });
    const QStringList leftOut{ShellTargets::ChangeOperator, ShellTargets::Exit, ShellTargets::Help,
                              ShellTargets::SwitchAccountSet, QStringLiteral("AutoBackup")};
    int opened = 0;
    for (const Command* c : registry.commands()) {
        if (!registry.isEnabled(c->name) || leftOut.contains(c->target) || !c->runs.isEmpty()) continue;
        const std::size_t errorsBefore = messages.log.size();
        const CommandRegistry::Result r = form->runCommand(c->name);
        EXPECT_NE(r, CommandRegistry::Result::Failed) << c->name.toStdString() << " " << c->target.toStdString();
        for (std::size_t i = errorsBefore; i < messages.log.size(); ++i)
            EXPECT_NE(messages.log[i].kind, "error")
                << c->name.toStdString() << ": " << messages.log[i].text.toStdString();
        ++opened;
        // Close what opened, answering Yes to any question on the way.
        for (int i = form->AdvPageControl1->count() - 1; i > 0; --i) {
            messages.answer(true);
            Q_EMIT form->AdvPageControl1->tabCloseRequested(i);
        }
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    setModalHandler(previous);
    EXPECT_GT(opened, 40);
    form.reset();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
