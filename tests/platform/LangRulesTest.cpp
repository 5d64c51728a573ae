// Tests the shared language-text rules: placeholders and line breaks.
#include "LangRules.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(LangRules, FillTextTakesArgumentsInOrder) {
    struct Case {
        const char* text;
        QStringList args;
        const char* empty; // what the text becomes when an unfilled mark is dropped
        const char* kept;  // and when it is kept
    };
    const Case cases[] = {
        {"总数：%d ，成功：%d ", {"60", "59"}, "总数：60 ，成功：59 ", "总数：60 ，成功：59 "},
        {"%s-%d", {"a"}, "a-", "a-%d"},
        {"100% %x %", {"z"}, "100% %x %", "100% %x %"},
        {"%s %s", {"%s", "b"}, "%s b", "%s b"}, // an argument is never read as a mark
        {"100%%", {}, "100%", "100%"},
        {"%%s", {"a"}, "%s", "%s"},
        {"%d%s", {"1", "2", "3"}, "12", "12"},
        {"%s", {}, "", "%s"},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(FillText(text, c.args), QString::fromUtf8(c.empty)) << c.text;
        EXPECT_EQ(FillText(text, c.args, UnfilledMark::Kept), QString::fromUtf8(c.kept)) << c.text;
    }
}

TEST(LangRules, LineBreaksAndTheDefault) {
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"甲\\r\\n乙", "d", "甲\r\n乙"},
        {"\\r\\n\\r\\n甲", "d", "甲"},
        {"甲\\r\\n\\r\\n乙", "d", "甲\r\n\r\n乙"},
        {"甲\\r\\n", "d", "甲\r\n"},
        {"\\r\\n", "默认\\r\\n", "默认\\r\\n"}, // an empty result gives the default as passed
        {"", "默认", "默认"},
        {"a\\rb\\n", "d", "a\\rb\\n"},
    };
    for (const auto& [value, def, expected] : cases)
        EXPECT_EQ(LangTextValue(QString::fromUtf8(value), QString::fromUtf8(def)),
                  QString::fromUtf8(expected))
            << value;
}
