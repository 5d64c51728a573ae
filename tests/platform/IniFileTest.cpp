// Tests that INI files read and write as Windows profiles do.
#include "IniFile.h"
#include "TextCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using platform::IniFile;

namespace {
QByteArray readAll(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}
} // namespace

TEST(IniFile, ReadsLikeWindowsProfiles) {
    IniFile ini;
    ini.parse("; comment\r\n[System]\r\nLanguage = English \r\nPath=C:\\a,b;c\r\nQuoted=\"x y\"\r\n"
              "[SYSCONTROL]\r\nNETPort=5011\r\nBad=12abc\r\nHex=0x10\r\nEmpty=\r\n");
    EXPECT_EQ(ini.readString("system", "LANGUAGE"), "English");
    EXPECT_EQ(ini.readString("System", "Path"), "C:\\a,b;c"); // raw: no escapes, no splitting
    EXPECT_EQ(ini.readString("System", "Quoted"), "x y");
    EXPECT_EQ(ini.readString("System", "Missing", "def"), "def");
    EXPECT_EQ(ini.readString("Nowhere", "Language", "def"), "def");
    EXPECT_EQ(ini.readInteger("syscontrol", "netport", 5010), 5011);
    EXPECT_EQ(ini.readInteger("SYSCONTROL", "Bad", 7), 7);
    EXPECT_EQ(ini.readInteger("SYSCONTROL", "Hex", 7), 16);
    EXPECT_EQ(ini.readInteger("SYSCONTROL", "Empty", 7), 7);
    EXPECT_EQ(ini.readString("SYSCONTROL", "Empty", "d"), "");
}

TEST(IniFile, WriteKeepsOrderCaseAndForeignKeys) {
    QTemporaryDir dir;
    const QString path = dir.filePath("RotaCheck.dat");
    writeAll(path, "[System]\nLanguage=English\n\n[OPTIONS]\nForeign=keep me\n");
    IniFile ini(path);
    ini.writeString("SYSTEM", "language", "Chinese"); // existing key keeps its spelling and place
    ini.writeString("System", "Style", "1");          // new key after the last key of the section
    ini.writeInteger("SYSCONTROL", "NETPort", 5010);  // new section at the end
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(readAll(path), QByteArray("[System]\r\nLanguage=Chinese\r\nStyle=1\r\n\r\n[OPTIONS]\r\n"
                                        "Foreign=keep me\r\n[SYSCONTROL]\r\nNETPort=5010\r\n"));
}

TEST(IniFile, MissingFileReadsEmptyAndCreatesNothing) {
    QTemporaryDir dir;
    const QString path = dir.filePath("none.ini");
    IniFile ini(path);
    EXPECT_EQ(ini.readInteger("A", "b", 3), 3);
    EXPECT_FALSE(QFile::exists(path));
}

// A file that is no regular file could block (a FIFO) or never end (a device), and no settings or
// language file is nearly a megabyte: such a file is not read and the profile is empty, the reason
// is given, and the file is never written over. A missing file is no refusal.
TEST(IniFile, FilesThatCannotBeBoundedAreRefusedAndKept) {
    QTemporaryDir dir;
    const QByteArray fits = "[A]\r\nb=1\r\n;" + QByteArray(IniFile::kMaxFileBytes - 11, 'x');
    ASSERT_EQ(fits.size(), IniFile::kMaxFileBytes);
    writeAll(dir.filePath("fits.ini"), fits);
    writeAll(dir.filePath("large.ini"), fits + "x");
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("fifo.ini")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link("/dev/zero", dir.filePath("zero.ini")));
    const struct {
        const char* name;
        const char* refused; // in the programs' language, inside their Chinese messages
    } cases[] = {
        {"fits.ini", nullptr},        {"none.ini", nullptr},        {"large.ini", "文件太大"},
        {"fifo.ini", "不是普通文件"}, {"zero.ini", "不是普通文件"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(c.name);
        IniFile ini(path);
        EXPECT_EQ(ini.readInteger("A", "b", 3), QString(c.name) == "fits.ini" ? 1 : 3);
        EXPECT_EQ(ini.refused(), c.refused ? path + ": " + c.refused : QString());
        if (!c.refused) continue;
        ini.writeInteger("A", "b", 2);
        EXPECT_FALSE(ini.save());
    }
    EXPECT_EQ(readAll(dir.filePath("large.ini")).size(), IniFile::kMaxFileBytes + 1);
    EXPECT_TRUE(QFileInfo(dir.filePath("zero.ini")).isSymLink());
}

TEST(IniFile, ReadsUtf8AndFallsBackToGbk) {
    QTemporaryDir dir;
    const QString text = QStringLiteral("系统提示");
    writeAll(dir.filePath("u.ini"), "\xEF\xBB\xBF[Message]\r\nCaption=" + text.toUtf8() + "\r\n");
    writeAll(dir.filePath("g.ini"), "[Message]\r\nCaption=" + platform::encodeCodePage(text, 936) + "\r\n");
    EXPECT_EQ(IniFile(dir.filePath("u.ini")).readString("Message", "Caption"), text);
    EXPECT_EQ(IniFile(dir.filePath("g.ini")).readString("Message", "Caption"), text);
}

// The shared settings file names the PC's ANSI code page; from then on 8-bit files, the settings
// file itself among them, are read in it, while UTF-8 and UTF-16 files read as they are.
TEST(IniFile, EightBitFilesAreReadInTheCodePageTheSharedSettingsName) {
    QTemporaryDir dir;
    const QString text = QStringLiteral("繁體中文");
    const auto settings = [&](const char* codePageLine, int encodeIn) {
        writeAll(dir.filePath("RotaCheck.dat"), QByteArray("[SYSCONTROL]\r\n") + codePageLine + "Language=" +
                                                    platform::encodeCodePage(text, encodeIn) + "\r\n");
        return platform::LoadSharedSettings(dir.filePath("RotaCheck.dat"))
            .readString("SYSCONTROL", "Language");
    };
    QByteArray utf16("\xFF\xFE");
    const QString wide = "[Message]\r\nCaption=" + text + "\r\n";
    utf16.append(reinterpret_cast<const char*>(wide.utf16()), wide.size() * 2);
    writeAll(dir.filePath("utf16.ini"), utf16);
    writeAll(dir.filePath("utf8.ini"), wide.toUtf8());
    const struct {
        const char* line;
        int codePage; // the page the file's 8-bit texts are in, and the one it names
    } cases[] = {{"SystemCodePage=950\r\n", 950},
                 {"", 936},
                 {"SystemCodePage=big5\r\n", 936},
                 {"SystemCodePage=0\r\n", 936},
                 {"systemcodepage = 950\r\n", 950}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(settings(c.line, c.codePage), text);
        EXPECT_EQ(platform::AnsiCodePage(), c.codePage);
        writeAll(dir.filePath("lang.ini"),
                 "[Message]\r\nCaption=" + platform::encodeCodePage(text, c.codePage) + "\r\n");
        EXPECT_EQ(IniFile(dir.filePath("lang.ini")).readString("Message", "Caption"), text);
        for (const char* name : {"utf16.ini", "utf8.ini"})
            EXPECT_EQ(IniFile(dir.filePath(name)).readString("Message", "Caption"), text) << name;
    }
    platform::SetAnsiCodePage(936);
}
