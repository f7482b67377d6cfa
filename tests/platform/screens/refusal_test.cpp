/*
 * Checks that showRefusal shows a refusal's text as an information message captioned "系统信息" and
 * moves focus to the field it names, switching to that field's tab page. With no refusal, nothing
 * is shown. A refusal with no field, or with a field the form lacks, leaves focus on AdvEdit1 on
 * page 0. Each case builds a fresh TabbedForm and ScriptedMessages, so focus, page and message log
 * start the same every time.
 */
#include "messages.h"
#include "refusal.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A form with a field on each of two tab pages.
struct TabbedForm {
    TabbedForm() {
        auto* layout = new QVBoxLayout(&form);
        layout->addWidget(tabs);
        first->setObjectName("AdvEdit1");
        second->setObjectName("AdvEdit9");
        tabs->addTab(first, "基本信息");
        tabs->addTab(second, "其它信息");
        // The form is shown and AdvEdit1 given focus first, so the cases that must not move focus
        // have a known starting point to compare against.
        form.show();
        first->setFocus();
    }
    QWidget form;
    QTabWidget* tabs = new QTabWidget(&form);
    QLineEdit* first = new QLineEdit;
    QLineEdit* second = new QLineEdit;
};

TEST(Refusal, IsShownAndFocusesItsFieldOnWhicheverPageItIs) {
    struct Case {
        const char* why;
        Check refusal;
        bool shown;
        const char* focused;
        int page;
    };
    const Case cases[] = {
        {"no refusal", std::nullopt, false, "AdvEdit1", 0},
        {"field on another page", Refusal{"数量不能为零！", "AdvEdit9"}, true, "AdvEdit9", 1},
        {"no field", Refusal{"没有可以保存的明细！"}, true, "AdvEdit1", 0},
        {"unknown field", Refusal{"单价不能为负数！", "AdvEdit7"}, true, "AdvEdit1", 0},
    };
    for (const Case& c : cases) {
        TabbedForm f;
        ScriptedMessages messages;
        // The return value says whether a message was shown.
        EXPECT_EQ(showRefusal(messages, &f.form, c.refusal), c.shown) << c.why;
        if (c.shown) {
            ASSERT_EQ(messages.log.size(), 1u) << c.why;
            EXPECT_EQ(messages.log[0].kind, "information");
            EXPECT_EQ(messages.log[0].caption, "系统信息");
            EXPECT_EQ(messages.log[0].text, c.refusal->text);
        } else {
            EXPECT_TRUE(messages.log.empty()) << c.why;
        }
        ASSERT_TRUE(f.form.focusWidget()) << c.why;
        EXPECT_EQ(f.form.focusWidget()->objectName(), c.focused) << c.why;
        EXPECT_EQ(f.tabs->currentIndex(), c.page) << c.why;
    }
}

} // namespace
