#pragma once

#include "printjob.h"
#include "reportengine.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

class Messages;
class QSqlQuery;
class QWidget;
struct OperatorContext;

// The report component of the program: the shared steps of every document
// print and of the template designer.
namespace ReportKit {

// <program folder>/report/<fileName>.
QString templatePath(const QString& fileName);

// Loads a template of the report folder. A missing file is reported
// ("报表模板不存在：" + its path), an unreadable one too ("报表模板无法读取：");
// both with caption "系统信息", and nothing is returned.
std::optional<Report> loadTemplate(const QString& fileName, Messages& messages);

// The shop's own details: the logo into the picture object "Picture1" (cleared
// when the shop has none) and the variables 单位名称, 单位地址, 邮政编码,
// 单位联系电话, 传真号码, 网址.
void LoadReport(Report& report, const OperatorContext& ctx);

// Template, data sources, LoadReport when the job asks for it, variables.
std::optional<Report> prepare(const PrintJob& job, const OperatorContext& ctx, Messages& messages);

enum class Mode {
    Preview, // reprints and "打印单据": the preview window, printing from there
    Print,   // after a posting: the default printer, no dialog
};
// Prepares the job and sends it out. Returns false when nothing went out;
// a printer failure after a posting is not reported (the posting stands).
// The preview's "导出PDF" and "打印" run `mayOutput` first: the guard of the
// screen that opened the preview.
bool run(const PrintJob& job, const OperatorContext& ctx, Messages& messages, Mode mode,
         const OutputGuard& mayOutput = {});

// The print of a document just posted, to the default printer. The document
// stands whatever happens: what kept it from printing comes back as the text
// to show ("单据已保存，打印失败：" and the reasons), nothing when it printed.
inline const QString PostedPrintFailedText = QStringLiteral("单据已保存，打印失败");
std::optional<QString> printPosted(const PrintJob& job, const OperatorContext& ctx);

// What the designer offers to insert for a template: its variables, the
// fields of its data sources and their sums.
QStringList designerTokens(const QString& fileName);

// Opens the template designer on a template of the report folder ("单据设置",
// "设计收款单", the buttons of "报表设计"). A missing file is said
// (MissingTemplateText) and opens an empty template that saving creates under
// that name; an unreadable one is reported and not opened, so it is never
// overwritten by accident.
inline const QString MissingTemplateText = QStringLiteral("模板文件不存在：%1，将新建空白模板。");
void openDesigner(const QString& fileName, Messages& messages, QWidget* parent = nullptr);

} // namespace ReportKit
