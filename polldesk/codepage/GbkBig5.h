// Converts between GBK and Big5 text through the generated code tables.
#pragma once

#include "GbkBig5Data.h"

#include <QByteArray>
#include <cstdint>
#include <span>

namespace polldesk {

// Fills the two code-pair tables. Conversions fill them on first use as well, so calling this
// early only moves the work to start-up.
void InitCodeTables();

// The two tables, each 13,468 pairs sorted by key.
std::span<const CodePair> GbkToBig5Table();
std::span<const CodePair> Big5ToGbkTable();

// The two bytes of the Big5 (GBK) form of one GBK (Big5) code; a code the table does not hold
// comes back as its own two bytes.
QByteArray GbkToBig5Char(int32_t code);
QByteArray Big5ToGbkChar(int32_t code);

// Convert byte strings character by character: a byte of 0x80 or more starts a pair with the
// byte after it (whatever that byte is), other bytes pass unchanged, and a lead byte left at the
// end is dropped. Simplified characters become their traditional forms and back.
QByteArray GbkToBig5(const QByteArray& text);
QByteArray Big5ToGbk(const QByteArray& text);

} // namespace polldesk
