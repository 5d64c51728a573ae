/*
 * Checks the two forms a stored password can take, a reversible letter scrambler with a 16-bit key
 * and a salted PBKDF2 hash, and the verifier that accepts both. The scrambler is tested alone
 * first, since VerifyPassword relies on that form for older values. The verifier takes the typed
 * text, the stored text and the scrambler key, and reports through its last argument whether a
 * scrambled value matched.
 */
#include "Passwords.h"
#include "QtPrinters.h"
#include "TextCodec.h"

#include <gtest/gtest.h>

using namespace rotaworks;

TEST(PasswordTest, ScramblerFormAndRoundTrip) {
    EXPECT_EQ(EncryptPassword("", 5174), "");
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    for (const uint16_t key : {uint16_t(0), uint16_t(5174), uint16_t(8062), uint16_t(65535)}) {
        const QString s = EncryptPassword(all, key);
        // Each byte becomes two letters. Ten first letters (A to J) times 26 second letters make
        // 260 pairs, enough for 256 byte values.
        ASSERT_EQ(s.size(), 512);
        for (int i = 0; i < s.size(); ++i) {
            EXPECT_GE(s.at(i), QLatin1Char('A'));
            EXPECT_LE(s.at(i), i % 2 == 0 ? QLatin1Char('J') : QLatin1Char('Z'));
        }
        EXPECT_EQ(DecryptPassword(s, key), all);
    }
    // Another key does not read the value back.
    EXPECT_NE(DecryptPassword(EncryptPassword("secret", 5174), 8062), QByteArray("secret"));
    // Shared first bytes give shared first letters; an odd last letter is passed over.
    EXPECT_EQ(EncryptPassword("abcX", 5174).left(6), EncryptPassword("abcY", 5174).left(6));
    EXPECT_EQ(DecryptPassword(EncryptPassword("abc", 5174) + "Q", 5174), QByteArray("abc"));
    // Any text unscrambles to something, never beyond its pairs.
    EXPECT_EQ(DecryptPassword("a!", 5174).size(), 1);
}

TEST(PasswordTest, HashesAreSaltedAndVerified) {
    const QString h1 = HashPassword("口令1", 1000);
    const QString h2 = HashPassword("口令1", 1000);
    EXPECT_TRUE(IsPasswordHash(h1));
    EXPECT_TRUE(h1.startsWith("pbkdf2-sha256$1000$"));
    // Same password and same count, so only the salt can make the two texts differ.
    EXPECT_NE(h1, h2);
    EXPECT_TRUE(VerifyPassword("口令1", h1, 5174));
    EXPECT_FALSE(VerifyPassword("口令2", h1, 5174));
    EXPECT_FALSE(VerifyPassword("", h1, 5174));
    // An empty password is stored as empty text, which the first case below accepts for an empty
    // entry.
    EXPECT_EQ(HashPassword(""), "");

    struct Case {
        QString stored;
        QString typed;
        bool ok;
        bool legacy;
    };
    // A scrambled value holds code page 936 bytes, so typed Chinese text must be encoded that way
    // before it is compared. The damaged hashes must fail without being taken for scrambled text.
    const Case cases[] = {
        {"", "", true, false},
        {"", "x", false, false},
        {EncryptPassword("abc", 5174), "abc", true, true},
        {EncryptPassword("abc", 5174), "ABC", false, false},
        {EncryptPassword(platform::encodeCodePage("密码", 936), 5174), "密码", true, true},
        {"pbkdf2-sha256$0$AAAA$AAAA", "", false, false},
        {"pbkdf2-sha256$x$y", "y", false, false},
        {"pbkdf2-sha256$20000000$00$" + QString(64, '0'), "", false, false},
        {h1.left(h1.size() - 1) + "g", "口令1", false, false},
        {h1.left(h1.size() - 4), "口令1", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        // Starts as true, so the verifier has to clear it whenever the match is not a scrambled
        // one, failures included.
        bool legacy = true;
        EXPECT_EQ(VerifyPassword(c.typed, c.stored, 5174, &legacy), c.ok);
        EXPECT_EQ(legacy, c.legacy);
    }
}
