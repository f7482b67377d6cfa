/*
 * Reads, checks and stores the single Company row, and copies its values into the operator
 * context. save() refuses a logo that is not JPEG before touching the database. It replaces the
 * table's rows in one transaction and updates the context only after the commit.
 */
#include "companydetails.h"

#include "operatorcontext.h"
#include "sql.h"
#include "tdm.h"

namespace CompanyDetails {

bool isJpeg(const QByteArray& bytes) {
    // Tests only the first three bytes, FF D8 FF. An empty or shorter array is not JPEG.
    return bytes.startsWith(QByteArray("\xFF\xD8\xFF", 3));
}

Values read(const QSqlDatabase& db) {
    Values v;
    QSqlQuery q = Sql::exec(db, QStringLiteral("select * from Company"));
    // With no row, every field stays empty. Any row after the first is ignored.
    if (!Sql::next(q)) return v;
    v.name = q.value(QStringLiteral("C_Name")).toString();
    v.address = q.value(QStringLiteral("C_Address")).toString();
    v.postalCode = q.value(QStringLiteral("C_PostalCode")).toString();
    v.fax = q.value(QStringLiteral("C_Fax")).toString();
    v.tel = q.value(QStringLiteral("C_Tel")).toString();
    v.net = q.value(QStringLiteral("C_Net")).toString();
    // read() returns the stored bytes whatever they are; only apply() drops a logo that is not
    // JPEG.
    v.logo = q.value(QStringLiteral("C_Image")).toByteArray();
    return v;
}

void apply(OperatorContext& ctx, const Values& v) {
    ctx.CompanyName = v.name;
    ctx.CompanyAddress = v.address;
    ctx.CompanyPostalCode = v.postalCode;
    ctx.CompanyFax = v.fax;
    ctx.CompanyTel = v.tel;
    ctx.CompanyNet = v.net;
    // A logo of any other format, or an empty logo, leaves the context with an empty logo.
    ctx.CompanyLogo = isJpeg(v.logo) ? v.logo : QByteArray();
}

Check save(TDM& dm, const Values& v) {
    if (!v.logo.isEmpty() && !isJpeg(v.logo)) return Refusal{QStringLiteral("企业标识只能保存为JPEG图片！")};
    const QSqlDatabase db = dm.db();
    {
        Transaction t(db);
        // Delete and insert run in the same transaction, so if either throws before commit, the
        // earlier row is kept.
        Sql::exec(db, QStringLiteral("delete from Company"));
        Sql::exec(
            db,
            QStringLiteral("insert into Company(C_Name,C_Address,C_PostalCode,C_Fax,C_Tel,C_Net,C_Image) "
                           "values(:v0,:v1,:v2,:v3,:v4,:v5,:v6)"),
            {v.name, v.address, v.postalCode, v.fax, v.tel, v.net,
             v.logo.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(v.logo)});
        t.commit();
    }
    // Runs only after the transaction's block has ended with a commit; a throw above skips it.
    apply(dm.context(), v);
    return std::nullopt;
}

} // namespace CompanyDetails
