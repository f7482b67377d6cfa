/*
 * Loads report templates from the report folder, fills them from a print job and sends them to the
 * preview or the printer, and serves the template designer. prepare is the shared step: it loads
 * the template, sets the data sets, the shop's details when asked and the job's variables. run
 * calls it and reports problems through the Messages it was given. printPosted calls it with
 * KeptMessages instead, so nothing is shown while printing; the kept texts become part of the
 * returned failure text. designerTokens reads a static table of each template's variables and line
 * fields.
 */
#include "reportkit.h"

#include "currency.h"
#include "messages.h"
#include "modal.h"
#include "operatorcontext.h"
#include "programfolder.h"
#include "reportdesigner.h"
#include "reportengine.h"
#include "sql.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaType>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// What a posting's print reports (a missing template): kept, to be shown
// with the failure.
class KeptMessages : public Messages {
public:
    // Both information and error texts are kept in call order, so printPosted can list them after
    // its own text; nothing is displayed.
    void information(const QString&, const QString& text) override { texts << text; }
    // Any question asked during a posting's print is answered no, without waiting for the
    // operator.
    bool question(const QString&, const QString&) override { return false; }
    void error(const QString&, const QString& text) override { texts << text; }
    // A rights refusal adds no reason to the kept texts.
    void noPermission() override {}
    QStringList texts;
};

// LoadReport touches this object only when the template contains one by this name.
const QString PictureName = QStringLiteral("Picture1");

// The six names are paired by index with the values in LoadReport, so the two orders must match;
// designerTokens offers them too.
QStringList companyVariables() {
    return {QStringLiteral("单位名称"),     QStringLiteral("单位地址"), QStringLiteral("邮政编码"),
            QStringLiteral("单位联系电话"), QStringLiteral("传真号码"), QStringLiteral("网址")};
}

// Variables and fields of each template, for the designer's list.
struct TemplateTokens {
    // Matched case-insensitively by designerTokens.
    const char* file;
    // Whether the company variables are offered as well.
    bool company;
    const char* variables; // separated by blanks
    // Fields of data set 1, then, on the next member, of data set 2; null means the template has
    // no such data set and adds no tokens.
    const char* lines;
    const char* labour;
};

// A list holding sl, zje or ze also gets a SUM token for each of them from fieldTokens.
const char* const PartLines = "P_ID P_Name P_Brand P_type P_Unit P_Import sl dj zje bz";
const char* const LabourLines = "Auto_ID P_ID R_Name Personnel_Name sl dj ze bz";
const char* const StockLines = "P_ID P_Name P_Unit P_Import sl dj zje bz";

// designerTokens takes the first entry whose file matches; a template not listed gets only the
// company variables.
const TemplateTokens templateTokens[] = {
    {"rkd.rmf", true,
     "供货商 联系人 联系电话 联系地址 日期 单号 收货仓库 经办人 应付金额 实付金额 优惠金额 欠款金额 备注 "
     "发票号 "
     "结算方式",
     PartLines, nullptr},
    {"thd.rmf", true,
     "供货商 联系人 联系电话 联系地址 日期 单号 出货仓库 经办人 应收金额 实收金额 优惠金额 欠款金额 备注 "
     "发票号 "
     "结算方式",
     PartLines, nullptr},
    {"xsd.rmf", true,
     "客户 客户编号 客户类型 联系人 联系电话 联系地址 日期 单号 出货仓库 经办人 应收金额 实收金额 优惠金额 "
     "欠款金额 "
     "备注 发票号 结算方式",
     PartLines, nullptr},
    {"xsthd.rmf", true,
     "客户 联系人 联系电话 联系地址 日期 单号 收货仓库 经办人 应付金额 实付金额 优惠金额 欠款金额 备注 "
     "发票号 "
     "结算方式",
     PartLines, nullptr},
    {"wxd.rmf", true,
     "客户 联系人 联系电话 日期 单号 车牌号码 品牌车型 交车日期 经办人 其它费用 费用大写 费用小写 实收大写 "
     "实收小写 "
     "优惠金额 欠款金额 结算方式 备注",
     "P_ID P_Name P_Unit P_Import sl dj zje bz", LabourLines},
    {"gjd.rmf", true,
     "客户 联系人 联系电话 日期 单号 车牌号码 品牌车型 故障问题 经办人 其它费用 费用大写 费用小写 备注",
     "Auto_ID P_ID P_Name P_Unit Replace_ZT sl dj zje bz", "Auto_ID P_ID R_Name sl dj ze bz"},
    {"dbd.rmf", true, "日期 单号 发货仓库 收货仓库 经办人 备注", StockLines, nullptr},
    {"bsd.rmf", true, "日期 单号 报损仓库 经办人 备注", StockLines, nullptr},
    {"byd.rmf", true, "日期 单号 报溢仓库 经办人 备注", StockLines, nullptr},
    {"fkd.rmf", false, "付款单位 收款单位 附加内容 金额大写 金额小写 经办人 结算方式 操作员 付款日期",
     nullptr, nullptr},
    {"skd.rmf", false, "收款单位 付款单位 附加内容 金额大写 金额小写 经办人 结算方式 操作员 收款日期",
     nullptr, nullptr},
    {"mrbb.rmf", false,
     "统计日期 仓库名称 入库总额 出库总额 营业总额 销售成本 优惠金额 欠款金额 当日报损 当日报溢 当日毛利 "
     "期初建帐 "
     "进货入库 采购退货 调拔入库 报溢入库 销售出库 销售退货 配件退货金额 配件销售金额 调拔出库 报损出库 "
     "配件销售成本 "
     "配件退货成本",
     nullptr, nullptr},
    {"mybb.rmf", false,
     "统计日期 仓库名称 入库总额 出库总额 营业总额 销售成本 优惠金额 欠款金额 当月报损 当月报溢 当月毛利 "
     "期初建账 "
     "进货入库 采购退货 调拔入库 报溢入库 销售出库 销售退货 配件退货金额 配件销售金额 调拔出库 报损出库 "
     "配件销售成本 "
     "配件退货成本",
     nullptr, nullptr},
};

// Null gives an empty list, and repeated blanks give no empty words: "sl  dj" gives sl and dj.
QStringList words(const char* s) {
    return s ? QString::fromUtf8(s).split(' ', Qt::SkipEmptyParts) : QStringList();
}

// Each field becomes "<dataSet>.<field>", then sums follow for sl, zje and ze only, in that order:
// RMDBDataSet1 with "sl dj zje" gives RMDBDataSet1.sl, RMDBDataSet1.dj, RMDBDataSet1.zje,
// SUM(RMDBDataSet1.sl), SUM(RMDBDataSet1.zje).
QStringList fieldTokens(const QString& dataSet, const char* fields) {
    QStringList out;
    const QStringList fs = words(fields);
    for (const QString& f : fs)
        out << dataSet + '.' + f;
    for (const QString& sum : {QStringLiteral("sl"), QStringLiteral("zje"), QStringLiteral("ze")})
        if (fs.contains(sum)) out << QStringLiteral("SUM(%1.%2)").arg(dataSet, sum);
    return out;
}

} // namespace

namespace ReportKit {

QString templatePath(const QString& fileName) {
    return ProgramFolder::file(QStringLiteral("report/") + fileName);
}

std::optional<Report> loadTemplate(const QString& fileName, Messages& messages) {
    const QString path = templatePath(fileName);
    // Existence is tested first so that a missing file gets its own message; a load failure adds
    // the loader's error text on a new line.
    if (!QFileInfo::exists(path)) {
        messages.information(Messages::SystemInfo(), QStringLiteral("报表模板不存在：") + path);
        return std::nullopt;
    }
    ReportTemplate t;
    QString error;
    if (!t.loadFile(path, &error)) {
        messages.information(Messages::SystemInfo(),
                             QStringLiteral("报表模板无法读取：") + path + '\n' + error);
        return std::nullopt;
    }
    return Report(t);
}

void LoadReport(Report& report, const OperatorContext& ctx) {
    // An empty logo sets a null image, which clears the picture object.
    if (report.reportTemplate().findObject(PictureName)) {
        // A logo that does not decode prints as no logo.
        report.setPicture(PictureName,
                          ctx.CompanyLogo.isEmpty() ? QImage() : QImage::fromData(ctx.CompanyLogo));
    }
    const QStringList names = companyVariables();
    // Must stay in the order of companyVariables(): the two are paired by index.
    const QString values[] = {ctx.CompanyName, ctx.CompanyAddress, ctx.CompanyPostalCode,
                              ctx.CompanyTel,  ctx.CompanyFax,     ctx.CompanyNet};
    for (int i = 0; i < names.size(); ++i)
        report.setVariable(names[i], values[i]);
}

std::optional<Report> prepare(const PrintJob& job, const OperatorContext& ctx, Messages& messages) {
    std::optional<Report> report = loadTemplate(job.templateFile, messages);
    if (!report) return std::nullopt;
    if (job.lines) report->setDataSet(DataSet1, *job.lines);
    if (job.labour) report->setDataSet(DataSet2, *job.labour);
    if (job.companyDetails) LoadReport(*report, ctx);
    // Set after LoadReport, so a job variable with a company variable's name is the last value set
    // for that name.
    for (auto it = job.variables.cbegin(); it != job.variables.cend(); ++it)
        report->setVariable(it.key(), it.value());
    // A document's copy is saved under its number.
    report->setFileName(job.variable(QStringLiteral("单号")));
    return report;
}

bool run(const PrintJob& job, const OperatorContext& ctx, Messages& messages, Mode mode,
         const OutputGuard& mayOutput) {
    const std::optional<Report> report = prepare(job, ctx, messages);
    // A failed prepare has already reported its reason through `messages`, so only false goes
    // back.
    if (!report) return false;
    if (mode == Mode::Preview) {
        ReportOutput::current().preview(*report, mayOutput);
        return true;
    }
    // The printer's error text is dropped here; printPosted is the path that returns it.
    QString ignored;
    return ReportOutput::current().print(*report, &ignored);
}

QStringList designerTokens(const QString& fileName) {
    for (const TemplateTokens& t : templateTokens) {
        // Case-insensitive: "XSD.RMF" finds the entry of "xsd.rmf".
        if (fileName.compare(QLatin1String(t.file), Qt::CaseInsensitive) != 0) continue;
        QStringList out = words(t.variables);
        if (t.company) out << companyVariables();
        // Lines go to data set 1 and labour to data set 2, the same pairing prepare uses with
        // setDataSet.
        out << fieldTokens(DataSet1, t.lines) << fieldTokens(DataSet2, t.labour);
        return out;
    }
    return companyVariables();
}

void openDesigner(const QString& fileName, Messages& messages, QWidget* parent) {
    const QString path = templatePath(fileName);
    ReportTemplate t;
    if (QFileInfo::exists(path)) {
        QString error;
        if (!t.loadFile(path, &error)) {
            messages.information(Messages::SystemInfo(),
                                 QStringLiteral("报表模板无法读取：") + path + '\n' + error);
            return;
        }
    } else {
        // Said before the empty page shows, so that it is not taken for the template.
        messages.information(Messages::SystemInfo(), MissingTemplateText.arg(QDir::toNativeSeparators(path)));
        // The report folder is created so that saving the new template has somewhere to write.
        QDir().mkpath(QFileInfo(path).absolutePath());
    }
    // When the file was missing, `t` is still the empty template it was built as.
    ReportDesigner designer(path, t, designerTokens(fileName), {DataSet1, DataSet2}, messages, parent);
    runModal(designer);
}

std::optional<QString> printPosted(const PrintJob& job, const OperatorContext& ctx) {
    KeptMessages kept;
    QString error;
    try {
        const std::optional<Report> report = ReportKit::prepare(job, ctx, kept);
        // Only a successful print returns here; a missing template, a print failure or an
        // exception all fall through to build the failure text.
        if (report && ReportOutput::current().print(*report, &error)) return std::nullopt;
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    } catch (...) {
    }
    QStringList reasons = kept.texts;
    if (!error.isEmpty()) reasons << error;
    // The printer's own text starts with the same words: they are said once.
    const QString failed = QStringLiteral("打印失败：");
    // A reason "打印失败：X" becomes "X", so the words do not repeat after the base text.
    for (QString& reason : reasons)
        if (reason.startsWith(failed)) reason.remove(0, failed.size());
    QString text = PostedPrintFailedText;
    // Kept texts come first, then the print or exception error, joined by new lines after a
    // full-width colon.
    if (!reasons.isEmpty()) text += QStringLiteral("：") + reasons.join(QLatin1Char('\n'));
    return text;
}

} // namespace ReportKit
