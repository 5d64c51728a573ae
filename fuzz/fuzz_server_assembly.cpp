// Fuzz target: the frame assembly of a terminal's connection to the PC's server. Arbitrary bytes,
// arriving in pieces of arbitrary size, may only ever yield whole, checked frames, and nothing may be
// written outside the connection's 600-byte frame buffer.
#include "link/CRC16.h"
#include "link/ServerFrames.h"

#include <cstdlib>

using namespace polldesk;

namespace {

void checkFrame(const TPeerInfo& peer) {
    const int n = peer.Received;
    if (n < 11 || n > kFrameBufferSize) std::abort();
    if (peer.Frame[0] != kStartByte || n != peer.Frame[7] * 256 + peer.Frame[8] + 11) std::abort();
    const uint16_t crc = CalcCRC16(peer.Frame, n - 2);
    if (peer.Frame[n - 2] != (crc & 0xFF) || peer.Frame[n - 1] != (crc >> 8)) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte gives the size of the pieces in which the rest arrives.
    const size_t piece = size_t(data[0]) + 1;
    ++data;
    --size;
    TPeerInfo peer;
    ServerFrameAssembler assembler(peer);
    for (size_t at = 0; at < size; at += piece) {
        const size_t n = std::min(piece, size - at);
        assembler.Feed(data + at, static_cast<int>(n), [&] { checkFrame(peer); });
        if (peer.Received < 0 || peer.Received >= kFrameBufferSize) std::abort();
    }
    return 0;
}
