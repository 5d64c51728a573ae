// Tests the terminal text rule by model and code page, and the UTF-8 routines.
#include "terminal/TextEncoding.h"
#include "QtPrinters.h"
#include "app/Globals.h"
#include "app/LangText.h"
#include "terminal/MachineInfo.h"

#include <gtest/gtest.h>

using namespace polldesk;

namespace {

QByteArray hex(const char* h) {
    return QByteArray::fromHex(h);
}

class TextEncoding : public ::testing::Test {
protected:
    void SetUp() override {
        Settings = SettingsGlobals{};
        MachineInfo = TMachineInfo{};
    }
    void TearDown() override {
        Settings = SettingsGlobals{};
        MachineInfo = TMachineInfo{};
        PageCode = 0;
    }
    void use(const char* model, int systemCodePage) {
        MachineInfo.Model = QString::fromLatin1(model);
        Settings.SystemCodePage = systemCodePage;
    }
};

} // namespace

TEST_F(TextEncoding, RuleByModelAndCodePage) {
    struct Case {
        const char* model;
        int codePage;
        TerminalTextRule rule;
    };
    const Case cases[] = {
        {"R8", 950, TerminalTextRule::Utf8},          {"R8", 936, TerminalTextRule::Utf8},
        {"UP9000", 950, TerminalTextRule::Unchanged}, {"K40+", 950, TerminalTextRule::GbkBig5},
        {"K40+", 936, TerminalTextRule::Unchanged},   {"R900", 950, TerminalTextRule::GbkBig5},
        {"", 1252, TerminalTextRule::Unchanged},
    };
    for (const Case& c : cases) {
        use(c.model, c.codePage);
        EXPECT_EQ(CurrentTerminalTextRule(), c.rule) << c.model << " " << c.codePage;
    }
}

TEST_F(TextEncoding, NamesBothWays) {
    struct Case {
        const char* name;
        const char* model;
        int codePage;
        QString text;    // on the PC
        QByteArray wire; // in the terminal
    };
    const Case cases[] = {
        // UTF-8 terminal on a Big5 PC: no simplification, 后 stays 后.
        {"UTF-8 model, Big5 PC", "R8", 950, QString::fromUtf8("后張"), hex("e5908ee5bcb5")},
        {"UTF-8 model, GBK PC", "R2", 936, QString::fromUtf8("张三"), hex("e5bca0e4b889")},
        // GBK terminal on a Big5 PC: traditional on the PC, simplified GBK on the wire.
        {"GBK model, Big5 PC", "K40+", 950, QString::fromUtf8("後台"), hex("baf3cca8")},
        // No conversion: UP models on a Big5 PC keep the PC's Big5 bytes.
        {"UP model, Big5 PC", "UP9000", 950, QString::fromUtf8("後台"), hex("abe1a578")},
        {"GBK model, GBK PC", "K40+", 936, QString::fromUtf8("后台"), hex("baf3cca8")},
        {"empty", "R8", 950, QString(), QByteArray()},
    };
    for (const Case& c : cases) {
        use(c.model, c.codePage);
        EXPECT_EQ(EncodeTerminalText(c.text), c.wire) << c.name;
        EXPECT_EQ(DecodeTerminalText(c.wire), c.text) << c.name;
    }
}

// A UTF-8 terminal's texts travel through the language's code page, not the PC's: a Russian language
// file (code page 1251) on a Western PC (1252) keeps Cyrillic names, and the other rules keep using
// the PC's code page.
TEST_F(TextEncoding, Utf8TextsUseTheLanguagesCodePage) {
    PageCode = 1251;
    use("R8", 1252);
    EXPECT_EQ(EncodeTerminalText(QString::fromUtf8("Иван")), hex("d098d0b2d0b0d0bd"));
    EXPECT_EQ(DecodeTerminalText(hex("d098d0b2d0b0d0bd")), QString::fromUtf8("Иван"));
    use("K40+", 1252);
    EXPECT_EQ(EncodeTerminalText(QString::fromUtf8("Иван")), "????");
    EXPECT_EQ(DecodeTerminalText(hex("c8e2e0ed")), QString::fromLatin1("\xc8\xe2\xe0\xed"));
}

// A field is cut before the character that does not fit, not inside it: a UTF-8 name cut inside a
// character reads back from the terminal as an empty name (and a backup would store it so), a GBK
// or Big5 pair cut in half shows as a wrong character. Cutting on the boundary keeps every whole
// character that fits.
TEST_F(TextEncoding, FieldsAreCutOnCharacterBoundaries) {
    struct Case {
        const char* model;
        int codePage;
        QString text;
        int width;
        QByteArray field;
    };
    const Case cases[] = {
        // Four Chinese characters are 12 bytes of UTF-8: three whole ones fit in 10.
        {"R8", 936, QString::fromUtf8("张三李四"), 10, hex("e5bca0e4b889e69d8e")},
        {"R8", 936, QStringLiteral("abcdefghijkl"), 10, "abcdefghij"},
        // GBK pairs: "a" + four characters is 9 bytes; 8 keeps "a" and three characters.
        {"K40+", 936, QString::fromUtf8("a张三李四"), 8, hex("61d5c5c8fdc0ee")},
        {"K40+", 950, QString::fromUtf8("後台後台後"), 9, hex("baf3cca8baf3cca8")},
        {"K40+", 936, QString::fromUtf8("张三"), 10, hex("d5c5c8fd")},
    };
    for (const Case& c : cases) {
        use(c.model, c.codePage);
        EXPECT_EQ(EncodeTerminalField(c.text, c.width), c.field) << c.text.toStdString() << " " << c.width;
    }
}

TEST_F(TextEncoding, ReadingFields) {
    const uint8_t full[10] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J'};
    EXPECT_EQ(ReadTextField(full, 10), "ABCDEFGHIJ"); // no zero byte: the whole field
    const uint8_t shortName[10] = {'R', '8', 0, 'x'};
    EXPECT_EQ(ReadTextField(shortName, 10), "R8");

    // A UTF-8 name cut inside its fourth character by the terminal reads as empty.
    use("R8", 936);
    const QByteArray cut = hex("e5bca0e4b889e69d8ee5");
    EXPECT_EQ(DecodeTerminalText(cut), QString());
    EXPECT_EQ(DecodeTerminalText(cut.left(9) + QByteArray(1, '\0') + "x"), QString::fromUtf8("张三李"));
}

TEST_F(TextEncoding, Utf8Routines) {
    Settings.SystemCodePage = 936;
    struct Case {
        const char* name;
        int codePage;
        QByteArray utf8;
        QByteArray codePageBytes;
    };
    const Case cases[] = {
        {"empty", 0, {}, {}},
        {"ANSI code page", 0, hex("e5bca0"), hex("d5c5")},
        {"Big5", 950, hex("e5be8c"), hex("abe1")},
        {"ASCII", 1252, "Name", "Name"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8ToCodePage(c.codePage, c.utf8), c.codePageBytes) << c.name;
        EXPECT_EQ(CodePageToUtf8(c.codePage, c.codePageBytes), c.utf8) << c.name;
    }
    EXPECT_EQ(Utf8ToCodePage(0, hex("e5bca0e5")), QByteArray()) << "cut-off sequence";
    EXPECT_EQ(Utf8ToCodePage(0, hex("e53ca0")), QByteArray()) << "bad continuation byte";
    EXPECT_EQ(Utf8ToCodePage(0, hex("e5bca000e4b889")), hex("d5c5")) << "stops at the zero byte";
    EXPECT_EQ(Utf8ToCodePage(1252, hex("e5bca0")), "?") << "character the code page lacks";
    EXPECT_EQ(Utf8ToCodePage(12345, "abc"), QByteArray()) << "unknown code page";
    EXPECT_EQ(CodePageToUtf8(12345, "abc"), QByteArray()) << "unknown code page";
}
