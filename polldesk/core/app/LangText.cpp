// Looks up every text the user sees in the selected language file, with the built-in Chinese default.
#include "app/LangText.h"

#include "AppPath.h"
#include "IniFile.h"
#include "LangRules.h"
#include "PlatformTexts.h"
#include "QtTexts.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>

namespace polldesk {

int PageCode = 0;
TLangFont LangFont;
// SetBuiltInLanguageState repeats the defaults of InfoCaption and ConfirmCaption; change them in
// both places.
QString InfoCaption = QStringLiteral("系统提示");
QString ConfirmCaption = QStringLiteral("请确认...");
QString ApplicationTitle = QStringLiteral("考勤 管理软件");

namespace {
// Lookups may come from any thread; the parsed file is shared.
struct LanguageCache {
    // Guards the three members below, which must change together. QMutex is not recursive, so code
    // holding it must not call GetLangText or another function here that locks.
    QMutex lock;
    QString name;
    // The path that `file` was last loaded from; GetLangText compares it to notice a changed
    // folder.
    QString path;
    platform::IniFile file;
};

LanguageCache& cache() {
    // Built on first use, which C++ makes thread-safe, so a lookup does not depend on the order in
    // which globals are initialised.
    static LanguageCache c;
    return c;
}

QString languagePath(const QString& name) {
    return platform::AppPath() + name + QStringLiteral(".ini");
}

// Accepts surrounding blanks, so " 9 " gives 9, while "9pt" or an empty text fails. On failure
// `*out` keeps its value, which LoadLanguageOptions relies on; `error` may be null.
bool readNumber(const QString& key, const QString& def, int* out, QString* error) {
    const QString text = GetLangText(QStringLiteral("LanguageOptions"), key, def);
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok) {
        if (error) *error = QStringLiteral("'%1' is not a valid integer value").arg(text);
        return false;
    }
    *out = value;
    return true;
}
} // namespace

// Name, path and file change under one lock, so no lookup sees the new name with the old texts.
// Fonts, page code and platform texts are not refreshed here; LoadLanguageOptions and
// InstallPlatformTexts do that.
void SetCurrentLanguage(const QString& name) {
    LanguageCache& c = cache();
    QMutexLocker g(&c.lock);
    c.name = name;
    c.path = languagePath(name);
    c.file.load(c.path);
}

QString CurrentLanguage() {
    LanguageCache& c = cache();
    QMutexLocker g(&c.lock);
    return c.name;
}

QString LanguageFileRefused() {
    LanguageCache& c = cache();
    QMutexLocker g(&c.lock);
    return c.file.refused();
}

QString GetLangText(const QString& section, const QString& key, const QString& def) {
    QString value;
    {
        LanguageCache& c = cache();
        QMutexLocker g(&c.lock);
        // The program folder can change under tests; a new folder is a new file.
        const QString path = languagePath(c.name);
        // Reloading under the same lock keeps other threads from reading a half-loaded file.
        if (path != c.path) {
            c.path = path;
            c.file.load(path);
        }
        value = c.file.readString(section, key, def);
    }
    return platform::LangTextValue(value, def);
}

QStringList ListLanguageFiles() {
    QStringList names;
    const QDir dir(platform::AppPath());
    const auto entries = dir.entryInfoList({QStringLiteral("*.ini")},
                                           QDir::AllEntries | QDir::Hidden | QDir::System |
                                               QDir::NoDotAndDotDot | QDir::CaseSensitive,
                                           QDir::Unsorted);
    // Cutting the four characters of ".ini" turns "English.ini" into "English", the form
    // SetCurrentLanguage expects. The order is whatever the file system gives.
    for (const QFileInfo& fi : entries)
        names << fi.fileName().left(fi.fileName().size() - 4);
    return names;
}

QString FillText(const QString& text, const QStringList& args) {
    return platform::FillText(text, args, platform::UnfilledMark::Kept);
}

// Stops at the first number that cannot be read: values read before it stay in force, and later
// ones keep what they held.
bool LoadLanguageOptions(QString* error) {
    // Reset first, so an unreadable PageCode leaves 0 and not the previous language's value;
    // UseQtTexts is called with it even then.
    PageCode = 0;
    const bool pageCodeRead = readNumber(QStringLiteral("PageCode"), QStringLiteral("0"), &PageCode, error);
    platform::UseQtTexts(PageCode);
    if (!pageCodeRead) return false;
    LangFont.FontName =
        GetLangText(QStringLiteral("LanguageOptions"), QStringLiteral("FontName"), QStringLiteral("宋体"));
    if (!readNumber(QStringLiteral("FontSize"), QStringLiteral("9"), &LangFont.FontSize, error)) return false;
    return readNumber(QStringLiteral("FontCharSet"), QStringLiteral("1"), &LangFont.FontCharSet, error);
}

void SetBuiltInLanguageState() {
    LangFont = TLangFont{};
    PageCode = 0;
    platform::UseQtTexts(PageCode);
    InfoCaption = QStringLiteral("系统提示");
    ConfirmCaption = QStringLiteral("请确认...");
    // Comes last because it copies InfoCaption into the table. The current language is left as it
    // is, so the other texts are still looked up in its file.
    InstallPlatformTexts();
}

// The table is a snapshot: call this again after the language or InfoCaption changes.
void InstallPlatformTexts() {
    QHash<QString, QString> texts;
    for (const auto& [key, builtIn] : platform::PlatformTextDefaults())
        texts.insert(key, GetLangText(QStringLiteral("Message"), key, builtIn));
    // Inserted after the loop, so the caption in force wins over an entry of the same key.
    texts.insert(platform::kInfoCaptionKey, InfoCaption);
    platform::SetPlatformTexts(texts);
}

} // namespace polldesk
