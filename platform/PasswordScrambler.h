// The keyed scrambler of passwords stored by older installations, kept to read and upgrade them.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace platform {

// Each program's scrambler key is a setting ([SYSCONTROL] AdminPwdKey for Polldesk, OpPwdKey for
// Rotaworks); these are the defaults when the settings file names none.
inline constexpr uint16_t kPolldeskPasswordKey = 8062;
inline constexpr uint16_t kRotaworksPasswordKey = 5174;

// The key schedule's constants, the same in both programs and both directions: the state k is
// advanced per scrambled byte c as k = (k + c) * kScrambleMultiplier + kScrambleAddend (mod 65536).
inline constexpr uint16_t kScrambleMultiplier = 52845;
inline constexpr uint16_t kScrambleAddend = 22719;

// The reversible scramble of a password (bytes in the PC's ANSI code page) into capital letters,
// two per byte: 'A' + c / 26 (so 'A'..'J') and 'A' + c % 26.
QString EncryptPassword(const QByteArray& password, uint16_t key);
// The inverse; any text is accepted: pairs are read from the start (an odd last character is
// ignored) and each pair gives ((a - 'A') * 26 + (b - 'A')) mod 256.
QByteArray DecryptPassword(const QString& scrambled, uint16_t key);

} // namespace platform
