#include "guarded.h"
#include "messages.h"
#include "sql.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Whatever a handler's work throws is shown once, as an error under the
// caption given, and goes no further; work that ends shows nothing.
TEST(Guarded, ShowsWhatTheWorkThrowsAndLetsNothingOut) {
    struct Case {
        const char* why;
        std::function<void()> work;
        QString text; // empty: nothing shown
    };
    const Case cases[] = {
        {"database error", [] { throw DbError("database is locked"); }, "database is locked"},
        {"standard exception", [] { throw std::invalid_argument("不是有效的金额"); }, "不是有效的金额"},
        {"anything else", [] { throw 42; }, "程序发生了未知错误。"},
        {"no exception", [] {}, ""},
    };
    for (const Case& c : cases) {
        ScriptedMessages messages;
        bool finished = false;
        ASSERT_NO_THROW(finished = guarded(messages, Messages::SaveFailed(), c.work)) << c.why;
        EXPECT_EQ(finished, c.text.isEmpty()) << c.why;
        if (c.text.isEmpty()) {
            EXPECT_TRUE(messages.log.empty()) << c.why;
            continue;
        }
        ASSERT_EQ(messages.log.size(), 1u) << c.why;
        EXPECT_EQ(messages.log[0].kind, "error") << c.why;
        EXPECT_EQ(messages.log[0].caption, "保存失败") << c.why;
        EXPECT_EQ(messages.log[0].text, c.text) << c.why;
    }
}

} // namespace
