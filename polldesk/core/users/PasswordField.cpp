// Encodes and decodes the 3-byte password field of user records and parameter blocks.
#include "users/PasswordField.h"

namespace polldesk {

std::array<uint8_t, 3> EncodePasswordField(const QString& digits) {
    if (digits.isEmpty()) return {0xFF, 0xFF, 0xFF};
    const uint32_t value = digits.toUInt() & 0xFFFFF;
    const auto count = static_cast<uint32_t>(std::min<qsizetype>(digits.size(), 15));
    return {static_cast<uint8_t>((count << 4) | (value >> 16)), static_cast<uint8_t>(value >> 8),
            static_cast<uint8_t>(value)};
}

bool PasswordFieldFits(const QString& digits) {
    if (digits.size() > 15) return false;
    uint32_t value = 0;
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
        value = value * 10 + uint32_t(c.unicode() - '0');
        if (value > 0xFFFFF) return false;
    }
    // Reading the field back puts at most five zeros in front of the value's digits.
    return digits.isEmpty() || digits.size() - QString::number(value).size() <= 5;
}

QString DecodePasswordField(const uint8_t* field) {
    if (field[0] == 0xFF) return {};
    const int count = field[0] >> 4;
    const uint32_t value = (uint32_t(field[0] & 0x0F) << 16) | (uint32_t(field[1]) << 8) | field[2];
    const QString text = QString::number(value);
    if (text.size() >= count) return text.right(count);
    // The terminals pad with at most five zeros: a count beyond the value's digits + 5 is not reached.
    return (QStringLiteral("00000") + text).right(count);
}

} // namespace polldesk
