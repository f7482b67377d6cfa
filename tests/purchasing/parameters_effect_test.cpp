// The parameters dialog's save changes what the next posting and the next
// new part do, without a restart: both read the operator context it updates.
#include "accountparameters.h"
#include "partcatalog.h"
#include "purchasefixture.h"

using namespace Purchase;

TEST_F(PurchaseTest, SavedParametersTakeEffectAtTheNextPostingAndPart) {
    exec("update PartBasic set Lately_PurchasePrice=20 where P_ID='00001'");
    auto postAt = [&](const char* price, ScriptedMessages& messages) {
        PurchaseHeader h = header();
        line(h, QStringLiteral("00001"), 1, price);
        PurchaseDocument doc = document(h);
        return Purchase::post(dm(), doc, messages, QTime(14, 7, 9)).status;
    };

    AccountParameters::Values v;
    v.purchasePriceGap = C("5");
    v.autoPartId = true;
    AccountParameters::save(dm(), v);
    ScriptedMessages asked;
    EXPECT_EQ(postAt("25.01", asked), PostResult::Status::Declined);
    ASSERT_EQ(asked.log.size(), 1u);
    EXPECT_TRUE(asked.log[0].text.startsWith(QStringLiteral("下列配件进货价出现异常")));
    EXPECT_EQ(PartCatalog::AutoID(db(), ctx().AutoPartID), QStringLiteral("00004"));

    // Switched off: the same price posts without a question, and a new part
    // gets no proposed code.
    AccountParameters::save(dm(), AccountParameters::Values{});
    ScriptedMessages quiet;
    EXPECT_EQ(postAt("25.01", quiet), PostResult::Status::Posted);
    EXPECT_TRUE(quiet.log.empty());
    EXPECT_EQ(PartCatalog::AutoID(db(), ctx().AutoPartID), QString());
    EXPECT_TRUE(LedgerInvariants::hold(db()));
}
