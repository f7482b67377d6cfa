#include "codes.h"
#include "documentkinds.h"
#include "journal.h"
#include "payables.h"
#include "profitstatement.h"
#include "purchasequery.h"
#include "receivables.h"
#include "reopen.h"
#include "reversal.h"
#include "salesquery.h"
#include "settlement.h"
#include "stockdocqueries.h"
#include "stockquery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <tuple>

namespace {

using Side = PartnerLedger::Side;
using SD = StoredDocument;
using Tab = Reopen::Tab;

struct Reopening {
    std::vector<Tab> tabs;
    RightsGroup group;
    int right;
};

// Each movement kind as the screens and statements showed it: its text and
// prefix, how it moves stock, whose balance it changes (and under which
// header and money-row kind), what the movement detail, the journal and the
// accounts forms print, and how its entry form reopens documents.
struct Case {
    int move;
    const char* text;
    QString prefix;
    int sign;
    std::optional<Side> side;
    int header;
    int moneyRow;
    std::optional<SD> printed;
    std::optional<SD> journalPrinted;
    std::optional<SD> reversedPrinted;
    bool reversible;
    std::optional<Reopening> reopening;
};

const std::vector<Case>& cases() {
    static const std::vector<Case> c{
        {smkOpening, "期初建账", QString(), 1, {}, 0, 0, SD::RK, {}, {}, false, {}},
        {smkPurchase, "配件进货", "RK", 1, Side::Supplier, 1, 1, SD::RK, SD::RK, SD::RK_HC, true,
         Reopening{{Tab::Drafts}, RightsGroup::Purchase, prOpenPurchaseDraft}},
        {smkPurchaseReturn, "配件退货", "CT", 1, Side::Supplier, 2, 2, SD::TH, SD::TH, SD::TH_HC, true,
         Reopening{{Tab::Drafts, Tab::Purchases}, RightsGroup::Purchase, prOpenReturnDraft}},
        {smkSale, "配件销售", "CK", -1, Side::Customer, 1, 1, SD::XS, SD::XS, SD::XS_HC, true,
         Reopening{{Tab::Drafts}, RightsGroup::Sale, sarOpenSaleDraft}},
        {smkSaleReturn, "销售退货", "XT", -1, Side::Customer, 2, 2, SD::XSTH, SD::XSTH, SD::XSTH_HC, true,
         Reopening{{Tab::Drafts, Tab::Sales}, RightsGroup::Sale, sarOpenReturnDraft}},
        {smkRepair, "维修销售", "WX", -1, Side::Customer, 4, 1, SD::WXD, SD::WXD, SD::WXD_HC, true,
         Reopening{{Tab::Drafts, Tab::Estimates}, RightsGroup::Kc, 0}},
        {smkTransferOut, "调拔出库", "DB", 1, {}, 0, 0, SD::DBD, SD::DBD, SD::DBD_HC, true, {}},
        {smkTransferIn, "调拔入库", "DB", 1, {}, 0, 0, SD::DBD, SD::DBD, SD::DBD_HC, true, {}},
        {smkLoss, "配件报损", "BS", 1, {}, 0, 0, SD::BSD, SD::BSD, SD::BSD_HC, true, {}},
        {smkOverflow, "配件报溢", "BY", 1, {}, 0, 0, SD::BYD, SD::BYD, SD::BYD_HC, true, {}},
    };
    return c;
}

std::optional<SD> kindOf(const std::optional<QueryFrame::DocumentRef>& ref) {
    return ref ? std::optional<SD>(ref->kind) : std::nullopt;
}

} // namespace

TEST(DocumentKinds, EveryKindReadsTheSameEverywhere) {
    Reversal::registerRoutines();
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.move);
        const QString number = c.prefix + QStringLiteral("2024030501-1");
        EXPECT_EQ(ztsmText(c.move), QString::fromUtf8(c.text));
        EXPECT_EQ(stockSign(c.move), c.sign);
        EXPECT_EQ(stockChangeOf(c.move, 3), 3.0 * c.sign);

        // The movement detail's document, the journal's and its reversed copy's.
        const DocumentKind* kind = DocumentKinds::ofMove(c.move);
        ASSERT_NE(kind, nullptr);
        EXPECT_EQ(kind->prefix, c.prefix);
        EXPECT_EQ(kind->printed, c.printed);
        EXPECT_EQ(Journal::printKind(c.move, false), c.journalPrinted);
        EXPECT_EQ(Journal::printKind(c.move, true), c.reversedPrinted);
        EXPECT_EQ(DocumentKinds::reversal(c.move) != nullptr, c.reversible);

        // The profit statement's detail reprints by the number's prefix.
        EXPECT_EQ(ProfitStatement::reprintKind(number), c.prefix.isEmpty() ? std::nullopt : c.printed);

        // The accounts forms: the header's document, the line's, the money row's.
        EXPECT_EQ(kind->side, c.side);
        // (A header kind names a document of its side's header table only.)
        if (c.side == Side::Supplier)
            EXPECT_EQ(kindOf(Payables::headerDocument(c.header, number)), c.printed);
        if (c.side == Side::Customer)
            EXPECT_EQ(kindOf(Receivables::headerDocument(c.header, number)), c.printed);
        EXPECT_EQ(kindOf(Receivables::lineDocument(c.move, number)),
                  c.side == Side::Customer ? c.printed : std::nullopt);
        if (c.side) {
            EXPECT_EQ(PartnerSettlement::historyDocument(*c.side, c.moneyRow, number), c.printed);
            const std::vector<int>& moves = PartnerLedger::tables(*c.side).moveKinds;
            EXPECT_NE(std::find(moves.begin(), moves.end(), c.move), moves.end());
            EXPECT_TRUE(PartnerLedger::tables(*c.side).docPrefixes.contains(c.prefix));
        }

        // The document dialog of its entry form.
        if (c.reopening) {
            const Reopen::Caller caller = Reopen::caller(c.move);
            EXPECT_EQ(caller.tabs, c.reopening->tabs);
            EXPECT_EQ(caller.customers, c.side == Side::Customer);
            EXPECT_EQ(caller.draftRightGroup, c.reopening->group);
            EXPECT_EQ(caller.draftRight, c.reopening->right);
        } else {
            EXPECT_THROW(Reopen::caller(c.move), std::invalid_argument);
        }
    }
    // A repair order's labour lines have their own text and move no stock.
    EXPECT_EQ(ztsmText(smkRepair, rlkLabour), QStringLiteral("维修项目"));
    EXPECT_EQ(stockSign(smkRepair, rlkLabour), 0);
    EXPECT_EQ(ztsmText(11), QString());
    EXPECT_EQ(stockSign(11), 0);
    EXPECT_EQ(DocumentKinds::reversal(11), nullptr);
}

// The supplier payment and the customer receipt move money only.
TEST(DocumentKinds, PaymentsAndReceiptsPrintTheirVouchersOnly) {
    EXPECT_EQ(kindOf(Payables::headerDocument(pdkPayment, QStringLiteral("FK1"))), SD::FKD);
    EXPECT_EQ(kindOf(Receivables::headerDocument(sdkReceipt, QStringLiteral("SK1"))), SD::SKD);
    EXPECT_EQ(PartnerSettlement::historyDocument(Side::Supplier, spkPayment, QStringLiteral("FK1")), SD::FKD);
    EXPECT_EQ(PartnerSettlement::historyDocument(Side::Customer, cpkReceipt, QStringLiteral("SK1")), SD::SKD);
    // A sale's money row of a repair order's number is the repair order's.
    EXPECT_EQ(PartnerSettlement::historyDocument(Side::Customer, cpkWithSale, QStringLiteral("wx1")),
              SD::WXD);
    EXPECT_EQ(PartnerSettlement::historyDocument(Side::Customer, cpkWithSale, QStringLiteral("CK1")), SD::XS);
    EXPECT_EQ(ProfitStatement::reprintKind(QStringLiteral("FK2403090001")), std::nullopt);
    EXPECT_EQ(kindOf(Payables::headerDocument(9, QStringLiteral("RK1"))), std::nullopt);
    EXPECT_EQ(kindOf(Receivables::headerDocument(1, QString())), std::nullopt);
    // What payments (receipts) settle: purchases; sales and repair orders.
    EXPECT_EQ(PartnerLedger::tables(Side::Supplier).openKinds, QStringLiteral("1"));
    EXPECT_EQ(PartnerLedger::tables(Side::Customer).openKinds, QStringLiteral("1,4"));
    EXPECT_EQ(PartnerLedger::tables(Side::Supplier).moveKinds, (std::vector<int>{2, 3}));
    EXPECT_EQ(PartnerLedger::tables(Side::Customer).moveKinds, (std::vector<int>{4, 5, 6}));
}

// The "单据类型" lists of the journal and the movement detail, in their order.
TEST(DocumentKinds, KindListsKeepTheirItemsAndOrder) {
    EXPECT_EQ(Journal::kindItems(), (QStringList{"所有单据", "进货单", "进货退货单", "销售单", "销售退货单",
                                                 "调拨单", "报损单", "报溢单"}));
    EXPECT_EQ(StockQuery::detailKinds(), (QStringList{"所有单据", "期初建账", "进货单", "进货退货单",
                                                      "销售单", "销售退货单", "调拨单", "报损单", "报溢单"}));
    struct Item {
        int position;
        QVariantList kinds;
    };
    for (const Item& i : std::vector<Item>{
             {0, {}}, {1, {1}}, {2, {2}}, {5, {5}}, {6, {7, 8}}, {7, {9}}, {8, {10}}, {9, {}}}) {
        const Statement s = StockQuery::movementDetail(QStringLiteral("00001"), QDate(2024, 3, 1),
                                                       QDate(2024, 3, 31), QString(), i.position);
        EXPECT_EQ(s.params.mid(3), i.kinds) << i.position;
    }
}

// Every movement kind of the table stands in exactly the lists its row
// names: the journal's lists of a side's documents or of the stock
// documents, its side's movement query, and the stock statements' lists of
// goods brought in or taken out. The lists keep the statements' texts.
TEST(DocumentKinds, EveryKindStandsInTheListsItsRowNames) {
    enum Journal { None, Supplier, Customer, Stock };
    struct Listed {
        int move;
        Journal journal;
        bool out;
        bool queried; // by its side's movement query
        bool atPrice; // its goods come in at its price (the moving average takes it)
        bool labour;  // its documents have labour lines beside their part lines
    };
    const std::vector<Listed> expected{
        {smkOpening, None, false, false, false, false},
        {smkPurchase, Supplier, false, true, true, false},
        {smkPurchaseReturn, Supplier, true, true, false, false},
        {smkSale, Customer, true, true, false, false},
        {smkSaleReturn, Customer, false, true, false, false},
        {smkRepair, Customer, true, false, false, true},
        {smkTransferOut, Stock, true, false, false, false},
        {smkTransferIn, Stock, false, false, true, false},
        {smkLoss, Stock, true, false, false, false},
        {smkOverflow, Stock, false, false, false, false},
    };
    const std::vector<int> journals[] = {{},
                                         DocumentKinds::journalMoves(Side::Supplier),
                                         DocumentKinds::journalMoves(Side::Customer),
                                         DocumentKinds::journalMoves(std::nullopt)};
    const std::vector<int> inward = DocumentKinds::inwardMoves();
    const std::vector<int> outward = DocumentKinds::outwardMoves();
    const std::vector<int> labour = DocumentKinds::labourMoves();
    const auto times = [](const std::vector<int>& list, int move) {
        return std::count(list.begin(), list.end(), move);
    };
    const auto queried = [](const MovementKinds& side, int move) {
        return int(side.firstLine == move) + int(side.secondLine == move);
    };

    std::size_t moves = 0;
    for (const DocumentKind& kind : DocumentKinds::all())
        for (int move : kind.moves()) {
            SCOPED_TRACE(move);
            ++moves;
            const auto row = std::find_if(expected.begin(), expected.end(),
                                          [&](const Listed& l) { return l.move == move; });
            ASSERT_NE(row, expected.end()) << "a movement kind the lists do not say";
            // The row says it: a reversed copy and its side for the journal,
            // its direction for the stock statements, its trade for the query.
            const Journal journal = !kind.reversedPrinted          ? None
                                    : !kind.side                   ? Stock
                                    : *kind.side == Side::Supplier ? Supplier
                                                                   : Customer;
            EXPECT_EQ(journal, row->journal);
            EXPECT_EQ(kind.takesOut(move), row->out);
            EXPECT_EQ(kind.traded, row->queried);
            EXPECT_EQ(kind.receivesAtPrice(move), row->atPrice);
            // Only the opening stock is booked by a routine of its own.
            EXPECT_EQ(kind.openingStock, move == smkOpening);
            // ... and it stands in those lists, once, and in no other.
            for (int j = Supplier; j <= Stock; ++j)
                EXPECT_EQ(times(journals[j], move), j == row->journal ? 1 : 0) << j;
            EXPECT_EQ(times(outward, move), row->out ? 1 : 0);
            EXPECT_EQ(times(inward, move), row->out ? 0 : 1);
            EXPECT_EQ(times(labour, move), row->labour ? 1 : 0);
            // The stock document queries reprint the stock documents' rows.
            EXPECT_EQ(kindOf(StockDocQueries::rowDocument(move, QStringLiteral("X1"))),
                      row->journal == Stock ? kind.printed : std::nullopt);
            EXPECT_EQ(queried(PurchaseQuery::kinds(), move),
                      row->queried && kind.side == Side::Supplier ? 1 : 0);
            EXPECT_EQ(queried(SalesQuery::kinds(), move),
                      row->queried && kind.side == Side::Customer ? 1 : 0);
            if (kind.side) EXPECT_EQ(times(PartnerLedger::tables(*kind.side).moveKinds, move), 1);
        }
    EXPECT_EQ(moves, expected.size());

    // The statements' lists, in their order.
    EXPECT_EQ(DocumentKinds::literals(journals[Supplier]), QStringLiteral("2,3"));
    EXPECT_EQ(DocumentKinds::literals(journals[Customer]), QStringLiteral("4,5,6"));
    EXPECT_EQ(DocumentKinds::literals(journals[Stock]), QStringLiteral("7,8,9,10"));
    EXPECT_EQ(DocumentKinds::literals(inward), QStringLiteral("1,2,5,8,10"));
    EXPECT_EQ(DocumentKinds::literals(outward), QStringLiteral("3,4,6,7,9"));
    // Each movement query's two kinds: of header, of line, of printed document.
    const MovementKinds& p = PurchaseQuery::kinds();
    EXPECT_EQ(std::tuple(p.firstHeader, p.secondHeader, p.firstLine, p.secondLine, p.firstDocument,
                         p.secondDocument),
              std::tuple(1, 2, 2, 3, SD::RK, SD::TH));
    const MovementKinds& s = SalesQuery::kinds();
    EXPECT_EQ(std::tuple(s.firstHeader, s.secondHeader, s.firstLine, s.secondLine, s.firstDocument,
                         s.secondDocument),
              std::tuple(1, 2, 4, 5, SD::XS, SD::XSTH));
}
