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
    void PrintTH(const QString& id) { print(StoredDocument::TH, id); }
    void PrintXS(const QString& id) { print(StoredDocument::XS, id); }
    void PrintXSTH(const QString& id) { print(StoredDocument::XSTH, id); }
    void PrintWXD(const QString& id) { print(StoredDocument::WXD, id); }
    void PrintGJD(const QString& id) { print(StoredDocument::GJD, id); }
    void PrintSKD(const QString& id) { print(StoredDocument::SKD, id); }
    void PrintFKD(const QString& id) { print(StoredDocument::FKD, id); }
    void PrintDBD(const QString& id) { print(StoredDocument::DBD, id); }
    void PrintBSD(const QString& id) { print(StoredDocument::BSD, id); }
    void PrintBYD(const QString& id) { print(StoredDocument::BYD, id); }
    void PrintRK_HC(const QString& id) { print(StoredDocument::RK_HC, id); }
    void PrintTH_HC(const QString& id) { print(StoredDocument::TH_HC, id); }
    void PrintXS_HC(const QString& id) { print(StoredDocument::XS_HC, id); }
    void PrintXSTH_HC(const QString& id) { print(StoredDocument::XSTH_HC, id); }
    void PrintWXD_HC(const QString& id) { print(StoredDocument::WXD_HC, id); }
    void PrintDBD_HC(const QString& id) { print(StoredDocument::DBD_HC, id); }
    void PrintBSD_HC(const QString& id) { print(StoredDocument::BSD_HC, id); }
    void PrintBYD_HC(const QString& id) { print(StoredDocument::BYD_HC, id); }

private:
    TDM& dm_;
    Messages& messages_;
    OutputGuard mayOutput_;
    bool showsCost_ = true;
};
