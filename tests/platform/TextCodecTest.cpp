// Tests code-page round trips and the replacement of unmappable characters.
#include "TextCodec.h"

#include <gtest/gtest.h>

using namespace platform;

// Each row is checked in both directions. The same two characters have different bytes in 936 and
// 950, so mixing up the pages fails.
TEST(TextCodec, WindowsCodePagesRoundTrip) {
    struct Case {
        int cp;
        QString text;
        QByteArray bytes;
    };
    const Case cases[] = {
        {936, QStringLiteral("中文"), QByteArray("\xD6\xD0\xCE\xC4")},
        {950, QStringLiteral("中文"), QByteArray("\xA4\xA4\xA4\xE5")},
        {65001, QStringLiteral("中"), QByteArray("\xE4\xB8\xAD")},
        {1252, QStringLiteral("é"), QByteArray("\xE9")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(encodeCodePage(c.text, c.cp), c.bytes) << c.cp;
        EXPECT_EQ(decodeCodePage(c.bytes, c.cp), c.text) << c.cp;
    }
}

TEST(TextCodec, UnmappableBecomesQuestionMark) {
    EXPECT_EQ(encodeCodePage(QStringLiteral("a中b"), 1252), QByteArray("a?b"));
    // 0x81 opens a two-byte character in 936; with no second byte it becomes one question mark.
    EXPECT_EQ(decodeCodePage(QByteArray("a\x81"), 936), QStringLiteral("a?"));
    QString out;
    // 0xD6 announces a two-byte UTF-8 sequence, but 0xD0 is no continuation byte, so strict
    // decoding fails.
    EXPECT_FALSE(decodeStrict(QByteArray("\xD6\xD0"), "UTF-8", &out));
    EXPECT_TRUE(decodeStrict(QByteArray("abc"), "UTF-8", &out));
    EXPECT_EQ(out, "abc");
}
