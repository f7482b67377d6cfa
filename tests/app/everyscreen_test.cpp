#include "TF_KC_MX.h"
#include "TF_SelectItems.h"
#include "TF_SelectKh.h"
#include "TF_SelectSP.h"
#include "TForm1.h"
#include "commandregistry.h"
#include "hostedform.h"
#include "messages.h"
#include "modal.h"
#include "openers.h"
#include "pickers.h"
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
        EXPECT_NE(r, CommandRegistry::Result::Failed)
            << c->name.toStdString() << " " << c->target.toStdString();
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

// What a window may take on a 1366×768 screen: the screen less a task bar,
// and for the window's frame its title bar.
constexpr int kScreenWidth = 1366;
constexpr int kScreenHeight = 768;
constexpr int kTaskBar = 40;
constexpr int kTitleBar = 30;
constexpr int kRoomHeight = kScreenHeight - kTaskBar - kTitleBar;

// The size a window takes when it shows: the size it was given (else its
// size hint), never below its minimum.
QSize shownSize(const QWidget& w) {
    const QSize given = w.testAttribute(Qt::WA_Resized) ? w.size() : w.sizeHint();
    return given.expandedTo(w.minimumSizeHint()).expandedTo(w.minimumSize());
}

// Every function of the main window fits a 1366×768 screen: a dialog as it
// opens, a docked form within the maximized main window.
TEST(EveryScreen, FitsA1366By768Screen) {
    QApplication::setQuitOnLastWindowClosed(false);
    TestAccountSet set;
    ScriptedMessages messages;
    CommandRegistry registry;
    registerShellCommands(registry);
    registerOpeners(registry);
    auto form = std::make_unique<TForm1>(set.dm(), messages, registry);
    form->festivalGreeting = [] {};
    form->resize(kScreenWidth, kRoomHeight);
    form->show();
    QStringList tooLarge;
    const auto check = [&tooLarge](const QString& what, QSize size) {
        if (size.height() > kRoomHeight || size.width() > kScreenWidth)
            tooLarge << QStringLiteral("%1: %2×%3").arg(what).arg(size.width()).arg(size.height());
    };
    const ModalHandler previous = setModalHandler([&](QDialog& dialog) {
        check(dialog.windowTitle(), shownSize(dialog));
        return int(QDialog::Rejected);
    });
    const QStringList leftOut{ShellTargets::ChangeOperator, ShellTargets::Exit, ShellTargets::Help,
                              ShellTargets::SwitchAccountSet, QStringLiteral("AutoBackup")};
    for (const Command* c : registry.commands()) {
        if (!registry.isEnabled(c->name) || leftOut.contains(c->target) || !c->runs.isEmpty()) continue;
        form->runCommand(c->name);
        // A docked form has the tab page of the maximized main window.
        if (QWidget* page = form->AdvPageControl1->currentWidget();
            page && form->AdvPageControl1->currentIndex() > 0) {
            QApplication::processEvents();
            const QSize room = page->size();
            // A form centred in its tab keeps its own size; the others fill the tab.
            auto* hosted = page->findChild<HostedForm*>(QString(), Qt::FindDirectChildrenOnly);
            const QSize needed = !page->layout() && hosted
                                     ? hosted->size().expandedTo(hosted->minimumSizeHint())
                                     : page->minimumSizeHint().expandedTo(page->minimumSize());
            if (needed.height() > room.height() || needed.width() > room.width())
                tooLarge << QStringLiteral("%1: needs %2×%3 of %4×%5")
                                .arg(form->AdvPageControl1->tabText(form->AdvPageControl1->currentIndex()))
                                .arg(needed.width())
                                .arg(needed.height())
                                .arg(room.width())
                                .arg(room.height());
        }
        for (int i = form->AdvPageControl1->count() - 1; i > 0; --i) {
            messages.answer(true);
            Q_EMIT form->AdvPageControl1->tabCloseRequested(i);
        }
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    setModalHandler(previous);

    // Large windows that open from other screens.
    std::vector<std::unique_ptr<QWidget>> inner;
    inner.push_back(std::make_unique<TF_KC_MX>(set.dm(), messages, QStringLiteral("00001"),
                                               QStringLiteral("刹车片"), QStringLiteral("4")));
    Pickers::PartRequest request;
    request.mode = Pickers::PartRequest::Mode::RepairOrder;
    request.linesKey = set.dm().newLinesKey();
    inner.push_back(std::make_unique<TF_SelectSP>(set.dm(), messages, request));
    inner.push_back(std::make_unique<TF_SelectKh>(set.dm(), messages));
    inner.push_back(std::make_unique<TF_SelectItems>(set.dm(), messages, request.linesKey));
    for (const auto& w : inner)
        check(w->windowTitle(), shownSize(*w));
    EXPECT_TRUE(tooLarge.isEmpty()) << tooLarge.join('\n').toStdString();
    form.reset();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
