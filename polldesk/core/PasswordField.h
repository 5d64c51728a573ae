#pragma once

#include <QString>
#include <array>
#include <cstdint>

namespace polldesk {

// The 3-byte password field of terminal records and parameter blocks: FF FF FF for no password;
// else the number of digits in the high nibble of the first byte and the value in the other
// 20 bits, big-endian, so leading zeros survive.
std::array<uint8_t, 3> EncodePasswordField(const QString& digits);
// The password text of a field: empty for FF in the first byte; the value written with exactly
// as many digits as the field says (zeros added in front, or only the last digits kept).
QString DecodePasswordField(const uint8_t* field);

} // namespace polldesk
