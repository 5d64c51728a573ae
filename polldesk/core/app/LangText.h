// Looks up every text the user sees in the selected language file, with the built-in Chinese default.
#pragma once

#include <QString>
#include <QStringList>

namespace polldesk {

// The language of every text the user sees: `<AppPath><language>.ini`, an INI file whose values
// write a line break as the four characters "\r\n". Texts missing from the file are the built-in
// Chinese defaults given by the caller.

// The font of the selected language (its character set is kept for the record; Qt needs none).
struct TLangFont {
    QString FontName = QStringLiteral("宋体");
    int FontSize = 9;
    int FontCharSet = 1;
};

// The code page of the language (0 = the PC's ANSI code page); the local side of the terminals'
// UTF-8 texts.
extern int PageCode;
extern TLangFont LangFont;
// Captions of information and confirmation boxes.
extern QString InfoCaption;
extern QString ConfirmCaption;
// The program's title as the language names it.
extern QString ApplicationTitle;

// Selects the language (the text of the language combo; empty = none) and reads its file once;
// lookups use it until the next selection.
void SetCurrentLanguage(const QString& name);
QString CurrentLanguage();
// Why the current language file was not read although it is there (IniFile::refused); its texts
// are then the built-in ones.
QString LanguageFileRefused();

// The text of `key` in `section` of the current language file, or `def`. Every "\r\n" of the text
// becomes a line break, except at its very start; a text that is empty (or only line breaks) gives
// `def` exactly as passed (platform::LangTextValue).
QString GetLangText(const QString& section, const QString& key, const QString& def);

// The language of the built-in texts, listed even without a language file of that name.
inline const QString BuiltInLanguage = QStringLiteral("Chinese");

// The names of the language files in the program folder, in directory order.
QStringList ListLanguageFiles();

// Fills the "%s" and "%d" of a language text with `args` in order ("%%" is a percent sign); a mark
// with no argument left stays in the text. The rules are platform::FillText's.
QString FillText(const QString& text, const QStringList& args);

// Reads the current language's [LanguageOptions] into PageCode and LangFont. A value that is not a
// whole number stops the reading (the options before it keep their new values) and gives false
// with the message to show.
bool LoadLanguageOptions(QString* error);

// The built-in state when no language is selected: default font, code page 0, built-in captions.
void SetBuiltInLanguageState();

// Gives the shared layers (file dialogs, file reading) their texts of the current language, under
// [Message] with their built-in Chinese texts, and the information caption `InfoCaption`.
void InstallPlatformTexts();

} // namespace polldesk
