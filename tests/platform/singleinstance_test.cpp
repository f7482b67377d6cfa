#include "singleinstance.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(SingleInstance, ASecondCopyIsRefusedWhileTheFirstRuns) {
    QTemporaryDir dir;
    auto first = std::make_unique<SingleInstance>("Quibex_Pj", dir.path());
    ASSERT_TRUE(first->acquired());
    {
        SingleInstance second("Quibex_Pj", dir.path());
        EXPECT_FALSE(second.acquired());
        // Another name is another program.
        SingleInstance other("Other_Pj", dir.path());
        EXPECT_TRUE(other.acquired());
    }
    // The refused copy did not take the lock away from the first.
    SingleInstance third("Quibex_Pj", dir.path());
    EXPECT_FALSE(third.acquired());
    first.reset();
    SingleInstance afterwards("Quibex_Pj", dir.path());
    EXPECT_TRUE(afterwards.acquired());
}

} // namespace
