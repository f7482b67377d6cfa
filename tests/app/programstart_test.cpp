// What main() sets for the whole program before it opens a set.

#include "longtask.h"
#include "partshopapplication.h"
#include "sql.h"

#include <gtest/gtest.h>

// A save that meets another program's write waits for it with the window
// and 停止, instead of failing after the busy timeout.
TEST(ProgramStart, ASaveWaitsForAnotherProgramsWriteWithTheWindow) {
    Transaction::setWaitListener(nullptr);
    PartshopApplication::prepareProgram();
    EXPECT_EQ(Transaction::waitListener(), &LongTask::waitForOtherWrite);
    Transaction::setWaitListener(nullptr);
}
