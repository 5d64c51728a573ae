// The CRC-16 checksum that closes every frame between the PC and a terminal.
#pragma once

#include <cstdint>

namespace polldesk {

// CRC-16/MCRF4XX (reflected 0x8408, initial 0xFFFF, no final XOR) over the first `count` bytes.
uint16_t CalcCRC16(const uint8_t* data, int count);

} // namespace polldesk
