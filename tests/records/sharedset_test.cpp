#include "partcatalog.h"
#include "sql.h"
#include "tdm.h"
#include "testsupport.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <thread>

// Two programs saving parts into one shared account set at the same moment:
// each waits for the other's lock, and no save is lost.
TEST(SharedSet, TwoProgramsAddingPartsAtOnceLoseNone) {
    TestAccountSet set;
    Sql::exec(set.db(), "insert into WareBasic(id,W_Name) values('080000','主仓库')");
    const QString file = set.db().databaseName();
    constexpr int kEach = 200;
    struct Outcome {
        int added = 0;
        QStringList failures;
    };
    Outcome outcomes[2];
    auto program = [&](int n) {
        // A connection serves only the thread that made it: each program
        // has its own data module.
        TDM dm;
        try {
            dm.connectTo(file, QStringLiteral("默认账套"));
        } catch (const DbError& e) {
            outcomes[n].failures << e.message();
            return;
        }
        dm.context().OperatorName = QStringLiteral("admin");
        for (int i = 0; i < kEach; ++i) {
            PartCatalog::PartRecord part;
            part.P_ID = QStringLiteral("W%1-%2").arg(n).arg(i, 3, 10, QLatin1Char('0'));
            part.P_Name = QStringLiteral("机油滤清器");
            part.P_Specifications = QStringLiteral("00000001");
            PartCatalog::OpeningStock opening{2, Currency::fromRaw(125000), QStringLiteral("主仓库")};
            try {
                if (!PartCatalog::add(dm, part, opening)) ++outcomes[n].added;
            } catch (const DbError& e) {
                outcomes[n].failures << e.message();
            }
        }
    };
    std::thread first(program, 0);
    std::thread second(program, 1);
    first.join();
    second.join();

    for (const Outcome& o : outcomes) {
        EXPECT_EQ(o.added, kEach);
        EXPECT_TRUE(o.failures.isEmpty()) << o.failures.value(0).toStdString();
    }
    EXPECT_EQ(Sql::scalar(set.db(), "select count(*) from PartBasic where P_ID like 'W%'").toInt(),
              2 * kEach);
    EXPECT_EQ(Sql::scalar(set.db(), "select count(*) from Stock where P_ID like 'W%'").toInt(), 2 * kEach);
}
