#pragma once

#include "categorytree.h"
#include "documentprint.h"
#include "statement.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

struct DocumentKind;

// The logic of the query and analysis screens, without widgets: the date
// presets of "更多查询", the conditions a filter bar adds to a statement and
// the class filter of a category tree. Every query screen (TF_QueryFrame)
// builds its statements from these.
namespace QueryFrame {

// ---- Period presets ----

enum class DatePreset { Today, Yesterday, ThisWeek, ThisMonth, ThisYear, All };

struct PresetItem {
    DatePreset preset;
    QString caption; // "今天", "昨天", "本周", "本月", "本年", "所有"
};
// The popup's items in their order.
const std::vector<PresetItem>& standardPresets();

struct Days {
    QDate first;
    QDate last; // included
};
// The days a preset sets, counted from `today`: a week starts on Monday,
// "所有" starts on 2000-01-01; every preset but "昨天" ends today.
Days presetDays(DatePreset preset, const QDate& today);

// ---- Filter conditions ----

// The conditions of a filter bar, joined with "and". Each adder leaves the
// statement as it was when its control holds no value, so a screen passes
// its controls' values as they are. Every value is bound under a placeholder
// of the builder's own (":q0", ":q1", … in order of appearance); column
// names are checked (Sql::isSafeIdentifier, optionally table-qualified) and
// a bad one throws DbError.
class Conditions {
public:
    // Rows whose stored date-time lies on the days first..last, both
    // included, as a range on the column itself (Period::condition). A
    // `last` before `first` selects nothing.
    Conditions& period(const QString& column, const QDate& first, const QDate& last);
    // column = value, unless the value is empty.
    Conditions& equals(const QString& column, const QString& value);
    // column = value, always.
    Conditions& equalsValue(const QString& column, const QVariant& value);
    // The "所有单据" drop-down of two document kinds: choice 0 either kind,
    // 1 the first only, 2 the second only.
    Conditions& kindChoice(const QString& column, int choice, const QVariant& first, const QVariant& second);
    // column in (values), unless the list is empty (then no condition).
    Conditions& inList(const QString& column, const QStringList& values);
    // Any of the columns contains the text (like %text%), unless the text
    // is blank after trimming; the text is matched as typed.
    Conditions& contains(const QStringList& columns, const QString& text);
    // Lines whose part the search text (contained in the part's code, name,
    // short name or bar code) and the class filter (P_Specifications in
    // `classes`) let through, as one condition on the line's part code
    // `column`, so that a statement can group its lines before it joins the
    // parts. With `onFile` it keeps only lines whose part is on file, as an
    // inner join with the parts would, even without search or classes;
    // without, it adds nothing when both are empty.
    Conditions& partsOf(const QString& column, const QString& search, const QStringList& classes,
                        bool onFile = false);
    // Lines or documents whose customer code `column` names a customer on
    // file, whose type is one of `types` when any are given: the type of the
    // code's first record, the record a row joins. One condition on the
    // code, the customers found once for the statement ("+" keeps the
    // planner from walking the rows customer by customer).
    Conditions& customersOf(const QString& column, const QStringList& types);
    // A condition of the caller's with its own values: `sql` uses the
    // placeholders "?" (each bound in order to `values`).
    Conditions& raw(const QString& sql, const QVariantList& values = {});

    bool isEmpty() const { return parts_.isEmpty(); }
    // "a and b and c" (empty without any condition).
    QString text() const;
    // " where a and b" or nothing.
    QString where() const;
    // " and a and b" or nothing (after a statement's own where).
    QString andText() const;
    const QVariantList& params() const { return params_; }

    // sql + where() + tail, with the values.
    Statement statement(const QString& sql, const QString& tail = {}) const;
    // sql + andText() + tail: `sql` has a where of its own (without values).
    Statement statementAfterWhere(const QString& sql, const QString& tail = {}) const;

    // The column as given ("name" or "table.name"); DbError for anything
    // else, so that no text of the caller's reaches the SQL unchecked.
    static QString checkedColumn(const QString& column);

private:
    QString mark();
    QStringList parts_;
    QVariantList params_;
    int next_ = 0;
};

// ---- Movement lines ----

// The from clause of a view over the movement lines "sc" joined with their
// parts "pb".
QString movementLines();
// …and with each part's vehicle model "pc"; parts whose code names no model
// drop out.
QString classedMovementLines();

// The filter bar of a view over the movement lines of one side (purchases
// and their returns, or sales and theirs). Empty values filter nothing.
struct LineFilter {
    int kindChoice = 0; // "所有单据": 0 both kinds, 1 the first, 2 the second
    QDate first;
    QDate last;          // included
    QString partner;     // exact name (sc.DW_Name)
    QString search;      // any of the search columns contains it
    QString warehouse;   // exact name
    QString employee;    // exact name
    QStringList classes; // part class codes (pb.P_Specifications)
};
// The conditions of such a filter bar over "sc" and "pb": the two kinds of
// the side, the period, partner, search over `searchColumns`, warehouse,
// employee and classes.
Conditions lineConditions(const LineFilter& f, int firstKind, int secondKind,
                          const QStringList& searchColumns);

// The same filter bar as conditions on the lines "sc" alone, so that a
// statement can sum the lines per part before it joins the parts: the search
// matches any of the line columns `lineColumns` or, through the line's part,
// any of the PartBasic columns `partColumns`; the class filter keeps the
// lines whose part is of one of the classes.
Conditions partLineConditions(const LineFilter& f, int firstKind, int secondKind,
                              const QStringList& lineColumns, const QStringList& partColumns);

// Per vehicle-model name (compared exactly) over the classed lines under
// `c` (conditions on "sc" alone): summed per part first, the parts named
// afterwards; the magnitudes of the first kind as `firstQty`/`firstAmount`, of the
// second as thsl/thje, and the net (the first less the second) as zsl/zje.
Statement classTotals(const Conditions& c, int firstKind, int secondKind, const QString& firstQty,
                      const QString& firstAmount);

// ---- Class filter ----

// The class filter of a category panel: the text the edit shows and the
// codes the condition lists. The top node of a tree ("所有车型",
// "所有客户", whose code is kRootNodeCode or whose text is the panel's
// all-text) means no filter: an empty code list.
struct ClassChoice {
    QString text;
    QStringList codes; // empty = no filter

    bool isFilter() const { return !codes.isEmpty(); }
};
// The choice of `node`: its text, and the codes of the node and all its
// descendants; none for the top node or a node whose text is `allText`.
ClassChoice chooseClass(const CategoryNode& node, const QString& allText);
// No filter, showing `allText`.
ClassChoice noClass(const QString& allText);

// ---- Opening a row's document ----

// A stored document a row stands for: the reprint routine's kind and the
// document's number.
struct DocumentRef {
    StoredDocument kind;
    QString id;
};
// The document of a row of the given kind: the stored document `kinds`
// pairs with the kind, under the row's number; none for any other kind or
// an empty number.
std::optional<DocumentRef> documentOf(int kind, const QString& id,
                                      std::initializer_list<std::pair<int, StoredDocument>> kinds);
// The document a kind of the table of kinds prints, under the row's number;
// none for no kind, a kind that prints nothing or an empty number.
std::optional<DocumentRef> documentOf(const DocumentKind* kind, const QString& id);
// Such a lookup of one side's documents, by kind and number.
using DocumentLookup = std::function<std::optional<DocumentRef>(int kind, const QString& id)>;

// ---- Customer search box ----

// The customer search box's list: enabled customers (C_Stop 0) whose code,
// name, short code or telephone contains the text (blank: all). Fields:
// C_ID, C_Name, lx (the constant "客户"), C_Tel, C_Address.
Statement customerSearch(const QString& text);

// ---- Charts ----

struct ChartPoints {
    QStringList labels;
    QList<double> values;
};
// Up to `limit` rows of a list statement in its own order: the label and
// the value of each. Throws DbError.
ChartPoints chartPoints(const QSqlDatabase& db, const Statement& list, const QString& labelField,
                        const QString& valueField, int limit);
// The bars a summary chart draws at most: the first rows of the summary
// (one bar per row of a long list could not be read).
constexpr int kChartBars = 15;

// The first entry of a filter drop-down ("所有仓库", "所有员工", …) means no
// filter: the value to filter by, empty for index 0.
QString listValue(int index, const QString& text);

} // namespace QueryFrame
