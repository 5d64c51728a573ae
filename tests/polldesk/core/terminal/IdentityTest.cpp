// Tests the model read, its cache on the list item and the state-name list.
#include "terminal/Identity.h"
#include "terminal/DeviceTestSupport.h"

using namespace polldesk;
using termsim::Request;
using termsim::Response;

namespace {

// Tests on this fixture call connect() first, which installs the handlers of a model and opens the
// link. They run the identity commands through host and then replace single handlers to produce
// refused, missing or short replies. Results are checked in the value handed back, in the requests
// the terminal received and in the memo lines collected in host.infoLines.
class IdentityTest : public DeviceTest {};

// Sixteen texts "0" to "15", each equal to its own index. BuildStateList takes such a text as a
// name that was never entered, so tests overwrite the leading entries to get a list with names.
QStringList asCreated() {
    QStringList texts;
    for (int i = 0; i < 16; ++i)
        texts << QString::number(i);
    return texts;
}

} // namespace

TEST_F(IdentityTest, ModelName) {
    ASSERT_TRUE(connect("R8"));
    // connect() has already made the model known, so it is cleared here; otherwise the check below
    // would pass without the read storing anything.
    MachineInfo.Model.clear();
    ASSERT_TRUE(GetDeviceModel(host, "1[A]", 1));
    EXPECT_EQ(MachineInfo.Model, "R8");

    // The name ends at its first zero byte, after 8 bytes, or with the data the reply carries.
    const std::pair<QByteArray, QString> replies[] = {
        {"KR-L-PYM+EXTRA", "KR-L-PYM"}, {"R8", "R8"}, {QByteArray("R2\0\0", 4), "R2"}, {"", ""}};
    // The last row matters to the cache: an empty reply still counts as a successful read and only
    // leaves the model empty.
    for (const auto& [data, model] : replies) {
        terminal.setHandler(Cmd::GetDeviceModel,
                            [data](termsim::Terminal&, const Request&) { return Response::ok(data); });
        ASSERT_TRUE(GetDeviceModel(host, "1[A]", 1)) << data.toStdString();
        EXPECT_EQ(MachineInfo.Model, model) << data.toStdString();
    }
    // Successful model reads are silent: five reads so far and no memo line.
    EXPECT_TRUE(host.infoLines.isEmpty());
}

// A failed model read clears the model instead of keeping the previous terminal's: kept, another
// terminal's model would stand for this one wherever the model is read afterwards (the text rule
// would send a name as UTF-8 to a GBK terminal, or the reverse, garbling it there).
TEST_F(IdentityTest, FailedModelReadClearsTheModel) {
    ASSERT_TRUE(connect("R8"));
    struct Case {
        const char* name;
        Response reply;
    };
    const Case cases[] = {
        {"refused", Response::fail()},
        {"no answer", Response::none()},
    };
    for (const Case& c : cases) {
        // Set again on each pass, so that the second case cannot pass merely because the first one
        // cleared the model.
        MachineInfo.Model = "K40+"; // the previous terminal's
        // The handler holds a reference to the table row, so the row has to outlive the request
        // that is answered with it.
        terminal.setHandler(Cmd::GetDeviceModel,
                            [&c](termsim::Terminal&, const Request&) { return c.reply; });
        EXPECT_FALSE(GetDeviceModel(host, "1[A]", 1)) << c.name;
        EXPECT_EQ(MachineInfo.Model, QString()) << c.name;
    }
    // A refusal and a missing answer are reported with the same text, one line each.
    EXPECT_EQ(host.infoLines,
              QStringList({line("1[A]", "获取终端型号失败"), line("1[A]", "获取终端型号失败")}));
}

TEST_F(IdentityTest, ModelCacheOnTheListItem) {
    ASSERT_TRUE(connect("UP9000"));
    const int item = addListItem("1[A]", 1);
    MachineInfo.Model.clear();
    ASSERT_TRUE(GetDeviceModelCached(host, item, "1[A]", 1));
    // With the model cleared again, the second call has to bring it back from the list item. The
    // request count of 1 below shows that the terminal was not asked twice.
    MachineInfo.Model.clear();
    ASSERT_TRUE(GetDeviceModelCached(host, item, "1[A]", 1));
    EXPECT_EQ(MachineInfo.Model, "UP9000");
    EXPECT_EQ(host.terminals[item].subItems[SubModel], "UP9000");
    EXPECT_EQ(terminal.receivedCount(Cmd::GetDeviceModel), 1);

    // A terminal that reports an empty name is asked again next time.
    const int other = addListItem("2[B]", 1);
    state->model.clear();
    ASSERT_TRUE(GetDeviceModelCached(host, other, "2[B]", 1));
    ASSERT_TRUE(GetDeviceModelCached(host, other, "2[B]", 1));
    // One request came from the first item and two from this one, 1 + 2 = 3, so an empty cached
    // name never counts as a hit.
    EXPECT_EQ(terminal.receivedCount(Cmd::GetDeviceModel), 3);
}

// The block starts with a count byte, followed by slots of ten bytes: name i begins at byte 1 + 10
// * i, so "I" lands at 1 and "O" at 11. The count is 2 because the text at index 2 is still "2".
TEST(StateList, Building) {
    // The encoding of the names depends on the current model and the code page, so both globals
    // start from their defaults.
    MachineInfo = TMachineInfo{};
    Settings = SettingsGlobals{};
    QStringList io = asCreated();
    io[0] = "I";
    io[1] = "O";
    std::array<uint8_t, kStateListSize> expected{};
    expected[0] = 2;
    expected[1] = 'I';
    expected[11] = 'O';
    EXPECT_EQ(BuildStateList(io), expected);

    EXPECT_EQ(BuildStateList(asCreated()), (std::array<uint8_t, kStateListSize>{}));
    // An empty first text ends the list at once: "O" is still at index 1, yet the block is all
    // zero.
    QStringList emptyFirst = io;
    emptyFirst[0].clear();
    EXPECT_EQ(BuildStateList(emptyFirst), (std::array<uint8_t, kStateListSize>{}));

    QStringList longName = asCreated();
    longName[0] = "ABCDEFGHIJKL";
    // Twelve letters are cut to the ten of the slot. The eleventh byte compared is the start of
    // the next slot and must stay zero, or the cut name would run into it.
    const auto list = BuildStateList(longName);
    EXPECT_EQ(list[0], 1);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(list.data() + 1), 11), QByteArray("ABCDEFGHIJ\0", 11));
}

// The K40+ receives GBK and the R8 UTF-8, whatever the code page. Under code page 950 the K40+
// gets the simplified characters: 後勤 goes out as baf3c7da, the GBK bytes of 后勤, and the read has
// to turn them back into 後勤. That is why each case checks both the bytes in the terminal and the
// names read back.
TEST_F(IdentityTest, StateNamesTravelInTheTerminalsEncoding) {
    struct Case {
        const char* model;
        int codePage;
        QStringList names;
        QByteArray firstOnWire;
    };
    const Case cases[] = {
        {"K40+",
         936,
         {QString::fromUtf8("上班"), QString::fromUtf8("下班")},
         QByteArray::fromHex("c9cfb0e0")},
        {"K40+",
         950,
         {QString::fromUtf8("後勤"), QString::fromUtf8("加班")},
         QByteArray::fromHex("baf3c7da")},
        {"R8",
         950,
         {QString::fromUtf8("簽到"), QString::fromUtf8("簽退")},
         QByteArray::fromHex("e7b0bde588b0")},
    };
    for (const Case& c : cases) {
        Settings.SystemCodePage = c.codePage;
        // Each case has a terminal and server of its own, so no state list from an earlier case
        // can satisfy the checks.
        termsim::Terminal t{1};
        termsim::TcpServer s{t};
        const auto st = connect(t, s, c.model);
        ASSERT_TRUE(st);
        QStringList texts = asCreated();
        texts[0] = c.names[0];
        texts[1] = c.names[1];
        host.statusTexts = texts;
        ASSERT_TRUE(SetStatusList(host, "1[A]", 1)) << c.model;
        {
            // The server side shares this state, so it is read under the terminal's mutex. The
            // inner block releases the lock before the next command needs an answer from the
            // terminal.
            std::lock_guard g(t.mutex());
            EXPECT_EQ(st->stateList[0], 2);
            EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(st->stateList.data() + 1),
                                 int(c.firstOnWire.size())),
                      c.firstOnWire)
                << c.model << " " << c.codePage;
        }
        // Emptied so that the names compared below can only come from the reply.
        host.StateListBuffer.fill(0);
        ASSERT_TRUE(GetStatusList(host, "1[A]", 1));
        EXPECT_EQ(StateNames(host.StateListBuffer), c.names) << c.model << " " << c.codePage;
        // The link must be closed before this pass ends, because the server and terminal it leads
        // to are destroyed there.
        CloseDevice(host);
    }
    EXPECT_EQ(host.infoLines.count(line("1[A]", "设置终端状态列表成功")), 3);
}

TEST_F(IdentityTest, StateListFailures) {
    ASSERT_TRUE(connect("K40+"));
    // A marker value: if a rejected reply were copied even in part, the first byte would no longer
    // be 7.
    host.StateListBuffer.fill(7);
    // The status is good, but 160 bytes are too few for the list. The length has to be checked
    // before the buffer is touched.
    terminal.setHandler(Cmd::GetStatusList, [](termsim::Terminal&, const Request&) {
        return Response::ok(QByteArray(160, '\0'));
    });
    EXPECT_FALSE(GetStatusList(host, "1[A]", 1));
    EXPECT_EQ(host.StateListBuffer[0], 7); // unchanged
    terminal.setHandler(Cmd::SetStatusList,
                        [](termsim::Terminal&, const Request&) { return Response::fail(); });
    host.statusTexts = asCreated();
    EXPECT_FALSE(SetStatusList(host, "1[A]", 1));
    EXPECT_EQ(host.infoLines,
              QStringList({line("1[A]", "获取终端状态列表失败"), line("1[A]", "设置终端状态列表失败")}));
}

TEST_F(IdentityTest, DeviceIdReadAndSet) {
    ASSERT_TRUE(connect("K40+"));
    QString id = "unchanged";
    ASSERT_TRUE(GetDeviceId(host, "1[A]", id, 1));
    EXPECT_EQ(id, "1");

    ASSERT_TRUE(SetDeviceId(host, "1[A]", 2, 1));
    const auto sent = terminal.received().back();
    // The first twelve bytes are a5, the id being addressed (00000001), the code 75, the data
    // length 0004 and the new id 00000002, high byte first. The request still carries the old id,
    // since the terminal answers to it until the change is made.
    EXPECT_EQ(RequestFrame(sent.deviceId, sent.code, sent.data).left(12),
              QByteArray::fromHex("a50000000175000400000002"));
    EXPECT_EQ(terminal.deviceId(), 2u);

    // The id is changed on the terminal directly, so the calls from here on must address 99999999.
    terminal.setDeviceId(99999999);
    ASSERT_TRUE(GetDeviceId(host, "1[A]", id, 99999999));
    EXPECT_EQ(id, "99999999");

    // The K40+ knows only 0x74/0x75: the other pair fails and leaves the text alone.
    EXPECT_FALSE(GetDeviceIdAlt(host, "1[A]", id, 99999999));
    EXPECT_EQ(id, "99999999");
    EXPECT_FALSE(SetDeviceIdAlt(host, "1[A]", 3, 99999999));
    // Five commands ran but only three lines appear: the two successful id reads write nothing.
    EXPECT_EQ(host.infoLines,
              QStringList({line("1[A]", "设置机器号成功！"), line("1[A]", "获取终端信息失败！"),
                           line("1[A]", "设置机器号失败！")}));
}

TEST_F(IdentityTest, DeviceIdAltOnFeature14Models) {
    ASSERT_TRUE(connect("R2"));
    // 0x05F5E0FF is 99999999. Once it is set, the following requests have to carry the new id.
    ASSERT_TRUE(SetDeviceIdAlt(host, "1[A]", 0x05F5E0FF, 1));
    QString id;
    ASSERT_TRUE(GetDeviceIdAlt(host, "1[A]", id, 0x05F5E0FF));
    EXPECT_EQ(id, "99999999");
    // The R2 is the reverse of the K40+: it answers the other pair and not this one.
    EXPECT_FALSE(GetDeviceId(host, "1[A]", id, 0x05F5E0FF));

    terminal.setHandler(Cmd::GetDeviceIdAlt, [](termsim::Terminal&, const Request&) {
        return Response::ok(QByteArray("\x00\x01", 2));
    });
    id = "kept";
    EXPECT_FALSE(GetDeviceIdAlt(host, "1[A]", id, 0x05F5E0FF)) << "reply shorter than the id";
    EXPECT_EQ(id, "kept");
}

// The serial number is at most 16 bytes long: of the 20 letters sent below, those up to P are
// kept. A shorter reply is taken as it is.
TEST_F(IdentityTest, SerialNumber) {
    ASSERT_TRUE(connect("R8"));
    QString serial;
    ASSERT_TRUE(GetSerialNumber(host, "1[A]", serial, 1));
    EXPECT_EQ(serial, "SNR800000001");
    terminal.setHandler(Cmd::GetSerialNumber, [](termsim::Terminal&, const Request&) {
        return Response::ok("ABCDEFGHIJKLMNOPQRST");
    });
    ASSERT_TRUE(GetSerialNumber(host, "1[A]", serial, 1));
    EXPECT_EQ(serial, "ABCDEFGHIJKLMNOP");
    terminal.setHandler(Cmd::GetSerialNumber,
                        [](termsim::Terminal&, const Request&) { return Response::ok("SHORT"); });
    ASSERT_TRUE(GetSerialNumber(host, "1[A]", serial, 1));
    EXPECT_EQ(serial, "SHORT");
    terminal.setHandler(Cmd::GetSerialNumber,
                        [](termsim::Terminal&, const Request&) { return Response::fail(); });
    EXPECT_FALSE(GetSerialNumber(host, "1[A]", serial, 1));
    // Unlike a failed model read, a failed serial read leaves the caller's text alone.
    EXPECT_EQ(serial, "SHORT");
    EXPECT_EQ(host.infoLines, QStringList({line("1[A]", "获取终端信息失败！")}));
}
