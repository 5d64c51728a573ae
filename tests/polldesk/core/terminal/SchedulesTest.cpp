// Tests bell tables, door zones and groups and the state switch on the wire.
#include "terminal/Schedules.h"
#include "terminal/DeviceTestSupport.h"

#include <QCoreApplication>

using namespace polldesk;
using termsim::Request;
using termsim::Response;

namespace {

// Drives the schedule functions against a simulated terminal and compares three things: the bytes
// it received, the state it stored and the lines shown to the operator. Tests for a single
// terminal call connect() first and then pass the terminal's label and number. The state switch
// tests only start the server and fill the terminal list, because the functions under test open
// and close the link themselves. Both helpers build dialog values whose times differ from entry to
// entry, so a swapped or shifted slot changes the expected bytes. The fixture's terminal, state
// and host are shared by the steps of a test, so later steps clear or count from what earlier ones
// left.
WeekPickers officeHours() {
    WeekPickers p;
    for (int day = 0; day < 7; ++day) {
        p[2 * day] = QTime(8, day);
        p[2 * day + 1] = QTime(18, 30 + day);
    }
    return p;
}

// Lists bells ten minutes apart from 07:00, six to the hour, so entry 29 is 11:50. The weekday
// mask is decimal text, "62" being 0x3E. FirstFreeSlot is one past the bells the terminal is said
// to hold already, and it decides how many old bells are cleared after the listed ones.
TFrmSetRingValues ring(int listed, int stored) {
    TFrmSetRingValues d;
    for (int i = 0; i < listed; ++i)
        d.items << RingListItem{QStringLiteral("%1:%2")
                                    .arg(7 + i / 6, 2, 10, QLatin1Char('0'))
                                    .arg(i % 6 * 10, 2, 10, QLatin1Char('0')),
                                QStringLiteral("62")};
    d.FirstFreeSlot = stored + 1;
    return d;
}

class SchedulesTest : public DeviceTest {
protected:
    // Returns the data of each received request with this code, in order of arrival, so front() is
    // the first such frame of the whole test and back() the latest. Requests sent while connecting
    // are filtered out by their code.
    std::vector<QByteArray> sent(uint8_t code) const {
        std::vector<QByteArray> out;
        for (const auto& r : terminal.received())
            if (r.code == code) out.push_back(r.data);
        return out;
    }
};

} // namespace

TEST(Schedules, Encodings) {
    // Element i of the list sets bit i: elements 1 to 5 give 2+4+8+16+32 = 0x3E, and elements 0
    // and 6 give 1+64 = 0x41.
    EXPECT_EQ(BellWeekdayMask({false, true, true, true, true, true, false}), 0x3E);
    EXPECT_EQ(BellWeekdayMask({true, false, false, false, false, false, true}), 0x41);

    WeekPickers p;
    p[0] = QTime(8, 0);
    p[1] = QTime(18, 0);
    // Pickers 12 and 13 are the start and end of the last day. Each picker takes an hour byte and
    // a minute byte, so this pair lies at offset 12 * 2 = 24. The end may be earlier than the
    // start: 23:59 to 00:01 is encoded as it stands.
    p[12] = QTime(23, 59);
    p[13] = QTime(0, 1);
    const WeekTimes week = WeekTimesFromPickers(p);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(week.data()), 4), hex("08001200"));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(week.data()) + 24, 4), hex("173b0001"));

    WeekPickers back;
    ASSERT_TRUE(PickersFromWeekTimes(week.data(), back));
    EXPECT_EQ(back[0], QTime(8, 0));
    EXPECT_EQ(back[13], QTime(0, 1));
    // Hour 0x18 is 24 and minute 0x3c is 60, each one past its range. They go into the last
    // picker, at offset 26, so the 13 valid ones before it have been seen by then; the target must
    // still be unchanged, which means decoding is all or nothing.
    for (const auto& bad : {hex("1800"), hex("003c")}) {
        WeekTimes w{};
        std::memcpy(w.data() + 26, bad.constData(), 2);
        WeekPickers kept = back;
        EXPECT_FALSE(PickersFromWeekTimes(w.data(), kept));
        EXPECT_EQ(kept, back);
    }
}

TEST_F(SchedulesTest, BellTables) {
    struct Case {
        const char* name;
        int listed;
        int stored;
        int frames;
        std::vector<int> cleared; // bell numbers sent as 00:00 with mask 0
    };
    // The frame count is the larger of the listed bells and FirstFreeSlot, the latter capped at
    // 30. With one listed and three stored, FirstFreeSlot is 4, so bell 1 is set and 2 to 4 are
    // cleared. With 30 stored it is 31, and nothing is sent for a bell 31.
    const Case cases[] = {
        {"one left of three stored", 1, 3, 4, {2, 3, 4}},
        {"25 left of 30 stored", 25, 30, 30, {26, 27, 28, 29, 30}},
        {"nothing listed, nothing stored", 0, 0, 1, {1}},
        {"30 listed", 30, 0, 30, {}},
        {"30 listed, 30 stored", 30, 30, 30, {}},
    };
    ASSERT_TRUE(connect("KR700"));
    for (const Case& c : cases) {
        // The terminal keeps its log across cases, so each case looks only at frames after this
        // mark.
        const auto before = terminal.received().size();
        host.infoLines.clear();
        ASSERT_TRUE(SetRingTimes(host, "1[A]", 1, ring(c.listed, c.stored))) << c.name;
        const auto all = terminal.received();
        std::vector<int> cleared;
        int frames = 0;
        for (size_t i = before; i < all.size(); ++i) {
            ASSERT_EQ(all[i].code, Cmd::SetRingTime);
            EXPECT_EQ(uint8_t(all[i].data[0]), frames + 1) << c.name; // bells in list order
            ++frames;
            // After the bell number come hour, minute and mask. Listed bells carry mask 0x3E, so
            // three zero bytes can only be a cleared bell.
            if (all[i].data.mid(1) == hex("000000")) cleared.push_back(uint8_t(all[i].data[0]));
        }
        EXPECT_EQ(frames, c.frames) << c.name;
        EXPECT_EQ(cleared, c.cleared) << c.name;
        EXPECT_EQ(host.infoLines, QStringList({line("1[A]", "设置打铃时间成功")})) << c.name;
    }
    // The first bell of the list: 07:00, Monday to Friday.
    std::lock_guard g(terminal.mutex());
    // The last case listed 30 bells, so the stored table, numbered from 1, ends at 11:50.
    EXPECT_EQ(state->bells[1].hour, 7);
    EXPECT_EQ(state->bells[1].minute, 0);
    EXPECT_EQ(state->bells[1].mask, 0x3E);
    EXPECT_EQ(state->bells[30].hour, 11);
    EXPECT_EQ(state->bells[30].minute, 50);
}

TEST_F(SchedulesTest, BellFrameAndFailure) {
    ASSERT_TRUE(connect("R8"));
    TFrmSetRingValues d;
    d.items << RingListItem{"07:30", "62"} << RingListItem{"12:00", "127"};
    d.FirstFreeSlot = 6;
    ASSERT_TRUE(SetRingTimes(host, "1[A]", 1, d));
    // Bell 1, 0x07 and 0x1e for 07:30, then "62" as mask 0x3e.
    EXPECT_EQ(sent(Cmd::SetRingTime).front(), hex("01071e3e"));

    // Refuses bell 2 only. With FirstFreeSlot 6 a full run sends six frames, so a count of two
    // shows that neither the clearing nor any later bell follows a refusal.
    terminal.setHandler(Cmd::SetRingTime, [](termsim::Terminal&, const Request& r) {
        return uint8_t(r.data[0]) == 2 ? Response::fail() : Response::ok();
    });
    host.infoLines.clear();
    const auto before = sent(Cmd::SetRingTime).size();
    EXPECT_FALSE(SetRingTimes(host, "1[A]", 1, d));
    EXPECT_EQ(sent(Cmd::SetRingTime).size() - before, 2u); // stops at the failed bell
    EXPECT_EQ(host.infoLines, QStringList({line("1[A]", "设置打铃时间失败")}));
}

TEST_F(SchedulesTest, DoorZoneAndGroup) {
    ASSERT_TRUE(connect("K40+"));
    TFrmSetGroupValues d;
    // The selections are list positions while the wire carries numbers: zone position 4 goes out
    // as 5, and group position 0 as 2.
    d.cbbSect = 4;
    d.pickers = officeHours();
    d.cbbGroup = 0;
    // A slot with nothing selected is -1 and goes out as 0, the same byte as a selected 0.
    d.cbbGroupSlots = {5, -1, 0, -1};
    ASSERT_TRUE(SetDoorTimeZone(host, "1[A]", 1, d));
    ASSERT_TRUE(SetGroup(host, "1[A]", 1, d));
    const QByteArray zone = sent(Cmd::SetDoorTimeZone).front();
    EXPECT_EQ(zone.left(5), hex("050800121e"));
    // One zone byte and six days of four bytes precede the last day, so it starts at 1 + 6 * 4 =
    // 25 and reads 08:06 to 18:36.
    EXPECT_EQ(zone.mid(25, 4), hex("08061224"));
    EXPECT_EQ(sent(Cmd::SetGroup).front(), hex("0205000000"));
    {
        std::lock_guard g(terminal.mutex());
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(state->zones[5].data()), 28), zone.mid(1));
        EXPECT_EQ(state->groups[2], (std::array<uint8_t, 4>{5, 0, 0, 0}));
    }
    // The last group position, 14, becomes 16 (0x10), again two higher; time zone 32 is 0x20.
    d.cbbGroup = 14;
    d.cbbGroupSlots = {32, 1, 2, 3};
    ASSERT_TRUE(SetGroup(host, "1[A]", 1, d));
    EXPECT_EQ(sent(Cmd::SetGroup).back(), hex("1020010203"));
    EXPECT_EQ(host.infoLines, QStringList({line("1[A]", "设置开门时间段成功"), line("1[A]", "设置组成功"),
                                           line("1[A]", "设置组成功")}));

    // Both calls must return false and log their own failure line, even though the same values
    // were accepted above.
    MachineInfo.Model = "R8";
    state->hasDoorZones = false; // an R8 has no door periods
    host.infoLines.clear();
    EXPECT_FALSE(SetDoorTimeZone(host, "1[A]", 1, d));
    EXPECT_FALSE(SetGroup(host, "1[A]", 1, d));
    EXPECT_EQ(host.infoLines, QStringList({line("1[A]", "设置开门时间段失败"), line("1[A]", "设置组失败")}));
}

TEST_F(SchedulesTest, StateSwitchWrittenAndReadBack) {
    state = termsim::InstallModel(terminal, "R8");
    ASSERT_TRUE(server.start());
    Settings.NETPort = server.port();
    const int item = addListItem("1[A]", 1);

    TFrmSetStatusValues d;
    d.C_sn = 2;
    d.C_Status = 5;
    d.pickers = officeHours();
    SetStatusSwitchAll(host, d);
    const QByteArray frame = sent(Cmd::SetStatusSwitch).front();
    // One byte for the switch number, 28 for the week and one for the state. Position 2 is sent as
    // switch 3, and the state is sent as selected, without an offset.
    EXPECT_EQ(frame.size(), 30);
    EXPECT_EQ(frame.left(5), hex("030800121e"));
    EXPECT_EQ(uint8_t(frame[29]), 5);
    EXPECT_EQ(host.terminals[item].subItems[SubOnline], "1");
    EXPECT_EQ(host.statusText, "设置考勤状态切换完成");
    // The batch must leave the program idle again: busy flag down and the stop button disabled.
    EXPECT_EQ(BusyFlag, 0);
    EXPECT_FALSE(host.stopEnabled);
    EXPECT_EQ(host.progressPosition, 1);

    TFrmSetStatusValues read;
    read.C_sn = 2;
    ASSERT_TRUE(GetStatusSwitch(host, read));
    // Each of the 14 times is different, so equality also proves that order survives the round
    // trip.
    EXPECT_EQ(read.pickers, d.pickers);
    EXPECT_EQ(read.C_Status, 5);
    // Reading opens its own link and has to close it again, otherwise the flag would stay set.
    EXPECT_EQ(LinkOpenFlag, 0);
    EXPECT_EQ(host.CurrentClientNumber, "1");
    EXPECT_EQ(host.infoLines.back(), line("1[A]", "获取考勤状态切换设置成功"));
}

TEST_F(SchedulesTest, StateSwitchReplies) {
    state = termsim::InstallModel(terminal, "UP9000");
    ASSERT_TRUE(server.start());
    Settings.NETPort = server.port();
    addListItem("1[A]", 1);
    struct Case {
        const char* name;
        QByteArray reply;
        bool ok;
        int status;
    };
    // Seven days of start and end, 28 bytes, with no switch number in front; the state byte
    // follows.
    const QByteArray week = hex("0800120009001200"
                                "0a0012000b0013000c0014000d0015000e001600");
    // State 16 (0x10) is accepted but selects nothing (-1), since 15 is the highest position. A
    // bad hour (0x18 is 24) or a missing state byte fails the read, and then the preset 7 and the
    // empty pickers must remain.
    const Case cases[] = {
        {"state in range", week + hex("0f"), true, 15},
        {"state beyond the list", week + hex("10"), true, -1},
        {"hour beyond the day", hex("18") + week.mid(1) + hex("01"), false, 7},
        {"reply without the state", week, false, 7},
    };
    for (const Case& c : cases) {
        terminal.setHandler(Cmd::GetStatusSwitch,
                            [&c](termsim::Terminal&, const Request&) { return Response::ok(c.reply); });
        TFrmSetStatusValues d;
        d.C_sn = 0;
        d.C_Status = 7;
        EXPECT_EQ(GetStatusSwitch(host, d), c.ok) << c.name;
        EXPECT_EQ(d.C_Status, c.status) << c.name;
        EXPECT_EQ(d.pickers[0], c.ok ? QTime(8, 0) : QTime()) << c.name;
        EXPECT_EQ(host.infoLines.back(),
                  line("1[A]", c.ok ? "获取考勤状态切换设置成功" : "获取考勤状态切换设置失败"))
            << c.name;
    }
    EXPECT_EQ(sent(Cmd::GetStatusSwitch).front(), hex("01"));
}

TEST_F(SchedulesTest, StateSwitchBatchOverMixedTerminals) {
    // Three terminals on one port of three loopback addresses: one without the switch table, one
    // with it, one that does not answer.
    termsim::Terminal k40{2};
    termsim::TcpServer k40Server{k40};
    termsim::InstallModel(k40, "K40+");
    state = termsim::InstallModel(terminal, "R7");
    ASSERT_TRUE(server.start(0, "127.0.0.1"));
    // The first server lets the system choose a port, and the second reuses it on another loopback
    // address, because the program has one port setting for all terminals.
    ASSERT_TRUE(k40Server.start(server.port(), "127.0.0.2"));
    Settings.NETPort = server.port();
    const int a = addListItem("1[K40]", 2, "127.0.0.2");
    const int b = addListItem("2[R7]", 1, "127.0.0.1");
    const int c = addListItem("3[Off]", 3, "127.0.0.3");
    // Shares address and number with the R7, so if it were served despite being unticked, the R7
    // would count two writes instead of one.
    const int d = addListItem("4[NotTicked]", 1, "127.0.0.1");
    host.terminals[d].checked = false;

    TFrmSetStatusValues values;
    values.C_sn = 0;
    values.C_Status = 1;
    values.pickers = officeHours();
    SetStatusSwitchAll(host, values);

    EXPECT_EQ(host.boxTexts,
              QStringList({"本操作将处理所有选择的机器：\n1[K40]\n2[R7]\n3[Off]\n确定要继续吗？"}));
    EXPECT_EQ(host.infoLines,
              QStringList({"[2014-01-02 03:04:05]设置考勤状态切换...", line("1[K40]", "该机型无此功能K40+"),
                           line("2[R7]", "设置考勤状态切换成功"), line("3[Off]", "连接不到机器")}));
    EXPECT_EQ(host.terminals[b].subItems[SubOnline], "1");
    EXPECT_EQ(host.terminals[c].subItems[SubOnline], "0");
    EXPECT_EQ(host.terminals[c].image, ImageOffline);
    // The model is filled in although the function was refused: the terminal is reached and
    // identified first, and no write is sent to it.
    EXPECT_EQ(host.terminals[a].subItems[SubModel], "K40+");
    EXPECT_EQ(host.progressMaximum, 3);
    // Refused and unreachable terminals advance the progress too.
    EXPECT_EQ(host.progressPosition, 3);
    EXPECT_EQ(k40.receivedCount(Cmd::SetStatusSwitch), 0);
    EXPECT_EQ(terminal.receivedCount(Cmd::SetStatusSwitch), 1);
    EXPECT_EQ(host.statusText, "设置考勤状态切换完成");
}

TEST_F(SchedulesTest, StateSwitchBatchRefusalsAndStop) {
    SetStatusSwitchAll(host, TFrmSetStatusValues{});
    EXPECT_EQ(host.boxTexts, QStringList({"尚未选择考勤机！"}));

    state = termsim::InstallModel(terminal, "R8");
    ASSERT_TRUE(server.start());
    Settings.NETPort = server.port();
    addListItem("1[A]", 1);
    addListItem("2[B]", 1);
    host.confirmAnswer = false;
    SetStatusSwitchAll(host, TFrmSetStatusValues{});
    // Declining the question ends the call before any log line or any traffic.
    EXPECT_TRUE(host.infoLines.isEmpty());
    EXPECT_EQ(terminal.received().size(), 0u);

    // Stop pressed while the first terminal is served: the second is not reached.
    host.confirmAnswer = true;
    // The flag is cleared through the application's event queue, as a button press would be. It
    // takes effect only when the batch lets events run before going on to the next terminal.
    terminal.setHandler(Cmd::SetStatusSwitch, [](termsim::Terminal&, const Request&) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { BusyFlag = 0; }, Qt::QueuedConnection);
        return Response::ok();
    });
    TFrmSetStatusValues values;
    values.C_sn = 0;
    values.C_Status = 0;
    SetStatusSwitchAll(host, values);
    // Both list entries lead to this one server, so a single write means the second was skipped.
    EXPECT_EQ(terminal.receivedCount(Cmd::SetStatusSwitch), 1);
    EXPECT_EQ(host.statusText, "结束当前操作");
    EXPECT_EQ(host.infoLines.back(), "[2014-01-02 03:04:05]结束当前操作");
    EXPECT_FALSE(host.stopEnabled);
}
