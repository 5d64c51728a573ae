// Tests the language-file lookup: line breaks, defaults, encodings and the list of languages.
#include "app/LangText.h"
#include "QtPrinters.h"
#include "TempAppFolder.h"
#include "TextCodec.h"
#include "app/Globals.h"
#include "app/SettingsFile.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace polldesk;

namespace {
// The current language, the language options, the settings and the ANSI code page all outlive a
// test. TearDown puts them back, with 936 as the code page, because a test that loads settings can
// change it.
class LangTextTest : public ::testing::Test {
protected:
    void SetUp() override { SetCurrentLanguage(QString()); }
    void TearDown() override {
        SetCurrentLanguage(QString());
        SetBuiltInLanguageState();
        Settings = SettingsGlobals{};
        platform::SetAnsiCodePage(936);
    }
    // Takes raw bytes so that a test controls the encoding. An existing file is replaced, and it
    // is closed on return, so the next lookup can read it.
    void writeFile(const QString& name, const QByteArray& bytes) {
        QFile f(folder.file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    TempAppFolder folder;
};
} // namespace

TEST_F(LangTextTest, LineBreakAndDefaultRules) {
    // The doubled backslashes put the four characters \r\n into the value, which the lookup turns
    // into a line break; the single ones end the line of the file.
    writeFile("English.ini", "[Message]\r\nTwo=one\\r\\ntwo\r\nLead=\\r\\n\\r\\nabc\r\nTrail=abc\\r\\n\r\n"
                             "Inner=a\\r\\n\\r\\nb\r\nEmpty=\r\nOnlyBreaks=\\r\\n\\r\\n\r\nPlain=Hello\r\n");
    SetCurrentLanguage("English");
    struct Case {
        const char* key;
        const char* def;
        const char* expected;
    };
    // Breaks at the start of a value are dropped, while those inside or at the end stay. "Empty"
    // and "OnlyBreaks" have nothing left after that and give the default just as it was passed,
    // with its \r\n unconverted, whereas the default for a missing key is converted.
    const Case cases[] = {
        {"Two", "d", "one\r\ntwo"},
        {"Lead", "d", "abc"},
        {"Trail", "d", "abc\r\n"},
        {"Inner", "d", "a\r\n\r\nb"},
        {"Plain", "d", "Hello"},
        {"plain", "d", "Hello"}, // keys compare without regard to case
        {"Missing", "x\\r\\ny", "x\r\ny"},
        {"Empty", "x\\r\\ny", "x\\r\\ny"},
        {"OnlyBreaks", "x\\r\\ny", "x\\r\\ny"},
        {"Missing", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetLangText("Message", c.key, c.def), QString::fromUtf8(c.expected)) << c.key;
    // The key "Two" exists, but in another section, so it must not be found.
    EXPECT_EQ(GetLangText("NoSection", "Two", "默认"), "默认");

    SetCurrentLanguage("French"); // no such file: every text is its default
    EXPECT_EQ(GetLangText("Message", "Two", "默认\\r\\n"), "默认\r\n");
}

TEST_F(LangTextTest, FileIsReadOnceUntilTheLanguageChanges) {
    writeFile("English.ini", "[Message]\r\nMsg1=first\r\n");
    SetCurrentLanguage("English");
    EXPECT_EQ(GetLangText("Message", "Msg1", "d"), "first");
    writeFile("English.ini", "[Message]\r\nMsg1=second\r\n");
    // The changed file is not noticed: the text still comes from what was loaded at the first
    // lookup.
    EXPECT_EQ(GetLangText("Message", "Msg1", "d"), "first");
    // Setting the language drops the loaded texts even when the name is the same, so this is the
    // way to have a changed file read again.
    SetCurrentLanguage("English");
    EXPECT_EQ(GetLangText("Message", "Msg1", "d"), "second");
}

TEST_F(LangTextTest, FilesInUtf8Gbk16AreRead) {
    writeFile("Utf8.ini", QString("[Message]\r\nMsg1=系统提示\r\n").toUtf8());
    writeFile("Gbk.ini", platform::encodeCodePage("[Message]\r\nMsg1=系统提示\r\n", 936));
    // The two bytes are the mark of little-endian UTF-16. The text follows in the machine's own
    // byte order, two bytes for each unit of the string, hence the size times 2.
    QByteArray utf16("\xFF\xFE");
    const QString text = "[Message]\r\nMsg1=系统提示\r\n";
    utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    writeFile("Utf16.ini", utf16);
    for (const char* name : {"Utf8", "Gbk", "Utf16"}) {
        SetCurrentLanguage(name);
        EXPECT_EQ(GetLangText("Message", "Msg1", "d"), "系统提示") << name;
    }
}

// A language file stored as 8-bit text is read in the PC's ANSI code page, which the settings file
// names: Big5 on a PC with 950, GBK on one with 936.
TEST_F(LangTextTest, EightBitFilesAreReadInTheCodePageTheSettingsName) {
    // These characters exist in both code pages under different bytes, so reading a file in the
    // wrong page gives another text.
    const QString text = "系統提示";
    const struct {
        int codePage;
        const char* language;
    } cases[] = {{950, "繁體"}, {936, "简体"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codePage);
        // The settings file is itself stored in the page it names, and the language name is not
        // ASCII. The page number therefore has to be found before the name can be decoded.
        writeFile("RotaCheck.dat", platform::encodeCodePage(QString("[SYSCONTROL]\r\nSystemCodePage=%1\r\n"
                                                                    "Language=%2\r\n")
                                                                .arg(c.codePage)
                                                                .arg(c.language),
                                                            c.codePage));
        // The file is named after the language, so a wrongly decoded name would find no file and
        // the lookup would give "d".
        writeFile(QString(c.language) + ".ini",
                  platform::encodeCodePage("[Message]\r\nMsgCaption1=" + text + "\r\n", c.codePage));
        // Loading the settings comes before the lookup because it sets the code page in which the
        // language file is then read.
        const WindowSettings w = LoadSettingsFile(QSize(1280, 1024));
        EXPECT_EQ(Settings.SystemCodePage, c.codePage);
        EXPECT_EQ(w.Language, c.language);
        SetCurrentLanguage(w.Language);
        EXPECT_EQ(GetLangText("Message", "MsgCaption1", "d"), text);
    }
}

TEST_F(LangTextTest, LanguageFilesAreListed) {
    for (const char* name : {"English.ini", "Chinese.ini", "desktop.ini", "MachineInfo.dat", "Upper.INI"})
        writeFile(name, "");
    QStringList names = ListLanguageFiles();
    // Sorted because the test does not depend on the order of the listing; capitals sort before
    // small letters, so "desktop" comes last.
    names.sort();
    // The ending is matched by case, which leaves out Upper.INI, and a file with another ending is
    // no language.
    EXPECT_EQ(names, QStringList({"Chinese", "English", "desktop"}));
}

TEST_F(LangTextTest, FillTextTakesArgumentsInOrder) {
    struct Case {
        const char* text;
        QStringList args;
        const char* expected;
    };
    // Only a plain %d or %s takes an argument, and %% gives one percent sign; forms such as %5d
    // stay as they are. Placeholders without an argument remain in the text, and surplus arguments
    // are ignored, so "%d%s" with three gives "12".
    const Case cases[] = {
        {"还有 %d 次机会", {"2"}, "还有 2 次机会"},
        {"%s-%s", {"a"}, "a-%s"},
        {"%s %s", {"%s", "b"}, "%s b"}, // an argument is never read as a placeholder
        {"100%%", {}, "100%"},
        {"%x %5d %", {"1"}, "%x %5d %"},
        {"%d%s", {"1", "2", "3"}, "12"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FillText(QString::fromUtf8(c.text), c.args), QString::fromUtf8(c.expected)) << c.text;
}

TEST_F(LangTextTest, LanguageOptionsStopAtABadNumber) {
    writeFile("Good.ini",
              "[LanguageOptions]\r\nPageCode=936\r\nFontName=SimSun\r\nFontSize=12\r\nFontCharSet=134\r\n");
    writeFile("Bad.ini", "[LanguageOptions]\r\nPageCode=950\r\nFontName=MingLiU\r\nFontSize=abc\r\n");
    SetCurrentLanguage("Good");
    QString error;
    ASSERT_TRUE(LoadLanguageOptions(&error));
    EXPECT_EQ(PageCode, 936);
    EXPECT_EQ(LangFont.FontName, "SimSun");
    EXPECT_EQ(LangFont.FontSize, 12);
    EXPECT_EQ(LangFont.FontCharSet, 134);

    // The options are taken one after another, so those before the bad number already hold the new
    // values while the size is still 12 from "Good". The order of the two loads matters for that
    // check.
    SetCurrentLanguage("Bad");
    EXPECT_FALSE(LoadLanguageOptions(&error));
    EXPECT_TRUE(error.contains("abc"));
    EXPECT_EQ(PageCode, 950);
    EXPECT_EQ(LangFont.FontName, "MingLiU");
    EXPECT_EQ(LangFont.FontSize, 12);

    // A language without a file is no error: the built-in values replace those of the languages
    // loaded before.
    SetCurrentLanguage("None");
    ASSERT_TRUE(LoadLanguageOptions(&error));
    EXPECT_EQ(PageCode, 0);
    EXPECT_EQ(LangFont.FontName, "宋体");
    EXPECT_EQ(LangFont.FontSize, 9);
    EXPECT_EQ(LangFont.FontCharSet, 1);
}
