#pragma once

#include "currency.h"
#include "refusal.h"
#include "statement.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTime>
#include <optional>

// The repair estimate (估价单): a quote for a repair before it is done, with
// the same part and labour lines as a repair order (T_Table under the
// form's key of lines while it is entered), stored in Quotations one row per
// line with the header repeated on every row, without any stock or money
// effect. A stored estimate can be printed, deleted and turned into a repair
// order any number of times.
namespace Estimates {

inline const QString FormName = QStringLiteral("F_wx_Quotations");
inline const QString QueryFormName = QStringLiteral("F_wx_QuotationsCX");
inline const QString TemplateFile = QStringLiteral("gjd.rmf");

// objectNames of the estimate form's controls that a refusal focuses.
namespace Field {
inline const QString PartsGrid = QStringLiteral("DBGridEh1");
inline const QString Customer = QStringLiteral("AdvEdit1");
inline const QString Handler = QStringLiteral("AdvComboBox2");
} // namespace Field

struct EstimateHeader {
    QString number;        // "GJ" number (单号：)
    QString linesKey;      // the entry form's key of its lines in T_Table (ScratchLines)
    QDate date;            // 日期：
    QString customerId;    // empty when none is chosen
    QString customerName;  // 客户名称：
    QString linkman;       // 联系人：
    QString tel;           // 联系电话：
    QString plate;         // 车牌号码：
    QString carType;       // 品牌车型：
    QString fault;         // 故障问题：
    QString handler;       // 经办人：
    QString remark;        // 备注说明
    Currency otherCharges; // 其它费用：
};

// The next number for the document date: "GJ" + "yyyymmdd" + the seconds of
// `now` + "-" + serial, the serial one more than the greatest of the
// estimates stored that day, moved on past a number already stored.
// Throws DbError.
QString nextNumber(const QSqlDatabase& db, const QDate& date, const QTime& now = QTime::currentTime());

// The save command's checks in their order: lines, customer, handler; then
// the customer's current name into the header (a customer no longer there
// is refused as none chosen). `lines` is the number of part and labour lines
// on the form. Throws DbError.
Check checkSave(const QSqlDatabase& db, EstimateHeader& header, int lines);

struct SaveResult {
    QString number; // the number stored under (empty on failure)
    QString error;  // the error text of a rolled-back save
    // The customer or handler no longer on file (another copy renamed or
    // deleted it), or a part line whose quantity the estimate's rule refuses
    // (LineQuantity::check, named by its part): nothing was written.
    std::optional<Refusal> refusal;
    Currency partsTotal;
    Currency labourTotal;
    bool ok() const { return error.isEmpty() && !refusal && !number.isEmpty(); }
};

// SaveGJ: in one transaction one Quotations row per part line (in line
// order), then one per labour line, from the form's lines whose part or
// repair item exists; the part rows carry the parts and labour totals, the
// labour rows leave them empty. The stamp is the document date with the time
// of `now`. The number is confirmed inside the transaction: one stored
// meanwhile by someone else is replaced by the next free one
// (SaveResult::number; the form says so). The lines stay in T_Table.
SaveResult save(const QSqlDatabase& db, const EstimateHeader& header,
                const QTime& now = QTime::currentTime());

// ---- The stored estimates ----

// The estimate query's filters. The customer text matches code, name or
// plate as a substring; the handler is an exact name (empty: all).
struct ListFilter {
    QDate first;
    QDate last; // included
    QString customer;
    QString handler;
};
// One row per stored estimate whose stamp lies in the period, newest first:
// id, Date_Time, C_ID, C_Name, CarNO, C_Type, Fault, bz, Personnel_Name,
// pj_je (sum of the part lines), wx_je (sum of the labour lines), Other_je,
// zje, C_Linkman, C_Tel. An estimate of labour lines only is listed too,
// with 0 for its parts.
Statement listStatement(const ListFilter& filter);

// The header of a stored estimate; nullopt when there is none.
std::optional<EstimateHeader> header(const QSqlDatabase& db, const QString& id);

// Deletions: every row of one estimate; of each listed estimate, all in one
// transaction; of every estimate. Return the rows deleted. Throw DbError
// (a failed bulk deletion deletes nothing).
int remove(const QSqlDatabase& db, const QString& id);
int remove(const QSqlDatabase& db, const QStringList& ids);
int removeAll(const QSqlDatabase& db);

// ---- Lines on the form ----

// The part picker ticks "确认更换" on the lines it brings: every part line
// of the form after `lastAutoId`.
void tickNewPartLines(const QSqlDatabase& db, const QString& linesKey, qint64 lastAutoId);
// The greatest Auto_ID of the form's lines (0 without any).
qint64 lastAutoId(const QSqlDatabase& db, const QString& linesKey);
void setReplace(const QSqlDatabase& db, qint64 autoId, bool replace);
// The conversion on the form: the estimate form's lines become the order
// form's.
void moveLines(const QSqlDatabase& db, const QString& fromLinesKey, const QString& toLinesKey);
// The conversion from the query: the stored estimate's lines (its prices, no
// mechanic) become the order form's lines, in one transaction.
void copyToOrder(const QSqlDatabase& db, const QString& estimateId, const QString& orderLinesKey,
                 const QString& operatorName);

} // namespace Estimates
