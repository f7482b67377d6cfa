#pragma once

#include "refusal.h"
#include "sheetimport.h"

#include <QDateTime>
#include <QString>

class TDM;
class Workbook;

// Parts from the first sheet of a workbook ("导入商品信息"): each row one new
// part, and with a stock quantity its opening stock in one warehouse.
namespace PartImport {

// The fields of the mapping, in the mapping grid's order.
enum Field {
    Code,
    Name,
    Unit,
    Model,
    Spec,
    Brand,
    Imported,
    Purchase1,
    Purchase2,
    Purchase3,
    Trade1,
    Trade2,
    Trade3,
    Retail,
    Minimum,
    Origin,
    Remark,
    StockQty,
    StockCost,
    FieldCount
};
// "配件编码", "配件名称", … "成本均价".
const QStringList& fieldCaptions();
SheetImport::Mapping newMapping();

// The checks before the import: the code mapped ("请选配件编码对应字段！"),
// and a warehouse when a stock quantity is mapped
// ("导入的配件有库存数量，请选择存放仓库！", focus on AdvComboBox2).
Check checkStart(const SheetImport::Mapping& mapping, const QString& warehouse);

// Imports rows 2 on, until the first empty code. A code that exists already,
// or that an earlier row of the sheet holds, fails its row with
// "该配件编码已经存在". Numbers are read by SheetImport::readNumber; an
// empty price or cost is 0 and an empty stock quantity books no stock; a
// number cell that cannot be read fails its row with its column and text
// ("计划进价1不是数字：abc"). 是否进口 is yes for "是" and for the tick "√"
// a list's export writes. `moment` stamps the opening movements (the current
// time, row by row, when invalid). Lines: "导入商品：" + name + "成功" /
// "失败，失败原因：…", then "导入结束：成功 n 行，失败 m 行。", followed by
// the stop note (SheetImport::stopNote) when rows were left unread.
SheetImport::Outcome run(TDM& dm, const Workbook& book, const SheetImport::Mapping& mapping,
                         const QString& warehouse, const SheetImport::Progress& progress = {},
                         const QDateTime& moment = {});

} // namespace PartImport
