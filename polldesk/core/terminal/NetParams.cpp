// Reads and writes a terminal's network block: addresses, MAC, server, port and work mode.
#include "terminal/NetParams.h"

#include "link/CommandRead.h"

#include <cstring>

namespace polldesk {

namespace {

// (wire offset, record offset, length) of each group that moves.
struct Move {
    int wire;
    int record;
    int length;
};
// The five lengths add up to 27, so the rows cover each byte of both layouts exactly once. The
// gateway, for example, sits at record bytes 4-7 and wire bytes 14-17. Both converters walk this
// one table, so a changed row alters reading and writing together.
constexpr Move kMoves[] = {{0, 0, 4}, {4, 8, 4}, {8, 12, 6}, {14, 4, 4}, {18, 18, 9}};

} // namespace

std::array<uint8_t, kNetBlockSize> NetBlockToWire(const NetParamBlock& record) {
    std::array<uint8_t, kNetBlockSize> wire{};
    for (const Move& m : kMoves)
        std::memcpy(wire.data() + m.wire, record.bytes.data() + m.record, static_cast<size_t>(m.length));
    return wire;
}

// The pointer carries no length, so the caller must supply 27 readable bytes; `GetNetParams`
// requests that size from `ReadCommand`.
NetParamBlock NetBlockFromWire(const uint8_t* wire) {
    NetParamBlock record;
    for (const Move& m : kMoves)
        std::memcpy(record.bytes.data() + m.record, wire + m.wire, static_cast<size_t>(m.length));
    return record;
}

bool GetNetParams(CoreHost& host, const QString& caption, NetParamBlock& block, int64_t deviceId) {
    Reply reply;
    if (!ReadCommand(host, caption, deviceId, Cmd::GetNetParams, {}, kNetBlockSize, QStringLiteral("Msg123"),
                     QStringLiteral("获取网络参数失败"), reply))
        return false;
    block = NetBlockFromWire(reply.data());
    return true;
}

bool SetNetParams(CoreHost& host, const QString& caption, const NetParamBlock& block, int64_t deviceId) {
    // The last group carries record bytes 22 and 26 along. A block that was default-made instead
    // of read first sends zeros there.
    const auto wire = NetBlockToWire(block);
    return RunCommand(host, caption, deviceId, Cmd::SetNetParams,
                      QByteArray(reinterpret_cast<const char*>(wire.data()), kNetBlockSize),
                      {QStringLiteral("Msg37"), QStringLiteral("设置网络参数成功"), QStringLiteral("Msg36"),
                       QStringLiteral("设置网络参数失败")});
}

} // namespace polldesk
