// Feeds arbitrary terminal bytes to the reply assembly of the serial and TCP links. The first
// input byte chooses how the rest is cut into reads and the reply code awaited. The assembler must
// never write past its 600-byte buffer, and an accepted reply must be exactly the frame its header
// declares, with the awaited code.
#include "link/CRC16.h"
#include "link/Frame.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace polldesk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const int chunk = 1 + data[0] % 64;
    const uint8_t expected = data[0] | 0x80;
    data++;
    size--;

    // Exactly 600 bytes on the heap, so AddressSanitizer sees any write beyond the buffer.
    auto* serialBuf = static_cast<uint8_t*>(std::malloc(kFrameBufferSize));
    auto* tcpBuf = static_cast<uint8_t*>(std::malloc(kFrameBufferSize));
    ReplyAssembler serial(serialBuf, expected);
    ReplyAssembler tcp(tcpBuf, expected);

    auto checkAccepted = [expected](const uint8_t* buf, int collected) {
        const int total = buf[7] * 256 + buf[8] + 11;
        if (buf[0] != kStartByte || total != collected || total > kFrameBufferSize || buf[5] != expected)
            std::abort();
        const uint16_t crc = CalcCRC16(buf, total - 2);
        if (buf[total - 2] != (crc & 0xFF) || buf[total - 1] != (crc >> 8))
            std::abort();
    };

    bool serialDone = false;
    for (size_t off = 0; off < size && !serialDone; off += chunk) {
        const int n = static_cast<int>(std::min<size_t>(chunk, size - off));
        switch (serial.feedChunk(data + off, n)) {
        case ReplyAssembler::State::Accepted:
            checkAccepted(serialBuf, serial.collected());
            serialDone = true;
            break;
        case ReplyAssembler::State::Failed:
            serialDone = true;
            break;
        case ReplyAssembler::State::NeedMore:
            break;
        }
    }
    for (size_t i = 0; i < size; ++i) {
        const auto s = tcp.feedByte(data[i]);
        if (s == ReplyAssembler::State::Accepted) {
            checkAccepted(tcpBuf, tcp.collected());
            break;
        }
        if (s == ReplyAssembler::State::Failed)
            break;
    }
    // The log's hex text of whatever was collected must stay within the buffer too.
    (void)HexText(serialBuf, serial.collected());
    std::free(serialBuf);
    std::free(tcpBuf);
    return 0;
}
