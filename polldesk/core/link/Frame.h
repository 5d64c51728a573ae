// Builds request frames and assembles and checks reply frames, with the command codes.
#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

namespace polldesk {

// Every request and reply buffer holds this many bytes; a reply carries at most 589 data bytes.
constexpr int kFrameBufferSize = 600;
constexpr int kMaxReplyData = kFrameBufferSize - 11;
constexpr uint8_t kStartByte = 0xA5;
constexpr uint8_t kBusyCode = 0xDF;
constexpr uint8_t kRegistrationCode = 0xB8;

// The command codes the PC sends; each reply code is the command + 0x80.
namespace Cmd {
constexpr uint8_t DownloadOperationLog = 0x13;
constexpr uint8_t GetExtBlock = 0x1C;
constexpr uint8_t SetExtBlock = 0x1D;
constexpr uint8_t GetStatusSwitch = 0x20;
constexpr uint8_t SetStatusSwitch = 0x21;
constexpr uint8_t ReadUsers84 = 0x22;
constexpr uint8_t WriteUsers84 = 0x23;
constexpr uint8_t GetSerialNumber = 0x24;
constexpr uint8_t GetAttPicCount = 0x2A;
constexpr uint8_t DownloadAttPicInfo = 0x2B;
constexpr uint8_t DownloadAttPic = 0x2C;
constexpr uint8_t DeleteAttPic = 0x2D;
constexpr uint8_t GetDeviceState = 0x2F;
constexpr uint8_t GetDeviceParams = 0x30;
constexpr uint8_t SetBaseParams = 0x31;
constexpr uint8_t GetAdvancedParams = 0x32;
constexpr uint8_t SetAdvancedParams = 0x33;
constexpr uint8_t Query = 0x38;
constexpr uint8_t SetDeviceTime = 0x39;
constexpr uint8_t GetNetParams = 0x3A;
constexpr uint8_t SetNetParams = 0x3B;
constexpr uint8_t GetRecordCount = 0x3C;
constexpr uint8_t ClearAdmin = 0x3D;
constexpr uint8_t ReadRecords = 0x40;
constexpr uint8_t RestoreRecord = 0x41;
constexpr uint8_t ReadUsers27 = 0x42;
constexpr uint8_t WriteUsers27 = 0x43;
constexpr uint8_t DownloadTemplate = 0x44;
constexpr uint8_t UploadTemplate = 0x45;
constexpr uint8_t GetDeviceIdAlt = 0x46;
constexpr uint8_t SetDeviceIdAlt = 0x47;
constexpr uint8_t GetDeviceModel = 0x48;
constexpr uint8_t DeleteUser = 0x4C;
constexpr uint8_t ClearRecordFlags = 0x4E;
constexpr uint8_t InitDevice = 0x4F;
constexpr uint8_t SetDoorTimeZone = 0x51;
constexpr uint8_t SetGroup = 0x53;
constexpr uint8_t SetRingTime = 0x55;
constexpr uint8_t ReadMessageText = 0x56;
constexpr uint8_t AddMessage = 0x57;
constexpr uint8_t ReadMessageIndex = 0x58;
constexpr uint8_t DeleteMessage = 0x59;
constexpr uint8_t StartRemoteEnroll = 0x5C;
constexpr uint8_t OpenDoor = 0x5E;
constexpr uint8_t GetStatusList = 0x70;
constexpr uint8_t SetStatusList = 0x71;
constexpr uint8_t ReadUsers30 = 0x72;
constexpr uint8_t WriteUsers30 = 0x73;
constexpr uint8_t GetDeviceId = 0x74;
constexpr uint8_t SetDeviceId = 0x75;
} // namespace Cmd

// The code of the reply to a request of `code`: the code + 0x80, except for the operation log,
// which a terminal answers with 0xC0. A frame with another code is not that request's reply.
uint8_t ReplyCodeOf(uint8_t code);

// Request data length of every command the PC sends (-1 for a code it never sends; the user batch
// writes vary with the number of users and give their fixed part, 1).
int RequestDataLength(uint8_t code);

// Builds a request frame: A5, id (4 bytes big-endian), code, length (2 bytes big-endian), data,
// CRC low, CRC high. Returns the frame length (data length + 10) or -1 when it does not fit.
int BuildRequestFrame(uint8_t* buffer, uint32_t deviceId, uint8_t code, const uint8_t* data, int dataLength);
QByteArray RequestFrame(uint32_t deviceId, uint8_t code, const QByteArray& data);
// A reply frame as a terminal sends it (used by the simulator and by tests).
QByteArray ReplyFrame(uint32_t deviceId, uint8_t replyCode, uint8_t status, const QByteArray& data);

// A reply as the links leave it in the 600-byte buffer.
struct Reply {
    std::array<uint8_t, kFrameBufferSize> buf{};
    uint8_t code() const { return buf[5]; }
    uint8_t status() const { return buf[6]; }
    int dataLength() const { return buf[7] * 256 + buf[8]; }
    const uint8_t* data() const { return buf.data() + 9; }
    uint8_t* bytes() { return buf.data(); }
};

// Collects reply bytes as they arrive on the serial and TCP links and decides when a whole,
// checked reply to the request is there. Busy frames and whole frames with another code than
// `expectedCode` (a late reply to an earlier request) restart the collection and leave no reply
// code in the buffer; nothing is ever stored beyond the 600-byte buffer: a reply that declares
// more fails at once.
class ReplyAssembler {
public:
    enum class State { NeedMore, Accepted, Failed };

    ReplyAssembler(uint8_t* buffer, uint8_t expectedCode) : buf_(buffer), expected_(expectedCode) {}

    // Serial link: a chunk of bytes from one read. A chunk that does not begin with the start
    // byte while nothing is collected is dropped whole.
    State feedChunk(const uint8_t* data, int count);
    // TCP link: one byte. Bytes before a start byte are skipped.
    State feedByte(uint8_t byte);

    int collected() const { return count_; }

private:
    State evaluate();

    uint8_t* buf_;
    uint8_t expected_;
    int count_ = 0;
};

// The hex text of a frame for the traffic log: a blank and two upper-case hex digits per byte,
// with the bytes of password fields replaced by "**".
QString HexText(const uint8_t* frame, int length);

} // namespace polldesk
