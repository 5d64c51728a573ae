// Tests the single-exchange commands against a simulated terminal.
#include "terminal/BasicCommands.h"

#include "Clock.h"
#include "SerialPort.h"
#include "app/Globals.h"
#include "link/Link.h"
#include "records/RecordTestSupport.h"
#include "terminal/MachineInfo.h"

#include <QElapsedTimer>

using namespace polldesk;

namespace {
// Runs the short terminal commands and checks three things about them: the bytes sent, the value
// returned and the lines written for the user. The record fixture supplies the open link and the
// frozen clock, so times and stamps can be compared literally. A test steers the terminal by
// replacing a handler, by changing the simulator's fields under the mutex, or by queuing a fault
// that the next exchange uses up. Requests accumulate over a test, so later counts include earlier
// calls.
class BasicCommandsTest : public RecordTest {};

// The terminal answers, but with this status; the tests use 1 for a refusal.
termsim::Fault statusFault(int status) {
    termsim::Fault f;
    f.status = status;
    return f;
}

// No reply comes, so the command has to wait out the response timeout that the fixture keeps
// short.
termsim::Fault silence() {
    termsim::Fault f;
    f.noAnswer = true;
    return f;
}
} // namespace

TEST_F(BasicCommandsTest, SetDeviceTimeSendsThePcClock) {
    ASSERT_TRUE(SetDeviceTime(host, kCaption, 1));
    // Six plain binary bytes, the year counted from 2000: 2014 is 0E.
    EXPECT_EQ(sim.clock, QByteArray::fromHex("0E0102030405"));
    // Matching from the start of the file shows that opening the link logged nothing before this
    // frame.
    EXPECT_TRUE(folder.readText("Log/2014-01-02.txt")
                    .startsWith("03:04:05  A5 00 00 00 01 39 00 06 0E 01 02 03 04 05 EE 62\r\n"));

    platform::setClock([] { return QDateTime(QDate(2009, 12, 31), QTime(23, 59, 59)); });
    ASSERT_TRUE(SetDeviceTime(host, kCaption, 1));
    // Larger values tell binary from decimal coding: day 31 is 1F, hour 23 is 17 and 59 is 3B.
    EXPECT_EQ(sim.clock, QByteArray::fromHex("090C1F173B3B"));
}

// Each single-exchange command writes one line on success and one on failure, whether the terminal
// refused or did not answer.
TEST_F(BasicCommandsTest, SingleExchangeCommandsReportTheirOutcome) {
    struct Case {
        const char* name;
        std::function<bool()> run;
        const char* ok;
        const char* failed;
        // How often the terminal carried the command out. The simulator keeps just the last clock
        // it was sent, so the time command can only give 0 or 1.
        std::function<int()> effects;
    };
    const Case cases[] = {
        {"time", [&] { return SetDeviceTime(host, kCaption, 1); }, "同步时间成功", "同步时间失败",
         [&] { return sim.clock.isEmpty() ? 0 : 1; }},
        {"init", [&] { return InitDevice(host, kCaption, 1); }, "初始化成功", "初始化失败",
         [&] { return sim.initCount; }},
        {"door", [&] { return OpenDoor(host, kCaption, 1); }, "软件开门成功", "软件开门失败",
         [&] { return sim.doorOpenCount; }},
        {"admin", [&] { return ClearAdmin(host, kCaption, 1); }, "清除管理员成功", "清除管理员失败",
         [&] { return sim.adminClearCount; }},
    };
    const QString stamp = "[2014-01-02 03:04:05]1[Gate]";
    for (const Case& c : cases) {
        host.infoLines.clear();
        EXPECT_TRUE(c.run()) << c.name;
        // Read before the two failing runs, so it covers the successful one alone.
        EXPECT_EQ(c.effects(), 1) << c.name;
        terminal.pushFault(statusFault(1));
        EXPECT_FALSE(c.run()) << c.name;
        terminal.pushFault(silence());
        EXPECT_FALSE(c.run()) << c.name;
        EXPECT_EQ(host.infoLines,
                  QStringList({stamp + QString::fromUtf8(c.ok), stamp + QString::fromUtf8(c.failed),
                               stamp + QString::fromUtf8(c.failed)}))
            << c.name;
    }
}

TEST_F(BasicCommandsTest, DeviceStateReadsTheStatusBitSilently) {
    struct Case {
        uint8_t statusByte;
        bool withoutData;
        bool answers;
        int expected;
    };
    // Only the lowest bit decides: 03 and 01 give 2, 02 gives 1. A good reply without data also
    // gives 1, and 0 is left for a failed exchange.
    const Case cases[] = {{0x03, false, true, 2},
                          {0x02, false, true, 1},
                          {0x01, false, true, 2},
                          {0x00, true, true, 1},
                          {0x01, false, false, 0}};
    for (const Case& c : cases) {
        {
            std::lock_guard g(terminal.mutex());
            sim.statusByte = c.statusByte;
            sim.statusWithoutData = c.withoutData;
        }
        if (!c.answers) terminal.pushFault(silence());
        EXPECT_EQ(GetDeviceState(host, 1), c.expected) << int(c.statusByte);
    }
    terminal.pushFault(statusFault(1));
    EXPECT_EQ(GetDeviceState(host, 1), 0);
    EXPECT_TRUE(host.infoLines.isEmpty());
}

TEST_F(BasicCommandsTest, RecordCountReadsSixBigEndianCounters) {
    terminal.setHandler(Cmd::GetRecordCount, [](termsim::Terminal&, const termsim::Request&) {
        // Six counters of three bytes each, highest byte first: 00012C is 300. fromHex skips the
        // spaces.
        return termsim::Response::ok(QByteArray::fromHex("00000A 000014 000000 000000 00012C 000005"));
    });
    DeviceCounters c;
    ASSERT_TRUE(GetRecordCount(host, kCaption, c, 1));
    EXPECT_EQ(c.UserCount, 10);
    EXPECT_EQ(c.FingerprintCount, 20);
    EXPECT_EQ(c.PasswordCount, 0);
    EXPECT_EQ(c.CardCount, 0);
    EXPECT_EQ(c.AllRecordCount, 300);
    EXPECT_EQ(c.NewRecordCount, 5);
    EXPECT_TRUE(host.infoLines.isEmpty());

    // A reply too short to hold the counters fails and leaves them as they were.
    terminal.setHandler(Cmd::GetRecordCount, [](termsim::Terminal&, const termsim::Request&) {
        // Seventeen bytes, one short of the eighteen needed. The counters still hold the first
        // reply, so the 5 below shows that the length is checked before that value is stored.
        return termsim::Response::ok(QByteArray::fromHex("FFFFFF FFFFFF FFFFFF FFFFFF FFFFFF FFFF"));
    });
    EXPECT_FALSE(GetRecordCount(host, kCaption, c, 1));
    EXPECT_EQ(c.NewRecordCount, 5);
}

TEST_F(BasicCommandsTest, RecordCountFailureIsQuietWhileTheMonitorRuns) {
    const QString line = "[2014-01-02 03:04:05]1[Gate]读取考勤机上的记录数信息失败";
    DeviceCounters c;
    // The monitor suppresses only the line; the call still returns false.
    host.monitorRunning = true;
    terminal.pushFault(silence());
    EXPECT_FALSE(GetRecordCount(host, kCaption, c, 1));
    EXPECT_TRUE(host.infoLines.isEmpty());
    host.monitorRunning = false;
    terminal.pushFault(statusFault(1));
    EXPECT_FALSE(GetRecordCount(host, kCaption, c, 1));
    EXPECT_EQ(host.infoLines, QStringList({line}));
}

TEST_F(BasicCommandsTest, RemoteEnrollSendsBothPhases) {
    EXPECT_TRUE(StartRemoteEnroll(host, 1));
    // The two requests differ in the last byte alone, 00 for the first phase and 01 for the
    // second.
    ASSERT_EQ(requests(Cmd::StartRemoteEnroll),
              std::vector<QByteArray>(
                  {QByteArray::fromHex("00000000010100"), QByteArray::fromHex("00000000010101")}));

    // A first reply that carries data stops the enrolment before the second phase.
    {
        std::lock_guard g(terminal.mutex());
        sim.enrollReplyData = QByteArray(1, '\x01');
    }
    EXPECT_FALSE(StartRemoteEnroll(host, 1));
    // Two requests from the complete run and one from this one.
    EXPECT_EQ(requests(Cmd::StartRemoteEnroll).size(), 3u);
    {
        std::lock_guard g(terminal.mutex());
        // Emptied again, so that the status alone stops the next attempt.
        sim.enrollReplyData.clear();
    }
    terminal.pushFault(statusFault(1), Cmd::StartRemoteEnroll);
    EXPECT_FALSE(StartRemoteEnroll(host, 1));
    EXPECT_EQ(requests(Cmd::StartRemoteEnroll).size(), 4u);
    EXPECT_TRUE(host.infoLines.isEmpty());
}

TEST_F(BasicCommandsTest, RemoteEnrollPausesOnceOnTheBus) {
    // The fixture opened a TCP link, which has to go before the settings change to serial.
    CloseDevice(host);
    termsim::PtyLink pty{terminal};
    ASSERT_TRUE(pty.start());
    // Port number 7 now leads to the pseudo-terminal, and the address below names that number.
    platform::serial::setComDevice(7, pty.devicePath());
    MachineInfo.LinkMode = LinkSerialPort;
    MachineInfo.Address = "7";
    Settings.DelayTime = 500;
    ASSERT_TRUE(OpenDevice(host));
    QElapsedTimer t;
    // Started after opening, so the time to open the port does not count.
    t.start();
    EXPECT_TRUE(StartRemoteEnroll(host, 1));
    EXPECT_GE(t.elapsed(), 500);
    // One pause takes at least 500 ms and two would take at least 1000, so the range proves a
    // single pause.
    EXPECT_LT(t.elapsed(), 1000);
    EXPECT_EQ(requests(Cmd::StartRemoteEnroll).size(), 2u);
    // The pseudo-terminal disappears at the end of this body, before TearDown runs, so the link is
    // closed here.
    CloseDevice(host);
    platform::serial::clearComDevices();
}
