#pragma once

#include "refusal.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>

class TDM;
struct OperatorContext;

// The shop's own details printed on every document: the one-row table
// Company of the account set, copied into the operator context.
namespace CompanyDetails {

struct Values {
    QString name;       // C_Name
    QString address;    // C_Address
    QString postalCode; // C_PostalCode
    QString fax;        // C_Fax
    QString tel;        // C_Tel
    QString net;        // C_Net
    QByteArray logo;    // C_Image: JPEG bytes, empty for no logo (stored as NULL)

    bool operator==(const Values&) const = default;
};

// True for the bytes of a JPEG picture (they start with its start-of-image
// marker).
bool isJpeg(const QByteArray& bytes);

// The Company row as stored (no row: everything empty). Throws DbError.
Values read(const QSqlDatabase& db);

// Copies the values into the context; a logo that is not a JPEG picture is
// left out, as printing takes only JPEG.
void apply(OperatorContext& ctx, const Values& values);

// The company dialog's save: refuses a logo that is not JPEG; otherwise, in
// one transaction, the table's rows are replaced by one row of these values,
// and after the commit the context takes them, so the next printed document
// carries them. Throws DbError (rolled back: the previous row stays, the
// context is unchanged).
Check save(TDM& dm, const Values& values);

} // namespace CompanyDetails
