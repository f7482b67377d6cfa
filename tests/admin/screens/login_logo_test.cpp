/*
 * Checks that loadParameters and loadCompany copy the Sys_Setup switches and the Company row into
 * the data module's OperatorContext. The second half covers two inputs: logo bytes that are not a
 * picture, and a zero SPid.
 */
#include "login.h"
#include "sql.h"
#include "testsupport.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

namespace {

class LoginTest : public ::testing::Test {
protected:
    TestAccountSet set;
    QSqlDatabase db = set.db();
};

} // namespace

TEST_F(LoginTest, ParametersAndCompanyFillTheContext) {
    // Each Sys_Setup column maps to one context field checked below: PurchasePrice_TS to the
    // warning gap, P_MinimumPrice_TS to MinPriceWarn, Fkc to AllowNegativeStock and CK_TS to
    // StockShortWarn.
    Sql::exec(db, "update Sys_Setup set PurchasePrice_TS=12.5,P_MinimumPrice_TS=1,Fkc=0,CK_TS=1,SPid=1");
    Sql::exec(db, "update Company set C_Name='顺达汽配',C_Tel='0571-1234',C_Net='www.example.cn'");
    // Encodes a real 8×8 JPEG in memory, so the stored logo is a picture that decodes.
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray jpeg;
    QBuffer buf(&jpeg);
    buf.open(QIODevice::WriteOnly);
    ASSERT_TRUE(img.save(&buf, "JPG"));
    Sql::exec(db, "update Company set C_Image=:v0", {jpeg});

    loadParameters(set.dm());
    loadCompany(set.dm());
    const OperatorContext& ctx = set.dm().context();
    EXPECT_EQ(ctx.PurchasePriceWarnGap, Currency::parse("12.5").value());
    EXPECT_TRUE(ctx.MinPriceWarn);
    EXPECT_FALSE(ctx.AllowNegativeStock);
    EXPECT_TRUE(ctx.StockShortWarn);
    EXPECT_EQ(ctx.AutoPartID, 5);
    EXPECT_EQ(ctx.CompanyName, "顺达汽配");
    EXPECT_EQ(ctx.CompanyTel, "0571-1234");
    EXPECT_EQ(ctx.CompanyNet, "www.example.cn");
    // The logo reaches the context as the exact bytes stored, not re-encoded.
    EXPECT_EQ(ctx.CompanyLogo, jpeg);

    // Not a picture: no logo rather than a failure when printing.
    Sql::exec(db, "update Company set C_Image=:v0", {QByteArray("not a jpeg")});
    Sql::exec(db, "update Sys_Setup set SPid=0");
    // Called in the opposite order this time, and each still sets its own fields.
    loadCompany(set.dm());
    loadParameters(set.dm());
    EXPECT_TRUE(set.dm().context().CompanyLogo.isEmpty());
    EXPECT_EQ(set.dm().context().AutoPartID, 0);
}
