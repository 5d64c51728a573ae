// Tests the password scrambler and the salted hashes with their upgrade.
#include "PasswordHash.h"
#include "PasswordScrambler.h"
#include "QtPrinters.h"
#include "TextCodec.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {
// Includes the zero byte and those above 127, so text that stops at a zero or mishandles negative
// chars would show up.
QByteArray allBytes() {
    QByteArray b;
    for (int i = 0; i < 256; ++i)
        b += static_cast<char>(i);
    return b;
}
} // namespace

TEST(PasswordScrambler, RoundTripsEveryByteUnderEveryKey) {
    const QByteArray bytes = allBytes();
    // 0 and 65535 are the ends of the 16-bit key range.
    for (const uint16_t key : {uint16_t(8062), uint16_t(5174), uint16_t(0), uint16_t(65535)}) {
        const QString s = EncryptPassword(bytes, key);
        // Each byte becomes two letters. Ten first letters times 26 second ones give 260 pairs,
        // enough for 256 byte values.
        ASSERT_EQ(s.size(), 512);
        for (int i = 0; i < s.size(); i += 2) {
            EXPECT_TRUE(s[i] >= 'A' && s[i] <= 'J') << i;
            EXPECT_TRUE(s[i + 1] >= 'A' && s[i + 1] <= 'Z') << i;
        }
        EXPECT_EQ(DecryptPassword(s, key), bytes) << key;
        // In the long text each byte value occurs at one position only; alone, each is also tried
        // as the first byte under the key.
        for (int i = 0; i < 256; ++i)
            EXPECT_EQ(DecryptPassword(EncryptPassword(bytes.mid(i, 1), key), key), bytes.mid(i, 1));
    }
}

TEST(PasswordScrambler, FormOfTheScrambledText) {
    EXPECT_EQ(EncryptPassword({}, 8062), "");
    EXPECT_EQ(DecryptPassword("", 8062), "");
    // The constants are part of the stored form that both programs read: pinned here.
    EXPECT_EQ(EncryptPassword("admin", kPolldeskPasswordKey), EncryptPassword("admin", 8062));
    // A literal is needed here: a round trip would still pass if both directions changed together,
    // while texts already stored would become unreadable.
    EXPECT_EQ(EncryptPassword("admin", 8062), QString("EWILCYCQAM"));
    // An odd last character is ignored.
    const QString s = EncryptPassword("1234", 8062);
    EXPECT_EQ(DecryptPassword(s + "Q", 8062), "1234");
    // A shared beginning scrambles alike; the key changes everything.
    EXPECT_EQ(EncryptPassword("abcX", 8062).left(6), EncryptPassword("abcY", 8062).left(6));
    // Three shared bytes fill the first six letters, so the difference begins with the fourth
    // byte's pair at index 6.
    EXPECT_NE(EncryptPassword("abcX", 8062).mid(6), EncryptPassword("abcY", 8062).mid(6));
    EXPECT_NE(DecryptPassword(s, 5174), "1234");
    // Any text unscrambles to something; nothing is checked.
    EXPECT_EQ(DecryptPassword("a9", 8062).size(), 1);
}

// The stored text has four fields split by "$": the algorithm, the number of rounds, then salt and
// derived key in hex. Verification gets only this text, so it must take rounds and salt from it.
TEST(PasswordHash, KnownVectorAndForm) {
    // PBKDF2-HMAC-SHA256, "passwd" / "salt", one round (RFC 7914, first 32 bytes).
    const QString known =
        "pbkdf2-sha256$1$73616c74$55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc";
    EXPECT_TRUE(IsPasswordHash(known));
    EXPECT_TRUE(VerifyPasswordHash("passwd", known));
    EXPECT_FALSE(VerifyPasswordHash("Passwd", known));

    const QString h = HashPassword("秘密 pass", 1000);
    EXPECT_TRUE(h.startsWith("pbkdf2-sha256$1000$"));
    EXPECT_TRUE(VerifyPasswordHash("秘密 pass", h));
    EXPECT_FALSE(VerifyPasswordHash("秘密 pas", h));
    // The same password gives two different texts, so hashes can't be compared as strings;
    // VerifyPasswordHash has to do it.
    EXPECT_NE(HashPassword("x", 1000), HashPassword("x", 1000)); // salted
    EXPECT_TRUE(HashPassword("x").startsWith(QString("pbkdf2-sha256$%1$").arg(kPasswordHashIterations)));

    // Each text breaks at least one rule of the form: a missing field, another algorithm, zero or
    // far too many rounds, an empty or non-hex salt, or a key shorter than 32 bytes. Verifying
    // must then fail, even though the password fits some of them.
    for (const char* bad :
         {"", "EWILCYCQAM", "pbkdf2-sha256$1$73616c74", "pbkdf2-sha1$1$73616c74$55ac",
          "pbkdf2-sha256$0$73616c74$55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc",
          "pbkdf2-sha256$99999999$73616c74$55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc",
          "pbkdf2-sha256$1$$55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc",
          "pbkdf2-sha256$1$7361zz74$55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc",
          "pbkdf2-sha256$1$73616c74$55ac046e"}) {
        EXPECT_FALSE(IsPasswordHash(bad)) << bad;
        EXPECT_FALSE(VerifyPasswordHash("passwd", bad)) << bad;
    }
}

// CheckStoredPassword accepts a salted hash, a scrambled text or an empty one, and sets the flag
// only when a scrambled password matched, the moment at which the plain password is at hand to be
// hashed.
TEST(PasswordHash, StoredFormsAreCheckedAndScrambledOnesAskForAnUpgrade) {
    bool upgrade = true;
    // Scrambling works on bytes, so the check needs the same code page, 936, to turn the typed
    // text into the same bytes.
    const QString scrambled = EncryptPassword(encodeCodePage("管理员1", 936), 8062);
    EXPECT_TRUE(CheckStoredPassword("管理员1", scrambled, 8062, 936, &upgrade));
    EXPECT_TRUE(upgrade);
    EXPECT_FALSE(CheckStoredPassword("管理员2", scrambled, 8062, 936, &upgrade));
    // The flag was true after the previous call, so a failed check must clear it and not just
    // leave it alone.
    EXPECT_FALSE(upgrade);
    EXPECT_FALSE(CheckStoredPassword("管理员1", scrambled, 5174, 936, &upgrade));

    const QString hashed = HashPassword("管理员1", 1000);
    EXPECT_TRUE(CheckStoredPassword("管理员1", hashed, 8062, 936, &upgrade));
    EXPECT_FALSE(upgrade);
    EXPECT_FALSE(CheckStoredPassword("管理员", hashed, 8062, 936, &upgrade));

    // An empty stored text matches only an empty password and asks for no upgrade.
    EXPECT_TRUE(CheckStoredPassword("", "", 8062, 936, &upgrade));
    EXPECT_FALSE(upgrade);
    // The flag's pointer may be left out.
    EXPECT_FALSE(CheckStoredPassword("x", "", 8062, 936));

    EXPECT_TRUE(StoredPasswordIsEmpty("", 8062));
    EXPECT_TRUE(StoredPasswordIsEmpty("A", 8062)); // an odd single letter holds no byte
    EXPECT_FALSE(StoredPasswordIsEmpty(scrambled, 8062));
    EXPECT_FALSE(StoredPasswordIsEmpty(hashed, 8062));
}
