/*
 * Reprints a stored document: reads it into a print job, strips costs when the screen hides them,
 * and opens the guarded preview.
 */
#include "documentprinter.h"

#include "guarded.h"
#include "messages.h"
#include "reportkit.h"
#include "tdm.h"

void DocumentPrinter::print(StoredDocument kind, const QString& id) {
    guarded(messages_, Messages::SystemInfo(), [&] {
        PrintJob job = storedDocumentJob(dm_.db(), dm_.context(), kind, id);
        if (!showsCost_) hideCosts(job, kind);
        ReportKit::run(job, dm_.context(), messages_, ReportKit::Mode::Preview, mayOutput_);
    });
}
