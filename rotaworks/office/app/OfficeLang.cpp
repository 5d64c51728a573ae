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
#include <QMutex>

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

// The language file as read when its language was set: a lookup reads no file. Its bytes are kept
// so that a new code page decodes them again without reading the file anew. Lookups may come from
// the workers of long runs; the file is shared.
struct LangFileCache {
    QMutex lock;
    bool filled = false;
    QString folder; // the program folder and language the file belongs to
    QString language;
    bool read = false;
    QString refused;
    QByteArray bytes;
    int parsedFor = -1; // the code page `ini` was decoded in; -1 none yet
    platform::IniFile ini;
};

LangFileCache& langFileCache() {
    static LangFileCache cache;
    return cache;
}

// The parsed file of the current language, read at the first lookup after the language was set or
// the program folder changed; null when there is none or it was refused. The cache's lock is held.
const platform::IniFile* cachedLangFile(LangFileCache& c) {
    const QString folder = ExeDir();
    if (!c.filled || c.folder != folder || c.language != Language()) {
        c.filled = true;
        c.folder = folder;
        c.language = Language();
        c.bytes.clear();
        c.refused.clear();
        c.read = readLangFile(&c.bytes, &c.refused);
        c.parsedFor = -1;
    }
    if (!c.read) return nullptr;
    if (c.parsedFor != langCodePage) {
        c.ini = platform::IniFile();
        c.ini.parse(decodeLangFile(c.bytes).toUtf8());
        c.parsedFor = langCodePage;
    }
    return &c.ini;
}

QString decodeNarrow(const QByteArray& bytes, int codePage) {
    if (codePage == 0 || codePage == 65001) return QString::fromUtf8(bytes);
    return platform::decodeCodePage(bytes, codePage);
}

} // namespace

void SetLanguage(const QString& name) {
    LangFileCache& c = langFileCache();
    QMutexLocker g(&c.lock);
    languageName() = name;
    // Setting a language, the same one too, reads its file again at the next lookup.
    c.filled = false;
}
QString Language() {
    return languageName();
}
void SetLangCodePage(int codePage) {
    LangFileCache& c = langFileCache();
    QMutexLocker g(&c.lock);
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
    LangFileCache& c = langFileCache();
    QMutexLocker g(&c.lock);
    cachedLangFile(c);
    return c.refused;
}

QString GetLangText(const QString& section, const QString& key, const QString& def) {
    QString value = def.left(kMaxChars);
    {
        LangFileCache& c = langFileCache();
        QMutexLocker g(&c.lock);
        if (const platform::IniFile* ini = cachedLangFile(c)) {
            const QString sec = section.left(kMaxChars);
            const QString k = key.left(kMaxChars);
            if (ini->hasKey(sec, k)) value = ini->readString(sec, k).left(kMaxChars);
        }
    }
    const QString narrowed =
        decodeNarrow(WideToAnsi(value, static_cast<int>(value.size()), langCodePage), langCodePage);
    return platform::LangTextValue(narrowed, def);
}

QString FillText(const QString& text, const QStringList& args) {
    return platform::FillText(text, args, platform::UnfilledMark::Empty);
}

} // namespace rotaworks
