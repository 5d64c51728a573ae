// Reads the terminal's model and identity, and reads and writes its list of state names.
#include "terminal/Identity.h"

#include "link/CommandRead.h"
#include "terminal/MachineInfo.h"
#include "terminal/TextEncoding.h"

#include <cstring>

namespace polldesk {

namespace {

// Exchanges the terminal's descriptive data: model, id, serial number and state names. Reads ask
// ReadCommand for a minimum data length and then decode the reply, and writes pass a prepared
// payload to RunCommand. The model ends up in the shared MachineInfo and the state names in the
// host's StateListBuffer, so both describe the terminal handled last. Each id command pair shares
// one helper and differs only in its command code.
const QString kMsgInfoFailed = QStringLiteral("获取终端信息失败！");

// Sends the low 32 bits with the highest byte first: id 258 becomes 00 00 01 02.
QByteArray idBytes(int64_t id) {
    const auto v = static_cast<uint32_t>(id);
    QByteArray b(4, '\0');
    b[0] = char(v >> 24);
    b[1] = char(v >> 16);
    b[2] = char(v >> 8);
    b[3] = char(v);
    return b;
}

bool getId(CoreHost& host, const QString& caption, QString& idText, int64_t deviceId, uint8_t code) {
    Reply reply;
    if (!ReadCommand(host, caption, deviceId, code, {}, 4, QStringLiteral("Msg139"), kMsgInfoFailed, reply))
        return false;
    const uint8_t* d = reply.data();
    // The value stays unsigned, so ids from 2147483648 upwards are shown as positive numbers.
    const uint32_t id = (uint32_t(d[0]) << 24) | (uint32_t(d[1]) << 16) | (uint32_t(d[2]) << 8) | d[3];
    idText = QString::number(id);
    return true;
}

bool setId(CoreHost& host, const QString& caption, int64_t newId, int64_t oldId, uint8_t code) {
    // The frame is addressed to oldId, because that is the id the terminal still answers to; newId
    // travels only as data.
    return RunCommand(host, caption, oldId, code, idBytes(newId),
                      {QStringLiteral("Msg192"), QStringLiteral("设置机器号成功！"), QStringLiteral("Msg191"),
                       QStringLiteral("设置机器号失败！")});
}

} // namespace

bool GetDeviceModel(CoreHost& host, const QString& caption, int64_t deviceId) {
    Reply reply;
    // The name runs to its first zero byte or the end of the data: "R8" may come as two bytes.
    if (!ReadCommand(host, caption, deviceId, Cmd::GetDeviceModel, {}, 0, QStringLiteral("Msg165"),
                     QStringLiteral("获取终端型号失败"), reply)) {
        MachineInfo.Model.clear();
        return false;
    }
    // The size limit bounds a name that fills all eight bytes and therefore has no closing zero.
    MachineInfo.Model = QString::fromLatin1(ReplyTextField(reply, 0, kModelNameSize));
    return true;
}

// A cached name is copied to MachineInfo.Model without any traffic, so the shared model is right
// for this item on either path. The cache is written only after a successful read, which means a
// terminal that failed to answer is asked again next time.
bool GetDeviceModelCached(CoreHost& host, int item, const QString& caption, int64_t deviceId) {
    const QString cached = host.TerminalSubItem(item, SubModel);
    if (!cached.isEmpty()) {
        MachineInfo.Model = cached;
        return true;
    }
    if (!GetDeviceModel(host, caption, deviceId)) return false;
    host.SetTerminalSubItem(item, SubModel, MachineInfo.Model);
    return true;
}

bool GetStatusList(CoreHost& host, const QString& caption, int64_t deviceId) {
    Reply reply;
    if (!ReadCommand(host, caption, deviceId, Cmd::GetStatusList, {}, kStateListSize,
                     QStringLiteral("Msg166"), QStringLiteral("获取终端状态列表失败"), reply))
        return false;
    // The 161 bytes are one count byte plus 16 names of 10 bytes. The host's buffer keeps its
    // earlier contents when the read fails.
    std::memcpy(host.StateListBuffer.data(), reply.data(), kStateListSize);
    return true;
}

// Produces a count byte followed by fixed slots, with unused bytes left at zero. For "In", "Out",
// "2" the third text equals its own index, so the loop stops and the count is 2.
std::array<uint8_t, kStateListSize> BuildStateList(const QStringList& statusTexts) {
    std::array<uint8_t, kStateListSize> buf{};
    for (int i = 0; i < kStateCount; ++i) {
        // value() returns an empty string past the end, so a list shorter than 16 simply ends the
        // loop.
        const QString text = statusTexts.value(i);
        if (text.isEmpty() || text == QString::number(i)) break;
        const QByteArray name = EncodeTerminalField(text, kStateNameSize);
        buf[0] = static_cast<uint8_t>(i + 1);
        // Slot i starts at 1 + 10 * i, so slot 15 covers bytes 151 to 160, the end of the array.
        // The encoded name must therefore never exceed kStateNameSize.
        std::memcpy(buf.data() + 1 + kStateNameSize * i, name.constData(), static_cast<size_t>(name.size()));
    }
    return buf;
}

QStringList StateNames(const std::array<uint8_t, kStateListSize>& buffer) {
    // The count byte comes from the terminal, so it is capped to keep the slot reads inside the
    // buffer.
    const int count = std::min<int>(buffer[0], kStateCount);
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << DecodeTerminalText(ReadTextField(buffer.data() + 1 + kStateNameSize * i, kStateNameSize));
    return names;
}

bool SetStatusList(CoreHost& host, const QString& caption, int64_t deviceId) {
    // The buffer is rebuilt from the host's texts before sending, which replaces whatever
    // GetStatusList had stored, even if the command then fails.
    host.StateListBuffer = BuildStateList(host.StatusTexts());
    const QByteArray data(reinterpret_cast<const char*>(host.StateListBuffer.data()), kStateListSize);
    return RunCommand(host, caption, deviceId, Cmd::SetStatusList, data,
                      {QStringLiteral("Msg171"), QStringLiteral("设置终端状态列表成功"),
                       QStringLiteral("Msg170"), QStringLiteral("设置终端状态列表失败")});
}

bool GetDeviceId(CoreHost& host, const QString& caption, QString& idText, int64_t deviceId) {
    return getId(host, caption, idText, deviceId, Cmd::GetDeviceId);
}

bool SetDeviceId(CoreHost& host, const QString& caption, int64_t newId, int64_t oldId) {
    return setId(host, caption, newId, oldId, Cmd::SetDeviceId);
}

bool GetDeviceIdAlt(CoreHost& host, const QString& caption, QString& idText, int64_t deviceId) {
    return getId(host, caption, idText, deviceId, Cmd::GetDeviceIdAlt);
}

bool SetDeviceIdAlt(CoreHost& host, const QString& caption, int64_t newId, int64_t oldId) {
    return setId(host, caption, newId, oldId, Cmd::SetDeviceIdAlt);
}

bool GetSerialNumber(CoreHost& host, const QString& caption, QString& serial, int64_t deviceId) {
    Reply reply;
    if (!ReadCommand(host, caption, deviceId, Cmd::GetSerialNumber, {}, 0, QStringLiteral("Msg139"),
                     kMsgInfoFailed, reply))
        return false;
    // No minimum length is requested above, so a shorter serial number is accepted as it comes.
    serial = QString::fromLatin1(ReplyTextField(reply, 0, kSerialNumberSize));
    return true;
}

} // namespace polldesk
