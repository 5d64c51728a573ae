// The terminal's basic and advanced parameter blocks, read from and written to the dialog values.
#include "terminal/ParamBlocks.h"

#include "app/Globals.h"
#include "link/CommandRead.h"
#include "terminal/MachineInfo.h"
#include "terminal/ModelCaps.h"
#include "users/PasswordField.h"

#include <cstring>

namespace polldesk {

namespace {

const QString kMsg46Default = QStringLiteral("获取终端参数失败");
const QString kMsg13 = QStringLiteral("Msg13");
const QString kParamsFailed = QStringLiteral("设置考勤机参数失败");

// A number box: FF when empty, else the number, larger ones sent as `limit`.
uint8_t clampedBox(const QString& text, int limit) {
    // Empty text has to be caught first, because toLongLong would turn it into 0, a real setting.
    // With limit 250, "300" goes out as 250, which stays apart from the FF of an empty box.
    if (text.isEmpty()) return 0xFF;
    return static_cast<uint8_t>(std::min<qlonglong>(text.toLongLong(), limit));
}

// A number box sent as its low 8 bits.
uint8_t lowByteBox(const QString& text) {
    // Larger numbers wrap instead of stopping at a limit: "300" is 0x12C and goes out as 0x2C, 44.
    // "255" gives the same byte as an empty box.
    if (text.isEmpty()) return 0xFF;
    return static_cast<uint8_t>(text.toLongLong() & 0xFF);
}

// A list sent as its item index; no selection (-1) gives FF.
uint8_t listIndex(int index) {
    return static_cast<uint8_t>(index & 0xFF);
}

// Both parameter writes end in two FF bytes after their fields, making 10 bytes for the basic
// block and 15 for the advanced one.
QByteArray withTrailer(const uint8_t* bytes, int n) {
    QByteArray data(reinterpret_cast<const char*>(bytes), n);
    data.append(2, char(0xFF));
    return data;
}

} // namespace

bool UsesVerifyModeByte(int deviceType) {
    return deviceType == 5 || deviceType == 6 || deviceType == 10 || deviceType == 11;
}

uint8_t DecideNewTimeFormat(const BasicParamBlock& block) {
    // The model is asked first, so the version text counts only for models without feature 11.
    if (ModelSupports(MachineInfo.Model, 11)) return 1;
    // This compares characters, not numbers: "79" gives 0 and "80" gives 1, and a letter in the
    // first place also gives 1 because letters sort after digits.
    return std::memcmp(block.data() + 6, "80", 2) >= 0 ? 1 : 0;
}

std::array<uint8_t, 8> BasicParamBytes(const BasicParamBlock& block) {
    std::array<uint8_t, 8> out{};
    std::memcpy(out.data(), block.data() + 10, 8);
    return out;
}

std::array<uint8_t, kAdvancedWireSize> AdvancedWireBytes(const AdvancedParamBlock& block, int deviceType) {
    std::array<uint8_t, kAdvancedWireSize> out{};
    std::memcpy(out.data(), block.data(), 12);
    // Only one of the two block bytes reaches the terminal. Type 5 sends byte 12 and type 8 sends
    // byte 13, whatever the other one holds.
    out[12] = UsesVerifyModeByte(deviceType) ? block[12] : block[13];
    return out;
}

AdvancedParamBlock AdvancedBlockFromWire(const uint8_t* data) {
    AdvancedParamBlock block{};
    std::memcpy(block.data(), data, 12);
    // A wire 0 is stored as 252 in the verification-mode byte, while byte 13 keeps the raw 0.
    // Writing such a block back therefore sends 252 for types 5, 6, 10 and 11, and 0 for the
    // others.
    block[12] = data[12] == 0 ? 252 : data[12];
    block[13] = data[12];
    return block;
}

// Fills only the part that `BasicParamBytes` later cuts out, from byte 10 on. The format byte
// packs the date choice into the high four bits and the time choice into the low four, so choices
// 2 and 1 give 0x21.
BasicParamBlock ComposeBasicParams(const TFrmSetValues& d) {
    BasicParamBlock block{};
    const auto pwd = EncodePasswordField(d.E_pass);
    std::memcpy(block.data() + 10, pwd.data(), 3);
    block[13] = clampedBox(d.E_Sleep, 250);
    block[14] = clampedBox(d.E_vol, 5);
    block[15] = 0xFF; // the terminal's language is not set from here
    // Without both list choices there is no format to send; FF leaves the terminal's own.
    block[16] = (d.E_DTFormat < 0 || d.E_TTFormat < 0)
                    ? 0xFF
                    : static_cast<uint8_t>(((d.E_DTFormat & 0x0F) << 4) | (d.E_TTFormat & 0x0F));
    block[17] = 0xFF;
    return block;
}

AdvancedParamBlock ComposeAdvancedParams(const TFrmSetValues& d) {
    AdvancedParamBlock block{};
    block[0] = listIndex(d.E_ver);
    block[1] = lowByteBox(d.E_wghead);
    block[2] = listIndex(d.E_Wiegand);
    block[3] = listIndex(d.E_Workcode);
    block[4] = listIndex(d.E_RealTime);
    block[5] = listIndex(d.E_Update);
    block[6] = listIndex(d.E_Ring);
    block[7] = clampedBox(d.E_Locktime, 15);
    if (d.E_Record.isEmpty()) {
        block[8] = block[9] = block[10] = 0xFF;
    } else {
        // The record alarm is capped at 5000 and split into three bytes, highest first: 5000 is
        // 0x1388 and is stored as 00 13 88. An empty box puts FF in all three.
        const auto alarm = static_cast<uint32_t>(std::min<qlonglong>(d.E_Record.toLongLong(), 5000));
        block[8] = static_cast<uint8_t>(alarm >> 16);
        block[9] = static_cast<uint8_t>(alarm >> 8);
        block[10] = static_cast<uint8_t>(alarm);
    }
    block[11] = clampedBox(d.E_Space, 250);
    // Both boxes are stored here without looking at the device type; `AdvancedWireBytes` picks the
    // one to send.
    block[12] = lowByteBox(d.L_bdfs2);
    block[13] = lowByteBox(d.EdtMagnetic);
    return block;
}

// Rearranges the reply: the parameter bytes come from reply 8-15 and the revision from the last
// byte, so reply and block offsets differ after byte 7. The block changes only once the read has
// succeeded.
bool GetDeviceParams(CoreHost& host, const QString& caption, BasicParamBlock& block, int64_t deviceId) {
    Reply reply;
    if (!ReadCommand(host, caption, deviceId, Cmd::GetDeviceParams, {}, kBasicReplySize,
                     QStringLiteral("Msg46"), kMsg46Default, reply))
        return false;
    const uint8_t* d = reply.data();
    std::memcpy(block.data(), d, 8);
    static const char hex[] = "0123456789ABCDEF";
    // The revision byte becomes two characters, high half first: 0x2A is stored as "2" and "A".
    // That keeps bytes 0-9 usable as text for the list cache.
    block[8] = static_cast<uint8_t>(hex[d[17] >> 4]);
    block[9] = static_cast<uint8_t>(hex[d[17] & 0x0F]);
    std::memcpy(block.data() + 10, d + 8, 8);
    MachineInfo.NewTimeFormat = DecideNewTimeFormat(block);
    return true;
}

bool GetDeviceParamsCached(CoreHost& host, int item, const QString& caption, BasicParamBlock& block,
                           int64_t deviceId) {
    const QString cached = host.TerminalSubItem(item, SubVersion);
    // On a cache hit only bytes 0-9 are filled; bytes 10-17 keep what the caller had in them. Code
    // that needs the parameter bytes must call `GetDeviceParams`.
    if (!cached.isEmpty()) {
        // Padding or cutting to exactly 10 bytes keeps the copy below inside the buffer when the
        // cached text is shorter or longer.
        const QByteArray bytes = cached.toLatin1().leftJustified(10, '\0', true);
        std::memcpy(block.data(), bytes.constData(), 10);
        MachineInfo.NewTimeFormat = DecideNewTimeFormat(block);
        return true;
    }
    if (!GetDeviceParams(host, caption, block, deviceId)) return false;
    host.SetTerminalSubItem(item, SubVersion,
                            QString::fromLatin1(reinterpret_cast<const char*>(block.data()), 10));
    return true;
}

bool GetAdvancedParams(CoreHost& host, const QString& caption, AdvancedParamBlock& block, int64_t deviceId) {
    Reply reply;
    if (!ReadCommand(host, caption, deviceId, Cmd::GetAdvancedParams, {}, kAdvancedWireSize,
                     QStringLiteral("Msg46"), kMsg46Default, reply))
        return false;
    block = AdvancedBlockFromWire(reply.data());
    return true;
}

bool SetBaseParams(CoreHost& host, const QString& caption, const BasicParamBlock& block, int64_t deviceId) {
    const auto bytes = BasicParamBytes(block);
    // No messages are passed here or in `SetAdvancedParams`, as `SetDeviceParams` reports the
    // outcome of the whole sequence.
    return RunCommand(host, caption, deviceId, Cmd::SetBaseParams, withTrailer(bytes.data(), 8), {});
}

bool SetAdvancedParams(CoreHost& host, const QString& caption, const AdvancedParamBlock& block,
                       int64_t deviceId) {
    // The device type is taken from the global settings at the moment of sending, so it must
    // already match the connected terminal, or byte 12 carries the wrong one of the two values.
    const auto bytes = AdvancedWireBytes(block, Settings.DeviceType);
    return RunCommand(host, caption, deviceId, Cmd::SetAdvancedParams,
                      withTrailer(bytes.data(), kAdvancedWireSize), {});
}

bool SetDeviceParams(CoreHost& host, const QString& caption, int64_t deviceId, const TFrmSetValues& dialog,
                     const std::function<void()>& saveToIni) {
    if (!SetBaseParams(host, caption, ComposeBasicParams(dialog), deviceId)) {
        ReportCommand(host, caption, kMsg13, QStringLiteral("设置考勤机高级参数失败"));
        return false;
    }
    if (!SetAdvancedParams(host, caption, ComposeAdvancedParams(dialog), deviceId)) {
        ReportCommand(host, caption, kMsg13, kParamsFailed);
        return false;
    }
    // Type and model text must both match before the extended write is tried; otherwise the &&
    // chain stops and the step counts as passed. The K7P step below works the same way.
    if (Settings.DeviceType == 8 && MachineInfo.Model.contains(QLatin1String("K70")) &&
        !host.SetExtPassword(caption, dialog.E_pass, deviceId)) {
        ReportCommand(host, caption, kMsg13, kParamsFailed);
        return false;
    }
    if (Settings.DeviceType == 9 && MachineInfo.Model.contains(QLatin1String("K7P")) &&
        !host.SetManagementCards(caption, dialog.Edit1, dialog.Edit2, deviceId)) {
        ReportCommand(host, caption, kMsg13, kParamsFailed);
        return false;
    }
    // The callback may be empty, and calling an empty std::function would throw.
    if (saveToIni) saveToIni();
    ReportCommand(host, caption, QStringLiteral("Msg14"), QStringLiteral("设置考勤机参数成功"));
    return true;
}

} // namespace polldesk
