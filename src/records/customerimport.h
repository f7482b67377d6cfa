#pragma once

#include "refusal.h"
#include "sheetimport.h"

#include <QDateTime>

class TDM;
class Workbook;

// Customers from the first sheet of a workbook ("导入客户信息"): each row one
// new customer with, when the sheet gives an opening amount, its opening row.
namespace CustomerImport {

enum Field { Code, Name, Category, Linkman, Tel, Address, Remark, Opening, Salesman, FieldCount };
// "客户编号", "客户名称", … "业务员".
const QStringList& fieldCaptions();
SheetImport::Mapping newMapping();

// The code must be mapped: "请选客户编号对应字段！".
Check checkStart(const SheetImport::Mapping& mapping);

// Imports rows 2 on, until the first empty code. A code that a customer has
// already, or that an earlier row of the sheet holds, fails its row with
// "该客户编号已经存在". The opening amount is read by
// SheetImport::readNumber and rounded to whole cents; an empty cell is no
// amount (no opening row), a cell that cannot be read fails its row with
// "期初金额不是数字：" + its text. Each opening row is numbered "SK" + the
// moment (yyyyMMddHHmmss) + the sheet row. Lines: "导入客户：" + name +
// "成功" / "失败，失败原因：…", then "导入客户完成；导入成功N个，导入失败M个";
// the operation log gets "导入客户；导入成功N个，导入失败M个"; both end in
// "；" + the stop note (SheetImport::stopNote) when rows were left unread.
// `moment`: the current time, row by row, when invalid.
SheetImport::Outcome run(TDM& dm, const Workbook& book, const SheetImport::Mapping& mapping,
                         const SheetImport::Progress& progress = {}, const QDateTime& moment = {});

} // namespace CustomerImport
