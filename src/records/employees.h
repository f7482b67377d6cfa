#pragma once

#include "currency.h"
#include "listshape.h"
#include "refusal.h"
#include "samecode.h"
#include "statement.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

// Employees (PersonnelBasic): handlers, salesmen and mechanics. The rules of
// the employee list, editor and picker, free of widgets. Every save and
// deletion runs in one transaction; database failures throw DbError, whose
// message the screens show with the caption "保存失败".
namespace Employees {

struct EmployeeRecord {
    QString Personnel_id;
    QString Personnel_Name;
    QString Personnel_NameShort; // read only: made from the name on saving
    QString Personnel_Section;   // department
    QString Personnel_Group;     // work group of a mechanic
    QString Personnel_BZ;
    bool Personnel_Stop = false;   // disabled: left out of pickers and handler lists
    bool Personnel_Repair = false; // a mechanic
    int Personnel_Tc = 0;          // TCommissionMode
    Currency Personnel_Tc_Je;      // commission amount
};

// The proposed code of a new employee ("00001", "00100" after "00099"; codes
// not starting with a digit count as 0); empty when the codes cannot be read.
QString nextCode(const QSqlDatabase& db);

// The checks made before anything is written, in the editor's order: code
// empty after trimming ("员工编号不能为空，请重新输入！"), then name
// ("员工姓名不能为空，请重新输入！").
std::optional<Refusal> checkFields(const EmployeeRecord& employee);

// Adds an employee: the checks above, then in one transaction the code taken
// ("该员工编号已经存在，请重新输入！"), then the row with code and name
// trimmed and the short code made from the name.
std::optional<Refusal> add(const QSqlDatabase& db, const EmployeeRecord& employee);

// Changes the employee with the record's code in one transaction; when the
// trimmed name differs from the stored one (letter case counts), the name is
// rewritten in every column that copies it (OnFile::columnNames), matched exactly,
// and the lists that chose it follow. Where another employee still bears the
// old name, those rows are as much his: the employee alone is renamed and
// `notice` (when given) receives sharedNameText(). Throws DbError also when
// the employee no longer exists.
std::optional<Refusal> modify(const QSqlDatabase& db, const EmployeeRecord& employee,
                              QString* notice = nullptr);
// What the operator is told when the old name stays with employee `otherCode`.
QString sharedNameText(const QString& otherCode, const QString& name);

// The employee with this code (trimmed), nullopt when there is none: what the
// picker hands back to its caller. Throws DbError.
std::optional<EmployeeRecord> load(const QSqlDatabase& db, const QString& code);

// Why the employee of the list's row `row` (his rowid, RowKey: another
// record may have his code) cannot be deleted ("该员工已经发生过业务，不能删除！"):
// a stored row names him (OnFile::copies: documents and their lines,
// mechanics, receipts and payments, money records, count sheets, estimates,
// drafts, a customer's salesman). Throws DbError.
std::optional<Refusal> deleteRefusal(const QSqlDatabase& db, qint64 row);
// Deletes the chosen employee alone after the check above, in one
// transaction, with his commission tiers (Personnel_Tc) unless another
// employee bears his name. A row that no longer holds the employee chosen,
// as the list read him (listColumns), deletes nothing
// (SameCode::changedText()). Throws DbError.
std::optional<Refusal> remove(const QSqlDatabase& db, const SameCode::Chosen& chosen);

// The question the list asks before deleting (caption "系统提示", default No).
inline const QString DeleteQuestion = QStringLiteral("是否要删除该员工信息吗?");

// The names of the enabled employees in the table's order: the handler and
// salesman lists. Throws DbError.
QStringList activeNames(const QSqlDatabase& db);
// The names of every employee, disabled ones too. Throws DbError.
QStringList names(const QSqlDatabase& db);

// The columns of the list and picker statements, in order.
const QStringList& listColumns();
// The employee list: employees with a code whose code, name or short code is
// like %text% (the text trimmed; blanks list all), disabled ones only when
// showDisabled. Not ordered.
// How the list reads them: by code.
ListShape listShape();
Statement listStatement(const QString& text, bool showDisabled);
// The employee picker: enabled employees whose code, name or short code is
// like %text% (the text as typed; blanks list all). Not ordered.
Statement pickerStatement(const QString& text);

} // namespace Employees
