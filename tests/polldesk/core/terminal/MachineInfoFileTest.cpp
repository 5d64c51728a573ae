// MachineInfo.dat: the parameter, bell, door-period and group sections.
#include "terminal/MachineInfoFile.h"
#include "DataProtect.h"
#include "IniFile.h"
#include "TempAppFolder.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace polldesk;

namespace {

QString stored(const TempAppFolder& folder, const char* section, const char* key) {
    return platform::IniFile(folder.file("MachineInfo.dat")).readString(section, key, "<none>");
}

// Puts a raw value into the file, past the checks of the saving functions. A fatal assertion needs
// a void function and leaves only this helper, so the test itself carries on after a failed save.
void store(const TempAppFolder& folder, const char* section, const char* key, const QString& value) {
    platform::IniFile ini(folder.file("MachineInfo.dat"));
    ini.writeString(section, key, value);
    ASSERT_TRUE(ini.save());
}

} // namespace

TEST(MachineInfoFile, ParametersRoundTripWithTheDefaultsForEmptyNumbers) {
    TempAppFolder folder;
    // Nothing has been stored yet, so these are the defaults for missing keys.
    const TFrmSetValues fresh = LoadKRParams();
    EXPECT_EQ(fresh.E_Sleep, "10");
    EXPECT_EQ(fresh.E_vol, "3");
    EXPECT_EQ(fresh.E_Record, "1000");
    EXPECT_EQ(fresh.E_Space, "5");
    EXPECT_EQ(fresh.E_Locktime, "5");
    EXPECT_EQ(fresh.E_ver, 1);
    EXPECT_EQ(fresh.E_Update, 1);
    EXPECT_TRUE(fresh.E_pass.isEmpty());

    TFrmSetValues v;
    v.E_pass = "00123";
    v.E_Sleep = "";
    v.E_vol = "4";
    v.E_Record = "300";
    v.E_Space = "0";
    v.E_wghead = "";
    v.E_Locktime = "9";
    v.E_DTFormat = 2;
    v.E_TTFormat = 1;
    v.E_ver = 0;
    v.E_Wiegand = 2;
    v.E_Ring = 1;
    ASSERT_TRUE(SaveKRParams(v));
    // The empty text is stored as it is; the default 10 is put in only when loading.
    EXPECT_EQ(stored(folder, "KRParam", "SleepTime"), "");
    const TFrmSetValues back = LoadKRParams();
    EXPECT_EQ(back.E_pass, "00123");
    EXPECT_EQ(back.E_Sleep, "10"); // empty reads back as the default
    EXPECT_EQ(back.E_vol, "4");
    EXPECT_EQ(back.E_Record, "300");
    // "0" is a value and not an empty box, so the default 5 does not replace it.
    EXPECT_EQ(back.E_Space, "0");
    EXPECT_EQ(back.E_Locktime, "9");
    EXPECT_EQ(back.E_DTFormat, 2);
    EXPECT_EQ(back.E_TTFormat, 1);
    // The default is 1, so reading 0 shows that a stored first choice is kept.
    EXPECT_EQ(back.E_ver, 0);
    EXPECT_EQ(back.E_Wiegand, 2);
    EXPECT_EQ(back.E_Ring, 1);
    EXPECT_TRUE(back.E_wghead.isEmpty());
}

TEST(MachineInfoFile, PasswordIsSealedAndOldClearValuesAreStillRead) {
    TempAppFolder folder;
    TFrmSetValues v;
    v.E_pass = "654321";
    ASSERT_TRUE(SaveKRParams(v));
    const QString sealed = stored(folder, "KRParam", "CommPassword");
    EXPECT_TRUE(platform::IsProtectedText(sealed));
    EXPECT_FALSE(folder.readText("MachineInfo.dat").contains("654321"));
    // The key that opens the sealed password must not be readable by the group or by others.
    EXPECT_EQ(QFile(platform::DataProtectionKeyFile()).permissions() & (QFile::ReadGroup | QFile::ReadOther),
              0);
    EXPECT_EQ(LoadKRParams().E_pass, "654321");

    // A changed sealed value, or one sealed under another user's key, gives no password.
    QString tampered = sealed;
    const int at = static_cast<int>(tampered.size()) / 2;
    // Swapping to B when the character is A, and to A otherwise, makes sure that the text really
    // changes.
    tampered[at] = tampered[at] == 'A' ? 'B' : 'A';
    store(folder, "KRParam", "CommPassword", tampered);
    EXPECT_TRUE(LoadKRParams().E_pass.isEmpty());
    // The intact value goes back first, so that the missing key file is the only reason left for
    // the empty password.
    store(folder, "KRParam", "CommPassword", sealed);
    QFile::remove(platform::DataProtectionKeyFile());
    EXPECT_TRUE(LoadKRParams().E_pass.isEmpty());

    // An older file's clear digits are taken, and the next save seals them.
    store(folder, "KRParam", "CommPassword", "0042");
    v = LoadKRParams();
    EXPECT_EQ(v.E_pass, "0042");
    ASSERT_TRUE(SaveKRParams(v));
    EXPECT_NE(stored(folder, "KRParam", "CommPassword"), "0042");
    EXPECT_EQ(LoadKRParams().E_pass, "0042");
    // Neither sealed text nor all digits, so it is not taken as an old clear password.
    store(folder, "KRParam", "CommPassword", "12ab");
    EXPECT_TRUE(LoadKRParams().E_pass.isEmpty());
}

// Slots are numbered from 1 and LoadedBellEnd is the number after the last bell loaded: 1 with
// nothing stored, 2 after one bell and 31 when all thirty slots are filled.
TEST(MachineInfoFile, BellsEndAtTheFirstEmptySlot) {
    TempAppFolder folder;
    EXPECT_EQ(LoadBells().LoadedBellEnd, 1);
    ASSERT_TRUE(SaveBells({{"08:00", "62"}, {" 9:30", "0"}, {"12:00", "62"}}));
    EXPECT_EQ(LoadBells().items.size(), 1);
    // A shorter list replaces the three bells saved before. Its time must come back with the
    // leading blank, although the file does not keep it.
    ASSERT_TRUE(SaveBells({{" 9:30", "2"}}));
    EXPECT_EQ(LoadBells().items.value(0).caption, " 9:30");
    ASSERT_TRUE(SaveBells({{"08:00", "62"}, {" 9:30", "0"}, {"12:00", "62"}}));
    // The file trims the blank of a time without its first hour digit; loading puts it back.
    EXPECT_EQ(stored(folder, "RingTime", "RingTime2"), "9:30");
    EXPECT_EQ(stored(folder, "RingTime", "RingTime4"), "");
    EXPECT_EQ(stored(folder, "RingTime", "RingWeek30"), "0");
    // The bell without weekdays ends the list: it and the later ones are not shown.
    StoredBells bells = LoadBells();
    ASSERT_EQ(bells.items.size(), 1);
    EXPECT_EQ(bells.items[0].caption, "08:00");
    EXPECT_EQ(bells.LoadedBellEnd, 2);

    // Hours wrap after 23, so the last six bells repeat 00:00 to 05:00. Equal times are kept as
    // separate bells.
    QList<RingListItem> thirty;
    for (int i = 0; i < 30; ++i)
        thirty.append({QStringLiteral("%1:00").arg(i % 24, 2, 10, QLatin1Char('0')), "1"});
    ASSERT_TRUE(SaveBells(thirty));
    bells = LoadBells();
    EXPECT_EQ(bells.items.size(), 30);
    EXPECT_EQ(bells.LoadedBellEnd, 31);
}

TEST(MachineInfoFile, DoorPeriodsAndGroups) {
    TempAppFolder folder;
    WeekPickers pickers;
    // Preset to 07:07, so that midnight below must have been written by the load.
    pickers.fill(QTime(7, 7));
    LoadDoorPeriod(5, pickers); // never stored: all 00:00
    for (const QTime& t : pickers)
        EXPECT_EQ(t, QTime(0, 0));

    // The pickers run start, end, start, end through the seven days. Index 0 becomes 08:00, stored
    // as StartTime1, and index 13 becomes 8 + 13 / 2 = 14 hours and 13 minutes, stored as
    // EndTime7.
    for (size_t i = 0; i < 14; ++i)
        pickers[i] = QTime(8 + int(i) / 2, int(i));
    ASSERT_TRUE(SaveDoorPeriod(3, pickers));
    EXPECT_EQ(stored(folder, "DoorTime3", "StartTime1"), "08:00:00");
    EXPECT_EQ(stored(folder, "DoorTime3", "EndTime7"), "14:13:00");
    WeekPickers back;
    back.fill(QTime(1, 1));
    LoadDoorPeriod(3, back);
    EXPECT_EQ(back, pickers);

    // A value that is not a time leaves its picker as it was; a moment gives its time.
    store(folder, "DoorTime3", "StartTime2", "noon");
    store(folder, "DoorTime3", "EndTime2", "2014-01-02 17:45:00");
    back.fill(QTime(1, 1));
    LoadDoorPeriod(3, back);
    // Index 2 is the start of day 2 and keeps its preset. A text that cannot be read thus differs
    // from a period that was never stored, which sets 00:00.
    EXPECT_EQ(back[2], QTime(1, 1));
    EXPECT_EQ(back[3], QTime(17, 45));

    // Empty boxes are stored empty and load as 0.
    ASSERT_TRUE(SaveGroup(2, {"1", "3", "", ""}));
    EXPECT_EQ(stored(folder, "DoorGroup2", "DoorTimeID3"), "");
    EXPECT_EQ(LoadGroup(2), (std::array<int, 4>{1, 3, 0, 0}));
    // A number that is not accepted, here 40, also loads as 0, and the group still loads.
    store(folder, "DoorGroup2", "DoorTimeID4", "40");
    EXPECT_EQ(LoadGroup(2)[3], 0);
    EXPECT_EQ(LoadGroup(9), (std::array<int, 4>{0, 0, 0, 0}));
}
