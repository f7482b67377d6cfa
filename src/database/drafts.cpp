#include "drafts.h"

#include "codes.h"
#include "currency.h"
#include "docnumbers.h"
#include "documentkinds.h"
#include "linequantity.h"
#include "onfile.h"
#include "partnerledger.h"
#include "scratchlines.h"
#include "sql.h"

#include <QHash>
#include <algorithm>
#include <vector>

namespace Drafts {

namespace {
// Part codes compare as the database compares text: without regard to case.
QString partKey(const QString& partId) {
    return partId.toUpper();
}
} // namespace

QString newId(const QSqlDatabase& db, const QDate& date, const QTime& time) {
    return DocNumbers::freeStamp(DocPrefix::Draft, QDateTime(date, time), [&](const QString& id) {
        return Sql::scalar(db, QStringLiteral("select exists(select 1 from TempSheet where id=:v0)"), {id})
            .toBool();
    });
}

void save(const QSqlDatabase& db, const DraftHeader& header, const QString& linesKey, QString& draftId,
          const QTime& time) {
    Transaction tx(db);
    // A draft names what its form chose as the posting will: another copy may
    // have renamed or deleted it since; a partner is written under its name
    // as stored by its code.
    OnFile::requireWarehouse(db, header.warehouse);
    OnFile::requireEmployee(db, header.handler);
    QString partnerName = header.partnerName;
    const DocumentKind* kind = DocumentKinds::ofMove(header.kind);
    if (kind && kind->side && !header.partnerId.isEmpty())
        partnerName = PartnerLedger::storedName(db, *kind->side, header.partnerId, header.partnerName);
    // Every line by the rule of the draft's document: a draft holds nothing
    // its posting would refuse.
    if (const std::optional<LineQuantity::Document> doc = LineQuantity::ofMove(header.kind)) {
        const std::vector<ScratchLine> lines = ScratchLines::read(db, linesKey);
        if (auto refusal = LineQuantity::checkLines(*doc, lines)) throw DbError(*refusal);
    }
    if (draftId.isEmpty()) draftId = newId(db, header.date, time);
    // Only this draft's rows: its id under its kind.
    Sql::exec(db, QStringLiteral("delete from TempSheet where id=:v0 and Zt=:v1"), {draftId, header.kind});
    Sql::exec(
        db,
        QStringLiteral("insert into TempSheet(id,P_ID,sl,dj,W_Name,Provide_id,Zt,Provide_Name,Date_Time,"
                       "InvoiceNO,bz,Savezt,Personnel_Name,dj_bz) "
                       "select :v0,P_ID,SL,DJ,:v1,:v2,:v3,:v4,:v5,:v6,bz,:v7,:v8,:v9 "
                       "from T_Table where id=:v10 order by Auto_ID"),
        {draftId, header.warehouse, header.partnerId, header.kind, partnerName,
         header.date.toString(QStringLiteral("yyyy-MM-dd")), header.invoiceNo, int(dsOpen), header.handler,
         header.remark, linesKey});
    Sql::exec(db, QStringLiteral("delete from T_Table where id=:v0"), {linesKey});
    tx.commit();
}

bool reduce(const QSqlDatabase& db, const QString& draftId, const QString& linesKey) {
    // What the document posts of each part, added in exact decimals.
    QHash<QString, double> posted;
    QSqlQuery lines = Sql::exec(db, QStringLiteral("select P_ID,SL from T_Table where id=:v0"), {linesKey});
    while (Sql::next(lines)) {
        double& sum = posted[partKey(lines.value(0).toString())];
        sum = Quantity::add(sum, Quantity::fromVariant(lines.value(1)));
    }

    struct Row {
        qint64 rowId;
        QString part;
        double sl;
    };
    std::vector<Row> rows;
    QSqlQuery q = Sql::exec(
        db, QStringLiteral("select rowid,P_ID,sl from TempSheet where id=:v0 order by rowid"), {draftId});
    while (Sql::next(q))
        rows.push_back({q.value(0).toLongLong(), q.value(1).toString(), Quantity::fromVariant(q.value(2))});

    double remaining = 0.0;
    for (Row& r : rows) {
        auto it = posted.find(partKey(r.part));
        if (it != posted.end()) {
            // The part's posted quantity is used up row by row.
            const double left = Quantity::add(r.sl, -*it);
            *it = std::max(0.0, Quantity::add(*it, -std::max(0.0, r.sl)));
            const double kept = std::max(0.0, left);
            if (kept != r.sl) {
                Sql::exec(db, QStringLiteral("update TempSheet set sl=:v0 where rowid=:v1"), {kept, r.rowId});
                r.sl = kept;
            }
        }
        remaining = Quantity::add(remaining, r.sl);
    }
    if (remaining != 0.0) return false;
    Sql::exec(db, QStringLiteral("update TempSheet set Savezt=:v0 where id=:v1"), {int(dsPosted), draftId});
    return true;
}

SaveResult trySave(const QSqlDatabase& db, const DraftHeader& header, const QString& linesKey,
                   QString& draftId, const QTime& time) {
    try {
        save(db, header, linesKey, draftId, time);
        return {true, {}};
    } catch (const std::exception& e) {
        return {false, failureText(e)};
    }
}

} // namespace Drafts
