// Tests the frame assembly of server connections on streams cut anywhere.
#include "link/ServerFrames.h"
#include "link/Frame.h"

#include <gtest/gtest.h>
#include <vector>

using namespace polldesk;

namespace {

QByteArray reply(uint32_t id, int dataLength) {
    return ReplyFrame(id, 0xAF, 0, QByteArray(dataLength, 'x'));
}

QByteArray withCrcBroken(QByteArray frame) {
    frame[frame.size() - 1] = char(frame[frame.size() - 1] ^ 0x5A);
    return frame;
}

// Feeds `stream` in chunks of `chunk` bytes (0: all at once) and returns the frames handed over.
std::vector<QByteArray> assemble(const QByteArray& stream, int chunk, int* dropped = nullptr) {
    TPeerInfo peer;
    ServerFrameAssembler assembler(peer);
    std::vector<QByteArray> frames;
    const auto onFrame = [&] {
        EXPECT_LE(peer.Received, kFrameBufferSize);
        frames.emplace_back(reinterpret_cast<const char*>(peer.Frame), peer.Received);
    };
    const int step = chunk > 0 ? chunk : int(stream.size());
    for (int at = 0; at < stream.size(); at += step) {
        const int n = std::min<int>(step, int(stream.size()) - at);
        assembler.Feed(reinterpret_cast<const uint8_t*>(stream.constData()) + at, n, onFrame);
    }
    EXPECT_LT(peer.Received, kFrameBufferSize);
    if (dropped) *dropped = assembler.Dropped();
    return frames;
}

} // namespace

TEST(ServerFrameAssembler, FindsTheFramesInTheStream) {
    const QByteArray empty = reply(7, 0);
    const QByteArray full = reply(7, kMaxReplyData);
    const QByteArray registration = ReplyFrame(7, kRegistrationCode, 0, QByteArray(6, '\0'));
    QByteArray overlong = reply(7, 0);
    overlong[7] = char(0x02); // 590 data bytes: 601 in all
    overlong[8] = char(0x4E);
    // A false start whose head announces 0xFFFF bytes, with a real frame right behind it.
    const QByteArray falseStart = QByteArray::fromHex("a500000007af00ffff");
    // A false start of a plausible length that swallows the next frame; its checksum fails.
    const QByteArray swallowing = QByteArray::fromHex("a500000007af000005");

    struct Case {
        const char* name;
        QByteArray stream;
        std::vector<QByteArray> frames;
        int dropped;
    };
    const Case cases[] = {
        {"no data: 11 bytes", empty, {empty}, 0},
        {"589 data bytes: 600 bytes", full, {full}, 0},
        {"bytes before the start byte", QByteArray::fromHex("0013ff") + empty, {empty}, 0},
        {"several frames in a row", registration + empty + full, {registration, empty, full}, 0},
        {"a length beyond 600 bytes is dropped", overlong + empty, {empty}, 1},
        {"false start with an impossible length", falseStart + empty, {empty}, 1},
        {"false start swallowing the next frame", swallowing + empty, {empty}, 1},
        {"wrong checksum is dropped", withCrcBroken(empty) + registration, {registration}, 1},
        {"an incomplete frame waits", empty.left(10), {}, 0},
    };
    for (const auto& c : cases) {
        for (const int chunk : {0, 1, 7}) {
            int dropped = -1;
            EXPECT_EQ(assemble(c.stream, chunk, &dropped), c.frames) << c.name << ", chunk " << chunk;
            EXPECT_EQ(dropped, c.dropped) << c.name << ", chunk " << chunk;
        }
    }
}

TEST(ServerFrameAssembler, ClearsTheHandOffStateAfterEachFrame) {
    TPeerInfo peer;
    ServerFrameAssembler assembler(peer);
    const QByteArray frame = reply(7, 3);
    int seen = 0;
    assembler.Feed(reinterpret_cast<const uint8_t*>(frame.constData()), int(frame.size()), [&] {
        ++seen;
        EXPECT_EQ(peer.Received, frame.size());
        peer.ReplyReady = 1; // as a hand-off that the command gave up on leaves it
    });
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(peer.Received, 0);
    EXPECT_EQ(peer.ReplyReady.load(), 0);
}

// A damaged reply whose data holds 0xA5: a punch of user 42240 (00 00 00 A5 00) with state 1 starts
// a false frame that announces 267 bytes. The waiting exchange hears of the damage at once, and the
// reply to its next request is found whole, not appended to the false frame.
TEST(ServerFrameAssembler, AFalseStartInDamagedDataNeverHoldsTheNextReply) {
    const QByteArray punch = QByteArray::fromHex("000000a500"
                                                 "0000c350"
                                                 "01"
                                                 "01"
                                                 "000000");
    const QByteArray intact = ReplyFrame(1, Cmd::ReadRecords + 0x80, 0, QByteArray(1, '\1') + punch);
    TPeerInfo peer;
    ServerFrameAssembler assembler(peer);
    SetCurrentPeer(nullptr);
    CurrentPeerRecord.store(&peer);
    std::vector<QByteArray> frames;
    const auto feed = [&](const QByteArray& bytes) {
        assembler.Feed(reinterpret_cast<const uint8_t*>(bytes.constData()), int(bytes.size()), [&] {
            frames.emplace_back(reinterpret_cast<const char*>(peer.Frame), peer.Received);
        });
    };
    ClearPeerReply(peer);
    feed(withCrcBroken(intact));
    EXPECT_TRUE(peer.Damaged);
    EXPECT_TRUE(frames.empty());
    // The request that asks again.
    ClearPeerReply(peer);
    feed(intact);
    EXPECT_EQ(frames, std::vector<QByteArray>{intact});

    // A head that arrived alone announcing 267 bytes (its exchange timed out waiting for the rest)
    // is dropped by the next request, as the other links drop what an earlier exchange left.
    frames.clear();
    feed(QByteArray::fromHex("a500000001c0000100"));
    ClearPeerReply(peer);
    feed(intact);
    CurrentPeerRecord.store(nullptr);
    EXPECT_EQ(frames, std::vector<QByteArray>{intact});
}
