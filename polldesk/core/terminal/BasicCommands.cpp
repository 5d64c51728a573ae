// The single-exchange terminal commands: clock, state, initialise, door, counters, remote enrolment.
#include "terminal/BasicCommands.h"

#include "Clock.h"
#include "link/CRC16.h"
#include "link/Command.h"
#include "link/Exchange.h"
#include "link/Frame.h"

namespace polldesk {

namespace {

// Builds each terminal command here as one request to the addressed device, except remote
// enrolment, which takes two. Commands that only need an acknowledgement hand their payload and
// result texts to RunCommand, while those that use the answer run the exchange themselves and read
// the Reply. Counters are unpacked from three-byte big-endian groups, so 00 01 02 is 258. No state
// is kept between calls; results leave through return values or the caller's counters.
uint32_t counterAt(const uint8_t* data, int index) {
    const uint8_t* p = data + 3 * index;
    return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
}

// A reply without data carries its checksum where the data would begin.
bool isBareReply(const Reply& reply) {
    // The checksum covers the first nine bytes and follows them low byte first, so a CRC of 0x1234
    // must appear as 34 12.
    const uint16_t crc = CalcCRC16(reply.buf.data(), 9);
    return reply.buf[9] == (crc & 0xFF) && reply.buf[10] == (crc >> 8);
}

// A step counts as accepted only when the answer carries the request code plus 0x80, status 0 and
// no data. SendRequest succeeding is not enough, because the contents of the reply are judged
// here.
bool enrollStep(CoreHost& host, int64_t deviceId, const QByteArray& data) {
    Reply reply;
    if (!SendRequest(host, deviceId, Cmd::StartRemoteEnroll, data, reply)) return false;
    return reply.code() == uint8_t(Cmd::StartRemoteEnroll + 0x80) && reply.status() == 0 &&
           isBareReply(reply);
}

} // namespace

bool SetDeviceTime(CoreHost& host, const QString& caption, int64_t deviceId) {
    // The clock is read once, so all six bytes describe the same moment even if a minute or a day
    // ends meanwhile.
    const QDateTime t = platform::now();
    QByteArray data;
    // One byte holds the years since 2000: 2025 is sent as 25.
    data.append(char(t.date().year() - 2000));
    data.append(char(t.date().month()));
    data.append(char(t.date().day()));
    data.append(char(t.time().hour()));
    data.append(char(t.time().minute()));
    data.append(char(t.time().second()));
    return RunCommand(host, caption, deviceId, Cmd::SetDeviceTime, data,
                      {QStringLiteral("Msg2"), QStringLiteral("同步时间成功"), QStringLiteral("Msg1"),
                       QStringLiteral("同步时间失败")});
}

int GetDeviceState(CoreHost& host, int64_t deviceId) {
    Reply reply;
    if (!ExchangeCommand(host, deviceId, Cmd::GetDeviceState, {}, reply)) return 0;
    // A reply without data says nothing of the status bit: the terminal just answered.
    if (reply.dataLength() == 0) return 1;
    // Only bit 0 of the first data byte counts: 0x03 gives 2, while 0x02 gives 1.
    return (reply.data()[0] & 0x01) ? 2 : 1;
}

bool InitDevice(CoreHost& host, const QString& caption, int64_t deviceId) {
    return RunCommand(host, caption, deviceId, Cmd::InitDevice, {},
                      {QStringLiteral("Msg4"), QStringLiteral("初始化成功"), QStringLiteral("Msg3"),
                       QStringLiteral("初始化失败")});
}

bool OpenDoor(CoreHost& host, const QString& caption, int64_t deviceId) {
    return RunCommand(host, caption, deviceId, Cmd::OpenDoor, {},
                      {QStringLiteral("Msg6"), QStringLiteral("软件开门成功"), QStringLiteral("Msg5"),
                       QStringLiteral("软件开门失败")});
}

bool ClearAdmin(CoreHost& host, const QString& caption, int64_t deviceId) {
    return RunCommand(host, caption, deviceId, Cmd::ClearAdmin, {},
                      {QStringLiteral("Msg164"), QStringLiteral("清除管理员成功"), QStringLiteral("Msg163"),
                       QStringLiteral("清除管理员失败")});
}

bool GetRecordCount(CoreHost& host, const QString& caption, DeviceCounters& counters, int64_t deviceId) {
    Reply reply;
    // Counters read from a reply too short to hold them would drive the download and the erase.
    const bool ok =
        ExchangeCommand(host, deviceId, Cmd::GetRecordCount, {}, reply) && reply.dataLength() >= 18;
    if (!ok) {
        // While the monitor runs, the failure shows only in the return value.
        if (!host.MonitorRunning())
            ReportCommand(host, caption, QStringLiteral("Msg119"),
                          QStringLiteral("读取考勤机上的记录数信息失败"));
        return false;
    }
    // Six counters of three bytes fill bytes 0 to 17, hence the minimum of 18 checked above. The
    // largest value, 16777215, fits an int32_t without turning negative.
    const uint8_t* d = reply.data();
    counters.UserCount = int32_t(counterAt(d, 0));
    counters.FingerprintCount = int32_t(counterAt(d, 1));
    counters.PasswordCount = int32_t(counterAt(d, 2));
    counters.CardCount = int32_t(counterAt(d, 3));
    counters.AllRecordCount = int32_t(counterAt(d, 4));
    counters.NewRecordCount = int32_t(counterAt(d, 5));
    return true;
}

bool StartRemoteEnroll(CoreHost& host, int64_t deviceId) {
    PauseOnBus();
    // Seven bytes: 00 00 00 00 01 01 00. The last one is the phase, and it is the only byte that
    // changes between the two requests.
    QByteArray data = QByteArray::fromHex("00000000010100");
    // Phase 1 is sent only once the terminal has accepted phase 0.
    if (!enrollStep(host, deviceId, data)) return false;
    data[6] = char(0x01);
    return enrollStep(host, deviceId, data);
}

} // namespace polldesk
