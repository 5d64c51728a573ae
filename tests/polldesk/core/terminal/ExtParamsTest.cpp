// The extended parameter block of K70 (password) and K7P (management cards) terminals.
#include "terminal/ExtParams.h"
#include "terminal/DeviceTestSupport.h"

using namespace polldesk;
using termsim::Request;
using termsim::Response;

namespace {

QByteArray bytes(const ExtParamBlock& b) {
    return QByteArray(reinterpret_cast<const char*>(b.data()), kExtBlockSize);
}

struct CardCase {
    const char* card1;
    const char* card2;
    bool taken;
    const char* block; // hex, when taken
};
// An empty card is FF FF FF FF and so sets its flag bit; a number below 2^24 leaves it clear.
const CardCase kCards[] = {
    {"", "", true, "ffffffffffffffffffffffff03"},
    {"123", "", true, "0000007bffffffffffffffff02"},
    {"4294967295", "16777216", true, "ffffffff01000000ffffffff03"},
    {"4294967296", "", false, ""},
    {"12a", "", false, ""},
    {"", "-1", false, ""},
};

class ExtParamsTest : public DeviceTest {};

} // namespace

TEST(ExtParams, BlocksOfBothFamilies) {
    EXPECT_EQ(bytes(ExtPasswordBlock("")), QByteArray(13, char(0xFF)));
    EXPECT_EQ(bytes(ExtPasswordBlock("0012")), QByteArray::fromHex("40000cffffffffffffffffffff"));
    for (const CardCase& c : kCards) {
        ExtParamBlock block{};
        EXPECT_EQ(ExtCardsBlock(c.card1, c.card2, block), c.taken) << c.card1 << "/" << c.card2;
        if (c.taken) {
            EXPECT_EQ(bytes(block).toHex(), QByteArray(c.block)) << c.card1;
        }
    }
    const uint8_t empty[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(ExtCardText(empty), "4294967295");
}

TEST_F(ExtParamsTest, PasswordAndCardsTravelThroughTheTerminal) {
    ASSERT_TRUE(connect("K70"));
    ASSERT_TRUE(SetExtPassword(host, "1[A]", "007", 1));
    EXPECT_EQ(host.infoLines.last(), line("1[A]", "设置终端状态列表成功"));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(state->extBlock.data()), 3).toHex(), "300007");
    QString password;
    ASSERT_TRUE(GetExtPassword(host, "1[A]", password, 1));
    EXPECT_EQ(password, "007");

    ASSERT_TRUE(SetManagementCards(host, "1[A]", "305419896", "", 1));
    QString card1, card2;
    ASSERT_TRUE(GetManagementCards(host, "1[A]", card1, card2, 1));
    EXPECT_EQ(card1, "305419896");
    EXPECT_EQ(card2, "4294967295");
}

TEST_F(ExtParamsTest, RefusalsAndShortRepliesFail) {
    ASSERT_TRUE(connect("K7P"));
    // A card that does not fit is not sent at all.
    EXPECT_FALSE(SetManagementCards(host, "1[A]", "99999999999", "", 1));
    EXPECT_EQ(terminal.receivedCount(Cmd::SetExtBlock), 0);
    EXPECT_EQ(host.infoLines.last(), line("1[A]", "设置终端状态列表失败"));

    // A non-zero status: the K7P cards count as taken (their status byte is not examined), the
    // K70 password does not.
    terminal.setHandler(Cmd::SetExtBlock,
                        [](termsim::Terminal&, const Request&) { return Response::fail(); });
    EXPECT_TRUE(SetManagementCards(host, "1[A]", "1", "2", 1));
    EXPECT_EQ(host.infoLines.last(), line("1[A]", "设置终端状态列表成功"));
    EXPECT_FALSE(SetExtPassword(host, "1[A]", "1", 1));
    EXPECT_EQ(host.infoLines.last(), line("1[A]", "设置终端状态列表失败"));
    terminal.setHandler(Cmd::GetExtBlock, [](termsim::Terminal&, const Request&) {
        Response r = Response::ok(QByteArray::fromHex("0000007bffffffffffffffff02"));
        r.status = 5;
        return r;
    });
    QString read1, read2;
    EXPECT_TRUE(GetManagementCards(host, "1[A]", read1, read2, 1));
    EXPECT_EQ(read1, "123");
    EXPECT_EQ(read2, "4294967295");
    QString refusedPassword = "kept";
    EXPECT_FALSE(GetExtPassword(host, "1[A]", refusedPassword, 1));
    EXPECT_EQ(refusedPassword, "kept");

    // A read reply too short for the cards is not read beyond its data.
    terminal.setHandler(Cmd::GetExtBlock,
                        [](termsim::Terminal&, const Request&) { return Response::ok(QByteArray(3, '\0')); });
    QString card1 = "x", card2 = "y";
    EXPECT_FALSE(GetManagementCards(host, "1[A]", card1, card2, 1));
    EXPECT_EQ(card1, "x");
    EXPECT_EQ(host.infoLines.last(), line("1[A]", "获取终端型号失败"));
    QString password;
    EXPECT_TRUE(GetExtPassword(host, "1[A]", password, 1));
}
