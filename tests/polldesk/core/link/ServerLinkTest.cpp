// Tests exchanges with terminals connected to the PC's server.
#include "link/LinkTestSupport.h"

#include <thread>

using namespace polldesk;

namespace {
// A registered server connection whose replies a test thread fills in, as the connection's thread does.
class ServerLinkTest : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        peer = std::make_shared<TPeerInfo>();
        peer->DeviceId = QStringLiteral("7");
        peer->Send = [this](const uint8_t* b, int n) {
            sent.append(reinterpret_cast<const char*>(b), n);
            return true;
        };
        other = std::make_shared<TPeerInfo>();
        other->DeviceId = QStringLiteral("8");
        {
            std::lock_guard g(PeerList.lock);
            PeerList.peers = {other, peer};
        }
        MachineInfo.LinkMode = LinkServer;
        MachineInfo.DeviceId = 7;
        Settings.NET_RespTimeout = 1;
    }
    void TearDown() override {
        if (filler.joinable()) filler.join();
        LinkTest::TearDown();
    }
    void replyAfter(int ms, const QByteArray& frame) {
        filler = std::thread([this, ms, frame] {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            std::memcpy(peer->Frame, frame.constData(), size_t(frame.size()));
            peer->Received = int(frame.size());
            HandOverReply(*peer);
        });
    }
    PeerPtr peer, other;
    QByteArray sent;
    std::thread filler;
};
} // namespace

TEST_F(ServerLinkTest, OpenFindsTheConnectionByTerminalId) {
    ASSERT_TRUE(OpenDevice(host));
    EXPECT_EQ(CurrentPeer, peer);
    CloseDevice(host);
    EXPECT_FALSE(CurrentPeer);
    MachineInfo.DeviceId = 9;
    EXPECT_FALSE(OpenDevice(host));
}

TEST_F(ServerLinkTest, WaitsForTheHandedOverReply) {
    ASSERT_TRUE(OpenDevice(host));
    const QByteArray frame = ReplyFrame(7, 0xAF, 0, QByteArray(1, 1));
    replyAfter(100, frame);
    Reply reply;
    ASSERT_TRUE(exchange(Cmd::GetDeviceState, {}, &reply));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(reply.bytes()), int(frame.size())), frame);
    EXPECT_EQ(peer->ReplyReady.load(), 0);
    EXPECT_EQ(sent, RequestFrame(7, Cmd::GetDeviceState, {}));
}

TEST_F(ServerLinkTest, LateReplyIsNotTaken) {
    ASSERT_TRUE(OpenDevice(host));
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(exchange(Cmd::GetDeviceState));
    EXPECT_GE(t.elapsed(), 1000);
    EXPECT_LT(t.elapsed(), 1500);
    EXPECT_EQ(peer->ReplyReady.load(), 0);
}

TEST_F(ServerLinkTest, ClosedConnectionEndsTheWait) {
    ASSERT_TRUE(OpenDevice(host));
    filler = std::thread([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        peer->Closed = true;
    });
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(exchange(Cmd::GetDeviceState));
    EXPECT_LT(t.elapsed(), 900);
    filler.join();
    // The record stays valid while it is CurrentPeer, even when the list no longer holds it.
    {
        std::lock_guard g(PeerList.lock);
        PeerList.peers.clear();
    }
    EXPECT_FALSE(exchange(Cmd::GetDeviceState));
}

// A frame handed over with another code (the late reply to an earlier request) is let go and the
// exchange waits on for its own; a frame dropped for its checksum ends it as a damaged reply.
TEST_F(ServerLinkTest, TakesOnlyItsOwnReplyAndLearnsOfDamagedOnes) {
    ASSERT_TRUE(OpenDevice(host));
    const QByteArray stale = ReplyFrame(7, 0xC0, 0, QByteArray(1, 0));
    const QByteArray own = ReplyFrame(7, 0xAF, 0, QByteArray(1, 1));
    filler = std::thread([this, stale, own] {
        for (const QByteArray& f : {stale, own}) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::memcpy(peer->Frame, f.constData(), size_t(f.size()));
            peer->Received = int(f.size());
            HandOverReply(*peer);
        }
    });
    Reply reply;
    ASSERT_TRUE(exchange(Cmd::GetDeviceState, {}, &reply));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(reply.bytes()), int(own.size())), own);
    filler.join();

    filler = std::thread([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        HandOverDamaged(*peer);
    });
    QElapsedTimer t;
    t.start();
    reply = Reply{};
    EXPECT_FALSE(exchange(Cmd::GetDeviceState, {}, &reply));
    EXPECT_LT(t.elapsed(), 800);
    EXPECT_EQ(reply.code(), 0xAF);
}
