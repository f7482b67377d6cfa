#include "documentprinter.h"

#include "guarded.h"
#include "messages.h"
#include "reportkit.h"
#include "tdm.h"

void DocumentPrinter::print(StoredDocument kind, const QString& id) {
    guarded(messages_, Messages::SystemInfo(), [&] {
        const PrintJob job = storedDocumentJob(dm_.db(), dm_.context(), kind, id);
        ReportKit::run(job, dm_.context(), messages_, ReportKit::Mode::Preview, mayOutput_);
    });
}
