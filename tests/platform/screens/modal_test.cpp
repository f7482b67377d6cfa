#include "messages.h"
#include "modal.h"
#include "modals.h"

#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

// Runs `act` with the test's failures recorded instead of reported; returns
// the messages of the non-fatal ones (a fatal one fails the test).
template <class F> QStringList failuresOf(F act) {
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        act();
    }
    QStringList out;
    for (int i = 0; i < results.size(); ++i) {
        const ::testing::TestPartResult& r = results.GetTestPartResult(i);
        EXPECT_TRUE(r.nonfatally_failed()) << r.message();
        out << QString::fromUtf8(r.message());
    }
    return out;
}

// A shorter limit for the watchdog while it lives.
struct WatchdogLimit {
    explicit WatchdogLimit(int ms) : before(ModalWatchdog::instance().limitMs()) {
        ModalWatchdog::instance().setLimitMs(ms);
    }
    ~WatchdogLimit() { ModalWatchdog::instance().setLimitMs(before); }
    int before;
};

// A dialog nobody answers, run the program's way and as a message box: the
// watchdog closes it and fails the test instead of letting it hang.
TEST(ModalWatchdog, ClosesAModalLeftOpenAndFailsItsTest) {
    WatchdogLimit limit(300);
    ModalWatchdog& dog = ModalWatchdog::instance();
    struct Case {
        const char* title;
        std::function<bool()> run; // true when the window reported its refusal
    };
    QDialog dialog;
    dialog.setWindowTitle("无人应答");
    QtMessages messages;
    const Case cases[] = {
        {"无人应答", [&] { return runModal(dialog) == QDialog::Rejected; }},
        {"系统提示", [&] { return !messages.question("系统提示", "确认要删除吗?"); }},
    };
    for (const Case& c : cases) {
        const int before = dog.detections();
        bool refused = false;
        const auto failures = failuresOf([&] { refused = c.run(); });
        EXPECT_TRUE(refused) << c.title;
        ASSERT_EQ(failures.size(), 1) << c.title;
        EXPECT_TRUE(failures[0].contains(c.title)) << failures[0].toStdString();
        EXPECT_EQ(dog.detections(), before + 1);
        EXPECT_EQ(dog.detectedTitles().last(), c.title);
    }
    EXPECT_FALSE(dialog.isVisible());
}

// A dialog the script answers runs through its step; what the step typed is
// there afterwards, and a dialog it does not expect fails the test.
TEST(ModalScript, AnswersEachDialogByItsStepInOrder) {
    QDialog editor;
    editor.setWindowTitle("修改");
    auto* field = new QLineEdit(&editor);
    auto* ok = new QPushButton("确定", &editor);
    QObject::connect(ok, &QPushButton::clicked, &editor, &QDialog::accept);
    QtMessages messages;
    {
        ModalScript script;
        script
            .then<QDialog>([&](QDialog& d) {
                EXPECT_TRUE(d.isVisible());
                field->setText("新名称");
                ok->click();
            })
            .then<QMessageBox>([](QMessageBox& box) { box.button(QMessageBox::Yes)->click(); });
        EXPECT_EQ(runModal(editor), QDialog::Accepted);
        EXPECT_TRUE(messages.question("系统提示", "是否保存?"));
        EXPECT_EQ(script.titles(), (QStringList{"修改", "系统提示"}));
        const auto failures = failuresOf([&] { EXPECT_EQ(runModal(editor), QDialog::Rejected); });
        EXPECT_EQ(failures.size(), 1); // no step left for it
    }
    EXPECT_EQ(field->text(), "新名称");
    const auto failures = failuresOf([&] {
        ModalScript script;
        script.then([](QDialog&) {}); // leaves the dialog open
        EXPECT_EQ(runModal(editor), QDialog::Rejected);
        EXPECT_FALSE(editor.isVisible());
    });
    EXPECT_EQ(failures.size(), 1);
}

} // namespace
