/*
 * Drives ReportDesigner as a user would: simulated drags and keys on its canvas, direct calls for
 * inserting tokens, objects and bands, then saving or closing. Results are checked by reloading
 * the saved file with loadFile, so every edit must survive a save. ScriptedMessages records each
 * message the designer raises and supplies the answer for questions, so tests check its log
 * instead of real boxes. Expected numbers come from the sample template plus the dragged
 * distances.
 */
#include "messages.h"
#include "reportdesigner.h"

#include <QAction>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Page 210 x 148 mm. A Title band 20 mm high holds Memo1 at (10, 2), 30 x 6 mm. A Data band on
// RMDBDataSet1 is 6 mm high with no objects.
ReportTemplate sample() {
    ReportTemplate t;
    t.page.width = 210;
    t.page.height = 148;
    ReportBand title;
    title.type = BandType::Title;
    title.name = "Title1";
    title.height = 20;
    ReportObject memo;
    memo.name = "Memo1";
    memo.x = 10;
    memo.y = 2;
    memo.w = 30;
    memo.h = 6;
    memo.text = "客户：[客户]";
    title.objects << memo;
    t.bands << title;
    ReportBand data;
    data.type = BandType::Data;
    data.name = "Data1";
    data.dataSet = "RMDBDataSet1";
    data.height = 6;
    t.bands << data;
    return t;
}

// The load check is non-fatal, so a failed load still returns a template and the caller's own
// checks report what is wrong.
ReportTemplate reload(const QString& path) {
    ReportTemplate t;
    QString error;
    EXPECT_TRUE(t.loadFile(path, &error)) << error.toStdString();
    return t;
}

// The midpoint move puts a movement between press and release. Every position is rounded to whole
// pixels by toPoint.
void drag(QWidget* w, QPointF from, QPointF to) {
    QTest::mousePress(w, Qt::LeftButton, {}, from.toPoint());
    QTest::mouseMove(w, ((from + to) / 2).toPoint());
    QTest::mouseMove(w, to.toPoint());
    QTest::mouseRelease(w, Qt::LeftButton, {}, to.toPoint());
}

} // namespace

TEST(ReportDesigner, MoveResizeSaveAndReload) {
    QTemporaryDir dir;
    const QString path = dir.filePath("xsd.rmf");
    QString error;
    ASSERT_TRUE(sample().saveFile(path, &error));

    ScriptedMessages messages;
    ReportDesigner d(path, reload(path), {"客户"}, {"RMDBDataSet1"}, messages);
    d.show();
    ReportDesignCanvas* c = d.canvas();
    // Pixels per millimetre, so each drag below can be written in millimetres.
    const double ppm = c->pxPerMm();

    // Drag the text 12 mm right and 3 mm down.
    const QPointF centre = c->objectRect(0, 0).center();
    // Grabbing the centre moves the text and selects band 0, object 0. Reloaded, x is 10 + 12 = 22
    // and y is 2 + 3 = 5.
    drag(c, centre, centre + QPointF(12 * ppm, 3 * ppm));
    EXPECT_EQ(c->selectedBand(), 0);
    EXPECT_EQ(c->selectedObject(), 0);
    EXPECT_TRUE(d.isModified());

    // Pull its lower right handle 10 mm wider and 2 mm taller.
    const QPointF corner = c->objectRect(0, 0).bottomRight();
    // The corner handle resizes without moving: w is 30 + 10 = 40 and h is 6 + 2 = 8, while x and
    // y stay 22 and 5.
    drag(c, corner, corner + QPointF(10 * ppm, 2 * ppm));

    // Make the line band 1.5 mm taller by its lower edge.
    const QRectF band = c->bandRect(1);
    // The Data band's height becomes 6 + 1.5 = 7.5 mm.
    drag(c, QPointF(band.center().x(), band.bottom()), QPointF(band.center().x(), band.bottom() + 1.5 * ppm));

    d.actionSave->trigger();
    EXPECT_FALSE(d.isModified());
    // An empty log means the save raised no error message.
    EXPECT_TRUE(messages.log.empty());

    const ReportTemplate back = reload(path);
    const ReportObject& m = back.bands[0].objects[0];
    EXPECT_DOUBLE_EQ(m.x, 22);
    EXPECT_DOUBLE_EQ(m.y, 5);
    EXPECT_DOUBLE_EQ(m.w, 40);
    EXPECT_DOUBLE_EQ(m.h, 8);
    EXPECT_EQ(m.text, "客户：[客户]");
    EXPECT_DOUBLE_EQ(back.bands[1].height, 7.5);
    EXPECT_EQ(back.bands[1].dataSet, "RMDBDataSet1");
}

TEST(ReportDesigner, InsertVariablesAddAndDeleteObjects) {
    QTemporaryDir dir;
    const QString path = dir.filePath("skd.rmf");
    ScriptedMessages messages;
    ReportDesigner d(path, sample(), {"客户", "RMDBDataSet1.P_Name"}, {"RMDBDataSet1"}, messages);
    d.show();
    ReportDesignCanvas* c = d.canvas();

    // A variable dropped on a band without a selected text becomes a text.
    c->select(1, -1);
    d.insertToken("RMDBDataSet1.P_Name");
    ASSERT_EQ(c->selectedBand(), 1);
    ReportObject* added = c->currentObject();
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->text, "[RMDBDataSet1.P_Name]");
    EXPECT_EQ(added->name, "Memo2");

    // Into a selected text it goes at the cursor of the text editor.
    c->select(0, 0);
    auto* editor = d.findChild<QPlainTextEdit*>("textEdit");
    ASSERT_NE(editor, nullptr);
    QTextCursor cursor = editor->textCursor();
    // The cursor goes to the start, so the token lands before the existing text.
    cursor.movePosition(QTextCursor::Start);
    editor->setTextCursor(cursor);
    d.insertToken("单号");
    EXPECT_EQ(d.reportTemplate().bands[0].objects[0].text, "[单号]客户：[客户]");

    d.addObject(ReportObjectType::Picture);
    // The first picture is Picture1 while texts are already at Memo2.
    EXPECT_EQ(c->currentObject()->name, "Picture1");
    d.addObject(ReportObjectType::Line);
    EXPECT_EQ(c->currentObject()->type, ReportObjectType::Line);
    c->setFocus();
    // Delete removes the selected line, leaving Memo1 and Picture1 in band 0.
    QTest::keyClick(c, Qt::Key_Delete); // the line goes again
    EXPECT_EQ(d.reportTemplate().bands[0].objects.size(), 2);

    // Closing with changes asks; Yes saves to the file it belongs to.
    messages.answer(true);
    d.reject();
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].caption, "系统提示");
    EXPECT_EQ(messages.log[0].text, "报表模板已修改，是否保存?");
    const ReportTemplate back = reload(path);
    EXPECT_EQ(back, d.reportTemplate());
    EXPECT_EQ(back.bands[1].objects.size(), 1);
    EXPECT_NE(back.findObject("Picture1"), nullptr);
}

TEST(ReportDesigner, EmptyTemplateForANewFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("new.rmf");
    ScriptedMessages messages;
    ReportDesigner d(path, ReportTemplate(), {}, {"RMDBDataSet1", "RMDBDataSet2"}, messages);
    // With no bands yet, adding an object creates a Title band to hold it. The bands added next
    // are then ordered around it.
    d.addObject(ReportObjectType::Text); // a band is made for it
    d.addBand(BandType::Data, "RMDBDataSet2");
    d.addBand(BandType::PageFooter);
    ASSERT_TRUE(d.save());
    const ReportTemplate back = reload(path);
    ASSERT_EQ(back.bands.size(), 3);
    EXPECT_EQ(back.bands[0].type, BandType::Title);
    EXPECT_EQ(back.bands[0].objects.size(), 1);
    EXPECT_EQ(back.bands[1].dataSet, "RMDBDataSet2");
    EXPECT_EQ(back.bands[2].type, BandType::PageFooter);

    // Closing without changes asks nothing.
    d.reject();
    EXPECT_TRUE(messages.log.empty());
}

TEST(ReportDesigner, FailedSaveIsReportedAndKeepsTheChanges) {
    QTemporaryDir dir;
    // The folder does not exist, so saving fails. The test expects one message captioned "保存失败",
    // the changes still marked, and no file created.
    const QString path = dir.filePath("missing-folder/x.rmf");
    ScriptedMessages messages;
    ReportDesigner d(path, sample(), {}, {"RMDBDataSet1"}, messages);
    d.addObject(ReportObjectType::Box);
    EXPECT_FALSE(d.save());
    EXPECT_TRUE(d.isModified());
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].caption, "保存失败");
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(ReportDesigner, EditingOnePropertyKeepsTheOthersExact) {
    ReportTemplate t = sample();
    ReportObject& m = t.bands[0].objects[0];
    // Values such as 63.33 and the format and frame strings must come back equal after only the
    // text is edited. The test fails if any other field is rewritten, for example from on-screen
    // geometry.
    m.x = 63.33;
    m.y = 1.25;
    m.w = 31.67;
    m.format = "0.00";
    m.frame = "LB";
    ScriptedMessages messages;
    ReportDesigner d(QString(), t, {}, {"RMDBDataSet1"}, messages);
    d.canvas()->select(0, 0);
    auto* editor = d.findChild<QPlainTextEdit*>("textEdit");
    ASSERT_NE(editor, nullptr);
    // Setting the editor's text alone updates the selected object and marks the designer modified,
    // without any save.
    editor->setPlainText("金额：[SUM(RMDBDataSet1.zje)]");

    ReportObject expected = m;
    expected.text = "金额：[SUM(RMDBDataSet1.zje)]";
    EXPECT_EQ(d.reportTemplate().bands[0].objects[0], expected);
    EXPECT_EQ(d.reportTemplate().bands[0].height, 20);
    EXPECT_TRUE(d.isModified());
}
