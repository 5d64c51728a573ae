// The keyed scrambler of passwords stored by older installations, kept to read and upgrade them.
#include "PasswordScrambler.h"

namespace platform {

namespace {
// Both directions feed in the scrambled byte, so their key sequences stay in step; the cast keeps
// the low 16 bits.
uint16_t advance(uint16_t k, uint8_t c) {
    return static_cast<uint16_t>((static_cast<uint32_t>(k) + c) * kScrambleMultiplier + kScrambleAddend);
}
} // namespace

QString EncryptPassword(const QByteArray& password, uint16_t key) {
    QString out;
    out.reserve(password.size() * 2);
    uint16_t k = key;
    for (const char ch : password) {
        const auto c = static_cast<uint8_t>(static_cast<uint8_t>(ch) ^ (k >> 8));
        k = advance(k, c);
        // A byte becomes two letters in base 26: 200 is 7 * 26 + 18, giving "HS".
        out += QChar(u'A' + c / 26);
        out += QChar(u'A' + c % 26);
    }
    return out;
}

QByteArray DecryptPassword(const QString& scrambled, uint16_t key) {
    QByteArray out;
    // An odd last character is ignored.
    const qsizetype pairs = scrambled.size() / 2;
    out.reserve(pairs);
    uint16_t k = key;
    for (qsizetype i = 0; i < pairs; ++i) {
        const int a = scrambled[2 * i].unicode() - 'A';
        const int b = scrambled[2 * i + 1].unicode() - 'A';
        // Reverses the letter pair: "HS" gives 7 * 26 + 18 = 200.
        const auto c = static_cast<uint8_t>(a * 26 + b);
        out += static_cast<char>(c ^ (k >> 8));
        k = advance(k, c);
    }
    return out;
}

} // namespace platform
