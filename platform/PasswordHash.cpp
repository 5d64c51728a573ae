// Salted PBKDF2-SHA256 password hashes in a self-describing text form, and their checks.
#include "PasswordHash.h"

#include "PasswordScrambler.h"
#include "TextCodec.h"

#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace platform {

namespace {
const QString kScheme = QStringLiteral("pbkdf2-sha256");
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
// A hand-edited iteration count must not stall the login for minutes.
constexpr int kMaxIterations = 10'000'000;

QByteArray derive(const QString& password, const QByteArray& salt, int iterations) {
    // The password is hashed as UTF-8, so the result does not depend on the PC's code page.
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations,
                                              kHashBytes);
}

struct ParsedHash {
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

bool parse(const QString& stored, ParsedHash* out) {
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != kScheme) return false;
    bool ok = false;
    out->iterations = parts[1].toInt(&ok);
    // Zero or negative counts are refused here too, before they can reach the derivation.
    if (!ok || out->iterations < 1 || out->iterations > kMaxIterations) return false;
    out->salt = QByteArray::fromHex(parts[2].toLatin1());
    out->hash = QByteArray::fromHex(parts[3].toLatin1());
    // fromHex skips characters that are not hex digits, so the bytes are turned back into hex and
    // compared with the text. This rejects stray characters, while capital digits pass.
    return !out->salt.isEmpty() && out->hash.size() == kHashBytes &&
           out->salt.toHex() == parts[2].toLower().toLatin1() &&
           out->hash.toHex() == parts[3].toLower().toLatin1();
}

// Collects the differences of all bytes instead of stopping at the first, so the time taken does
// not tell where two equally long values differ.
bool equalConstantTime(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}
} // namespace

// `iterations` must lie between 1 and kMaxIterations, or parse() will refuse the result.
QString HashPassword(const QString& password, int iterations) {
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    // Filled as four 32-bit numbers from the system's generator, so kSaltBytes must stay a
    // multiple of 4.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), kSaltBytes / 4);
    return kScheme + QLatin1Char('$') + QString::number(iterations) + QLatin1Char('$') +
           QString::fromLatin1(salt.toHex()) + QLatin1Char('$') +
           QString::fromLatin1(derive(password, salt, iterations).toHex());
}

bool IsPasswordHash(const QString& stored) {
    ParsedHash p;
    return parse(stored, &p);
}

bool VerifyPasswordHash(const QString& password, const QString& stored) {
    ParsedHash p;
    if (!parse(stored, &p)) return false;
    return equalConstantTime(derive(password, p.salt, p.iterations), p.hash);
}

bool CheckStoredPassword(const QString& typed, const QString& stored, uint16_t key, int codePage,
                         bool* needsUpgrade) {
    if (needsUpgrade) *needsUpgrade = false;
    // A well-formed hash is decided here alone and never tried as scrambled text; `needsUpgrade`
    // stays false.
    if (IsPasswordHash(stored)) return VerifyPasswordHash(typed, stored);
    QByteArray plain = DecryptPassword(stored, key);
    QByteArray entered = encodeCodePage(typed, codePage);
    const bool match = equalConstantTime(plain, entered);
    // Overwrites the clear bytes once they have been compared.
    plain.fill('\0');
    entered.fill('\0');
    // An empty match asks for no upgrade: hashing it would turn "no password" into a value that
    // StoredPasswordIsEmpty no longer recognizes.
    if (match && needsUpgrade) *needsUpgrade = !typed.isEmpty();
    return match;
}

bool StoredPasswordIsEmpty(const QString& stored, uint16_t key) {
    // Even the hash of an empty password counts as a password.
    if (IsPasswordHash(stored)) return false;
    return DecryptPassword(stored, key).isEmpty();
}

} // namespace platform
