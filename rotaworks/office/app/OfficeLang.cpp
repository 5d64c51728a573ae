// Rotaworks' language texts from <Language>.sta, read in the language's own code page.
#include "app/OfficeLang.h"

#include "IniFile.h"
#include "LangRules.h"
#include "RegularFile.h"
#include "TextCodec.h"
#include "app/OfficeGlobals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace rotaworks {

namespace {

QString& languageName() {
    static QString name = QStringLiteral("Chinese");
    return name;
}
int langCodePage = 0;

constexpr int kMaxChars = 511; // a wide buffer of 512 characters holds 511 and the NUL

// The language file's text in the language code page; UTF-8 files are read as such whatever it says,
// and a UTF-16 byte-order mark is read as the INI reader of both programs reads it.
QString decodeLangFile(const QByteArray& raw) {
    if (raw.startsWith("\xFF\xFE") || raw.startsWith("\xFE\xFF")) return platform::decodeIniText(raw);
    QByteArray bytes = raw;
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    QString text;
    if (platform::decodeStrict(bytes, "UTF-8", &text)) return text;
    return platform::decodeCodePage(bytes, langCodePage == 0 ? platform::AnsiCodePage() : langCodePage);
}

// The language file's bytes, read as the settings files are bounded; false when it is missing or
// was refused (`refused` then says why).
bool readLangFile(QByteArray* bytes, QString* refused) {
    const QString path = LangFilePath();
    if (!QFileInfo::exists(path)) return false;
    return platform::ReadRegularFile(path, platform::IniFile::kMaxFileBytes, bytes, refused);
}

QString decodeNarrow(const QByteArray& bytes, int codePage) {
    if (codePage == 0 || codePage == 65001) return QString::fromUtf8(bytes);
    return platform::decodeCodePage(bytes, codePage);
}

} // namespace

void SetLanguage(const QString& name) {
    languageName() = name;
}
QString Language() {
    return languageName();
}
void SetLangCodePage(int codePage) {
    langCodePage = codePage;
}
int LangCodePage() {
    return langCodePage;
}

QString FindFileIgnoringCase(const QString& folder, const QString& name) {
    const QDir dir(folder);
    if (QFile::exists(dir.filePath(name))) return dir.filePath(name);
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(entry);
    return dir.filePath(name);
}

QString LangFilePath() {
    return FindFileIgnoringCase(ExeDir(), Language() + QStringLiteral(".sta"));
}

QByteArray WideToAnsi(const QString& wide, int count, int codePage) {
    const int chars = std::min<int>({count, kMaxChars, static_cast<int>(wide.size())});
    const bool utf8 = codePage == 0 || codePage == 65001;
    // Two bytes per character hold any character of a double-byte code page; UTF-8 is held whole.
    const int capacity = utf8 ? 4 * chars : 2 * chars;
    QByteArray out;
    for (int i = 0; i < chars; ++i) {
        const QChar c = wide.at(i);
        if (c.unicode() == 0) break;
        // A surrogate pair is one character to the code page.
        QString unit(c);
        if (c.isHighSurrogate() && i + 1 < chars) unit += wide.at(++i);
        const QByteArray bytes = utf8 ? unit.toUtf8() : platform::encodeCodePage(unit, codePage);
        if (out.size() + bytes.size() > capacity) break;
        out += bytes;
    }
    return out;
}

QString LangFileRefused() {
    QByteArray bytes;
    QString refused;
    readLangFile(&bytes, &refused);
    return refused;
}

QString GetLangText(const QString& section, const QString& key, const QString& def) {
    QString value = def.left(kMaxChars);
    QByteArray bytes;
    QString refused;
    if (readLangFile(&bytes, &refused)) {
        platform::IniFile ini;
        ini.parse(decodeLangFile(bytes).toUtf8());
        const QString sec = section.left(kMaxChars);
        const QString k = key.left(kMaxChars);
        if (ini.hasKey(sec, k)) value = ini.readString(sec, k).left(kMaxChars);
    }
    const QString narrowed =
        decodeNarrow(WideToAnsi(value, static_cast<int>(value.size()), langCodePage), langCodePage);
    return platform::LangTextValue(narrowed, def);
}

QString FillText(const QString& text, const QStringList& args) {
    return platform::FillText(text, args, platform::UnfilledMark::Empty);
}

} // namespace rotaworks
