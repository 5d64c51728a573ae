/*
 * Turns operator passwords into their stored form and checks typed ones against it. HashPassword
 * derives new values, and VerifyPassword picks its check by the prefix: it derives again with the
 * stored salt and iteration count, or unscrambles an older value with the caller's key. Both
 * scrambler directions step the key through the same function, so they must change together.
 * Nothing is kept between calls.
 */
#include "Passwords.h"

#include "TextCodec.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace rotaworks {

namespace {

constexpr uint16_t kMultiplier = 52845;
constexpr uint16_t kAddend = 22719;
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
// A hand-edited iteration count must not stall the login for minutes.
constexpr int kMaxIterations = 10'000'000;
const QString kPrefix = QStringLiteral("pbkdf2-sha256");

uint16_t advance(uint16_t k, uint8_t c) {
    return static_cast<uint16_t>(
        (static_cast<uint32_t>(static_cast<uint16_t>(k + c)) * kMultiplier + kAddend) & 0xFFFF);
}

QByteArray derive(const QString& password, const QByteArray& salt, int iterations) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations,
                                              kHashBytes);
}

// Gathers the differences of all bytes instead of stopping at the first, so the time taken does
// not depend on where inputs of equal length differ.
bool sameBytes(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

QString EncryptPassword(const QByteArray& password, uint16_t key) {
    QString out;
    out.reserve(password.size() * 2);
    uint16_t k = key;
    for (const char ch : password) {
        const auto c = static_cast<uint8_t>(static_cast<uint8_t>(ch) ^ (k >> 8));
        k = advance(k, c);
        // The quotient is at most 9 and the remainder at most 25, so both become capital letters:
        // byte 200 gives 7 and 18, written "HS", and 7 * 26 + 18 restores 200 on reading.
        out += QChar(65 + c / 26);
        out += QChar(65 + c % 26);
    }
    return out;
}

QByteArray DecryptPassword(const QString& scrambled, uint16_t key) {
    QByteArray out;
    uint16_t k = key;
    for (qsizetype i = 0; i + 1 < scrambled.size(); i += 2) {
        const int value = (scrambled.at(i).unicode() - 65) * 26 + (scrambled.at(i + 1).unicode() - 65);
        const auto c = static_cast<uint8_t>(value & 0xFF);
        out += static_cast<char>(c ^ (k >> 8));
        k = advance(k, c);
    }
    return out;
}

// The count and the salt travel in the result, so a changed default leaves older hashes
// verifiable. A count outside 1 to kMaxIterations would give a value that VerifyPassword refuses.
QString HashPassword(const QString& password, int iterations) {
    if (password.isEmpty()) return {};
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    return QStringList{kPrefix, QString::number(iterations), QString::fromLatin1(salt.toHex()),
                       QString::fromLatin1(derive(password, salt, iterations).toHex())}
        .join(QLatin1Char('$'));
}

bool IsPasswordHash(const QString& stored) {
    return stored.startsWith(kPrefix + QLatin1Char('$'));
}

bool VerifyPassword(const QString& typed, const QString& stored, uint16_t key, bool* legacy) {
    // Cleared first, so that the early returns below leave it false.
    if (legacy) *legacy = false;
    if (stored.isEmpty()) return typed.isEmpty();
    if (IsPasswordHash(stored)) {
        const QStringList parts = stored.split(QLatin1Char('$'));
        bool ok = false;
        const int iterations = parts.size() == 4 ? parts[1].toInt(&ok) : 0;
        if (!ok || iterations <= 0 || iterations > kMaxIterations) return false;
        const QByteArray salt = QByteArray::fromHex(parts[2].toLatin1());
        const QByteArray hash = QByteArray::fromHex(parts[3].toLatin1());
        // fromHex passes over what is not hex: only a text that is hex throughout is a hash.
        if (salt.isEmpty() || hash.size() != kHashBytes || salt.toHex() != parts[2].toLower().toLatin1() ||
            hash.toHex() != parts[3].toLower().toLatin1())
            return false;
        return sameBytes(derive(typed, salt, iterations), hash);
    }
    const bool match = sameBytes(DecryptPassword(stored, key), platform::encodeCodePage(typed, 936));
    if (legacy) *legacy = match;
    return match;
}

} // namespace rotaworks
