// Fuzz target: what the PC makes of a terminal's replies beyond the frame. The replies come through
// the USB link's seam, so every reader runs as in an operation: one write of the request, one read
// of the reply, whose data, status and length (within the 589 bytes a checked frame can carry) the
// fuzzer chooses, reply after reply. The record, photo-list, operation-log, message-slot, parameter
// and week-time parsers also get a reply of their own. Nothing may read or write beyond a buffer.
#include "AppPath.h"
#include "Schema.h"
#include "app/CoreHost.h"
#include "app/Globals.h"
#include "app/UnitDM.h"
#include "link/CRC16.h"
#include "link/Frame.h"
#include "link/XDisk.h"
#include "records/AttRecord.h"
#include "records/OperationLog.h"
#include "records/RecordStore.h"
#include "terminal/AttPhotos.h"
#include "terminal/BasicCommands.h"
#include "terminal/ExtParams.h"
#include "terminal/Identity.h"
#include "terminal/MachineInfo.h"
#include "terminal/NetParams.h"
#include "terminal/ParamBlocks.h"
#include "terminal/Schedules.h"
#include "terminal/TermMessages.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <fuzzer/FuzzedDataProvider.h>

using namespace polldesk;
using namespace tallydb;

namespace {

// The USB terminal: takes each request and answers it with the reply the fuzzer makes next.
class FuzzPort : public TScsiPort {
public:
    // Set at the start of each run and cleared at its end, because the port outlives the provider
    // it points to. A read dereferences it, so no exchange may take place between runs.
    FuzzedDataProvider* input = nullptr;

    QStringList CdromDevices() override { return {QStringLiteral("fuzz")}; }
    int Open(const QString&) override { return 0; }
    bool Close(int) override { return true; }
    bool PassThrough(int, TScsiPassThrough& request) override {
        // An outgoing request: its bytes 1 to 4 and the command byte at 5 are kept, since the
        // reply built by the next read echoes them. A write shorter than 6 bytes leaves the
        // earlier values in place.
        if (!request.DataIn) {
            if (request.DataTransferLength >= 6) {
                std::memcpy(id_, request.DataBuffer + 1, 4);
                code_ = request.DataBuffer[5];
            }
            return true;
        }
        // Once used up, the provider would hand out zeros for ever, which here means an endless
        // row of empty replies with status 0. Failing the read breaks that row for a reader that
        // asks for reply after reply.
        if (input->remaining_bytes() == 0 || request.DataTransferLength < uint32_t(kFrameBufferSize)) return false;
        // The coin flip comes first because a plain random byte would be 0 only once in 256, and
        // replies with status 0 would be rare.
        const uint8_t status = input->ConsumeBool() ? 0 : input->ConsumeIntegral<uint8_t>();
        const std::vector<uint8_t> data =
            input->ConsumeBytes<uint8_t>(input->ConsumeIntegralInRange<size_t>(0, kMaxReplyData));
        uint8_t* f = request.DataBuffer;
        f[0] = kStartByte;
        std::memcpy(f + 1, id_, 4);
        // The reply code is the command plus 0x80: command 0x21 is answered with 0xA1.
        f[5] = uint8_t(code_ + 0x80);
        f[6] = status;
        // The length goes high byte first, the CRC low byte first. With 300 bytes of data f[7] is
        // 0x01 and f[8] is 0x2C, the CRC covers the first 309 bytes and lands in f[309] and
        // f[310]. The size is taken from the vector, as the provider returns fewer bytes than
        // asked when it runs short.
        f[7] = uint8_t(data.size() >> 8);
        f[8] = uint8_t(data.size());
        // An empty vector may give a null pointer, which memcpy must not receive even for zero
        // bytes.
        if (!data.empty()) std::memcpy(f + 9, data.data(), data.size());
        const uint16_t crc = CalcCRC16(f, int(data.size()) + 9);
        f[data.size() + 9] = uint8_t(crc);
        f[data.size() + 10] = uint8_t(crc >> 8);
        return true;
    }

private:
    uint8_t id_[4] = {};
    uint8_t code_ = 0;
};

// A reply as the links leave it: a checked frame of at most 600 bytes.
Reply replyFrom(FuzzedDataProvider& input) {
    // Device id, status and CRC stay as Reply starts them, since this reply goes straight to a
    // parser and passes no link.
    Reply reply;
    const std::vector<uint8_t> data =
        input.ConsumeBytes<uint8_t>(input.ConsumeIntegralInRange<size_t>(0, kMaxReplyData));
    reply.buf[0] = kStartByte;
    reply.buf[5] = input.ConsumeIntegral<uint8_t>();
    reply.buf[7] = uint8_t(data.size() >> 8);
    reply.buf[8] = uint8_t(data.size());
    if (!data.empty()) std::memcpy(reply.buf.data() + 9, data.data(), data.size());
    return reply;
}

FuzzPort port;
TDM* dm = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    new QCoreApplication(*argc, *argv);
    // Static, so that the folder with the open database lasts through all runs and is removed at
    // exit.
    static QTemporaryDir folder;
    platform::setAppPath(folder.path());
    dm = new TDM;
    QSqlDatabase db;
    // The comma operator fetches the opened database into db first, then tests EnsureSchema on it;
    // a failure of either step stops the target before the first input.
    if (!dm->Open(QStringLiteral("Provider=SQLite;Data Source=") + folder.filePath(QStringLiteral("Tallydb.db"))) ||
        !(db = dm->Database(), EnsureSchema(db)))
        std::abort();
    DM = dm;
    SetScsiPort(&port);
    return 0;
}

// The provider takes integers from the end of the data and byte blocks from its front. A last byte
// of 14 gives DeviceType 2 (14 % 12), and 20 before it picks case 3 (20 % 17).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    port.input = &input;
    CoreHost host;
    MachineInfo.LinkMode = LinkUsb;
    MachineInfo.DeviceId = 1;
    // The same handle that FuzzPort::Open returns.
    UsbHandle = 0;
    Settings.DeviceType = input.ConsumeIntegralInRange(0, 11);
    const QString caption = QStringLiteral("1");
    QString text, other;
    switch (input.ConsumeIntegralInRange(0, 16)) {
    case 0:
        GetDeviceModel(host, caption, 1);
        break;
    case 1:
        GetSerialNumber(host, caption, text, 1);
        break;
    case 2:
        GetDeviceId(host, caption, text, 1);
        GetDeviceIdAlt(host, caption, other, 1);
        break;
    case 3:
        if (GetStatusList(host, caption, 1)) StateNames(host.StateListBuffer);
        break;
    case 4:
        // DM lives through all runs, so rows left by an earlier input would pile up and make a
        // finding depend on more than its own input.
        DM->MemMessage.clear();
        ReadMessageIndex(host, caption, 1);
        break;
    case 5:
        ReadMessageText(host, input.ConsumeIntegralInRange(0, kMessageSlots - 1), 1, text);
        break;
    case 6: {
        NetParamBlock block;
        GetNetParams(host, caption, block, 1);
        break;
    }
    case 7: {
        BasicParamBlock block;
        GetDeviceParams(host, caption, block, 1);
        break;
    }
    case 8: {
        AdvancedParamBlock block;
        GetAdvancedParams(host, caption, block, 1);
        break;
    }
    case 9:
        GetExtPassword(host, caption, text, 1);
        GetManagementCards(host, caption, text, other, 1);
        break;
    case 10: {
        DeviceCounters counters;
        GetRecordCount(host, caption, counters, 1);
        GetDeviceState(host, 1);
        break;
    }
    case 11: {
        const Reply reply = replyFrom(input);
        const bool newFormat = input.ConsumeBool();
        const int held = RecordsHeld(reply);
        // One byte precedes the records, hence the 1. An empty reply has a data length of 0 and no
        // room even for that byte, so a count of 0 is exempt from the size test.
        if (held < 0 || (held > 0 && 1 + held * kAttRecordSize > reply.dataLength())) std::abort();
        for (int i = 0; i < held; ++i) {
            const AttRecord r = ReadAttRecord(reply.data() + 1 + i * kAttRecordSize);
            CheckTimeText(r.Time, newFormat);
        }
        break;
    }
    case 12: {
        std::vector<OpLogEntry> entries;
        ParseOperationLogBatch(replyFrom(input), entries);
        if (entries.size() > size_t(kOpLogBatch)) std::abort();
        break;
    }
    case 13:
        DM->MemAttPic.clear();
        ParseAttPicInfo(replyFrom(input), *DM);
        break;
    case 14:
        DM->MemMessage.clear();
        ParseMessageIndex(replyFrom(input), DM->MemMessage);
        break;
    case 15: {
        // The three decoders get a bare pointer and no length, so they run the same way on data of
        // any size, even none. The named variable keeps the buffer alive across the calls.
        const Reply reply = replyFrom(input);
        NetBlockFromWire(reply.data());
        AdvancedBlockFromWire(reply.data());
        ExtCardText(reply.data());
        break;
    }
    // Only 16 is left for this branch.
    default: {
        WeekPickers pickers;
        PickersFromWeekTimes(replyFrom(input).data(), pickers);
        break;
    }
    }
    port.input = nullptr;
    return 0;
}
