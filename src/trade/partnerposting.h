#pragma once

#include "partnerdocument.h"
#include "postingrun.h"
#include "tdm.h"

#include <QTime>
#include <functional>
#include <optional>

class Messages;

namespace PartnerDocument {

// What a purchase, a sale or a return of either gives its posting beyond
// what every such document shares.
struct Posting {
    Currency* paid = nullptr; // the money paid or received, rounded to cents with the discount
    std::function<std::optional<QString>()> next; // the next number of the document's kind
    std::function<void(const QString& number, const QString& stamp, PostResult& result)> write;
    Changes announce = {}; // beside what the ledgers announce
};

// The one posting run of a partner document (PostingRun::run), the same for
// every kind: the money paid and the discount rounded to cents, the debt kept
// within the money range (on the grid), then the module's own header checks,
// shortage rule and questions, the number on the form confirmed or replaced
// by `next`, the rows `write` writes, the draft and scratch lines, and the
// log row; a record no longer on file is refused on the header control that
// chose it. The document's module gives, in the document's own namespace,
// checkHeader(doc), shortageOf(doc), askBeforePosting(dm, doc, messages) and
// logText(operatorName, number, doc); the header holds the date, the
// discount, the number, the draft and the key of the scratch lines.
template <class Document>
PostResult post(TDM& dm, Document& doc, Messages& messages, const QTime& now, Posting posting) {
    auto& h = doc.header;
    return PostingRun::run(
        dm, {
                .date = h.date,
                .now = now,
                .cents = {posting.paid, &h.discount},
                .total = [&] { return doc.debt(); },
                .totalField = Field::Grid,
                .check = [&] { return checkHeader(doc); },
                .shortage = [&] { return shortageOf(doc); },
                .messages = &messages,
                .ask = [&] { return askBeforePosting(dm, doc, messages); },
                .number = &h.number,
                .next = std::move(posting.next),
                .write = std::move(posting.write),
                .draftId = h.draftId,
                .linesKey = h.linesKey,
                .log = [&](const QString& number) { return logText(dm.context().OperatorName, number, doc); },
                .announce = posting.announce,
                .field =
                    [](const NotOnFile& e) {
                        return OnFile::fieldOf(
                            e, {Field::Warehouse, Field::Handler, Field::Settlement, Field::Partner});
                    },
            });
}

} // namespace PartnerDocument
