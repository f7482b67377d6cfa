#pragma once

// The stored documents that can be printed again by number, and the copies
// of reversed (红冲) ones.
enum class StoredDocument {
    RK,      // purchase, "rkd.rmf"
    TH,      // purchase return, "thd.rmf"
    XS,      // sale, "xsd.rmf"
    XSTH,    // sales return, "xsthd.rmf"
    WXD,     // repair order, "wxd.rmf"
    GJD,     // estimate, "gjd.rmf"
    SKD,     // customer receipt, "skd.rmf"
    FKD,     // supplier payment, "fkd.rmf"
    DBD,     // transfer, "dbd.rmf"
    BSD,     // loss note (also a count's losses), "bsd.rmf"
    BYD,     // gain note (also a count's gains), "byd.rmf"
    RK_HC,   // reversed purchase
    TH_HC,   // reversed purchase return
    XS_HC,   // reversed sale
    XSTH_HC, // reversed sales return
    WXD_HC,  // reversed repair order
    DBD_HC,  // reversed transfer
    BSD_HC,  // reversed loss note
    BYD_HC,  // reversed gain note
};
