// Tests the password field and the basic and advanced parameter blocks.
#include "terminal/ParamBlocks.h"
#include "terminal/DeviceTestSupport.h"
#include "users/PasswordField.h"

using namespace polldesk;
using termsim::Request;
using termsim::Response;

namespace {

// Base for the tables below: blank text boxes with the first entry chosen in both format lists.
// This gives a format byte of 00, whereas a missing selection (-1) gives ff.
TFrmSetValues emptyBoxes() {
    TFrmSetValues d;
    d.E_DTFormat = 0;
    d.E_TTFormat = 0;
    return d;
}

class ParamBlocksTest : public DeviceTest {};

} // namespace

// The field is three bytes, high byte first: the top four bits hold the digit count and the other
// twenty the value. "123456" is 0x1e240 with a count of 6, giving 61e240. "0012" is 12 with a
// count of 4, giving 40000c, so the count is what keeps the leading zeros. No password is ffffff.
TEST(PasswordField, EncodeAndDecode) {
    struct Case {
        QString text;
        QByteArray field;
    };
    const Case cases[] = {
        {"", hex("ffffff")},     {"123456", hex("61e240")}, {"999999", hex("6f423f")},
        {"0012", hex("40000c")}, {"0", hex("100000")},      {"000000", hex("600000")},
    };
    for (const Case& c : cases) {
        const auto field = EncodePasswordField(c.text);
        EXPECT_EQ(bytesOf(field), c.field) << c.text.toStdString();
        EXPECT_EQ(DecodePasswordField(field.data()), c.text) << c.text.toStdString();
    }
}

// Terminal records, parameter blocks and USB-disk files read the field alike.
TEST(PasswordField, DecodesToItsDigitCount) {
    const struct {
        QByteArray field;
        const char* text;
    } cases[] = {
        {hex("ffffff"), ""},       {hex("ff0000"), ""}, // only the first byte marks no password
        {hex("4004d2"), "1234"},   {hex("6004d2"), "001234"}, // more digits than the value: zeros in front
        {hex("203039"), "45"},                                 // fewer: the last digits of 12345
        {hex("700005"), "000005"}, {hex("f00001"), "000001"}, // at most five zeros are added
        {hex("000007"), ""},                                   // a count of 0
    };
    // In the row f00001 the count is 15 and the value 1. Fourteen zeros would be needed, but five
    // are added, which gives 000001.
    for (const auto& c : cases)
        EXPECT_EQ(DecodePasswordField(reinterpret_cast<const uint8_t*>(c.field.constData())),
                  QString::fromUtf8(c.text))
            << c.field.toHex().constData();
}

// A password fits exactly when it reads back as written: the field keeps the value and the digit
// count, and reading it back adds at most five zeros in front of the value.
TEST(PasswordField, WhatFitsReadsBackAsWritten) {
    // Two limits work together: the value must stay below 2^20 = 1048576, and at most five zeros
    // may stand in front of it. So 000001048575 still fits with its twelve digits, while the
    // shorter 0000000 does not. A count of sixteen would not go into four bits either.
    const struct {
        const char* text;
        bool fits;
    } cases[] = {
        {"", true},
        {"0", true},
        {"000000", true},        // "0" and five zeros
        {"0000000", false},      // six zeros in front: reads back "000000"
        {"0000040", true},       // five zeros in front
        {"000000040", false},    // reads back "0000040"
        {"123456", true},
        {"1048575", true},
        {"001048575", true},
        {"000001048575", true},
        {"0000001048575", false},
        {"000000000000000", false},
        {"1048576", false},      // beyond 20 bits
        {"0000000000000000", false},
        {"12a", false},
        {"-1", false},
        {" 12", false},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(PasswordFieldFits(text), c.fits) << c.text;
        const bool digits = std::all_of(text.begin(), text.end(), [](QChar ch) { return ch.isDigit(); });
        // Texts with other characters have no value to encode, so only digit texts are also
        // checked by writing and reading the field. The answer of PasswordFieldFits must agree
        // with that round trip in both directions.
        if (digits) {
            EXPECT_EQ(DecodePasswordField(EncodePasswordField(text).data()) == text, c.fits) << c.text;
        }
    }
}

// The eight bytes are three of password, then sleep time, volume, an ff, the format byte and
// another ff. A blank box goes out as ff. Too large a number is cut to its limit: sleep 251
// becomes 250 (fa) and volume 9 becomes 5.
TEST(ParamBlocks, BasicBytes) {
    struct Case {
        const char* name;
        TFrmSetValues dialog;
        QByteArray bytes;
    };
    TFrmSetValues clamped = emptyBoxes();
    clamped.E_pass = "0012";
    clamped.E_Sleep = "251";
    clamped.E_vol = "9";
    // The date format goes into the high four bits and the time format into the low four, so 2 and
    // 1 give 21.
    clamped.E_DTFormat = 2; // dd/mm/yy
    clamped.E_TTFormat = 1; // 12 h
    TFrmSetValues inRange = emptyBoxes();
    inRange.E_Sleep = "250";
    inRange.E_vol = "0";
    inRange.E_DTFormat = 1;
    TFrmSetValues noFormat = emptyBoxes();
    // Only the time format is unselected, yet the whole byte becomes ff, because the two formats
    // share it.
    noFormat.E_TTFormat = -1;
    const Case cases[] = {
        {"empty boxes", emptyBoxes(), hex("ffffffffffff00ff")},
        {"limits and formats", clamped, hex("40000cfa05ff21ff")},
        {"in range", inRange, hex("fffffffa00ff10ff")},
        {"format without a selection", noFormat, hex("ffffffffffffffff")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bytesOf(BasicParamBytes(ComposeBasicParams(c.dialog))), c.bytes) << c.name;
}

// Thirteen bytes go out, and the meaning of the last depends on the device type: L_bdfs2 on types
// 6 and 11 (252 is fc) and EdtMagnetic on type 3 (30 is 1e). The record count takes three bytes,
// high byte first.
TEST(ParamBlocks, AdvancedBytes) {
    struct Case {
        const char* name;
        TFrmSetValues dialog;
        int deviceType;
        QByteArray wire;
    };
    TFrmSetValues full;
    full.E_ver = 2;
    full.E_wghead = "300"; // low byte: 44
    full.E_Wiegand = 2;
    full.E_Workcode = 1;
    full.E_RealTime = 1;
    full.E_Update = 0;
    full.E_Ring = 1;
    // Numbers over the limit are cut: lock time 20 to 15 (0f), records 9999 to 5000 (001388) and
    // space 300 to 250 (fa). E_wghead is not cut but keeps its low byte, 300 - 256 = 44 (2c).
    full.E_Locktime = "20";
    full.E_Record = "9999";
    full.E_Space = "300";
    full.L_bdfs2 = "252";
    full.EdtMagnetic = "30";
    TFrmSetValues empty;
    // -1 means that nothing is selected, and each such choice goes out as ff.
    empty.E_ver = -1;
    empty.E_Wiegand = -1;
    empty.E_Workcode = -1;
    empty.E_RealTime = -1;
    empty.E_Update = -1;
    empty.E_Ring = -1;
    // Values within the limits, with the lock time exactly at its upper limit, must pass
    // unchanged: 1000 becomes 0003e8.
    TFrmSetValues inRange = full;
    inRange.E_Record = "1000";
    inRange.E_Locktime = "15";
    inRange.E_Space = "0";
    const Case cases[] = {
        {"limits, verification mode on type 6", full, 6, hex("022c02010100010f001388fafc")},
        {"door-sensor delay on type 3", full, 3, hex("022c02010100010f001388fa1e")},
        {"empty boxes and no selections", empty, 5, hex("ffffffffffffffffffffffffff")},
        {"in range on type 11", inRange, 11, hex("022c02010100010f0003e800fc")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bytesOf(AdvancedWireBytes(ComposeAdvancedParams(c.dialog), c.deviceType)), c.wire)
            << c.name;

    // The block read has separate places for the two meanings of the last wire byte. With 00 on
    // the wire, index 13 holds that 00 and index 12 holds 252, while the bytes before them keep
    // their positions.
    const auto read =
        AdvancedBlockFromWire(reinterpret_cast<const uint8_t*>(hex("0102030405060708090a0b0c00").data()));
    EXPECT_EQ(read[12], 252);
    EXPECT_EQ(read[13], 0);
    EXPECT_EQ(read[11], 0x0C);
}

// On a K40+ the version decides, compared as text from V6.00.80 on. "9\x01" and "A0" therefore
// count as newer, although they are not numbers, and "0X" as older. The R8 and UP2000 have feature
// 11 and use the new format whatever their version.
TEST(ParamBlocks, NewTimeFormat) {
    struct Case {
        const char* model;
        const char* version;
        uint8_t newFormat;
    };
    const Case cases[] = {
        {"K40+", "V6.00.79", 0}, {"K40+", "V6.00.80", 1}, {"K40+", "V6.00.9\x01", 1}, {"K40+", "V6.00.A0", 1},
        {"K40+", "V6.00.0X", 0}, {"R8", "V6.00.10", 1},   {"UP2000", "V1.00.00", 1},
    };
    for (const Case& c : cases) {
        MachineInfo.Model = c.model;
        BasicParamBlock block{};
        // Only the eight characters are copied, without a closing zero; the version sits at the
        // very start of the block.
        std::memcpy(block.data(), c.version, 8);
        EXPECT_EQ(DecideNewTimeFormat(block), c.newFormat) << c.model << " " << c.version;
    }
    MachineInfo = TMachineInfo{};
}

TEST_F(ParamBlocksTest, ReadBasicBlockAndCacheVersion) {
    ASSERT_TRUE(connect("K40+"));
    state->version = "V6.00.79";
    state->revision = 0x2A;
    const int item = addListItem("1[A]", 1);
    BasicParamBlock block{};
    // Preset to the opposite of what V6.00.79 gives, so the 0 below must come from the read.
    MachineInfo.NewTimeFormat = 1;
    ASSERT_TRUE(GetDeviceParamsCached(host, item, "1[A]", block, 1));
    // The block begins with ten characters of text, the version and then the revision 0x2A written
    // as "2A". The parameter bytes follow from index 10.
    EXPECT_EQ(bytesOf(block), QByteArray("V6.00.792A") + bytesOf(state->basic));
    EXPECT_EQ(MachineInfo.NewTimeFormat, 0);
    EXPECT_EQ(host.terminals[item].subItems[SubVersion], "V6.00.792A");

    // The second read comes from the cache, and the time format is decided again from it.
    MachineInfo.NewTimeFormat = 1;
    BasicParamBlock cached{};
    // Only the version is cached, so a hit fills the first ten bytes alone. The pattern 55 shows
    // that the rest is left as the caller had it; code that needs the parameters must use the
    // uncached read.
    cached.fill(0x55);
    ASSERT_TRUE(GetDeviceParamsCached(host, item, "1[A]", cached, 1));
    EXPECT_EQ(terminal.receivedCount(Cmd::GetDeviceParams), 1);
    EXPECT_EQ(MachineInfo.NewTimeFormat, 0);
    EXPECT_EQ(bytesOf(cached).left(10), "V6.00.792A");
    EXPECT_EQ(cached[10], 0x55); // parameter bytes untouched on a cache hit

    // The cached version stays the same and only the model changes, yet the time format flips: it
    // is decided from both on each call.
    MachineInfo.Model = "R8"; // feature 11
    ASSERT_TRUE(GetDeviceParamsCached(host, item, "1[A]", cached, 1));
    EXPECT_EQ(MachineInfo.NewTimeFormat, 1);
}

TEST_F(ParamBlocksTest, ShortOrRefusedRepliesFail) {
    ASSERT_TRUE(connect("K40+"));
    // The status is good, but 17 bytes are too short for the basic block, so the read has to fail
    // on the length.
    terminal.setHandler(Cmd::GetDeviceParams,
                        [](termsim::Terminal&, const Request&) { return Response::ok(QByteArray(17, '8')); });
    terminal.setHandler(Cmd::GetAdvancedParams,
                        [](termsim::Terminal&, const Request&) { return Response::fail(); });
    BasicParamBlock basic{};
    AdvancedParamBlock advanced{};
    MachineInfo.NewTimeFormat = 0;
    EXPECT_FALSE(GetDeviceParams(host, "1[A]", basic, 1));
    EXPECT_FALSE(GetAdvancedParams(host, "1[A]", advanced, 1));
    // After a failure the blocks are as they were passed in, and the time format is not decided
    // from a partial reply.
    EXPECT_EQ(basic, BasicParamBlock{});
    EXPECT_EQ(advanced, AdvancedParamBlock{});
    EXPECT_EQ(MachineInfo.NewTimeFormat, 0);
    EXPECT_EQ(host.infoLines,
              QStringList({line("1[A]", "获取终端参数失败"), line("1[A]", "获取终端参数失败")}));
}

TEST_F(ParamBlocksTest, WrittenParametersReadBackByteExact) {
    struct Case {
        const char* model;
        int deviceType;
    };
    // The two types take the last advanced byte from different boxes, so both ways are written and
    // read back.
    for (const Case c : {Case{"R8", 5}, Case{"K40+", 3}}) {
        // SetDeviceParams is not given the device type; it takes it from Settings, which must be
        // set before the call.
        Settings.DeviceType = c.deviceType;
        termsim::Terminal t{1};
        termsim::TcpServer s{t};
        ASSERT_TRUE(connect(t, s, c.model));

        TFrmSetValues d;
        d.E_pass = "0042";
        d.E_Sleep = "30";
        d.E_vol = "4";
        d.E_DTFormat = 1;
        d.E_TTFormat = 1;
        d.E_ver = 2;
        d.E_Wiegand = 1;
        d.E_Locktime = "9";
        d.E_Record = "4000";
        d.E_Space = "3";
        d.L_bdfs2 = "252";
        d.EdtMagnetic = "17";
        int saved = 0;
        ASSERT_TRUE(SetDeviceParams(host, "1[A]", 1, d, [&] { ++saved; }));
        EXPECT_EQ(saved, 1);

        // Taken before the reads below add requests of their own. The basic block is sent first
        // and the advanced block second.
        const auto requests = t.received();
        ASSERT_GE(requests.size(), 2u);
        // "0042" is count 4 and value 42, giving 40002a; then come sleep 30 (1e), volume 4 and
        // both formats at 1 (11). Two ff follow the eight bytes of the block.
        EXPECT_EQ(requests[0].data, hex("40002a1e04ff11ffffff"));
        // Type 5 sends L_bdfs2, 252 or fc, and type 3 sends EdtMagnetic, 17 or 11.
        const QByteArray lastByte = c.deviceType == 5 ? hex("fc") : hex("11");
        EXPECT_EQ(requests[1].data, hex("02ff010000010009000fa003") + lastByte + hex("ffff"));

        BasicParamBlock basic{};
        AdvancedParamBlock advanced{};
        ASSERT_TRUE(GetDeviceParams(host, "1[A]", basic, 1));
        ASSERT_TRUE(GetAdvancedParams(host, "1[A]", advanced, 1));
        // left(8) and left(13) drop the two closing ff, which belong to the request and not to the
        // block.
        EXPECT_EQ(bytesOf(BasicParamBytes(basic)), requests[0].data.left(8));
        EXPECT_EQ(bytesOf(AdvancedWireBytes(advanced, c.deviceType)), requests[1].data.left(13));
        EXPECT_EQ(DecodePasswordField(basic.data() + 10), "0042");
        // Closes the link while the server and terminal of this pass still exist.
        CloseDevice(host);
    }
    EXPECT_EQ(host.infoLines.count(line("1[A]", "设置考勤机参数成功")), 2);
}

// The basic write comes first, then the advanced one, and the save callback runs only after both
// succeed. A refusal at either step ends the sequence.
TEST_F(ParamBlocksTest, FailedWritesStopTheSequence) {
    ASSERT_TRUE(connect("K40+"));
    Settings.DeviceType = 3;
    int saved = 0;
    const auto save = [&] { ++saved; };

    terminal.setHandler(Cmd::SetBaseParams,
                        [](termsim::Terminal&, const Request&) { return Response::fail(); });
    EXPECT_FALSE(SetDeviceParams(host, "1[A]", 1, TFrmSetValues{}, save));
    EXPECT_EQ(terminal.receivedCount(Cmd::SetAdvancedParams), 0);

    // Puts the working handlers back, so the basic write succeeds this time and the sequence gets
    // as far as the advanced write.
    termsim::InstallParamHandlers(terminal, state);
    terminal.setHandler(Cmd::SetAdvancedParams,
                        [](termsim::Terminal&, const Request&) { return Response::fail(); });
    EXPECT_FALSE(SetDeviceParams(host, "1[A]", 1, TFrmSetValues{}, save));
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(host.infoLines,
              QStringList({line("1[A]", "设置考勤机高级参数失败"), line("1[A]", "设置考勤机参数失败")}));
}

// The extended write needs the model and the device type to match: K70 with 8 sends the password,
// K7P with 9 the cards. A K70 under type 3 or a K7P under type 8 sends nothing extra and still
// succeeds.
TEST_F(ParamBlocksTest, ExtendedBlockOfK70AndK7P) {
    struct Case {
        const char* model;
        int deviceType;
        bool extResult;
        QStringList call; // empty: no extended write
        bool ok;
    };
    const Case cases[] = {
        {"K70", 8, true, {"SetExtPassword", "1[A]", "1234", "1"}, true},
        {"K70", 8, false, {"SetExtPassword", "1[A]", "1234", "1"}, false},
        {"K7P", 9, true, {"SetManagementCards", "1[A]", "0012345678", "", "1"}, true},
        {"K70", 3, true, {}, true},
        {"K7P", 8, true, {}, true},
    };
    // One link serves all cases: the rows change only the two globals that SetDeviceParams looks
    // at, not the simulated terminal.
    ASSERT_TRUE(connect("K70"));
    TFrmSetValues d;
    d.E_pass = "1234";
    // The card number is handed on as typed, with its leading zeros.
    d.Edit1 = "0012345678";
    for (const Case& c : cases) {
        MachineInfo.Model = c.model;
        Settings.DeviceType = c.deviceType;
        host.extWrites.clear();
        // The host records the extended call and answers with this result, so a failure can be
        // produced without the terminal. A failed extended write makes the whole command fail and
        // keeps the save callback from running.
        host.extWriteResult = c.extResult;
        host.infoLines.clear();
        int saved = 0;
        EXPECT_EQ(SetDeviceParams(host, "1[A]", 1, d, [&] { ++saved; }), c.ok) << c.model << c.deviceType;
        EXPECT_EQ(host.extWrites, c.call.isEmpty() ? QList<QStringList>{} : QList<QStringList>{c.call});
        EXPECT_EQ(saved, c.ok ? 1 : 0);
        EXPECT_EQ(host.infoLines,
                  QStringList({line("1[A]", c.ok ? "设置考勤机参数成功" : "设置考勤机参数失败")}));
    }
}
