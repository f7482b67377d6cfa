/*
 * Tests the report-design dialog. It takes a message sink, a parent and a callback that receives a
 * template file name. Each of its eleven buttons passes its own .rmf name to that callback, and
 * Esc rejects the dialog.
 */
#include "TF_Report.h"
#include "messages.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

TEST(ReportDialog, EachButtonDesignsItsTemplate) {
    ScriptedMessages messages;
    QStringList opened;
    // The lambda records every file the dialog asks to open, so the test can see which template
    // each button chose.
    TF_Report dlg(messages, nullptr, [&](const QString& file) { opened << file; });
    EXPECT_EQ(dlg.objectName(), "F_Report");
    EXPECT_EQ(dlg.windowTitle(), "报表设计");

    const struct {
        const char* button;
        const char* caption;
        const char* file;
    } cases[] = {
        {"Button1", "入库单", "rkd.rmf"},  {"Button2", "采购退货单", "thd.rmf"},
        {"Button3", "销售单", "xsd.rmf"},  {"Button4", "销售退货单", "xsthd.rmf"},
        {"Button5", "估价单", "gjd.rmf"},  {"Button6", "维修单", "wxd.rmf"},
        {"Button7", "调拨单", "dbd.rmf"},  {"Button8", "报损单", "bsd.rmf"},
        {"Button9", "报溢单", "byd.rmf"},  {"Button10", "付款单", "fkd.rmf"},
        {"Button11", "收款单", "skd.rmf"},
    };
    for (const auto& c : cases) {
        auto* b = dlg.findChild<QPushButton*>(c.button);
        ASSERT_NE(b, nullptr) << c.button;
        EXPECT_EQ(b->text(), QString::fromUtf8(c.caption));
        // Cleared before each click, so each button must request exactly one file and nothing
        // else.
        opened.clear();
        b->click();
        EXPECT_EQ(opened, QStringList{c.file}) << c.button;
    }
    // No button shows a message along the way.
    EXPECT_TRUE(messages.log.empty());
}

TEST(ReportDialog, EscCloses) {
    ScriptedMessages messages;
    TF_Report dlg(messages, nullptr, [](const QString&) {});
    dlg.show();
    dlg.buttons[0]->setFocus();
    // The key goes to the focused button. A push button does not handle Escape, so the key reaches
    // the dialog, which rejects.
    QTest::keyClick(dlg.buttons[0], Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
}
