// The terminal's basic and advanced parameter blocks, read from and written to the dialog values.
#pragma once

#include "app/CoreHost.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>

namespace polldesk {

// Bytes 0-7 the firmware version text, 8-9 the revision byte as two upper-case hex digits,
// 10-17 the 8 basic parameter bytes in wire order (password 3, sleep, volume, language, format, FF).
using BasicParamBlock = std::array<uint8_t, 18>;
// Bytes 0-11 as on the wire, 12 the verification mode (device types 5, 6, 10, 11), 13 the
// door-sensor alarm delay (all others): one wire byte serves both.
using AdvancedParamBlock = std::array<uint8_t, 14>;

constexpr int kBasicReplySize = 18;
constexpr int kAdvancedWireSize = 13;

// The values of the terminal parameter dialog `TFrmSet` that the parameter writes read: the
// texts of its boxes and the item indices of its lists (-1 when none is selected).
struct TFrmSetValues {
    QString E_pass;
    QString E_Sleep;
    QString E_vol;
    QString E_Record;
    QString E_Space;
    QString E_wghead;
    QString E_Locktime;
    QString EdtMagnetic;
    QString L_bdfs2;
    QString Edit1; // card that adds users
    QString Edit2; // card that deletes users
    int E_DTFormat = 0;
    int E_TTFormat = 0;
    int E_ver = 1;
    int E_Wiegand = 0;
    int E_Workcode = 0;
    int E_RealTime = 0;
    int E_Update = 1;
    int E_Ring = 0;
};

// Device types whose advanced wire byte 12 is the verification mode.
bool UsesVerifyModeByte(int deviceType);

// `MachineInfo.NewTimeFormat` from the model (feature 11) or else from version characters 7-8
// compared with "80".
uint8_t DecideNewTimeFormat(const BasicParamBlock& block);

// The wire forms: the 8 basic bytes from a block; the 13 advanced bytes for a device type; a
// 0x32 reply's 13 data bytes into a block.
std::array<uint8_t, 8> BasicParamBytes(const BasicParamBlock& block);
std::array<uint8_t, kAdvancedWireSize> AdvancedWireBytes(const AdvancedParamBlock& block, int deviceType);
AdvancedParamBlock AdvancedBlockFromWire(const uint8_t* data);

// The blocks as the dialog's values give them (block bytes 0-9 of the basic block stay zero).
BasicParamBlock ComposeBasicParams(const TFrmSetValues& dialog);
AdvancedParamBlock ComposeAdvancedParams(const TFrmSetValues& dialog);

bool GetDeviceParams(CoreHost& host, const QString& caption, BasicParamBlock& block, int64_t deviceId);
// Bytes 0-9 of the block from the list item's cache (sub-item 10), else `GetDeviceParams`, which
// fills the cache; either way `MachineInfo.NewTimeFormat` is decided again.
bool GetDeviceParamsCached(CoreHost& host, int item, const QString& caption, BasicParamBlock& block,
                           int64_t deviceId);
bool GetAdvancedParams(CoreHost& host, const QString& caption, AdvancedParamBlock& block, int64_t deviceId);
bool SetBaseParams(CoreHost& host, const QString& caption, const BasicParamBlock& block, int64_t deviceId);
bool SetAdvancedParams(CoreHost& host, const QString& caption, const AdvancedParamBlock& block,
                       int64_t deviceId);

// Sends the dialog's values to the current terminal: basic block, advanced block, then the
// extended block of K70 (password, device type 8) or K7P (management cards, device type 9)
// terminals; when all succeeded `saveToIni` makes them the dialog's defaults. True only when
// every write succeeded; nothing already written is undone.
bool SetDeviceParams(CoreHost& host, const QString& caption, int64_t deviceId, const TFrmSetValues& dialog,
                     const std::function<void()>& saveToIni);

} // namespace polldesk
