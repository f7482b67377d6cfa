/*
 * Tests for TabHost, which hosts forms as tabs of a QTabWidget after a fixed first navigation tab.
 * Each form is opened by an exact name through a factory that runs only when no form of that name
 * is open. The tests cover reusing and activating an open form, which tab comes forward after a
 * close, per-tab close buttons, a factory that throws, saving grid layouts on close, and closeAll,
 * which asks every form before it closes any.
 */
#include "datagrid.h"
#include "hostedform.h"
#include "inifile.h"
#include "programfolder.h"

#include <QApplication>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <stdexcept>

// Lets gtest print QString values as quoted text in failure messages.
static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

class ListForm : public HostedForm {
public:
    explicit ListForm(const QString& caption, int* closings = nullptr) : closings_(closings) {
        setWindowTitle(caption);
        model.setColumnCount(2);
        model.setHorizontalHeaderLabels({"编号", "名称"});
        grid = new DataGrid(this);
        // Saved layouts are keyed by this object name plus the field name, such as
        // "DBGridEh1.Name".
        grid->setObjectName("DBGridEh1");
        grid->setFieldNames({"ID", "Name"});
        grid->setModel(&model);
        (new QVBoxLayout(this))->addWidget(grid);
    }
    QStandardItemModel model;
    DataGrid* grid;

protected:
    // Counts each close the host carries out, so tests can tell a real close from a refused one.
    void FormClose() override {
        if (closings_) ++*closings_;
    }

private:
    int* closings_;
};

struct HostFixture {
    HostFixture() {
        // The scratch home is set and ProgramFolder is reset here and again in the destructor, so
        // the Grid.ini written on close stays inside this test's temporary directory.
        qputenv("PARTSHOP_HOME", home.path().toLocal8Bit());
        ProgramFolder::reset();
        // Plays the navigation tab: it stays at index 0 and gets no close button.
        tabs.addTab(new QWidget, "功能导航窗口");
        host = new TabHost(&tabs);
        tabs.resize(900, 600);
        tabs.show();
    }
    ~HostFixture() {
        qunsetenv("PARTSHOP_HOME");
        ProgramFolder::reset();
    }
    HostedForm* open(const QString& name, const QString& caption, int* made = nullptr,
                     int* closings = nullptr) {
        // `made` counts how often the factory actually builds a form, which shows whether an open
        // form was reused.
        return host->OpenDockedForm(name, [=] {
            if (made) ++*made;
            return new ListForm(caption, closings);
        });
    }
    QStringList tabNames() const {
        QStringList out;
        for (int i = 0; i < tabs.count(); ++i)
            out << tabs.tabText(i);
        return out;
    }
    QTemporaryDir home;
    QTabWidget tabs;
    TabHost* host;
};

void settle() {
    // Closed tabs are freed by the event loop.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

TEST(TabHost, OpeningTheSameFormTwiceActivatesTheFirstTab) {
    HostFixture f;
    int made = 0;
    HostedForm* a = f.open("F_Part", "配件设置", &made);
    f.open("F_KC_Stock", "库存综合查询", &made);
    HostedForm* again = f.open("F_Part", "配件设置", &made);
    // The third open finds F_Part already open, so the factory does not run and its tab, index 1,
    // becomes current.
    EXPECT_EQ(a, again);
    EXPECT_EQ(made, 2);
    EXPECT_EQ(f.tabNames(), (QStringList{"功能导航窗口", "配件设置", "库存综合查询"}));
    EXPECT_EQ(f.tabs.currentIndex(), 1);
    EXPECT_TRUE(f.host->FindForm("F_Part"));
    EXPECT_FALSE(f.host->FindForm("f_part")); // names compare exactly

    // Closed and opened again: a fresh form.
    a->close();
    settle();
    // A closed form leaves the host only once the deferred delete has run.
    EXPECT_FALSE(f.host->FindForm("F_Part"));
    f.open("F_Part", "配件设置", &made);
    EXPECT_EQ(made, 3);
}

TEST(TabHost, ClosingATabActivatesTheTabToItsLeft) {
    HostFixture f;
    f.open("F_A", "A");
    f.open("F_B", "B");
    f.open("F_C", "C");
    // With C active, C goes and B, to its left, comes forward at index 2.
    f.host->TabClose(); // C is active
    settle();
    EXPECT_EQ(f.tabNames(), (QStringList{"功能导航窗口", "A", "B"}));
    EXPECT_EQ(f.tabs.currentIndex(), 2);
    f.tabs.setCurrentIndex(1);
    f.host->TabClose(); // the first hosted tab: the navigation tab comes forward
    settle();
    EXPECT_EQ(f.tabs.currentIndex(), 0);
    // On the navigation tab the gesture closes nothing.
    f.host->TabClose();
    settle();
    EXPECT_EQ(f.tabNames(), (QStringList{"功能导航窗口", "B"}));
}

TEST(TabHost, TheCloseButtonClosesItsOwnTabNotTheActiveOne) {
    HostFixture f;
    int closings = 0;
    f.open("F_A", "A", nullptr, &closings);
    f.open("F_B", "B");
    ASSERT_EQ(f.tabs.currentIndex(), 2);
    // Simulates a click on A's close button, which must close A even though B is the active tab.
    Q_EMIT f.tabs.tabCloseRequested(1); // the button on A while B is active
    settle();
    EXPECT_EQ(f.tabNames(), (QStringList{"功能导航窗口", "B"}));
    EXPECT_EQ(closings, 1);
    EXPECT_EQ(f.tabs.tabBar()->tabButton(0, QTabBar::RightSide), nullptr); // the navigation tab has none
}

TEST(TabHost, AFormThatFailsToBuildLeavesNoTab) {
    HostFixture f;
    // The exception reaches the caller and no tab is added, so only the navigation tab remains.
    EXPECT_THROW(f.host->OpenDockedForm("F_Bad", []() -> HostedForm* { throw std::runtime_error("broken"); }),
                 std::runtime_error);
    EXPECT_EQ(f.tabs.count(), 1);
}

TEST(TabHost, ClosingSavesTheGridLayoutsUnderTheFormName) {
    HostFixture f;
    auto* form = static_cast<ListForm*>(f.open("F_Part", "配件设置"));
    form->grid->setColumnWidth(1, 177);
    form->grid->setColumnHidden(0, true);
    form->close();
    settle();
    IniFile ini(IniFile::gridPath());
    // On close, each grid column is written under the form's name; for the hidden ID column only
    // the start and end of the value are pinned.
    EXPECT_EQ(ini.readString("F_Part", "DBGridEh1.Name"), "1,177,0,1,0,7,0");
    EXPECT_TRUE(ini.readString("F_Part", "DBGridEh1.ID").startsWith("0,"));
    EXPECT_TRUE(ini.readString("F_Part", "DBGridEh1.ID").endsWith(",0,0,0,7,0"));

    // Reopened, the form restores what it saved.
    auto* again = static_cast<ListForm*>(f.open("F_Part", "配件设置"));
    // The reopened form is newly built, so its layout comes only from the saved file.
    again->restoreGridLayouts();
    EXPECT_EQ(again->grid->columnWidth(1), 177);
    EXPECT_TRUE(again->grid->isColumnHidden(0));
}

TEST(TabHost, CloseAllClosesEveryHostedForm) {
    HostFixture f;
    int closings = 0;
    f.open("F_A", "A", nullptr, &closings);
    f.open("F_B", "B", nullptr, &closings);
    EXPECT_TRUE(f.host->closeAll());
    settle();
    EXPECT_EQ(closings, 2);
    EXPECT_EQ(f.tabs.count(), 1);
    EXPECT_EQ(f.host->activeForm(), nullptr);
}

// A form that keeps itself open while `keep` is set.
class KeepingForm : public ListForm {
public:
    KeepingForm(const QString& caption, int* closings, bool* keep)
        : ListForm(caption, closings), keep_(keep) {}
    // Returning false refuses every way of closing the form.
    bool FormCloseQuery() override { return !*keep_; }

private:
    bool* keep_;
};

TEST(TabHost, CloseAllAsksEveryFormFirstAndClosesNoneWhenOneRefuses) {
    HostFixture f;
    int closings = 0;
    bool keep = true;
    f.open("F_A", "A", nullptr, &closings);
    f.host->OpenDockedForm("F_B", [&] { return new KeepingForm("B", &closings, &keep); });
    f.open("F_C", "C", nullptr, &closings);
    // B refuses, so nothing closes, not even A, which had agreed: every form is asked before any
    // is closed.
    EXPECT_FALSE(f.host->closeAll());
    settle();
    EXPECT_EQ(closings, 0);
    EXPECT_EQ(f.tabNames(), (QStringList{"功能导航窗口", "A", "B", "C"}));
    // closeAll brings the refusing form to the front.
    EXPECT_EQ(f.host->activeForm()->objectName(), "F_B"); // the one that refused is in front
    // Its own ways of closing are refused too.
    Q_EMIT f.tabs.tabCloseRequested(2);
    f.host->TabClose();
    EXPECT_FALSE(f.host->form("F_B")->close());
    settle();
    EXPECT_EQ(f.tabs.count(), 4);

    // Once B agrees, a single closeAll closes all three forms and FormClose runs once for each.
    keep = false;
    EXPECT_TRUE(f.host->closeAll());
    settle();
    EXPECT_EQ(closings, 3);
    EXPECT_EQ(f.tabs.count(), 1);
}

} // namespace
