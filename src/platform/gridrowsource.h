#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <cstdint>
#include <functional>
#include <optional>

// What a grid asks of a model that holds fewer rows than its list: a model
// that reads its rows as the view scrolls answers the footers, the export and
// the print for every listed row, not just the rows read so far.
class GridRowSource {
public:
    virtual ~GridRowSource() = default;
    // Rows of the whole list.
    virtual int listRowCount() const = 0;
    // Sum of a field over the whole list, in ten-thousandths; nullopt when
    // the field is not one of the sum fields or could not be read.
    virtual std::optional<std::int64_t> listSum(const QString& field) const = 0;
    // The fields whose sums the grid's footers show.
    virtual void setSumFields(const QStringList& fields) = 0;
    // The decimals each summed field shows in its rows (money: two): each
    // row's value is rounded so, half away from zero, before it is added,
    // so that a footer equals the rows as they are shown. Fields not named
    // add their values at four decimals.
    virtual void setSumDecimals(const QHash<QString, int>& decimals) { (void)decimals; }
    // Visits every listed row from the start, in the order shown, with the
    // values by model column as the model shows them; the visitor returns
    // false to stop. False when the rows could not be read.
    virtual bool forEachListRow(const std::function<bool(const QVariantList& values)>& visit) const = 0;
    // The field shown in a model column.
    virtual QString listFieldName(int column) const = 0;
};
