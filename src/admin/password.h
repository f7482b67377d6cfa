#pragma once

#include <QString>
#include <cstdint>

// The stored form of an operator's password (Users.U_Pass).
//
// A password is stored as an Argon2id hash in argon2's standard encoded form
// ("$argon2id$v=19$m=…,t=…,p=…$salt$hash"), which carries its own salt and
// cost parameters. An empty value means the operator has no password. Any
// other value is a password an older database kept as typed; it is still
// accepted and should be replaced by its hash after the next login.
//
// One rule holds wherever a password is set or checked: blanks before and
// after it are not part of it (normalized()).
namespace Password {

// The password a typed text stands for: the text without leading and
// trailing blanks.
QString normalized(const QString& typed);

// The value to store for a typed password: empty for an empty password,
// otherwise a fresh salted hash of normalized(typed). Throws
// std::runtime_error when hashing fails.
QString storedForm(const QString& typed);

// True when `stored` is in hash form.
bool isHashed(const QString& stored);

// True when normalized(typed) is the password `stored` stands for; a value
// stored with blanks around it (kept as typed by an older database, or hashed
// from such a value) also matches exactly the text typed. A NULL or empty
// stored value matches only an empty (or blank) typed one. Runs in time
// independent of where the texts differ.
bool matches(const QString& stored, const QString& typed);

// True for an older value kept as typed, which a login should rehash.
bool needsRehash(const QString& stored);

// The cost of the hashes storedForm() makes, for the whole process. A stored
// hash carries its own cost, so a change never changes what matches; the
// program keeps the default, and tests lower it to run fast.
struct Cost {
    std::uint32_t passes;
    std::uint32_t memoryKiB; // at least 8
};
Cost defaultCost();
Cost cost();
void setCost(Cost cost);

} // namespace Password
