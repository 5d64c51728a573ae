// The program-wide settings of Polldesk and the busy flag of a running long operation.
#pragma once

#include "PasswordScrambler.h"

#include <QString>
#include <cstdint>

namespace polldesk {

// Program-wide settings of Polldesk, one global per settings key, holding its default until the
// settings file is read.
struct SettingsGlobals {
    // The administrator password as stored (a salted hash, or an older scrambled text); never the
    // clear password. Empty: no login at start-up.
    QString AdminPwd;
    int DelayTime = 200;       // ms, pause before every command on an RS-485 bus (link mode 2)
    bool AutoDisconnect = false;
    bool EnableTTS = false;
    bool AutoDelRec = false;
    int COM_RespTimeout = 2;   // s
    int NET_RespTimeout = 5;   // s
    int NETPort = 5010;
    // Bounds of the server for terminals that call in: connections at once, connections from one
    // address, seconds a registered connection may stay silent (0, the default: no limit; a terminal
    // that calls in may wait silently for the PC's next command for hours), and the one local address
    // it listens on (empty: all).
    int NETMaxConnections = 256;
    int NETMaxPerAddress = 64;
    int NETIdleTimeout = 0;
    QString NETListenAddress;
    bool Enable1N = false;
    int DeviceType = 0;
    int SystemCodePage = 936;  // the PC's "ANSI code page"
    QString DBConnection;      // "Provider=SQLite;Data Source=<path>"; empty until the settings are read
    uint16_t AdminPwdKey = platform::kPolldeskPasswordKey; // key of the password scrambler
};

extern SettingsGlobals Settings;

// The busy flag of a running long operation; the Stop button clears it. UI thread only.
extern uint8_t BusyFlag;

} // namespace polldesk
