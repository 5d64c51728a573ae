// Tests reading and writing Polldesk's keys of the shared settings file.
#include "app/SettingsFile.h"
#include "Database.h"
#include "IniFile.h"
#include "QtPrinters.h"
#include "SerialPort.h"
#include "TempAppFolder.h"
#include "app/Globals.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace polldesk;

namespace {
const QSize kScreen(1280, 1024);

// Both the settings and the table of serial devices outlive a test, and loading a file fills both,
// so each test starts from defaults and an empty table.
class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        Settings = SettingsGlobals{};
        platform::serial::clearComDevices();
    }
    void TearDown() override { platform::serial::clearComDevices(); }
    // Replaces the whole file, so keys from an earlier call in the same test are gone. The file is
    // closed on return, before the loader opens it.
    void writeFile(const QByteArray& text) {
        QFile f(folder.file("RotaCheck.dat"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    TempAppFolder folder;
};
} // namespace

TEST_F(SettingsFileTest, MissingFileGivesDefaultsAndCreatesNothing) {
    Settings.COM_RespTimeout = 7; // whatever was held before is replaced
    const WindowSettings w = LoadSettingsFile(kScreen);
    EXPECT_FALSE(QFileInfo::exists(folder.file("RotaCheck.dat")));
    EXPECT_EQ(w.Style, "Blue");
    EXPECT_EQ(w.Language, "Chinese");
    EXPECT_EQ(w.FormWidth, 1280);
    // The default height is 30 less than the screen's, 1024 - 30 = 994, while the width takes the
    // full screen.
    EXPECT_EQ(w.FormHeight, 994);
    EXPECT_EQ(Settings.AdminPwd, "");
    EXPECT_EQ(Settings.DelayTime, 200);
    EXPECT_FALSE(Settings.AutoDisconnect);
    EXPECT_FALSE(Settings.EnableTTS);
    EXPECT_FALSE(Settings.AutoDelRec);
    EXPECT_FALSE(Settings.Enable1N);
    EXPECT_EQ(Settings.COM_RespTimeout, 2);
    EXPECT_EQ(Settings.NET_RespTimeout, 5);
    EXPECT_EQ(Settings.NETPort, 5010);
    EXPECT_EQ(Settings.DeviceType, 0);
    EXPECT_EQ(Settings.DBConnection, "Provider=SQLite;Data Source=" + folder.path() + "Tallydb.db");
}

TEST_F(SettingsFileTest, ValuesAreReadAndMended) {
    // A text that is no number gives the default, but a number out of range is mended differently
    // for each key. NET_RespTimeout is held to 1 to 20, yet a negative value gives 20 where
    // COM_RespTimeout gives 1. A port outside 1 to 65535 falls back to 5010, and a DeviceType
    // above 11 to 0. Zero is a valid NETIdleTimeout, but for NETMaxConnections it gives the
    // default of 256.
    struct Case {
        const char* key;
        const char* value;
        int expected;
    };
    // Only the dialog limits the serial wait to 10 s; a negative wait makes no sense and gives 1.
    const Case cases[] = {
        {"COM_RespTimeout", "0", 1},     {"COM_RespTimeout", "-4", 1},    {"COM_RespTimeout", "11", 11},
        {"COM_RespTimeout", "10", 10},   {"COM_RespTimeout", "3", 3},     {"COM_RespTimeout", "x", 2},
        {"COM_RespTimeout", "", 2},      {"NET_RespTimeout", "0", 1},     {"NET_RespTimeout", "99", 20},
        {"NET_RespTimeout", "-3", 20},   {"NET_RespTimeout", "20", 20},   {"NET_RespTimeout", "7", 7},
        {"NETPort", "0", 5010},          {"NETPort", "65536", 5010},      {"NETPort", "-1", 5010},
        {"NETPort", "65535", 65535},     {"NETPort", "4370", 4370},       {"NETPort", "abc", 5010},
        {"DelayTime", "50", 50},         {"DelayTime", "-1", 0},          {"DeviceType", "11", 11},
        {"DeviceType", "12", 0},         {"DeviceType", "-1", 0},         {"AdminPwdKey", "1234", 1234},
        {"AdminPwdKey", "70000", 8062},  {"AdminPwdKey", "", 8062},       {"NETMaxConnections", "0", 256},
        {"NETMaxConnections", "10", 10}, {"NETMaxConnections", "x", 256}, {"NETMaxPerAddress", "-2", 64},
        {"NETMaxPerAddress", "3", 3},    {"NETIdleTimeout", "-1", 0},   {"NETIdleTimeout", "0", 0},
        {"NETIdleTimeout", "45", 45},
    };
    for (const Case& c : cases) {
        // Starts each row from defaults, so that a value left by the row before cannot make this
        // one pass.
        Settings = SettingsGlobals{};
        // DeviceType lives in [System], the others in [SYSCONTROL].
        const QByteArray section = QByteArray(c.key) == "DeviceType" ? "[System]" : "[SYSCONTROL]";
        // The file holds this one key only, so the loader has to cope with the others missing.
        writeFile(section + "\r\n" + c.key + "=" + c.value + "\r\n");
        LoadSettingsFile(kScreen);
        // Picks the field that belongs to the key. A key not named here falls through to
        // DeviceType, so a new key in the table needs its own branch as well.
        const int got = QByteArray(c.key) == "COM_RespTimeout"   ? Settings.COM_RespTimeout
                        : QByteArray(c.key) == "NET_RespTimeout" ? Settings.NET_RespTimeout
                        : QByteArray(c.key) == "NETPort"         ? Settings.NETPort
                        : QByteArray(c.key) == "DelayTime"       ? Settings.DelayTime
                        : QByteArray(c.key) == "AdminPwdKey"     ? Settings.AdminPwdKey
                        : QByteArray(c.key) == "NETMaxConnections" ? Settings.NETMaxConnections
                        : QByteArray(c.key) == "NETMaxPerAddress"  ? Settings.NETMaxPerAddress
                        : QByteArray(c.key) == "NETIdleTimeout"    ? Settings.NETIdleTimeout
                                                                 : Settings.DeviceType;
        EXPECT_EQ(got, c.expected) << c.key << "=" << c.value;
    }
}

TEST_F(SettingsFileTest, FlagsStyleWindowAndConnection) {
    // Section and key names are written in a different case on purpose, since they must be found
    // regardless of it. Enable1N=2 shows that a flag is on for a number other than 1 too.
    writeFile("[system]\r\nStyle=black\r\nEnable1N=2\r\nFormWidth=5000\r\nFormHeight=600\r\n"
              "[SysControl]\r\nlanguage=English\r\nAutoDisconnect=1\r\nEnableTTS=1\r\nAutoDelRec=0\r\n"
              "DBConnection=\r\nAdminPwd=ABCD\r\n");
    const WindowSettings w = LoadSettingsFile(kScreen);
    EXPECT_EQ(w.Style, "Blue"); // only the exact name selects a scheme
    EXPECT_EQ(w.Language, "English");
    // The stored width of 5000 is cut to the screen's 1280, while the height of 600 fits and is
    // kept.
    EXPECT_EQ(w.FormWidth, 1280);
    EXPECT_EQ(w.FormHeight, 600);
    EXPECT_TRUE(Settings.Enable1N);
    EXPECT_TRUE(Settings.AutoDisconnect);
    EXPECT_TRUE(Settings.EnableTTS);
    EXPECT_FALSE(Settings.AutoDelRec);
    EXPECT_EQ(Settings.AdminPwd, "ABCD");
    // The key is present but empty, which counts as not set and gives the default connection for
    // the folder.
    EXPECT_EQ(Settings.DBConnection, tallydb::DefaultDbConnection(folder.path()));

    writeFile("[System]\r\nStyle=Silver\r\nFormHeight=2000\r\n");
    const WindowSettings s = LoadSettingsFile(kScreen);
    EXPECT_EQ(s.Style, "Silver");
    // A height of 2000 is cut to 994, the same limit as the default, and not to the full 1024.
    EXPECT_EQ(s.FormHeight, 994);
}

TEST_F(SettingsFileTest, SerialPortDevicesAreNamedBySection) {
    // The entries try small letters, blanks around the equals sign, a name without a number and an
    // empty path. COM2 has no path, so it keeps its standard device, ttyS1.
    writeFile("[SerialPorts]\r\nCOM7=/dev/pts/3\r\ncom5 = /dev/ttyUSB0\r\nCOMX=/dev/null\r\nCOM2=\r\n");
    LoadSettingsFile(kScreen);
    EXPECT_EQ(platform::serial::comDevicePath(7), "/dev/pts/3");
    EXPECT_EQ(platform::serial::comDevicePath(5), "/dev/ttyUSB0");
    EXPECT_EQ(platform::serial::comDevicePath(2), "/dev/ttyS1");
}

TEST_F(SettingsFileTest, WritingKeepsTheOtherProgramsKeys) {
    writeFile("; written by "
              "hand\r\n[System]\r\nStyle=Black\r\n\r\n[SYSCONTROL]\r\nLoginType=1\r\nLanguage=English\r\n"
              "[OPTIONS]\r\nShowTips=0\r\n");
    // The empty language is passed on purpose: it must overwrite "English" with an empty value
    // instead of leaving the old one.
    ASSERT_TRUE(SaveCloseSettings("", QSize(800, 570), "Silver"));
    // The section is named in small letters and has to land in the existing [SYSCONTROL]; the list
    // of sections below would show a second one.
    ASSERT_TRUE(WriteSettingsKey("syscontrol", "AdminPwd", "XY"));
    // Built after both writes, so it holds what they left in the file.
    const platform::IniFile ini(folder.file("RotaCheck.dat"));
    EXPECT_EQ(ini.sections(), QStringList({"System", "SYSCONTROL", "OPTIONS"}));
    EXPECT_EQ(ini.readString("SYSCONTROL", "LoginType"), "1");
    EXPECT_EQ(ini.readString("OPTIONS", "ShowTips"), "0");
    // The default "?" would appear if the key had been removed, so an empty result proves that it
    // is there with no value.
    EXPECT_EQ(ini.readString("SYSCONTROL", "Language", "?"), "");
    EXPECT_EQ(ini.readString("SYSCONTROL", "AdminPwd"), "XY");
    EXPECT_EQ(ini.readString("System", "Style"), "Silver");
    EXPECT_EQ(ini.readInteger("System", "FormWidth", 0), 800);
    EXPECT_EQ(ini.readInteger("System", "FormHeight", 0), 570);
    // The value depends on the clock, so only its length is checked: 19 characters, as in the form
    // yyyy-MM-dd HH:mm:ss.
    EXPECT_EQ(ini.readString("System", "LastRunTime").size(), 19);
    // Rewriting keeps text that is neither a section nor a key, here the comment at the top with
    // its line end.
    EXPECT_TRUE(folder.readText("RotaCheck.dat").startsWith("; written by hand\r\n"));
}

TEST_F(SettingsFileTest, TheWindowsFrameFitsTheScreen) {
    // The frame's extra size is frame minus inside. In the first row that is 2 by 25, which gives
    // 1366 - 2 = 1364 and 738 - 25 = 713. The height shrinks although 763 is below 768, because
    // the framed window is to end 30 above the screen's height, at 738. In the last row 810 by 630
    // is within those limits, so the size comes back unchanged.
    const struct {
        QSize inside;
        QSize frame;
        QSize expected;
    } cases[] = {
        {{1366, 738}, {1368, 763}, {1364, 713}}, // a frame of 1 pixel and a caption bar of 24
        {{1366, 738}, {1366, 738}, {1366, 738}}, // no frame
        {{800, 600}, {810, 630}, {800, 600}},    // within the screen
    };
    for (const auto& c : cases)
        EXPECT_EQ(FitFrameToScreen(c.inside, c.frame, QSize(1366, 768)), c.expected) << c.frame.width();
}
