// The generated GBK and Big5 code tables the converters look characters up in.
#pragma once

#include <cstdint>

namespace polldesk {

// One entry of a code-pair table: a two-byte code (lead byte x 256 + trail byte) and the code it
// converts to.
struct CodePair {
    int32_t key;
    int32_t value;
};

constexpr int kCodePairCount = 13468;

// GBK code -> Big5 code, sorted by key; within a run of equal keys the preferred Big5 form first.
extern const CodePair GbkToBig5Data[kCodePairCount];

} // namespace polldesk
