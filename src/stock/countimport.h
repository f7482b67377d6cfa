#pragma once

#include "refusal.h"
#include "sheetimport.h"
#include "stockcount.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

class Workbook;

// Counted quantities from the first sheet of a workbook ("导入配件"): each
// row one line of a count sheet, the part code and the counted quantity
// taken from the two columns the operator maps.
namespace CountImport {

// The fields of the mapping, in the mapping grid's order.
enum Field { Code, Quantity, FieldCount };
// "配件编码", "盘点数量".
const QStringList& fieldCaptions();
SheetImport::Mapping newMapping();
// The header texts the mapping offers: row 1, columns 1 to 30.
inline constexpr int HeaderColumns = 30;

inline const QString NoWarehouseText = QStringLiteral("请选择盘点仓库！");
inline const QString NoCodeText = QStringLiteral("请选配件编码对应字段！");
inline const QString NoQuantityText = QStringLiteral("请选择盘点数量对应字段！");
// The scope of a sheet the import starts.
inline const QString ImportScope = QStringLiteral("所有车型");
// Why a row adds no line.
inline const QString UnknownPartText = QStringLiteral("配件编码不存在");
inline const QString NotStockedText = QStringLiteral("该仓库没有此配件的库存");
// After the code, the line of a row whose part the sheet holds already.
inline const QString& AddedText = StockCount::AddedText;

// objectName of the warehouse drop-down of the import dialog.
inline const QString WarehouseField = QStringLiteral("AdvComboBox1");
// The grid's choices of the two fields.
inline const QString CodeField = QStringLiteral("Choice1");
inline const QString QuantityField = QStringLiteral("Choice2");

// The checks before the import: a warehouse, the code and the quantity mapped.
Check checkStart(const SheetImport::Mapping& mapping, const QString& warehouse);

// The sheet an import starts when none is open on the count form: the
// warehouse, today, a free "PD" number and the scope "所有车型". Nothing is
// written until a line is. Throws DbError.
StockCount::Sheet newSheet(const QSqlDatabase& db, const QString& warehouse, const QDateTime& now);

// Adds one line to the open sheet per row 2 on, until the first empty code:
// the part's book quantity and cost in the sheet's warehouse as they stand
// now, and the counted quantity of the row, read by SheetImport::readNumber
// (0 for an empty cell, decimals kept). A row fails with its reason, and adds
// nothing, when its code is no part ("配件编码不存在"), the warehouse holds no
// stock row of it ("该仓库没有此配件的库存"), or its quantity cannot be read
// ("盘点数量不是数字：" + the text) or is negative ("盘点数量不能小于0！"). A part stands
// once on a sheet: a code repeated or already on the sheet adds its count to
// the part's line, and its row's line is code + AddedText
// ("P001 已在盘点单中，盘点数量已累加"). Lines: "导入配件：" + code + "成功" /
// "失败，失败原因：…", then "导入配件完成；导入成功" + n + "个，导入失败" + m +
// "个", followed by "；" + the stop note (SheetImport::stopNote) when rows were
// left unread. The first line written to a sheet not stored yet confirms its
// number (StockCount::confirmNumber): `sheet` holds the number stored under.
SheetImport::Outcome run(const QSqlDatabase& db, const Workbook& book, const SheetImport::Mapping& mapping,
                         StockCount::Sheet& sheet, const SheetImport::Progress& progress = {});

} // namespace CountImport
