// Reads and writes a terminal's network block: addresses, MAC, server, port and work mode.
#pragma once

#include "app/CoreHost.h"

#include <array>
#include <cstdint>

namespace polldesk {

constexpr int kNetBlockSize = 27;

// The network settings of a terminal in record order: 0-3 IP address, 4-7 gateway, 8-11 subnet
// mask, 12-17 MAC address, 18-21 server IP, 22 kept as read, 23-24 TCP port (big-endian), 25 work
// mode (0 server, 1 client), 26 kept as read. The wire puts mask and MAC before the gateway.
struct NetParamBlock {
    std::array<uint8_t, kNetBlockSize> bytes{};
};

std::array<uint8_t, kNetBlockSize> NetBlockToWire(const NetParamBlock& record);
NetParamBlock NetBlockFromWire(const uint8_t* wire);

// Reads the block (0x3A); on failure the record is left as it was.
bool GetNetParams(CoreHost& host, const QString& caption, NetParamBlock& block, int64_t deviceId);
// Writes the block unchanged (0x3B).
bool SetNetParams(CoreHost& host, const QString& caption, const NetParamBlock& block, int64_t deviceId);

} // namespace polldesk
