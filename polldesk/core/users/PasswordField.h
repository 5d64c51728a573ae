// Encodes and decodes the 3-byte password field of user records and parameter blocks.
#pragma once

#include <QString>
#include <array>
#include <cstdint>

namespace polldesk {

// The 3-byte password field of terminal records and parameter blocks: FF FF FF for no password;
// else the number of digits in the high nibble of the first byte and the value in the other
// 20 bits, big-endian, so leading zeros survive.
std::array<uint8_t, 3> EncodePasswordField(const QString& digits);
// Whether the field holds the password so that it reads back as written: none (empty), or decimal
// digits of value up to 1048575 with at most five zeros in front of the value's own digits
// ("0000040" fits; "000000040" would read back "0000040").
bool PasswordFieldFits(const QString& digits);
// The password text of a field: empty for FF in the first byte; the value written with as many
// digits as the field says: only the last digits kept, or zeros added in front, at most five of them
// (a count of 7 with the value 5 reads "000005").
QString DecodePasswordField(const uint8_t* field);

} // namespace polldesk
