// Reads and writes Polldesk's keys of the settings file shared with Rotaworks.
#include "app/SettingsFile.h"

#include "AppPath.h"
#include "Clock.h"
#include "Database.h"
#include "DateText.h"
#include "IniFile.h"
#include "PasswordScrambler.h"
#include "SerialPort.h"
#include "TextCodec.h"
#include "app/Globals.h"
#include "app/LangText.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace polldesk {

namespace {
// Loads the settings into the global Settings and a returned WindowSettings, replacing
// out-of-range values as it reads. Replacements stay in memory, since loading never saves. Each
// save opens the file anew, sets its own keys and reports the result of writing it back.
const QString kSystem = QStringLiteral("System");
const QString kSysControl = QStringLiteral("SYSCONTROL");
const QString kSerialPorts = QStringLiteral("SerialPorts");
constexpr int kTaskbarHeight = 30;

// The port map is emptied first, so a port dropped from the file does not survive a second load.
void loadSerialPorts(const platform::IniFile& ini) {
    platform::serial::clearComDevices();
    // The anchors demand the whole key: "COM3" and "com12" match, "COM1234" and "COM3x" do not.
    static const QRegularExpression comKey(QStringLiteral("^COM([0-9]{1,3})$"),
                                           QRegularExpression::CaseInsensitiveOption);
    for (const QString& key : ini.keys(kSerialPorts)) {
        const auto m = comKey.match(key);
        const QString device = ini.readString(kSerialPorts, key).trimmed();
        // A key that does not match gives 0, the same as "COM0", so the single test below skips
        // both.
        const int port = m.hasMatch() ? m.captured(1).toInt() : 0;
        if (port > 0 && !device.isEmpty()) platform::serial::setComDevice(port, device);
    }
}
} // namespace

// The name is appended without a separator, so AppPath() has to end with one.
QString SettingsFilePath() {
    return platform::AppPath() + QStringLiteral("RotaCheck.dat");
}

// Works from one reading of the file. Call it before anything that relies on Settings, and again
// only if overwriting the current values is acceptable.
WindowSettings LoadSettingsFile(const QSize& screen) {
    const platform::IniFile ini = platform::LoadSharedSettings(SettingsFilePath());
    WindowSettings w;
    w.Refused = ini.refused();

    const QString style = ini.readString(kSystem, QStringLiteral("Style"), QStringLiteral("Blue"));
    // The comparison is case-sensitive, so "black" gives "Blue".
    w.Style = (style == QLatin1String("Black") || style == QLatin1String("Silver")) ? style
                                                                                    : QStringLiteral("Blue");
    w.Language = ini.readString(kSysControl, QStringLiteral("Language"), BuiltInLanguage);
    Settings.Enable1N = ini.readBool(kSystem, QStringLiteral("Enable1N"), false);

    const int maxHeight = screen.height() - kTaskbarHeight;
    w.FormWidth = ini.readInteger(kSystem, QStringLiteral("FormWidth"), screen.width());
    w.FormHeight = ini.readInteger(kSystem, QStringLiteral("FormHeight"), maxHeight);
    // On a 1920x1080 screen the height limit is 1050: a saved height of 1060, 0 or -5 becomes
    // 1050, while 800 is kept.
    if (w.FormWidth <= 0 || w.FormWidth > screen.width()) w.FormWidth = screen.width();
    if (w.FormHeight <= 0 || w.FormHeight > maxHeight) w.FormHeight = maxHeight;

    Settings.AdminPwd = ini.readString(kSysControl, QStringLiteral("AdminPwd"));
    const int key = ini.readInteger(kSysControl, QStringLiteral("AdminPwdKey"), platform::kPolldeskPasswordKey);
    // The range is checked while the value is still an int; a cast alone would turn 65536 into key
    // 0.
    Settings.AdminPwdKey = (key < 0 || key > 0xFFFF) ? platform::kPolldeskPasswordKey : static_cast<uint16_t>(key);
    Settings.DelayTime = std::max(0, ini.readInteger(kSysControl, QStringLiteral("DelayTime"), 200));
    Settings.AutoDisconnect = ini.readBool(kSysControl, QStringLiteral("AutoDisconnect"), false);
    Settings.EnableTTS = ini.readBool(kSysControl, QStringLiteral("EnableTTS"), false);
    Settings.AutoDelRec = ini.readBool(kSysControl, QStringLiteral("AutoDelRec"), false);

    // Only the dialog limits what it writes to 1..10; a larger value set by hand is kept. No wait
    // is shorter than a second: 0, and a negative value, give 1.
    const int com = ini.readInteger(kSysControl, QStringLiteral("COM_RespTimeout"), 2);
    Settings.COM_RespTimeout = com < 1 ? 1 : com;
    const int net = ini.readInteger(kSysControl, QStringLiteral("NET_RespTimeout"), 5);
    // A negative value counts as too large, like any value above 20, and becomes the longest wait.
    Settings.NET_RespTimeout = net == 0 ? 1 : (net < 0 || net > 20) ? 20 : net;

    const int port = ini.readInteger(kSysControl, QStringLiteral("NETPort"), 5010);
    Settings.NETPort = (port < 1 || port > 65535) ? 5010 : port;
    // A fresh object supplies the defaults, so a bad value falls back to them and not to what
    // Settings held before this load.
    const SettingsGlobals d;
    const int connections = ini.readInteger(kSysControl, QStringLiteral("NETMaxConnections"), d.NETMaxConnections);
    Settings.NETMaxConnections = connections < 1 ? d.NETMaxConnections : connections;
    const int perAddress = ini.readInteger(kSysControl, QStringLiteral("NETMaxPerAddress"), d.NETMaxPerAddress);
    Settings.NETMaxPerAddress = perAddress < 1 ? d.NETMaxPerAddress : perAddress;
    const int idle = ini.readInteger(kSysControl, QStringLiteral("NETIdleTimeout"), d.NETIdleTimeout);
    // Zero is accepted here, unlike in the two limits above; only a negative value gives the
    // default.
    Settings.NETIdleTimeout = idle < 0 ? d.NETIdleTimeout : idle;
    Settings.NETListenAddress = ini.readString(kSysControl, QStringLiteral("NETListenAddress")).trimmed();

    const int deviceType = ini.readInteger(kSystem, QStringLiteral("DeviceType"), 0);
    Settings.DeviceType = (deviceType < 0 || deviceType > 11) ? 0 : deviceType;

    // Taken from the system, not from the file.
    Settings.SystemCodePage = platform::AnsiCodePage();

    const QString defaultDb = tallydb::DefaultDbConnection(platform::AppPath());
    Settings.DBConnection = ini.readString(kSysControl, QStringLiteral("DBConnection"), defaultDb);
    // The default passed to the read covers a missing key; this line covers a key that is there
    // with an empty value.
    if (Settings.DBConnection.isEmpty()) Settings.DBConnection = defaultDb;

    loadSerialPorts(ini);
    return w;
}

// Takes the frame's excess off the inside. For a 1920x1080 screen, an inside of 1920x1050 and a
// frame of 1936x1089, it removes 16 and 39 and gives 1904x1011. A frame that already fits leaves
// the size unchanged.
QSize FitFrameToScreen(const QSize& inside, const QSize& frame, const QSize& screen) {
    const int wider = std::max(0, frame.width() - screen.width());
    const int higher = std::max(0, frame.height() - (screen.height() - kTaskbarHeight));
    return {inside.width() - wider, inside.height() - higher};
}

// The five values are set on one IniFile and written by a single save(), whose result is returned.
bool SaveCloseSettings(const QString& language, const QSize& window, const QString& style) {
    platform::IniFile ini(SettingsFilePath());
    ini.writeString(kSystem, QStringLiteral("LastRunTime"), platform::DateTimeText(platform::now()));
    ini.writeString(kSysControl, QStringLiteral("Language"), language);
    ini.writeInteger(kSystem, QStringLiteral("FormWidth"), window.width());
    ini.writeInteger(kSystem, QStringLiteral("FormHeight"), window.height());
    ini.writeString(kSystem, QStringLiteral("Style"), style);
    return ini.save();
}

bool WriteSettingsKey(const QString& section, const QString& key, const QString& value) {
    platform::IniFile ini(SettingsFilePath());
    ini.writeString(section, key, value);
    return ini.save();
}

// The path fills the "%s" of the language text, so a translation needs that mark to show which
// file failed.
QString SaveSettingsErrorText() {
    return FillText(GetLangText(QStringLiteral("Resource"), QStringLiteral("SaveSettingsError"),
                                QStringLiteral("设置文件无法写入：%s")),
                    {SettingsFilePath()});
}

} // namespace polldesk
