#pragma once

#include "documentprint.h"
#include "reportengine.h"

class Messages;
class TDM;

// The reprint routines: each reads the document by its number and opens the
// preview, from which the operator prints. The preview's "导出PDF" and "打印"
// run `mayOutput`, the guard of the screen the reprint was asked from; a
// screen that hides costs from the operator reprints without them
// (`showsCost` false: hideCosts).
class DocumentPrinter {
public:
    DocumentPrinter(TDM& dm, Messages& messages, OutputGuard mayOutput = {}, bool showsCost = true)
        : dm_(dm), messages_(messages), mayOutput_(std::move(mayOutput)), showsCost_(showsCost) {}

    void print(StoredDocument kind, const QString& id);

    void PrintRK(const QString& id) { print(StoredDocument::RK, id); }
    void PrintXS(const QString& id) { print(StoredDocument::XS, id); }
    void PrintWXD(const QString& id) { print(StoredDocument::WXD, id); }
    void PrintGJD(const QString& id) { print(StoredDocument::GJD, id); }

private:
    TDM& dm_;
    Messages& messages_;
    OutputGuard mayOutput_;
    bool showsCost_ = true;
};
