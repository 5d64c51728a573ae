// Reads and writes Polldesk's keys of the settings file shared with Rotaworks.
#pragma once

#include <QSize>
#include <QString>

namespace polldesk {

// The settings file shared with Rotaworks: AppPath + "RotaCheck.dat". Every writer reloads the file,
// changes only its own keys and writes it back, so the other program's keys and sections stay.
QString SettingsFilePath();

// The keys the main window applies to itself rather than holding in a global.
struct WindowSettings {
    QString Style;    // "Blue", "Black" or "Silver"
    QString Language; // saved language name (a language file without ".ini")
    int FormWidth = 0;
    int FormHeight = 0;
    QString Refused; // why the settings file was not read although it is there (IniFile::refused)
};

// Reads every key of Polldesk into `Settings` (defaults for what is missing, out-of-range values
// mended) and the devices of section [SerialPorts] (COM<n>=<device>), and returns the window's keys.
// `screen` is the screen size: the window defaults to it less 30 pixels of height and never exceeds
// that. Reading creates no file.
WindowSettings LoadSettingsFile(const QSize& screen);

// The window's size once its frame is known: the frame, not only the inside, stays within the
// screen's width and its height less 30 pixels, as the sizes above mean it.
QSize FitFrameToScreen(const QSize& inside, const QSize& frame, const QSize& screen);

// The keys FormClose writes, with [System] LastRunTime = now.
bool SaveCloseSettings(const QString& language, const QSize& window, const QString& style);

// Writes one key of the file (the other keys and sections stay); false when the file cannot be written.
bool WriteSettingsKey(const QString& section, const QString& key, const QString& value);

// The message when the settings file cannot be written.
QString SaveSettingsErrorText();

} // namespace polldesk
