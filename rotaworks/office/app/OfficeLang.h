// Rotaworks' language texts from <Language>.sta, read in the language's own code page.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace rotaworks {

// Language texts of the attendance office program: the file `<Language>.sta` in the program folder,
// an INI file with one section per window plus `Resource`, `ReportSource`, `System`,
// `LanguageOptions` …; every lookup has a built-in default.

// The language name (settings key SYSCONTROL/Language), "Chinese" until the settings are read.
// The language file is read once, at the first lookup after its language was set (the same name
// again reads it anew) or the program folder changed; the lookups until then use what was read.
void SetLanguage(const QString& name);
QString Language();

// The code page of the language file's texts (LanguageOptions/PageCode); 0, the PC's own code page,
// until the settings reading sets it. A file that is not UTF-8 is read in this code page (0: GBK).
void SetLangCodePage(int codePage);
int LangCodePage();

// The language file: the program folder, the language name and ".sta", whatever the case of the
// name on disk.
QString LangFilePath();
// Why the language file was not read although it is there (too large, or no regular file: see
// platform::IniFile::load); its texts are then the defaults.
QString LangFileRefused();

// The text narrowed to the code page as the profile read hands it over: at most `count` characters
// of `wide` (and never more than 511), cut at the first NUL, encoded into at most twice as many
// bytes as characters (1022 at most); characters the code page lacks become '?'. Code page 0 (and
// 65001) is UTF-8, which keeps every character.
QByteArray WideToAnsi(const QString& wide, int count, int codePage);

// The text of `key` in `section` of the language file, or `def`. Every four-character sequence
// "\r\n" in the value becomes a line break (CR LF); leading ones vanish. A missing file, section or
// key gives `def` with its "\r\n" expanded likewise; an empty value gives `def` as passed
// (platform::LangTextValue).
QString GetLangText(const QString& section, const QString& key, const QString& def);

// Fills the "%s" and "%d" of a language text with `args` in order ("%%" is a percent sign); a mark
// with no argument left is dropped. The rules are platform::FillText's.
QString FillText(const QString& text, const QStringList& args);

// The file in `folder` whose name equals `name` without regard to case; `folder` + `name` when
// there is none (Windows names compare without regard to case, so copied files keep working).
QString FindFileIgnoringCase(const QString& folder, const QString& name);

} // namespace rotaworks
