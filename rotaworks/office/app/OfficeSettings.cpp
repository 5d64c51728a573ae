// Reads Rotaworks' keys of the shared settings file and writes back its remembered selection.
#include "app/OfficeSettings.h"

#include "Clock.h"
#include "Database.h"
#include "DateText.h"
#include "IniFile.h"
#include "PlatformTexts.h"
#include "QtTexts.h"
#include "TextCodec.h"
#include "app/OfficeGlobals.h"
#include "app/OfficeLang.h"

namespace rotaworks {

// Loads the settings file into MainSettings, Selinfo and Syshint, and writes the remembered
// selection back. ReadSettings depends on its order: the language name and code page are set
// first, because the texts after them come through GetLangText, which uses both. Values that are
// missing or do not parse fall back to defaults instead of stopping the load. CheckTypeName later
// serves the punch names that ReadSettings filled in.
TMainSettings MainSettings;

namespace {

const QString kSys = QStringLiteral("SYSCONTROL");
const QString kOptions = QStringLiteral("OPTIONS");

// A whole decimal number, or the default (no prefix of digits is taken).
int readStrictInt(const platform::IniFile& ini, const QString& section, const QString& key, int def) {
    if (!ini.hasKey(section, key)) return def;
    bool ok = false;
    // The trimmed text must be a number as a whole: " 12 " gives 12, while "12a", an empty value
    // or a number too large for an int gives the default.
    const int v = ini.readString(section, key).trimmed().toInt(&ok);
    return ok ? v : def;
}

QDate readDate(const platform::IniFile& ini, const QString& key, const QDate& def) {
    const QDate d = platform::ParseDateText(ini.readString(kOptions, key));
    // Text that does not parse as a date gives the default, so a damaged entry never puts an
    // invalid date into the selection.
    return d.isValid() ? d : def;
}

// The default serves twice: as the text when the key is missing, and as the number when the file's
// text is not one. With "0" as default, "abc" in the file gives 0.
int langInt(const QString& key, const QString& def) {
    bool ok = false;
    const int v = GetLangText(QStringLiteral("LanguageOptions"), key, def).trimmed().toInt(&ok);
    return ok ? v : def.toInt();
}

} // namespace

QString SettingsFilePath() {
    return FindFileIgnoringCase(ExeDir(), QStringLiteral("RotaCheck.dat"));
}

QString ReadSettings() {
    const platform::IniFile ini = platform::LoadSharedSettings(SettingsFilePath());
    TMainSettings& s = MainSettings;
    s.LoginType = ini.readString(kSys, QStringLiteral("LoginType"), QStringLiteral("1"));
    s.UserMachine = readStrictInt(ini, kSys, QStringLiteral("UserMachine"), 0);
    s.Language = ini.readString(kSys, QStringLiteral("Language"), QStringLiteral("Chinese"));
    // Must come before the first GetLangText call, since it chooses the language file and makes
    // the next lookup read it anew.
    SetLanguage(s.Language);
    // The default follows the language just read: 1 for "Chinese" in any case, 0 for another.
    s.ClassShiftType = readStrictInt(ini, kSys, QStringLiteral("ClassShiftType"),
                                     s.Language.toUpper() == QLatin1String("CHINESE") ? 1 : 0);
    // PageCode is itself read with code page 0.
    SetLangCodePage(0);
    // The 0 set above matters when settings are read again, as the earlier code page would still
    // be in force. If the page found here differs from 0, the next lookup decodes the file's kept
    // bytes again.
    SetLangCodePage(langInt(QStringLiteral("PageCode"), QStringLiteral("0")));
    platform::UseQtTexts(LangCodePage());
    s.DBConnection = ini.readString(kSys, QStringLiteral("DBConnection"));
    // A value of spaces alone counts as missing too.
    if (s.DBConnection.trimmed().isEmpty()) s.DBConnection = tallydb::DefaultDbConnection(ExeDir());
    // Taken once, so both dates default to the same day even if midnight passes in between.
    const QDate today = platform::now().date();
    Selinfo.SelectedDept = ini.readString(kOptions, QStringLiteral("Selected_Dept"));
    Selinfo.SelectedUser = readStrictInt(ini, kOptions, QStringLiteral("Selected_User"), 0);
    Selinfo.FromDate = readDate(ini, QStringLiteral("Selected_FromDate"), today);
    Selinfo.EndDate = readDate(ini, QStringLiteral("Selected_EndDate"), today);
    // Only 1 turns this on, so 0 or 2 turns it off; a missing or non-numeric value reads as 1.
    s.ViewMenuConnDev = readStrictInt(ini, kSys, QStringLiteral("ViewMenuConnDev"), 1) == 1;
    // The mask keeps the key within the 16 bits that TLoginCheck takes: 65537 becomes 1.
    s.OpPwdKey = readStrictInt(ini, kSys, QStringLiteral("OpPwdKey"), 5174) & 0xFFFF;
    s.SystemCodePage = platform::AnsiCodePage();

    const QString res = QStringLiteral("Resource");
    s.MsgCaption1 = GetLangText(res, QStringLiteral("MsgCaption1"), QStringLiteral("提示信息"));
    // The shared layers' texts (file dialogs, file reading) come from the same section.
    QHash<QString, QString> platformTexts;
    for (const auto& [key, builtIn] : platform::PlatformTextDefaults())
        platformTexts.insert(key, GetLangText(res, key, builtIn));
    // Inserting replaces any value the loop stored under this key, so this has to follow the loop.
    platformTexts.insert(platform::kInfoCaptionKey, s.MsgCaption1);
    platform::SetPlatformTexts(platformTexts);
    s.MsgCaption2 = GetLangText(res, QStringLiteral("MsgCaption2"), QStringLiteral("请确认..."));
    s.SelAll = GetLangText(res, QStringLiteral("SelAll"), QStringLiteral("全部"));
    const QStringList types = {QStringLiteral("上班签到"), QStringLiteral("下班签退"),
                               QStringLiteral("加班到"),   QStringLiteral("加班退"),
                               QStringLiteral("外出"),     QStringLiteral("外出回")};
    // Cleared so that reading the settings again does not append a second set of names.
    s.CheckTypeText.clear();
    for (int i = 0; i < types.size(); ++i)
        s.CheckTypeText << GetLangText(res, QStringLiteral("CheckType%1").arg(i + 1), types[i]);
    s.DisposeRecord = GetLangText(res, QStringLiteral("DisposeRecord"), QStringLiteral("删除"));
    Syshint.Hour = GetLangText(res, QStringLiteral("Hour"), QStringLiteral("小时"));
    Syshint.Minute = GetLangText(res, QStringLiteral("Minute"), QStringLiteral("分钟"));
    Syshint.Day = GetLangText(res, QStringLiteral("Day"), QStringLiteral("工作日"));
    return ini.refused();
}

bool WriteOptions() {
    // Read the file anew: the communication program may have written it since the start.
    platform::IniFile ini(SettingsFilePath());
    ini.writeString(kOptions, QStringLiteral("Selected_Dept"), Selinfo.SelectedDept);
    ini.writeInteger(kOptions, QStringLiteral("Selected_User"), Selinfo.SelectedUser);
    ini.writeString(kOptions, QStringLiteral("Selected_FromDate"), platform::DateText(Selinfo.FromDate));
    ini.writeString(kOptions, QStringLiteral("Selected_EndDate"), platform::DateText(Selinfo.EndDate));
    return ini.save();
}

QString CheckTypeName(const QString& code) {
    // A code's position here is its index in CheckTypeText, so both lists must keep the same
    // order: "i" is at 2 and gives the text of CheckType3. Case matters, as "I" and "i" are
    // different types.
    static const QStringList codes = {QStringLiteral("I"), QStringLiteral("O"), QStringLiteral("i"),
                                      QStringLiteral("o"), QStringLiteral("0"), QStringLiteral("1")};
    const auto at = codes.indexOf(code);
    // The size check covers a call made before ReadSettings has filled the names; the result is
    // then empty.
    return at >= 0 && at < MainSettings.CheckTypeText.size() ? MainSettings.CheckTypeText.at(at) : QString();
}

} // namespace rotaworks
