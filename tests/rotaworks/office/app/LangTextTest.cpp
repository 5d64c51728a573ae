// Tests Rotaworks' language-file lookup in its own code page.
#include "FileDialog.h"
#include "IniFile.h"
#include "OfficeFixture.h"
#include "TextCodec.h"
#include "app/OfficeLang.h"
#include "app/OfficeSettings.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>

#include <QFile>

using namespace rotaworks;

TEST_F(OfficeTest, LanguageTextsExpandLineBreaksAndFallBackToTheDefault) {
    struct Case {
        const char* value; // nullptr: the key is missing
        const char* def;
        const char* expected;
    };
    const Case cases[] = {
        {"甲\\r\\n乙", "d", "甲\r\n乙"},
        {"\\r\\n\\r\\n甲", "d", "甲"},
        {"甲\\r\\n\\r\\n乙", "d", "甲\r\n\r\n乙"},
        {"甲\\r\\n", "d", "甲\r\n"},
        {"\\r\\n", "默认", "默认"},
        {"", "默认", "默认"},
        {nullptr, "默认", "默认"},
        {nullptr, "一\\r\\n二", "一\r\n二"},
        {"a\\rb\\n", "d", "a\\rb\\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(missing)");
        QString text = "[Resource]\r\n";
        if (c.value) text += QStringLiteral("Key=%1\r\n").arg(QString::fromUtf8(c.value));
        writeFile("Chinese.sta", text);
        EXPECT_EQ(GetLangText("Resource", "Key", QString::fromUtf8(c.def)), QString::fromUtf8(c.expected));
    }
    // An empty value gives the default exactly as passed, line-break sequences and all.
    writeFile("Chinese.sta", "[Resource]\r\nKey=\r\n");
    EXPECT_EQ(GetLangText("Resource", "Key", "一\\r\\n二"), "一\\r\\n二");
}

TEST_F(OfficeTest, LanguageFileLookupIgnoresCaseAndMissingFiles) {
    EXPECT_EQ(GetLangText("Resource", "SelAll", "全部"), "全部");
    writeFile("chinese.STA", "[resource]\r\nselall=All\r\n");
    EXPECT_EQ(GetLangText("Resource", "SelAll", "全部"), "All");
    SetLanguage("Klingon");
    EXPECT_EQ(GetLangText("Resource", "SelAll", "全部"), "全部");
}

TEST_F(OfficeTest, LanguageFileInItsOwnCodePage) {
    // A Big5 file is read in the code page the file names; before that, in the PC's code page.
    const QByteArray big5 = platform::encodeCodePage(QStringLiteral("確定"), 950);
    writeBytes("Chinese.sta", "[LanguageOptions]\r\nPageCode=950\r\n[Resource]\r\nOK=" + big5 + "\r\n");
    SetLangCodePage(950);
    EXPECT_EQ(GetLangText("Resource", "OK", "x"), "確定");
    // A UTF-8 file stays UTF-8 whatever the page code says; characters outside it become '?'.
    writeFile("Chinese.sta", "[Resource]\r\nOK=确定한\r\n");
    SetLangCodePage(936);
    EXPECT_EQ(GetLangText("Resource", "OK", "x"), "确定?");
    SetLangCodePage(0);
    EXPECT_EQ(GetLangText("Resource", "OK", "x"), "确定한");
}

// The language file is read once when its language is set: a change on disk shows only after the
// language is set again; a new code page decodes the bytes already read.
TEST_F(OfficeTest, LanguageFileIsReadOncePerLanguage) {
    const auto overwrite = [this](const QByteArray& bytes) {
        QFile f(folder.file("Chinese.sta"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    const QByteArray big5 = platform::encodeCodePage(QStringLiteral("確定"), 950);
    writeBytes("Chinese.sta", "[Resource]\r\nOK=" + big5 + "\r\n");
    SetLangCodePage(950);
    EXPECT_EQ(GetLangText("Resource", "OK", "x"), "確定");
    overwrite("[Resource]\r\nOK=Changed\r\n");
    EXPECT_EQ(GetLangText("Resource", "OK", "x"), "確定");
    EXPECT_EQ(LangFileRefused(), "");
    // The same bytes in another code page: no new read.
    SetLangCodePage(936);
    EXPECT_EQ(GetLangText("Resource", "OK", "x"), platform::decodeCodePage(big5, 936));
    SetLanguage("Chinese");
    EXPECT_EQ(GetLangText("Resource", "OK", "x"), "Changed");
    // A file removed after it was read still gives its texts until the language is set again.
    ASSERT_TRUE(QFile::remove(folder.file("Chinese.sta")));
    EXPECT_EQ(GetLangText("Resource", "OK", "x"), "Changed");
    SetLanguage("Chinese");
    EXPECT_EQ(GetLangText("Resource", "OK", "x"), "x");
}

TEST_F(OfficeTest, LanguageFileInUtf16WithItsByteOrderMark) {
    const QString text = QStringLiteral("[Resource]\r\nOK=确定\r\n");
    QByteArray little("\xFF\xFE", 2);
    QByteArray big("\xFE\xFF", 2);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        little += char(u & 0xFF);
        little += char(u >> 8);
        big += char(u >> 8);
        big += char(u & 0xFF);
    }
    for (const QByteArray& bytes : {little, big}) {
        writeBytes("Chinese.sta", bytes);
        EXPECT_EQ(GetLangText("Resource", "OK", "x"), "确定");
    }
}

TEST_F(OfficeTest, WideToAnsiKeepsToItsBuffers) {
    const QString long600(600, QLatin1Char('a'));
    EXPECT_EQ(WideToAnsi(long600, 600, 0).size(), 511);
    EXPECT_EQ(WideToAnsi("确定", 2, 936), platform::encodeCodePage("确定", 936));
    EXPECT_EQ(WideToAnsi("确定", 1, 936), platform::encodeCodePage("确", 936));
    EXPECT_EQ(WideToAnsi(QString("ab") + QChar(0) + "cd", 5, 0), QByteArray("ab"));
    EXPECT_EQ(WideToAnsi("确定吗", 3, 65001), QByteArray("确定吗"));
    EXPECT_EQ(WideToAnsi("确定한", 3, 936), platform::encodeCodePage("确定?", 936));
    writeFile("Chinese.sta", QStringLiteral("[Resource]\r\nLong=%1\r\n").arg(long600));
    EXPECT_EQ(GetLangText("Resource", "Long", "d").size(), 511);
}

TEST_F(OfficeTest, FillTextFillsOnlyItsOwnMarks) {
    EXPECT_EQ(FillText("还有 %d 次机会", {"2"}), "还有 2 次机会");
    EXPECT_EQ(FillText("\" %s \" %d", {"a.txt", "3"}), "\" a.txt \" 3");
    EXPECT_EQ(FillText("100% %x %s", {"%d"}), "100% %x %d");
    EXPECT_EQ(FillText("%s and %s", {"one"}), "one and ");
}

// The shared layers' texts come from the language file's [Resource] with their Chinese defaults:
// a file refused unread and the file dialog's refusal of the open database, captioned as the
// program's other information boxes.
TEST_F(OfficeTest, TheSharedLayersTakeTheLanguagesTexts) {
    SKIP_ON_SERVER("the database file in a file dialog");
    connect();
    const QString fifo = folder.file("fifo.ini");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const struct {
        const char* file; // the language file's text, nullptr for none
        const char* caption;
        const char* refused;
    } cases[] = {
        {"[Resource]\r\nMsgCaption1=Information\r\nNotRegularFile=not a regular file\r\n"
         "DatabaseFileChosen=In use: %s\r\n",
         "Information", "not a regular file"},
        {nullptr, "提示信息", "不是普通文件"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        QFile::remove(folder.file("Chinese.sta"));
        if (c.file) writeFile("Chinese.sta", QString::fromUtf8(c.file));
        ReadSettings();
        EXPECT_EQ(platform::IniFile(fifo).refused(), fifo + ": " + QString::fromUtf8(c.refused));
        messages.boxes.clear();
        messages.captions.clear();
        platform::FileDialog dialog(nullptr, "数据导出", folder.path());
        dialog.show();
        dialog.selectFile(folder.file("Tallydb.db"));
        dialog.accept();
        ASSERT_EQ(messages.captions.size(), 1);
        EXPECT_EQ(messages.captions[0], QString::fromUtf8(c.caption));
        EXPECT_EQ(messages.boxes[0], c.file ? "In use: " + QDir::toNativeSeparators(folder.file("Tallydb.db"))
                                            : "该文件是正在使用的数据库文件，不能选择：\r\n" +
                                                  QDir::toNativeSeparators(folder.file("Tallydb.db")));
    }
}
