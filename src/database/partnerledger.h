#pragma once

#include "currency.h"
#include "partnerside.h"
#include "period.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

// The only writer of the partners' running balances (Provide_Money, C_Money)
// and of the money rows of suppliers (GhsFk) and customers (KhFk), and the
// writer of the headers of their documents (PJ_RK, PJ_CK). Every
// routine runs in the caller's transaction and throws DbError, and announces
// what it wrote on the change hub (Change::PartnerBalances, and
// Change::Documents for money rows and headers), delivered once that
// transaction commits.
namespace PartnerLedger {

// What tells the two sides apart in the books (supplier / customer).
struct SideInfo {
    QString master;             // ProvideBasic / CustomerBasic
    QString code;               // Provide_id / C_ID
    QString name;               // Provide_Name / C_Name
    QString linkman;            // Provide_Linkman / C_Linkman
    QString tel;                // Provide_Tel / C_Tel
    QString balance;            // running balance: Provide_Money / C_Money
    QString opening;            // opening balance: Provide_Qcje / Customer_Qcje
    QString header;             // document headers: PJ_RK / PJ_CK
    QString headerCode;         // Provide_id / C_id, also in the money rows
    QString headerName;         // Provide_Name / C_Name, also in the money rows
    QString due;                // YF_je / YS_je
    QString paid;               // SF_je / SS_je
    QString tentativePaid;      // T_SF_je / T_SS_je
    QString cash;               // SF / SS
    QString summary;            // Sm / sm
    QString payments;           // money rows: GhsFk / KhFk
    QString openKinds;          // dj_zt of the documents a payment settles: "1" / "1,4"
    int settlementKind;         // dj_zt of payment (receipt) headers and opening rows
    int settlementRowKind;      // zt of their money rows
    QString numberPrefix;       // "FK" / "SK"
    std::vector<int> moveKinds; // movement kinds of the side
    QStringList docPrefixes;    // number prefixes of its documents
    QString missingPartner;     // "供货商不存在：" / "客户不存在："
    QString missingSettlement;  // "付款单不存在：" / "收款单不存在："
};
const SideInfo& tables(Side side);

// One column of a document's header and the value it takes.
struct Column {
    QString name;
    QVariant value;
};

// Writes the header of one of the side's documents: its number (id), moment
// (Date_Time) and partner, and `columns` beyond them.
void insertHeader(const QSqlDatabase& db, Side side, const QString& number, const QString& stamp,
                  const QString& partnerId, const QString& partnerName, const std::vector<Column>& columns);

// The partner's name as stored now under its code (its first record), which
// a document writes rather than the name its form showed: another copy of the
// program may have renamed it. A code no longer on file throws NotOnFile
// (onfile.h) naming `shownName`, or the code when that is empty.
QString storedName(const QSqlDatabase& db, Side side, const QString& partnerId, const QString& shownName);

// Adds `change` to the running balance, rounded to four decimals; a change
// of 0 writes nothing. A missing partner throws `missingText`, by default the
// side's text and the code.
void addToBalance(const QSqlDatabase& db, Side side, const QString& partnerId, Currency change,
                  const QString& missingText = {});

// The running and the opening balance both become `balance`. (An opening
// balance set by open() also writes its opening row.)
void setOpeningBalance(const QSqlDatabase& db, Side side, const QString& partnerId, Currency balance);

// ---- Opening balance ----
//
// A partner's opening balance is held twice: by its master row (running and
// opening balance) and by its opening row among its documents, which the
// balance adds up: a header of the side's settlement kind whose summary and
// summary is "期初建账". Its number is the side's prefix and the moment as
// "yyyyMMddHHmmss" (and the Opening's suffix), moved on by a second while
// that number names a header of the side.

// The amounts of an opening row: a partner who starts owing (a supplier the
// shop owes, a customer who owes the shop) has the balance as the amount due;
// one who starts in advance has it, negated, as the amount paid. The row's
// open amount (due − paid) equals the balance in both signs.
struct OpeningAmounts {
    Currency due;  // YF_je / YS_je
    Currency paid; // SF_je / SS_je
};
OpeningAmounts openingAmounts(Currency balance);

struct Opening {
    QString partnerId;
    QString partnerName; // written into a new opening row
    Currency balance;
    QDateTime moment; // of a new opening row
    // The opening balance of a partner saved before: a missing opening row is
    // written also for a balance of 0. A new partner gets one only for
    // another balance.
    bool existing = false;
    // How a new opening row is written. Its remark (bz): "期初建账" when
    // empty. With `signedDue` the balance is the amount due whatever its
    // sign (a negative due for a partner in advance) instead of the sign
    // rule. `numberSuffix` follows the moment in its number, and
    // `operatorName`, when given, is the row's U_Name.
    QString remark;
    bool signedDue = false;
    QString numberSuffix;
    QString operatorName;
};

// The running and the opening balance become the balance, and the partner's
// first opening row takes it by the sign rule, or one is written (above).
void open(const QSqlDatabase& db, Side side, const Opening& opening);

// The partner's opening rows, in the order written.
struct OpeningRow {
    QString id;
    QString Date_Time;
    QString name;
    Currency due;
    Currency paid;
    Currency discount; // YH_je
};
std::vector<OpeningRow> openingRows(const QSqlDatabase& db, Side side, const QString& partnerId);

// A partner about to be deleted (nothing else refers to it) leaves the
// books: its opening rows go, so that a partner given its code later
// inherits nothing. Only for a code no other record of the side holds: the
// rows name the code and cannot tell two records apart.
void removeOpening(const QSqlDatabase& db, Side side, const QString& partnerId);

// A money row: moved with a document (FkTo_ID the document), a payment's
// (receipt's) allocation to a document, or its unallocated rest (FkTo_ID
// the payment itself).
struct MoneyRow {
    QString number; // Fk_ID
    QString dateTime;
    Currency cash; // Fk_je
    QString settlement;
    QString target; // FkTo_ID
    int kind = 0;   // zt
    QString partnerId;
    QString partnerName;
    Currency discount; // Yh_je
    QString handler;   // Personnel_Name
};
void recordMoney(const QSqlDatabase& db, Side side, const MoneyRow& row);

// A payment's (receipt's) allocation to one of the partner's documents: its
// money row (`allocation`, FkTo_ID the document), and the document's paid
// and discount amounts, with their tentative copies, become `paid` and
// `discount`, the document marked as paid towards (FK_ZT): its number's
// first header, where another program wrote two (samecode.h).
void settle(const QSqlDatabase& db, Side side, const MoneyRow& allocation, Currency paid, Currency discount);

// Takes back what a document added, before it goes: later payments'
// (receipts') allocations to it return to their unallocated part (their
// header's paid and discount amounts; their rows then book against
// themselves), its own money row goes, and the balance loses its open amount
// and those allocations.
void takeBack(const QSqlDatabase& db, Side side, const QString& number, const QString& partnerId,
              Currency openAmount);

// As an initialisation empties the books of a side: its money rows go (with
// `days`, only those whose Date_Time lies in them) ...
void clearMoney(const QSqlDatabase& db, Side side, const std::optional<Period::Range>& days = std::nullopt);
// ... and every partner's running and opening balance become 0.
void clearBalances(const QSqlDatabase& db, Side side);

} // namespace PartnerLedger
