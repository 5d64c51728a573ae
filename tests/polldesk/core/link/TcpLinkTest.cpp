// Tests the TCP link: replies that pass and fail, closed connections, nobody listening.
#include "link/LinkTestSupport.h"

#include <QTcpSocket>
#include <QThread>

using namespace polldesk;
using termsim::Fault;

namespace {
constexpr uint8_t kTestCmd = 0x3C;

class TcpLinkTest : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        terminal.setHandler(kTestCmd,
                            [](termsim::Terminal&, const termsim::Request&) { return okWith(QByteArray(24, 1)); });
        ASSERT_TRUE(server.start());
        useTcp(server);
        Settings.NET_RespTimeout = 1;
        ASSERT_TRUE(OpenDevice(host));
    }
    termsim::TcpServer server{terminal};
};
} // namespace

TEST_F(TcpLinkTest, RepliesThatPassAndFail) {
    struct Case {
        const char* name;
        Fault fault;
        bool ok;
    };
    Fault split;
    split.splitParts = 4;
    split.splitPauseMs = 400; // each gap below the 1 s time-out
    Fault gap;
    gap.splitParts = 2;
    gap.splitPauseMs = 1500;
    Fault garbage;
    garbage.garbage = QByteArray("\x00\x13", 2);
    Fault busy;
    busy.busyFrames = 2;
    busy.busyJoined = true;
    Fault badCrc;
    badCrc.badChecksum = true;
    Fault huge;
    huge.declaredLength = 600;
    const Case cases[] = {
        {"reply split over writes", split, true},
        {"garbage skipped", garbage, true},
        {"busy frames skipped", busy, true},
        {"wrong checksum", badCrc, false},
        {"declared length beyond the buffer", huge, false},
        {"gap longer than the time-out", gap, false},
    };
    for (const auto& c : cases) {
        terminal.pushFault(c.fault);
        polldesk::Reply reply;
        EXPECT_EQ(exchange(kTestCmd, {}, &reply), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(reply.dataLength(), 24) << c.name;
        }
    }
}

TEST_F(TcpLinkTest, ClosedConnectionFails) {
    Fault cut;
    cut.noAnswer = true;
    cut.disconnect = true;
    terminal.pushFault(cut);
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(exchange(kTestCmd));
    EXPECT_LT(t.elapsed(), 900); // ends at the close, not at the time-out
    // A further request on the dead connection fails with a memo line instead of an exception.
    EXPECT_FALSE(exchange(kTestCmd));
    EXPECT_FALSE(host.infoLines.isEmpty());
}

TEST_F(TcpLinkTest, ConnectFailsWhenNobodyListens) {
    CloseDevice(host);
    server.stop();
    EXPECT_FALSE(OpenDevice(host));
    EXPECT_EQ(LinkOpenFlag, 1);
    LinkOpenFlag = 0;
}

// The terminal answers a request only after the exchange gave up (the time-out is 1 s). The next
// request waits for that late reply and lets it go, so it never takes the reply to an earlier
// request for its own: when the late reply comes within the time-out, the next request goes on the
// same connection; when it does not, on a new connection, where the late reply cannot come.
TEST_F(TcpLinkTest, ALateReplyIsWaitedForAndNeverTakenByTheNextRequest) {
    const struct {
        const char* name;
        int lateMs;
    } cases[] = {
        {"late reply within the next time-out", 1400},
        {"late reply after the next time-out", 2600},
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
        Fault late;
        late.delayMs = c.lateMs;
        terminal.pushFault(late);
        EXPECT_FALSE(exchange(kTestCmd));
        polldesk::Reply reply;
        EXPECT_TRUE(exchange(kTestCmd, {}, &reply));
        EXPECT_EQ(reply.data()[0], 2); // its own reply, not the first request's
        QThread::msleep(1700);         // the late reply has come
    }
}
