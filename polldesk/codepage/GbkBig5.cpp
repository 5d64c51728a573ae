// Converts between GBK and Big5 text through the generated code tables.
#include "GbkBig5.h"

#include <algorithm>
#include <array>
#include <mutex>

namespace polldesk {

namespace {

// Keeps the order of the generated data, which is already sorted by GBK code and so needs no sort
// of its own.
std::array<CodePair, kCodePairCount> gbkToBig5;
std::array<CodePair, kCodePairCount> big5ToGbk;
std::once_flag tablesFilled;

void fillTables() {
    std::copy(std::begin(GbkToBig5Data), std::end(GbkToBig5Data), gbkToBig5.begin());
    // Swapping key and value leaves the pairs in GBK order, so they must be sorted by Big5 code
    // before lookup can search them by halves.
    for (int i = 0; i < kCodePairCount; ++i)
        big5ToGbk[i] = CodePair{GbkToBig5Data[i].value, GbkToBig5Data[i].key};
    std::sort(big5ToGbk.begin(), big5ToGbk.end(),
              [](const CodePair& a, const CodePair& b) { return a.key < b.key; });
}

// Binary search; on a hit in a run of equal keys the first entry of the run gives the value.
int32_t lookup(const std::array<CodePair, kCodePairCount>& table, int32_t code) {
    int lo = 0;
    int hi = kCodePairCount - 1;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        if (table[mid].key == code) {
            // The search may land anywhere inside a run of equal keys, so it steps back to the
            // first entry, where the preferred form stands.
            while (mid > 0 && table[mid - 1].key == code)
                --mid;
            return table[mid].value;
        }
        if (table[mid].key < code)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    // An unknown code comes back as itself, so the converters leave that character's two bytes as
    // they were.
    return code;
}

QByteArray codeBytes(int32_t value) {
    QByteArray out(2, '\0');
    out[0] = static_cast<char>((value >> 8) & 0xFF);
    out[1] = static_cast<char>(value & 0xFF);
    return out;
}

// Here lead is -1 while no character is open and otherwise holds the first byte of a pair. Bytes
// B0 A1 give 176 * 256 + 161 = 45217, which is 0xB0A1, the key form of the tables.
QByteArray convert(const QByteArray& text, QByteArray (*charConv)(int32_t)) {
    QByteArray out;
    out.reserve(text.size());
    int lead = -1;
    for (const char c : text) {
        // Where char is signed, a byte of 0x80 or more would be negative and pass as a single-byte
        // character without this cast.
        const auto byte = static_cast<uint8_t>(c);
        if (lead >= 0) {
            out += charConv(lead * 256 + byte);
            lead = -1;
        } else if (byte < 0x80) {
            out += c;
        } else {
            lead = byte;
        }
    }
    return out;
}

} // namespace

void InitCodeTables() {
    // Threads that arrive during the first fill wait for it to end; afterwards the tables are only
    // read.
    std::call_once(tablesFilled, fillTables);
}

std::span<const CodePair> GbkToBig5Table() {
    InitCodeTables();
    return gbkToBig5;
}

std::span<const CodePair> Big5ToGbkTable() {
    InitCodeTables();
    return big5ToGbk;
}

QByteArray GbkToBig5Char(int32_t code) {
    InitCodeTables();
    return codeBytes(lookup(gbkToBig5, code));
}

QByteArray Big5ToGbkChar(int32_t code) {
    InitCodeTables();
    return codeBytes(lookup(big5ToGbk, code));
}

QByteArray GbkToBig5(const QByteArray& text) {
    return convert(text, GbkToBig5Char);
}
QByteArray Big5ToGbk(const QByteArray& text) {
    return convert(text, Big5ToGbkChar);
}

} // namespace polldesk
