// Tests what every command shares: the link flag, reply checks, the bus pause, masked passwords.
#include "link/LinkTestSupport.h"

#include "Clock.h"
#include "SimUsb.h"
#include "link/Command.h"

using namespace polldesk;

namespace {
// Drives OpenDevice and RunCommand against a simulated terminal and checks the result, the memo
// lines, the timing and the log text. The fixture answers the door command with empty data and
// stops the clock at 2014-01-02 03:04:05, so that expected lines and the log's file name are
// fixed. Each test starts a server or pseudo-terminal, points the current terminal at it and opens
// the link before running commands. LinkOpenFlag is global, so a link must be closed before the
// next open can succeed.
class CommandShapeTest : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        terminal.setHandler(Cmd::OpenDoor, [](termsim::Terminal&, const termsim::Request&) { return okWith({}); });
        platform::setClock([] { return QDateTime(QDate(2014, 1, 2), QTime(3, 4, 5)); });
    }
};
} // namespace

TEST_F(CommandShapeTest, LinkOpenFlagGuardsTheLink) {
    termsim::TcpServer server{terminal};
    ASSERT_TRUE(server.start());
    useTcp(server);
    // Setting the flag by hand is enough to make OpenDevice refuse, before any connection is made.
    LinkOpenFlag = 1;
    EXPECT_FALSE(OpenDevice(host));
    EXPECT_EQ(server.connectionCount(), 0); // the link was not touched
    LinkOpenFlag = 0;
    ASSERT_TRUE(OpenDevice(host));
    EXPECT_FALSE(OpenDevice(host)); // a second open while one is open
    CloseDevice(host);
    EXPECT_EQ(LinkOpenFlag, 0);
    termsim::UsbDrives noDrive;
    SetScsiPort(&noDrive);
    MachineInfo.LinkMode = LinkUsb;
    EXPECT_FALSE(OpenDevice(host));
    // A failed open leaves the flag at 1, so the caller still has to close; here TearDown does it.
    EXPECT_EQ(LinkOpenFlag, 1);
    // noDrive is a local object, so the global pointer to it must be cleared before the test
    // returns.
    SetScsiPort(nullptr);
}

TEST_F(CommandShapeTest, SuccessNeedsReplyCodeAndZeroStatus) {
    termsim::TcpServer server{terminal};
    ASSERT_TRUE(server.start());
    useTcp(server);
    ASSERT_TRUE(OpenDevice(host));
    // The memo lines below show the second text on success and the fourth on failure.
    const CommandTexts texts{"Msg20", "开门成功", "Msg21", "开门失败"};
    EXPECT_TRUE(RunCommand(host, "1[Door]", 1, Cmd::OpenDoor, {}, texts));
    termsim::Fault status;
    // This reply has the right code, so the status of 1 alone makes the command fail.
    status.status = 1;
    terminal.pushFault(status);
    EXPECT_FALSE(RunCommand(host, "1[Door]", 1, Cmd::OpenDoor, {}, texts));
    // Another reply code fails after the time-out, not at once: the frame may be an earlier
    // request's late reply with this one's still to come (the price of never taking a late reply
    // for a later request's).
    termsim::Fault code;
    code.replyCode = 0xDD;
    terminal.pushFault(code);
    EXPECT_FALSE(RunCommand(host, "1[Door]", 1, Cmd::OpenDoor, {}, texts));
    EXPECT_EQ(host.infoLines, QStringList({"[2014-01-02 03:04:05]1[Door]开门成功", "[2014-01-02 03:04:05]1[Door]开门失败",
                                           "[2014-01-02 03:04:05]1[Door]开门失败"}));
}

TEST_F(CommandShapeTest, DelayTimeOnlyOnTheRs485Bus) {
    Settings.DelayTime = 300;
    termsim::PtyLink pty{terminal};
    ASSERT_TRUE(pty.start());
    termsim::TcpServer server{terminal};
    ASSERT_TRUE(server.start());
    struct Case {
        int mode;
        bool waits;
    };
    for (const Case c : {Case{LinkSerialPort, true}, Case{LinkTcpClient, false}}) {
        if (c.mode == LinkSerialPort)
            useSerial(pty, 4, LinkSerialPort);
        else
            useTcp(server);
        ASSERT_TRUE(OpenDevice(host));
        QElapsedTimer t;
        t.start();
        // The TCP limit of 250 ms lies below the 300 ms pause, so a run that included the pause
        // could not pass.
        EXPECT_TRUE(RunCommand(host, "x", 1, Cmd::OpenDoor, {}, {}));
        if (c.waits)
            EXPECT_GE(t.elapsed(), 300) << c.mode;
        else
            EXPECT_LT(t.elapsed(), 250) << c.mode;
        CloseDevice(host);
    }
}

TEST_F(CommandShapeTest, PasswordsNeverReachTheLog) {
    terminal.setHandler(Cmd::SetBaseParams, [](termsim::Terminal&, const termsim::Request&) { return okWith({}); });
    termsim::TcpServer server{terminal};
    ASSERT_TRUE(server.start());
    useTcp(server);
    ASSERT_TRUE(OpenDevice(host));
    // Ten data bytes, hence the length 00 0A in the log; the first three are the password and
    // appear as asterisks.
    EXPECT_TRUE(RunCommand(host, "x", 1, Cmd::SetBaseParams, QByteArray::fromHex("12345600000000000000"), {}));
    const QString log = folder.readText("Log/2014-01-02.txt");
    EXPECT_TRUE(log.startsWith("03:04:05  A5 00 00 00 01 31 00 0A ** ** ** 00")) << log.toStdString();
    EXPECT_FALSE(log.contains("12 34 56"));
}
