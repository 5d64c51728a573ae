// Tests the serial link and the port search against a simulated terminal on a pseudo-terminal.
#include "link/LinkTestSupport.h"

#include "Clock.h"
#include "SerialPort.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <pty.h>
#include <unistd.h>

using namespace polldesk;
using termsim::Fault;

namespace {
constexpr uint8_t kTestCmd = 0x39;

class SerialLinkTest : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        ASSERT_TRUE(pty.start());
        terminal.setHandler(kTestCmd, [](termsim::Terminal&, const termsim::Request&) { return okWith({}); });
        useSerial(pty, 7, LinkSerialPort);
        Settings.DelayTime = 0;
        Settings.COM_RespTimeout = 1;
        ASSERT_TRUE(OpenDevice(host));
    }
    termsim::PtyLink pty{terminal};
};
} // namespace

TEST_F(SerialLinkTest, RepliesThatPassAndFail) {
    struct Case {
        const char* name;
        Fault fault;
        bool ok;
    };
    Fault busy;
    busy.busyFrames = 2;
    busy.busyPauseMs = 30;
    Fault garbage;
    garbage.garbage = QByteArray("\x01\x02\x03", 3);
    Fault longer;
    longer.extraBytes = 2;
    Fault joined;
    joined.busyFrames = 1;
    joined.busyJoined = true;
    Fault split;
    split.splitParts = 3;
    split.splitPauseMs = 200;
    Fault badCrc;
    badCrc.badChecksum = true;
    Fault huge;
    huge.declaredLength = 590;
    Fault status;
    status.status = 1;
    const Case cases[] = {
        {"busy frames, then the reply", busy, true},
        {"reply in three pieces", split, true},
        {"garbage chunk dropped whole", garbage, false},
        {"reply longer than declared", longer, false},
        // A busy frame and the start of the reply in one read: the reply is taken. Counting the
        // reply's bytes into the busy frame would fail a command that the terminal answered
        // correctly, only because of how the bytes were spread over reads.
        {"busy frame and next start in one read", joined, true},
        {"wrong checksum", badCrc, false},
        {"declared length above 589", huge, false},
        {"non-zero status passes the link", status, true},
    };
    for (const auto& c : cases) {
        // Each case is an operation of its own: after a reply dropped whole the line waits for it
        // and then refuses requests until it is closed.
        CloseDevice(host);
        ASSERT_TRUE(OpenDevice(host));
        terminal.pushFault(c.fault);
        EXPECT_EQ(exchange(kTestCmd), c.ok) << c.name;
        QThread::msleep(30); // let stray bytes of a failed case drain before the next
        char drain[700];
        while (platform::serial::sio_read(7, drain, sizeof drain) > 0) {
        }
    }
}

TEST_F(SerialLinkTest, OnlyTheRealReplyIsLogged) {
    platform::setClock([] { return QDateTime(QDate(2014, 1, 2), QTime(3, 4, 5)); });
    // The exchange ends when the reply arrives; the time-out only bounds a failure, and on a loaded
    // machine the simulated terminal may answer late.
    Settings.COM_RespTimeout = 10;
    Fault busy;
    busy.busyFrames = 1;
    busy.busyPauseMs = 20;
    terminal.pushFault(busy);
    ASSERT_TRUE(exchange(kTestCmd, QByteArray::fromHex("0E0102030405")));
    EXPECT_EQ(folder.readText("Log/2014-01-02.txt"),
              "03:04:05  A5 00 00 00 01 39 00 06 0E 01 02 03 04 05 EE 62\r\n"
              " A5 00 00 00 01 B9 00 00 00 55 9C\r\n");
}

TEST_F(SerialLinkTest, SilenceEndsAfterTheTimeOut) {
    Settings.COM_RespTimeout = 2;
    Fault silent;
    silent.noAnswer = true;
    terminal.pushFault(silent);
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(exchange(kTestCmd));
    EXPECT_GE(t.elapsed(), 2000);
    EXPECT_LT(t.elapsed(), 2600);
}

// The terminal answers a request only after the exchange gave up (the time-out is 1 s). The next
// request waits for that late reply and lets it go, so it never takes the reply to an earlier
// request for its own. When the late reply does not come within the time-out the request fails,
// and so does every later one without being sent, until the line is closed: the operation fails.
TEST_F(SerialLinkTest, ALateReplyIsWaitedForAndNeverTakenByTheNextRequest) {
    const struct {
        const char* name;
        int lateMs;
        bool nextOk;
    } cases[] = {
        {"late reply within the next time-out", 1400, true},
        {"late reply after the next time-out", 2600, false},
    };
    int answered = 0;
    terminal.setHandler(kTestCmd, [&answered](termsim::Terminal&, const termsim::Request&) {
        return okWith(QByteArray(1, char(++answered)));
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CloseDevice(host);
        ASSERT_TRUE(OpenDevice(host));
        answered = 0;
        const int sentBefore = terminal.receivedCount(kTestCmd);
        Fault late;
        late.delayMs = c.lateMs;
        terminal.pushFault(late);
        EXPECT_FALSE(exchange(kTestCmd));
        polldesk::Reply reply;
        EXPECT_EQ(exchange(kTestCmd, {}, &reply), c.nextOk);
        if (c.nextOk) {
            EXPECT_EQ(reply.data()[0], 2); // its own reply, not the first request's
        } else {
            EXPECT_EQ(reply.code(), 0); // nothing sent: nothing to ask for again
            QThread::msleep(1000);      // the late reply has come
            EXPECT_FALSE(exchange(kTestCmd));
            EXPECT_EQ(terminal.receivedCount(kTestCmd), sentBefore + 1);
            // The next operation opens the line again and is answered.
            CloseDevice(host);
            ASSERT_TRUE(OpenDevice(host));
            ASSERT_TRUE(exchange(kTestCmd, {}, &reply));
            EXPECT_EQ(reply.data()[0], 2);
        }
        QThread::msleep(1700); // whatever was late has come
    }
}

TEST_F(SerialLinkTest, UnwritableLogFailsTheExchangeWithAMemoLine) {
    QDir(folder.path()).rmdir("Log");
    QFile blocker(folder.file("Log"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    EXPECT_FALSE(exchange(kTestCmd));
    ASSERT_EQ(host.infoLines.size(), 1);
    EXPECT_TRUE(host.infoLines[0].startsWith("["));
    EXPECT_EQ(terminal.receivedCount(kTestCmd), 0);
}

// The port search: probes each listed port with the query and takes the first that answers.
class ProbeTest : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        ASSERT_TRUE(pty.start());
        platform::serial::setComDevice(3, pty.devicePath());
        ASSERT_EQ(openpty(&deadMaster, &deadSlave, deadName, nullptr, nullptr), 0);
        platform::serial::setComDevice(1, QString::fromLocal8Bit(deadName)); // nobody answers here
    }
    void TearDown() override {
        ::close(deadMaster);
        ::close(deadSlave);
        LinkTest::TearDown();
    }
    termsim::PtyLink pty{terminal};
    int deadMaster = -1, deadSlave = -1;
    char deadName[256] = {};
};

TEST_F(ProbeTest, AnswersThatCount) {
    struct Case {
        const char* name;
        Fault fault;
        bool ok;
    };
    Fault badCrc;
    badCrc.badChecksum = true;
    Fault b9;
    b9.replyCode = 0xB9;
    Fault longer;
    longer.extraBytes = 1;
    const Case cases[] = {
        {"17 bytes with 0xB8", Fault{}, true},
        {"17 bytes with 0xB8 and a wrong checksum", badCrc, true},
        {"17 bytes with 0xB9", b9, false},
        {"18 bytes", longer, false},
    };
    for (const auto& c : cases) {
        terminal.pushFault(c.fault);
        EXPECT_EQ(ProbeComPort(3), c.ok) << c.name;
    }
}

TEST_F(ProbeTest, FindComPortTakesTheFirstPortThatAnswers) {
    platform::serial::setComPortLister([] { return QList<int>{1, 3}; });
    MachineInfo.LinkMode = LinkSerialAuto;
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(OpenDevice(host));
    EXPECT_GE(t.elapsed(), 1000); // COM1 was probed first and stayed silent
    EXPECT_EQ(MachineInfo.Address, "3");
    EXPECT_TRUE(exchange(Cmd::Query));
    CloseDevice(host);
    EXPECT_EQ(LinkOpenFlag, 0);
}

TEST_F(ProbeTest, NoPortAnswers) {
    platform::serial::setComPortLister([] { return QList<int>{1}; });
    MachineInfo.LinkMode = LinkSerialAuto;
    EXPECT_FALSE(OpenDevice(host));
    EXPECT_EQ(LinkOpenFlag, 1); // clearing it is the caller's part
}
