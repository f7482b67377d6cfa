#include "password.h"

#include <gtest/gtest.h>

TEST(Password, EmptyPasswordIsStoredEmpty) {
    EXPECT_EQ(Password::storedForm(QString()), QString());
}

TEST(Password, HashIsSaltedArgon2idThatHidesThePassword) {
    const QString a = Password::storedForm(QStringLiteral("开门123"));
    const QString b = Password::storedForm(QStringLiteral("开门123"));
    EXPECT_TRUE(a.startsWith(QStringLiteral("$argon2id$v=19$m=")));
    EXPECT_TRUE(Password::isHashed(a));
    EXPECT_NE(a, b) << "each hash has its own salt";
    EXPECT_FALSE(a.contains(QStringLiteral("123")));
    EXPECT_TRUE(Password::matches(a, QStringLiteral("开门123")));
    EXPECT_TRUE(Password::matches(b, QStringLiteral("开门123")));
    EXPECT_FALSE(Password::needsRehash(a));
}

struct MatchCase {
    const char* stored; // "#hash:x" stands for the hash of x
    const char* typed;
    bool matches;
    bool rehash;
};

class PasswordMatch : public ::testing::TestWithParam<MatchCase> {};

TEST_P(PasswordMatch, ComparesByTheStoredForm) {
    const MatchCase c = GetParam();
    QString stored = QString::fromUtf8(c.stored);
    if (stored.startsWith(QStringLiteral("#hash:"))) stored = Password::storedForm(stored.mid(6));
    EXPECT_EQ(Password::matches(stored, QString::fromUtf8(c.typed)), c.matches)
        << c.stored << " / " << c.typed;
    EXPECT_EQ(Password::needsRehash(stored), c.rehash);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PasswordMatch,
    ::testing::Values(
        // No password set: only an empty (or blank) entry opens.
        MatchCase{"", "", true, false}, MatchCase{"", " ", true, false}, MatchCase{"", "x", false, false},
        // Hash form; blanks around the typed password are not part of it.
        MatchCase{"#hash:secret", "secret", true, false}, MatchCase{"#hash:secret", "Secret", false, false},
        MatchCase{"#hash:secret", "secret ", true, false},
        MatchCase{"#hash:secret", " secret\t", true, false},
        MatchCase{"#hash:secret", "sec ret", false, false}, MatchCase{"#hash:secret", "", false, false},
        MatchCase{"#hash: secret ", " secret ", true, false},
        MatchCase{"#hash: secret ", "secret", true, false},
        // A value an older database kept as typed: compared exactly.
        MatchCase{"secret", "secret", true, true}, MatchCase{"secret", "SECRET", false, true},
        MatchCase{"secret", "secre", false, true}, MatchCase{"secret", "", false, true},
        MatchCase{"密码", "密码", true, true},
        // An older value kept with its blanks opens with exactly what was typed.
        MatchCase{" lead ", " lead ", true, true}, MatchCase{" lead ", "lead", false, true},
        // Looks like a hash but is not one: an older clear value.
        MatchCase{"$argon2id$oops", "$argon2id$oops", true, true}));

TEST(Password, EachHashKeepsTheCostItWasMadeWith) {
    const Password::Cost before = Password::cost();
    Password::setCost(Password::defaultCost());
    const QString strong = Password::storedForm(QStringLiteral("开门"));
    Password::setCost({1, 8});
    const QString cheap = Password::storedForm(QStringLiteral("开门"));
    Password::setCost(before);
    EXPECT_TRUE(strong.startsWith(QStringLiteral("$argon2id$v=19$m=65536,t=3,p=1$"))) << strong.toStdString();
    EXPECT_TRUE(cheap.startsWith(QStringLiteral("$argon2id$v=19$m=8,t=1,p=1$"))) << cheap.toStdString();
    // Whatever the current cost, each is verified with its own.
    for (const QString& stored : {strong, cheap}) {
        EXPECT_TRUE(Password::matches(stored, QStringLiteral("开门")));
        EXPECT_FALSE(Password::matches(stored, QStringLiteral("开")));
        EXPECT_FALSE(Password::needsRehash(stored));
    }
}
