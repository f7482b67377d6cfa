#pragma once

#include "listshape.h"
#include "pagesources.h"
#include "partnerledger.h"
#include "queryframe.h"
#include "statement.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

// The filter bar of a movement query as one side's statements take it.
// `Kind` is the side's "单据类型：" (All, the first kind, the second); the
// side adds its partner's name. Empty texts and an empty class list filter
// nothing.
template <class Kind> struct MovementFilters {
    QDate first;    // "查询日期："
    QDate last;     // "至", included
    QString search; // "单据号/配件：", matched as a substring
    Kind kind = Kind::All;
    QString warehouse;   // exact name
    QString employee;    // exact name
    QStringList classes; // vehicle-model codes (the chosen node and those below it)

    QueryFrame::LineFilter lineFilter(const QString& partner) const {
        return {int(kind), first, last, partner, search, warehouse, employee, classes};
    }
    // All but the partner from the form's filter bar.
    void setBar(const QueryFrame::LineFilter& f) {
        first = f.first;
        last = f.last;
        search = f.search;
        kind = Kind(f.kindChoice);
        warehouse = f.warehouse;
        employee = f.employee;
        classes = f.classes;
    }
};

// One side of the movement statements: the posted documents of two kinds
// (purchases and their returns, or sales and theirs) and their stock lines.
struct MovementKinds {
    QStringList kindChoices; // "单据类型：" in its order
    // The two kinds (MovementStatements::withKinds fills them in).
    int firstHeader = 0; // the headers' dj_zt
    int secondHeader = 0;
    int firstLine = 0; // the lines' Zt
    int secondLine = 0;
    StoredDocument firstDocument;
    StoredDocument secondDocument;
    // View 4's columns of the first kind's magnitudes.
    QString classQuantity;
    QString classAmount;
    // View 1: the side's headers (as "h") with their partner columns and
    // amounts, the rows joined to them, the column the partner's exact name
    // is matched on and the partner's type ("" for none).
    PartnerLedger::Side partner = PartnerLedger::Side::Supplier;
    QString headerJoins;
    QString partnerFilter;
    QString partnerType;
    // View 2's net quantity and amount per part, view 3's signed quantity.
    QString summaryQuantity;
    QString summaryAmount;
    QString movementQuantity;
    // Cost and profit (lr) beside the amounts; without them view 2 shows the
    // average price (rkje).
    bool profit = false;
};

// The conditions and the shared views of a side's movement query; each side
// selects its own columns of the documents, lines and parts.
namespace MovementStatements {

using QueryFrame::Conditions;
using QueryFrame::LineFilter;

// The side with its two kinds of document and of line filled in from the
// table of document kinds: the kinds its partner's side trades goods in, in
// the table's order. Throws std::logic_error unless there are two.
MovementKinds withKinds(MovementKinds side);

// View 1: the headers of the two kinds, newest first, in the period, of the
// partner, whose number or invoice contains the search, of the warehouse and
// employee; the class filter does not apply. Fields: id, Date_Time, the
// partner's type (when the side has one), code and name, W_Name,
// Personnel_Name, the amount due and paid, YH_je, qk (due − paid − YH_je, an
// empty amount counting 0), lr (with profit: due − cost − YH_je), Settlement,
// InvoiceNO, bz, Dj_zt.
Statement documents(const MovementKinds& side, const LineFilter& f);

// The lines "sc" of one document of either kind.
Conditions documentLines(const MovementKinds& side, const QString& id);
// The lines under those conditions in their order, quantities and amounts as
// magnitudes. Fields: Auto_ID, id, Zt, Ztsm, P_ID, P_Name, P_Unit, Dj, sl,
// zje, Date_Time, U_Name, W_Name, DW_Name, Personnel_Name, Compare_ZW, bz.
Statement lines(const Conditions& c);

// View 2: one row per part whose class code names a vehicle model. Fields:
// P_ID, P_Name, P_Unit, P_Type, NoteName, the net quantity, then with profit
// xscb (Σ Sl×Cb), the net amount and lr (Σ (Dj−Cb)×Sl), without it rkje (the
// price averaged over the magnitudes of all lines) and the net amount.
Statement summary(const MovementKinds& side, const LineFilter& f);

// View 3: every line, signed, newest first; the part's name and unit are
// empty for a part no longer on file. Fields: id, Zt, Ztsm, Date_Time,
// dw_id, DW_Name, W_Name, P_ID, P_Name, P_Unit, Dj, the signed quantity, zje,
// lr (with profit), U_Name, Personnel_Name, Auto_ID.
Statement movements(const MovementKinds& side, const LineFilter& f);
// The count and the footer sums of view 3 under the same filter: one row
// for each of its rows with the signed quantity, zje and (with profit) lr,
// read from the lines alone, the part's name and class matched through the
// part codes.
Statement movementTotals(const MovementKinds& side, const LineFilter& f);
// How view 3 is listed: by page along the index of moments, latest first,
// each line told apart by its own number.
ListShape movementsShape();
// The order values (Date_Time, Auto_ID) of the lines under `lines`
// (conditions on "sc" alone), one for each, as a list of them in
// movementsShape() counts a line's place (PlaceRows): read from an index of
// the moments, no other table joined.
PlaceRows linePlaces(const Conditions& lines);
// Those of view 3 under the filter (the lines movementTotals counts).
PlaceRows movementPlaces(const MovementKinds& side, const LineFilter& f);

// View 4: per vehicle-model name (nodes that share a name make one row), the
// first kind's magnitudes, thsl/thje returned (as magnitudes), zsl/zje net.
// The search matches the part only, never the document number.
Statement classes(const MovementKinds& side, const LineFilter& f);

// The document a row of view 1 (by Dj_zt) or view 3 (by Zt) stands for;
// nullopt for any other kind or an empty number.
std::optional<QueryFrame::DocumentRef> headerDocument(const MovementKinds& side, int djZt, const QString& id);
std::optional<QueryFrame::DocumentRef> lineDocument(const MovementKinds& side, int zt, const QString& id);

// The side's lines "sc" in the period, of the partner (by name) and of the
// employee, for the partner accounts' reconciliation.
Conditions reconciliation(const MovementKinds& side, const QDate& first, const QDate& last,
                          const QString& partner, const QString& employee);

// The quantity and amount of the reconciliation's lines under `lines`, for
// its count and footer sums: the lines alone, those whose part is on file
// (the code's first record, which a listed line joins).
Statement reconciliationTotals(Conditions lines);

// Sets the reconciliation tick of one of the side's lines (by Auto_ID); no
// other line changes. False when no such line. Throws DbError.
bool setReconciled(const MovementKinds& side, const QSqlDatabase& db, qint64 autoId, bool ticked);

} // namespace MovementStatements
