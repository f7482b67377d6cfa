#include "password.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <argon2.h>
#include <atomic>
#include <cstring>
#include <stdexcept>
#include <string.h>

namespace {

// Cost of one hash: 64 MiB, three passes, one lane (well above the usual
// minimums, and still well under a second for a login).
constexpr uint32_t kTimeCost = 3;
constexpr uint32_t kMemoryKiB = 64 * 1024;
constexpr uint32_t kLanes = 1;
std::atomic<uint32_t> g_timeCost{kTimeCost};
std::atomic<uint32_t> g_memoryKiB{kMemoryKiB};
constexpr std::size_t kSaltLength = 16;
constexpr std::size_t kHashLength = 32;

// Clears a buffer that held a password so that it does not linger on the heap.
void wipe(QByteArray& bytes) {
    if (!bytes.isEmpty()) explicit_bzero(bytes.data(), static_cast<std::size_t>(bytes.size()));
    bytes.clear();
}

bool constantTimeEqual(const QByteArray& a, const QByteArray& b) {
    const qsizetype n = std::max(a.size(), b.size());
    unsigned char diff = a.size() == b.size() ? 0 : 1;
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        diff |= static_cast<unsigned char>(x ^ y);
    }
    return diff == 0;
}

} // namespace

namespace Password {

QString normalized(const QString& typed) {
    return typed.trimmed();
}

QString storedForm(const QString& typed) {
    const QString password = normalized(typed);
    if (password.isEmpty()) return QStringLiteral(""); // stored as '', not NULL
    QByteArray pwd = password.toUtf8();
    unsigned char salt[kSaltLength];
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(salt),
                                         reinterpret_cast<quint32*>(salt + kSaltLength));
    const Cost c = cost();
    const std::size_t encodedLength =
        argon2_encodedlen(c.passes, c.memoryKiB, kLanes, kSaltLength, kHashLength, Argon2_id);
    QByteArray encoded(static_cast<qsizetype>(encodedLength), '\0');
    const int rc = argon2id_hash_encoded(c.passes, c.memoryKiB, kLanes, pwd.constData(),
                                         static_cast<std::size_t>(pwd.size()), salt, kSaltLength, kHashLength,
                                         encoded.data(), encodedLength);
    wipe(pwd);
    if (rc != ARGON2_OK)
        throw std::runtime_error(std::string("password hashing failed: ") + argon2_error_message(rc));
    return QString::fromLatin1(encoded.constData()); // NUL-terminated inside the buffer
}

bool isHashed(const QString& stored) {
    static const QRegularExpression re(
        QStringLiteral(R"(^\$argon2id\$v=\d+\$m=\d+,t=\d+,p=\d+\$[A-Za-z0-9+/]+\$[A-Za-z0-9+/]+$)"));
    return re.match(stored).hasMatch();
}

namespace {
bool matchesExactly(const QString& stored, const QString& typed) {
    if (stored.isEmpty()) return typed.isEmpty();
    QByteArray pwd = typed.toUtf8();
    bool ok;
    if (isHashed(stored)) {
        const QByteArray encoded = stored.toLatin1();
        ok = argon2id_verify(encoded.constData(), pwd.constData(), static_cast<std::size_t>(pwd.size())) ==
             ARGON2_OK;
    } else {
        QByteArray clear = stored.toUtf8();
        ok = constantTimeEqual(clear, pwd);
        wipe(clear);
    }
    wipe(pwd);
    return ok;
}
} // namespace

bool matches(const QString& stored, const QString& typed) {
    const QString password = normalized(typed);
    if (matchesExactly(stored, password)) return true;
    // A value stored with its blanks (an older clear password, or a hash
    // made from one) still opens with exactly what was typed.
    return password != typed && !stored.isEmpty() && matchesExactly(stored, typed);
}

bool needsRehash(const QString& stored) {
    return !stored.isEmpty() && !isHashed(stored);
}

Cost defaultCost() {
    return {kTimeCost, kMemoryKiB};
}

Cost cost() {
    return {g_timeCost.load(), g_memoryKiB.load()};
}

void setCost(Cost cost) {
    g_timeCost = std::max<uint32_t>(cost.passes, 1);
    g_memoryKiB = std::max<uint32_t>(cost.memoryKiB, ARGON2_MIN_MEMORY);
}

} // namespace Password
