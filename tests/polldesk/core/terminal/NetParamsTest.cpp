// Tests the wire order of the network block and that unshown bytes survive a write.
#include "terminal/NetParams.h"
#include "terminal/DeviceTestSupport.h"

using namespace polldesk;
using termsim::Request;
using termsim::Response;

namespace {

class NetParamsTest : public DeviceTest {};

} // namespace

TEST(NetParamBlock, WireOrder) {
    // IP, mask, MAC, gateway, server, byte 22, port, mode, byte 26 as the terminal sends them.
    const QByteArray wire = hex("c0a801c9ffffff00001a2b3c4d5ec0a80101c0a8016407139201ee");
    const NetParamBlock record = NetBlockFromWire(reinterpret_cast<const uint8_t*>(wire.constData()));
    EXPECT_EQ(bytesOf(record.bytes), hex("c0a801c9c0a80101ffffff00001a2b3c4d5ec0a8016407139201ee"));
    EXPECT_EQ(bytesOf(NetBlockToWire(record)), wire);
}

TEST_F(NetParamsTest, ReadThenWriteBackUnchanged) {
    ASSERT_TRUE(connect("K40+"));
    const QByteArray before = bytesOf(state->net);
    NetParamBlock block;
    ASSERT_TRUE(GetNetParams(host, "1[A]", block, 1));
    EXPECT_EQ(bytesOf(block.bytes).mid(4, 4), hex("c0a80101")); // gateway in record order
    ASSERT_TRUE(SetNetParams(host, "1[A]", block, 1));
    EXPECT_EQ(terminal.received().back().data, before);
    EXPECT_EQ(host.infoLines, QStringList({line("1[A]", "设置网络参数成功")}));
}

TEST_F(NetParamsTest, DialogChangesKeepTheUnshownBytes) {
    ASSERT_TRUE(connect("R8"));
    state->net[22] = 0x5A;
    state->net[26] = 0xA5;
    NetParamBlock block;
    ASSERT_TRUE(GetNetParams(host, "1[A]", block, 1));
    // What the network dialog does: a new IP and client mode, port always 5010.
    block.bytes[0] = 10;
    block.bytes[1] = 0;
    block.bytes[2] = 0;
    block.bytes[3] = 7;
    block.bytes[23] = 0x13;
    block.bytes[24] = 0x92;
    block.bytes[25] = 1;
    ASSERT_TRUE(SetNetParams(host, "1[A]", block, 1));
    std::lock_guard g(terminal.mutex());
    EXPECT_EQ(bytesOf(state->net), hex("0a000007ffffff00001a2b3c4d5ec0a80101c0a801645a139201a5"));
}

TEST_F(NetParamsTest, Failures) {
    ASSERT_TRUE(connect("KR-L")); // no network block
    NetParamBlock block;
    block.bytes.fill(0x33);
    EXPECT_FALSE(GetNetParams(host, "1[A]", block, 1));
    EXPECT_FALSE(SetNetParams(host, "1[A]", block, 1));
    terminal.setHandler(Cmd::GetNetParams, [](termsim::Terminal&, const Request&) {
        return Response::ok(QByteArray(26, '\x01'));
    });
    EXPECT_FALSE(GetNetParams(host, "1[A]", block, 1)) << "reply shorter than the block";
    EXPECT_EQ(bytesOf(block.bytes), QByteArray(27, '\x33'));
    EXPECT_EQ(host.infoLines, QStringList({line("1[A]", "获取网络参数失败"), line("1[A]", "设置网络参数失败"),
                                           line("1[A]", "获取网络参数失败")}));
}
