// Reads Rotaworks' keys of the shared settings file and writes back its remembered selection.
#pragma once

#include <QString>
#include <QStringList>

namespace rotaworks {

// The keys of the shared settings file that the attendance office program reads, and the common
// texts that every window uses, loaded once at start-up (`TFrmmain.ReadSettings`).
struct TMainSettings {
    QString LoginType = QStringLiteral("1"); // "1": operators are chosen from a list, else typed
    int UserMachine = 0;                     // 0 hides the terminal fields of the employee window
    QString Language = QStringLiteral("Chinese");
    int ClassShiftType = 1;
    QString DBConnection;
    bool ViewMenuConnDev = true;
    int OpPwdKey = 5174;      // key of the legacy operator-password scrambler
    int SystemCodePage = 936; // the PC's "ANSI code page" of the files it reads, as Polldesk's
    QString ApplicationTitle;

    QString MsgCaption1;
    QString MsgCaption2;
    QString SelAll;
    QStringList CheckTypeText; // the punch types 'I', 'O', 'i', 'o', '0', '1' in this order
    QString DisposeRecord;
};

extern TMainSettings MainSettings;

// The settings file of the program folder: the one both programs share, whatever the case of its
// name on disk ("RotaCheck.dat" when there is none yet).
QString SettingsFilePath();

// Reads every key (defaults for missing ones, for integers that are not numbers and for dates that
// do not parse), the language code page and the common texts into MainSettings, Selinfo and Syshint.
// Returns why the settings file was not read although it is there (IniFile::refused): every key then
// has its default.
QString ReadSettings();

// Writes Selinfo to section OPTIONS; every other key of the file stays as it is on disk.
bool WriteOptions();

// The punch-type name of a record type code ("I", "O", "i", "o", "0", "1"); empty for another code.
QString CheckTypeName(const QString& code);

} // namespace rotaworks
