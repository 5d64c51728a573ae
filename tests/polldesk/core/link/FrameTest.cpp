// Tests request frames, reply assembly and the traffic log's hex lines against known vectors.
#include "link/Frame.h"
#include "link/CRC16.h"

#include <gtest/gtest.h>

using namespace polldesk;

namespace {
// Checks the checksum, the frame builders, the reply collector and the hex text on fixed bytes,
// with no link involved. Spaced hex text is turned into bytes and compared with what the builders
// return, and built frames, some damaged on purpose, are then fed to ReplyAssembler. Requests
// carry 8 bytes before the data and replies 9, because a reply has a status byte after its code;
// both end in a two-byte checksum. The size limits and masking positions in the tests follow from
// these offsets.
QByteArray hex(const char* text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }
uint16_t crcOf(const QByteArray& b) { return CalcCRC16(reinterpret_cast<const uint8_t*>(b.constData()), int(b.size())); }
} // namespace

TEST(CRC16, CheckValues) {
    // With no bytes the result is the start value, and a null pointer is accepted when the length
    // is 0.
    EXPECT_EQ(CalcCRC16(nullptr, 0), 0xFFFF);
    EXPECT_EQ(crcOf("123456789"), 0x6F91);
    // The first request vector below ends in this checksum as 93 D6, so the low byte is sent
    // first, unlike the id and the length.
    EXPECT_EQ(crcOf(hex("A5 00 00 00 00 38 00 00")), 0xD693);
}

TEST(Frame, RequestVectors) {
    struct Case {
        uint32_t id;
        uint8_t code;
        const char* data;
        const char* frame;
    };
    const Case cases[] = {
        {0, 0x38, "", "A5 00 00 00 00 38 00 00 93 D6"},
        {2, 0x2F, "", "A5 00 00 00 02 2F 00 00 75 E6"},
        {1, 0x39, "0E 01 02 03 04 05", "A5 00 00 00 01 39 00 06 0E 01 02 03 04 05 EE 62"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RequestFrame(c.id, c.code, hex(c.data)).toHex(' ').toUpper(), hex(c.frame).toHex(' ').toUpper());
    // Id bytes: most significant first.
    EXPECT_EQ(RequestFrame(300, 0x2F, {}).mid(1, 4), hex("00 00 01 2C"));
    // 99999999 is 0x05F5E0FF, so all four id bytes are in use.
    EXPECT_EQ(RequestFrame(99999999, 0x2F, {}).mid(1, 4), hex("05 F5 E0 FF"));
    // Nothing beyond the 600-byte buffer.
    EXPECT_TRUE(RequestFrame(1, 0x23, QByteArray(591, 'x')).isEmpty());
    // 590 data bytes plus 8 header and 2 checksum bytes fill the 600 exactly; one more byte gives
    // an empty array, not a cut frame.
    EXPECT_EQ(RequestFrame(1, 0x23, QByteArray(590, 'x')).size(), 600);
}

TEST(Frame, ReplyVectorAndCodeTable) {
    EXPECT_EQ(ReplyFrame(1, 0xB9, 0, {}), hex("A5 00 00 00 01 B9 00 00 00 55 9C"));
    EXPECT_EQ(RequestDataLength(Cmd::SetStatusList), 161);
    EXPECT_EQ(RequestDataLength(Cmd::UploadTemplate), 344);
    EXPECT_EQ(RequestDataLength(Cmd::ClearRecordFlags), 4);
    // A code that is not in the table gives -1, which cannot be mistaken for a length.
    EXPECT_EQ(RequestDataLength(0x99), -1);
}

// How the collection of reply bytes ends, chunk by chunk (serial) and byte by byte (TCP).
TEST(ReplyAssembler, Outcomes) {
    using S = ReplyAssembler::State;
    const QByteArray ok = hex("A5 00 00 00 01 B9 00 00 00 55 9C");
    const QByteArray busy = ReplyFrame(1, kBusyCode, 0, {});
    const QByteArray late = ReplyFrame(1, 0xC0, 0, QByteArray(1, '\0')); // an earlier request's reply
    QByteArray badCrc = ok;
    // Only the last checksum byte changes, from 9C to 00, so the length and code stay valid.
    badCrc[10] = 0;
    QByteArray huge = ReplyFrame(1, 0xB9, 0, {});
    huge[7] = char(0x02); // declares 512 + more than fits
    // 0x0250 is 592 data bytes; with the 11 other bytes of a reply the frame would need 603.
    huge[8] = char(0x50);
    struct Case {
        const char* name;
        std::vector<QByteArray> chunks;
        S serial;
        S tcp;
        // Cases that leave this out expect the awaited code; 0 means that a skipped frame must not
        // leave its code behind.
        uint8_t codeLeft = 0xB9; // reply byte 5 after the serial collection
    };
    // The two columns differ where bytes surround the reply. Serial judges a read as a whole, so
    // leading garbage drops it and a trailing byte fails it. TCP skips bytes until a start byte
    // and is finished at the reply's last byte, so it never sees the extra one.
    const std::vector<Case> cases = {
        {"whole reply", {ok}, S::Accepted, S::Accepted},
        {"split reply", {ok.left(4), ok.mid(4, 5), ok.mid(9)}, S::Accepted, S::Accepted},
        {"busy then reply", {busy, ok}, S::Accepted, S::Accepted},
        {"busy, then nothing: no code left", {busy}, S::NeedMore, S::NeedMore, 0},
        // A frame of another code does not fail the exchange at once: it may be an earlier request's
        // late reply with this one's still to come. A terminal that answers with another code so fails
        // only after the time-out, the price of never taking a late reply for a later request's.
        {"late reply of another request, then reply", {late, ok}, S::Accepted, S::Accepted},
        {"late reply alone: no code left", {late}, S::NeedMore, S::NeedMore, 0},
        {"busy and next start in one read", {busy + ok.left(3), ok.mid(3)}, S::Accepted, S::Accepted},
        {"late reply and the reply in one read", {late + ok}, S::Accepted, S::Accepted},
        {"garbage before start byte", {"\x01\x02" + ok}, S::NeedMore, S::Accepted, 0},
        {"longer than declared", {ok + QByteArray(1, 0)}, S::Failed, S::Accepted},
        {"bad checksum: its code stays", {badCrc}, S::Failed, S::Failed},
        {"declared length beyond buffer", {huge.left(9)}, S::Failed, S::Failed},
        {"header only", {ok.left(9)}, S::NeedMore, S::NeedMore},
        {"busy, then garbage in the same read", {busy + "\x01" + ok}, S::NeedMore, S::Accepted, 0},
    };
    for (const auto& c : cases) {
        // Zeroed because byte 5 is checked below even when no frame was kept.
        uint8_t buf[kFrameBufferSize] = {};
        ReplyAssembler serial(buf, 0xB9);
        S s = S::NeedMore;
        for (const auto& chunk : c.chunks) {
            s = serial.feedChunk(reinterpret_cast<const uint8_t*>(chunk.constData()), int(chunk.size()));
            if (s != S::NeedMore)
                break;
        }
        EXPECT_EQ(s, c.serial) << "serial: " << c.name;
        EXPECT_EQ(buf[5], c.codeLeft) << "serial: " << c.name;

        // Needs no clearing, as only the state is checked for TCP.
        uint8_t buf2[kFrameBufferSize];
        ReplyAssembler tcp(buf2, 0xB9);
        S t = S::NeedMore;
        for (const auto& chunk : c.chunks)
            for (char b : chunk)
                if (t == S::NeedMore)
                    t = tcp.feedByte(uint8_t(b));
        EXPECT_EQ(t, c.tcp) << "tcp: " << c.name;
    }
}

TEST(ReplyAssembler, NeverWritesBeyondBuffer) {
    uint8_t buf[kFrameBufferSize + 16];
    // The last 16 bytes lie beyond the size the assembler may use, so a write past the end would
    // change one of these marks.
    std::fill(std::begin(buf), std::end(buf), 0xEE);
    ReplyAssembler a(buf, 0xC0);
    QByteArray f = ReplyFrame(1, 0xC0, 0, QByteArray(589, 'x'));
    f[7] = char(0x02);
    f[8] = char(0x4E); // 590 data bytes declared: 601 in all
    // Only the 9 header bytes are passed, so the declared length alone must cause the failure,
    // before any data is stored.
    EXPECT_EQ(a.feedChunk(reinterpret_cast<const uint8_t*>(f.constData()), 9), ReplyAssembler::State::Failed);
    ReplyAssembler b(buf, 0xC0);
    // Every byte is a start byte, so the chunk is not dropped as garbage, and at 700 bytes it is
    // longer than the buffer.
    const QByteArray big(700, char(0xA5));
    EXPECT_EQ(b.feedChunk(reinterpret_cast<const uint8_t*>(big.constData()), int(big.size())),
              ReplyAssembler::State::Failed);
    for (int i = kFrameBufferSize; i < kFrameBufferSize + 16; ++i)
        EXPECT_EQ(buf[i], 0xEE);
}

TEST(HexText, LayoutAndPasswordMasking) {
    const auto text = [](const QByteArray& f) {
        return HexText(reinterpret_cast<const uint8_t*>(f.constData()), int(f.size()));
    };
    // Each byte becomes a space and two digits, so byte n starts at character 3 * n.
    EXPECT_EQ(text(hex("A5 00 00 00 02 2F 00 00 75 E6")), " A5 00 00 00 02 2F 00 00 75 E6");

    // Request 0x31: data bytes 0-2 are the terminal password.
    const QByteArray setBase = RequestFrame(1, 0x31, hex("12 34 56 00 00 00 00 00 00 00"));
    EXPECT_TRUE(text(setBase).startsWith(" A5 00 00 00 01 31 00 0A ** ** ** 00"));
    // Reply 0xB0: data bytes 8-10.
    const QByteArray getBase = ReplyFrame(1, 0xB0, 0, hex("31 2E 35 33 00 00 00 00 12 34 56 00"));
    // Reply data starts at byte 9, so data bytes 8-10 are frame bytes 17-19.
    EXPECT_TRUE(text(getBase).contains(" 00 00 00 00 ** ** ** 00"));
    // Extended block both ways.
    EXPECT_TRUE(text(RequestFrame(1, 0x1D, QByteArray(13, char(0x11)))).contains(" 0D ** ** ** 11"));
    // The fourth 11 stays readable, which shows that masking stops after three bytes.
    EXPECT_TRUE(text(ReplyFrame(1, 0x9C, 0, QByteArray(13, char(0x11)))).contains(" 0D ** ** ** 11"));

    struct Batch {
        uint8_t code;
        int size;
        bool request;
    };
    for (const Batch& b : {Batch{0x23, 84, true}, Batch{0x43, 27, true}, Batch{0x73, 30, true},
                           Batch{0xA2, 84, false}, Batch{0xC2, 27, false}, Batch{0xF2, 30, false}}) {
        // One count byte and two records: for size 84 that is 1 + 168 = 169 data bytes.
        QByteArray data(1 + 2 * b.size, char(0x77));
        data[0] = 2;
        const QByteArray f = b.request ? RequestFrame(1, b.code, data) : ReplyFrame(1, b.code, 0, data);
        const QString t = text(f);
        // Three masked bytes in each of the two records, and none anywhere else.
        EXPECT_EQ(t.count("**"), 6) << int(b.code);
        EXPECT_EQ(t.size(), f.size() * 3) << int(b.code);
        // Header, count byte, then 5 bytes into the record: byte 14 in a request and 15 in a
        // reply. With size 84 the second password of a request starts at byte 98, character 294.
        const int firstPwd = (b.request ? 8 : 9) + 1 + 5;
        EXPECT_EQ(t.mid(firstPwd * 3, 9), " ** ** **") << int(b.code);
        EXPECT_EQ(t.mid((firstPwd + b.size) * 3, 9), " ** ** **") << int(b.code);
    }
}
