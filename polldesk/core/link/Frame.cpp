// Builds request frames and assembles and checks reply frames, with the command codes.
#include "link/Frame.h"

#include "link/CRC16.h"

#include <cstring>

namespace polldesk {

// The codes are not unique: 0xC0 is also the reply code of ReadRecords (0x40 + 0x80), so a reply
// can only be told apart by knowing which request was sent.
uint8_t ReplyCodeOf(uint8_t code) {
    return code == Cmd::DownloadOperationLog ? uint8_t(0xC0) : uint8_t(code + 0x80);
}

// BuildRequestFrame takes the length from its caller and does not consult this table, so a new
// command needs its own entry here.
int RequestDataLength(uint8_t code) {
    switch (code) {
    case Cmd::DownloadOperationLog: return 2;
    case Cmd::GetExtBlock: return 0;
    case Cmd::SetExtBlock: return 13;
    case Cmd::GetStatusSwitch: return 1;
    case Cmd::SetStatusSwitch: return 30;
    case Cmd::ReadUsers84: return 2;
    case Cmd::WriteUsers84: return 1;
    case Cmd::GetSerialNumber: return 0;
    case Cmd::GetAttPicCount: return 0;
    case Cmd::DownloadAttPicInfo: return 2;
    case Cmd::DownloadAttPic: return 10;
    case Cmd::DeleteAttPic: return 9;
    case Cmd::GetDeviceState: return 0;
    case Cmd::GetDeviceParams: return 0;
    case Cmd::SetBaseParams: return 10;
    case Cmd::GetAdvancedParams: return 0;
    case Cmd::SetAdvancedParams: return 15;
    case Cmd::Query: return 0;
    case Cmd::SetDeviceTime: return 6;
    case Cmd::GetNetParams: return 0;
    case Cmd::SetNetParams: return 27;
    case Cmd::GetRecordCount: return 0;
    case Cmd::ClearAdmin: return 0;
    case Cmd::ReadRecords: return 2;
    case Cmd::RestoreRecord: return 14;
    case Cmd::ReadUsers27: return 2;
    case Cmd::WriteUsers27: return 1;
    case Cmd::DownloadTemplate: return 6;
    case Cmd::UploadTemplate: return 344;
    case Cmd::GetDeviceIdAlt: return 0;
    case Cmd::SetDeviceIdAlt: return 4;
    case Cmd::GetDeviceModel: return 0;
    case Cmd::DeleteUser: return 6;
    case Cmd::ClearRecordFlags: return 4;
    case Cmd::InitDevice: return 0;
    case Cmd::SetDoorTimeZone: return 29;
    case Cmd::SetGroup: return 5;
    case Cmd::SetRingTime: return 4;
    case Cmd::ReadMessageText: return 1;
    case Cmd::AddMessage: return 59;
    case Cmd::ReadMessageIndex: return 0;
    case Cmd::DeleteMessage: return 1;
    case Cmd::StartRemoteEnroll: return 7;
    case Cmd::OpenDoor: return 0;
    case Cmd::GetStatusList: return 0;
    case Cmd::SetStatusList: return 161;
    case Cmd::ReadUsers30: return 2;
    case Cmd::WriteUsers30: return 1;
    case Cmd::GetDeviceId: return 0;
    case Cmd::SetDeviceId: return 4;
    default: return -1;
    }
}

int BuildRequestFrame(uint8_t* b, uint32_t deviceId, uint8_t code, const uint8_t* data, int dataLength) {
    // The 10 bytes around the data are the 8-byte header and the 2-byte CRC, which leaves room for
    // 590 data bytes in a request.
    if (dataLength < 0 || dataLength + 10 > kFrameBufferSize)
        return -1;
    b[0] = kStartByte;
    b[1] = static_cast<uint8_t>(deviceId >> 24);
    b[2] = static_cast<uint8_t>(deviceId >> 16);
    b[3] = static_cast<uint8_t>(deviceId >> 8);
    b[4] = static_cast<uint8_t>(deviceId);
    // High byte first, unlike the CRC: 344 data bytes are written as 01 58.
    b[5] = code;
    b[6] = static_cast<uint8_t>(dataLength >> 8);
    b[7] = static_cast<uint8_t>(dataLength);
    // A request without data may come with a null pointer, as ProbeComPort does, and memcpy must
    // not be given one.
    if (dataLength > 0)
        std::memcpy(b + 8, data, static_cast<size_t>(dataLength));
    // The CRC covers everything from the start byte to the last data byte, so it has to be
    // computed after all of them are in place.
    const uint16_t crc = CalcCRC16(b, dataLength + 8);
    b[dataLength + 8] = static_cast<uint8_t>(crc & 0xFF);
    b[dataLength + 9] = static_cast<uint8_t>(crc >> 8);
    return dataLength + 10;
}

QByteArray RequestFrame(uint32_t deviceId, uint8_t code, const QByteArray& data) {
    uint8_t buf[kFrameBufferSize];
    const int n = BuildRequestFrame(buf, deviceId, code, reinterpret_cast<const uint8_t*>(data.constData()),
                                    static_cast<int>(data.size()));
    if (n < 0)
        return {};
    return QByteArray(reinterpret_cast<const char*>(buf), n);
}

// A reply has a status byte between code and length, so its data starts at byte 9, not 8 as in a
// request. The size is not checked here; ReplyAssembler fails a frame with more than 589 data
// bytes.
QByteArray ReplyFrame(uint32_t deviceId, uint8_t replyCode, uint8_t status, const QByteArray& data) {
    QByteArray f;
    f.reserve(data.size() + 11);
    f.append(char(kStartByte));
    f.append(char(deviceId >> 24)).append(char(deviceId >> 16)).append(char(deviceId >> 8)).append(char(deviceId));
    f.append(char(replyCode)).append(char(status));
    f.append(char(data.size() >> 8)).append(char(data.size() & 0xFF));
    f.append(data);
    const uint16_t crc = CalcCRC16(reinterpret_cast<const uint8_t*>(f.constData()), static_cast<int>(f.size()));
    f.append(char(crc & 0xFF)).append(char(crc >> 8));
    return f;
}

ReplyAssembler::State ReplyAssembler::evaluate() {
    for (;;) {
        // The length field ends at byte 8, so the frame size is unknown until nine bytes are
        // there.
        if (count_ < 9)
            return State::NeedMore;
        // Nine header bytes and two CRC bytes surround the data: a length field of 00 04 gives a
        // frame of 15 bytes.
        const int total = buf_[7] * 256 + buf_[8] + 11;
        if (total > kFrameBufferSize)
            return State::Failed;
        if (total > count_)
            return State::NeedMore;
        const uint16_t crc = CalcCRC16(buf_, total - 2);
        // The damaged frame stays in the buffer with its code byte, which is how
        // ExchangeWithResend tells a damaged reply from silence.
        if (buf_[total - 2] != (crc & 0xFF) || buf_[total - 1] != (crc >> 8))
            return State::Failed;
        // Bytes behind the expected reply make it fail. This can happen only with feedChunk, since
        // feedByte evaluates after each byte and accepts the frame at its last one.
        if (buf_[5] == expected_)
            return total == count_ ? State::Accepted : State::Failed;
        // A busy frame or another request's reply: the bytes behind it start anew, as a read of
        // their own would.
        buf_[5] = 0;
        // Each pass removes a whole frame of at least 11 bytes, so the loop ends. A rest shorter
        // than six bytes does not reach byte 5, which therefore keeps the 0 just written.
        const int rest = count_ - total;
        std::memmove(buf_, buf_ + total, static_cast<size_t>(rest));
        // A rest that does not begin with the start byte is dropped, and the code byte it may have
        // moved into place is cleared again below.
        count_ = rest > 0 && buf_[0] == kStartByte ? rest : 0;
        if (count_ == 0) buf_[5] = 0;
    }
}

ReplyAssembler::State ReplyAssembler::feedChunk(const uint8_t* data, int count) {
    if (count <= 0)
        return State::NeedMore;
    // Once collecting has begun, a chunk may start with any byte, because it continues the frame.
    if (count_ == 0 && data[0] != kStartByte)
        return State::NeedMore;
    // Checked before copying, so an oversized chunk fails without touching the buffer.
    if (count_ + count > kFrameBufferSize)
        return State::Failed;
    std::memcpy(buf_ + count_, data, static_cast<size_t>(count));
    count_ += count;
    return evaluate();
}

ReplyAssembler::State ReplyAssembler::feedByte(uint8_t byte) {
    if (count_ == 0 && byte != kStartByte)
        return State::NeedMore;
    if (count_ >= kFrameBufferSize)
        return State::Failed;
    buf_[count_++] = byte;
    return evaluate();
}

namespace {

// Marks the bytes [from, from + n) of the frame as masked, within the frame.
void maskRange(bool* mask, int length, int from, int n) {
    for (int i = from; i < from + n && i < length; ++i)
        if (i >= 0)
            mask[i] = true;
}

// With 27-byte records in a request (data offset 8), the first record starts at byte 9 and bytes
// 14 to 16 are masked; the next starts at 36 and bytes 41 to 43 are masked.
void maskUserRecords(bool* mask, int length, int dataOffset, int recordSize) {
    // Records start at data byte 1; the password field is record bytes 5-7.
    for (int rec = dataOffset + 1; rec + 8 <= length; rec += recordSize)
        maskRange(mask, length, rec + 5, 3);
}

} // namespace

QString HexText(const uint8_t* frame, int length) {
    static const char digits[] = "0123456789ABCDEF";
    bool mask[kFrameBufferSize] = {};
    // The mask has one entry per buffer byte, so the length is cut to the buffer size before
    // either is indexed.
    length = std::min(length, kFrameBufferSize);
    // The code is byte 5, so a shorter frame has none to read and is written unmasked.
    if (length >= 6) {
        const uint8_t code = frame[5];
        const int req = 8; // data offset of a request
        const int rep = 9; // data offset of a reply
        // Request codes lie below 0x80 and their replies above, so one switch serves both
        // directions; the code also decides whether the data starts at `req` or `rep`.
        switch (code) {
        case Cmd::SetBaseParams: maskRange(mask, length, req, 3); break;
        case Cmd::GetDeviceParams + 0x80: maskRange(mask, length, rep + 8, 3); break;
        case Cmd::SetExtBlock: maskRange(mask, length, req, 3); break;
        case Cmd::GetExtBlock + 0x80: maskRange(mask, length, rep, 3); break;
        // The length passed leaves out the two CRC bytes, so they are not taken for part of a
        // record.
        case Cmd::WriteUsers84: maskUserRecords(mask, length - 2, req, 84); break;
        case Cmd::WriteUsers27: maskUserRecords(mask, length - 2, req, 27); break;
        case Cmd::WriteUsers30: maskUserRecords(mask, length - 2, req, 30); break;
        case Cmd::ReadUsers84 + 0x80: maskUserRecords(mask, length - 2, rep, 84); break;
        case Cmd::ReadUsers27 + 0x80: maskUserRecords(mask, length - 2, rep, 27); break;
        case Cmd::ReadUsers30 + 0x80: maskUserRecords(mask, length - 2, rep, 30); break;
        default: break;
        }
    }
    QString out;
    out.reserve(length * 3);
    for (int i = 0; i < length; ++i) {
        out += QLatin1Char(' ');
        if (mask[i]) {
            out += QLatin1String("**");
        } else {
            out += QLatin1Char(digits[frame[i] >> 4]);
            out += QLatin1Char(digits[frame[i] & 0xF]);
        }
    }
    return out;
}

} // namespace polldesk
