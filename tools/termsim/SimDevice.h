// The simulated terminal's identity, parameters, network block, bells, doors and state switch.
#pragma once

#include "SimTerminal.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>

namespace termsim {

// One bell of the terminal's table.
struct SimBell {
    uint8_t hour = 0;
    uint8_t minute = 0;
    uint8_t mask = 0;
};

// One attendance-state switch entry: weekly times and the state switched to.
struct SimSwitchEntry {
    std::array<uint8_t, 28> week{};
    uint8_t state = 0;
};

// What a terminal knows about itself and keeps of its set-up. Every write lands here, so a test
// reads back what the PC sent. Guarded by the terminal's mutex.
struct DeviceState {
    QByteArray model;   // reported with 0x48, zero-padded to 8 bytes
    QByteArray version; // 8 characters of firmware version
    uint8_t revision = 0x02;
    std::array<uint8_t, 8> basic{};     // basic parameter bytes (0x30/0x31)
    std::array<uint8_t, 13> advanced{}; // advanced parameter bytes (0x32/0x33)
    std::array<uint8_t, 27> net{};      // network block in wire order (0x3A/0x3B)
    std::array<uint8_t, 13> extBlock{}; // extended block (0x1C/0x1D)
    std::array<uint8_t, 161> stateList{};
    QByteArray serial;                               // 0x24, zero-padded to 16 bytes
    std::array<SimBell, 31> bells{};                 // by bell number 1..30
    std::array<std::array<uint8_t, 28>, 33> zones{}; // by zone number 1..32
    std::array<std::array<uint8_t, 4>, 17> groups{}; // by group number 2..16
    std::array<SimSwitchEntry, 17> switches{};       // by entry number 1..16

    // What the model can do (the PC's feature table decides it).
    bool hasNetBlock = true;
    bool hasBells = true;
    bool hasDoorZones = true;
    bool hasStateSwitch = true;
    bool altIdCommands = false; // 0x46/0x47 instead of 0x74/0x75
};

// A terminal of `model` with its features and plausible factory settings.
DeviceState ModelPreset(const QString& model);

// Gives the terminal the handlers of the identity, parameter, network and schedule commands over
// `state`; the commands its model lacks are refused with status 1.
void InstallDeviceHandlers(Terminal& terminal, std::shared_ptr<DeviceState> state);

// The same, with a fresh state of `model`; returns that state.
std::shared_ptr<DeviceState> InstallModel(Terminal& terminal, const QString& model);

// Per area, used by InstallDeviceHandlers.
void InstallIdentityHandlers(Terminal& terminal, std::shared_ptr<DeviceState> state);
void InstallParamHandlers(Terminal& terminal, std::shared_ptr<DeviceState> state);
void InstallScheduleHandlers(Terminal& terminal, std::shared_ptr<DeviceState> state);

} // namespace termsim
