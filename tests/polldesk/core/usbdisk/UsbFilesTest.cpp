// The USB-disk file formats: size checks, entry decoding and the backup entries.
#include "usbdisk/UsbFiles.h"
#include "app/Globals.h"

#include <QBuffer>
#include <gtest/gtest.h>

using namespace polldesk;
using namespace fingerprint;

namespace {

// Takes ints because a value above 0x7F, such as 0xFF, would be a narrowing error in a list of
// signed chars; the cast keeps the low eight bits.
QByteArray bytes(std::initializer_list<int> list) {
    QByteArray out;
    for (const int b : list)
        out += static_cast<char>(b);
    return out;
}

// Works on a copy because QBuffer needs a non-const array that outlives it. The freshly opened
// buffer stands at position 0, so the header is read from the first byte.
UsbFileHead head(const QByteArray& content, UsbFileKind kind) {
    QByteArray data = content;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    return ReadUsbFileHead(buffer, kind);
}

} // namespace

TEST(UsbFiles, SizeChecksAndCounts) {
    // `count` is the number written in the header, `held` the whole entries that follow it, and
    // `entries` the smaller of the two. Records take 14 bytes behind a 3-byte count, so 3 + 28
    // bytes hold two. The 82-byte users have a 6-byte header ending in the count, and a template
    // entry takes 344 bytes (688 / 344 = 2). A size that leaves a partial entry makes the file
    // invalid, with all three numbers zero.
    struct Case {
        const char* name;
        UsbFileKind kind;
        QByteArray content;
        bool valid;
        uint32_t count;
        uint32_t entries;
        qint64 held;
    };
    const Case cases[] = {
        {"empty record file", UsbFileKind::Records, bytes({0, 0, 0}), true, 0, 0, 0},
        {"two records", UsbFileKind::Records, bytes({0, 0, 2}) + QByteArray(28, 1), true, 2, 2, 2},
        {"size 16", UsbFileKind::Records, bytes({0, 0, 1}) + QByteArray(13, 1), false, 0, 0, 0},
        {"shorter than a count", UsbFileKind::Records, bytes({0, 0}), false, 0, 0, 0},
        // A count beyond the entries the file holds reads only those.
        {"count past the end", UsbFileKind::Records, bytes({0xFF, 0xFF, 0xFF}) + QByteArray(14, 1), true,
         0xFFFFFF, 1, 1},
        {"fewer counted than held", UsbFileKind::Records, bytes({0, 0, 1}) + QByteArray(28, 1), true, 1, 1,
         2},
        {"82-byte users", UsbFileKind::Users82, bytes({0xA5, 1, 0x25, 0, 0, 1}) + QByteArray(82, 0), true, 1,
         1, 1},
        {"82-byte header not checked", UsbFileKind::Users82, bytes({0, 0, 0, 0, 0, 1}) + QByteArray(82, 0),
         true, 1, 1, 1},
        {"82-byte users, short", UsbFileKind::Users82, bytes({0xA5, 1, 0x25, 0, 0}), false, 0, 0, 0},
        {"28-byte users, ragged", UsbFileKind::Users28, bytes({0, 0, 1}) + QByteArray(27, 0), false, 0, 0, 0},
        {"templates", UsbFileKind::Templates, bytes({0, 0, 2}) + QByteArray(688, 0), true, 2, 2, 2},
        {"templates, ragged", UsbFileKind::Templates, bytes({0, 0, 1}) + QByteArray(343, 0), false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const UsbFileHead h = head(c.content, c.kind);
        EXPECT_EQ(h.valid, c.valid) << c.name;
        EXPECT_EQ(h.count, c.count) << c.name;
        EXPECT_EQ(h.entries, c.entries) << c.name;
        EXPECT_EQ(h.held, c.held) << c.name;
    }
}

TEST(UsbFiles, RecordDecoding) {
    // User 0x0102030405, 86400 + 3661 s after the base, fingerprint 1, state 1, work code 0x0A0B0C.
    const QByteArray entry = bytes({1, 2, 3, 4, 5, 0, 1, 0x5F, 0xCD, 1, 1, 0x0A, 0x0B, 0x0C});
    // The id is the first five bytes, high byte first. Four time bytes, the fingerprint, the state
    // and three work code bytes follow, 14 in all.
    const UsbRecord r = DecodeUsbRecord(reinterpret_cast<const uint8_t*>(entry.constData()));
    EXPECT_EQ(r.UserId, 0x0102030405u);
    // The time bytes 00 01 5F CD are 90061 s, one day and 01:01:01, so the base is 2000-01-02
    // 00:00:00.
    EXPECT_EQ(UsbRecordTime(r), QStringLiteral("2000-01-03 01:01:01"));
    EXPECT_EQ(r.VerifyMode, 1);
    EXPECT_EQ(r.State, 1);
    EXPECT_EQ(r.WorkCode, 0x0A0B0Cu);
}

TEST(UsbFiles, UserDecoding) {
    struct Case {
        int card0, card1, card2, card3;
        int authority;
        uint64_t card;
        int mgFlag;
    };
    // Card bytes run high to low: 1, 0, 0, 0 is 0x01000000 = 16777216, while four FF bytes mean no
    // card and read as 0. The authority values sit on both sides of a step: 0xBF still gives
    // MgFlag 1, 0xC0 gives 3, and the extra 0x10 in 0xD0 does not change that.
    const Case cases[] = {
        {0xFF, 0xFF, 0xFF, 0xFF, 0x40, 0, 1},
        {0, 0, 0, 5, 0xBF, 5, 1},
        {0, 0, 0, 5, 0xC0, 5, 3},
        {1, 0, 0, 0, 0xD0, 16777216, 3},
    };
    for (const Case& c : cases) {
        QByteArray e(28, '\0');
        e[4] = 7;
        e[5] = char(0xFF);
        e[8] = char(c.card0);
        e[9] = char(c.card1);
        e[10] = char(c.card2);
        e[11] = char(c.card3);
        // Four bytes replace four, so the entry stays 28 bytes long and the offsets below hold.
        // The zeros left after them end the name.
        e.replace(12, 4, "Anna");
        e[22] = 3;
        e[23] = 2;
        e[24] = 4;
        e[25] = 1;
        e[26] = 2;
        e[27] = char(c.authority);
        const UsbUser u =
            DecodeUsbUser(reinterpret_cast<const uint8_t*>(e.constData()), UsbFileKind::Users28);
        EXPECT_EQ(u.UserId, 7u);
        EXPECT_EQ(u.Name, QStringLiteral("Anna"));
        EXPECT_EQ(u.Card, c.card);
        EXPECT_EQ(u.MgFlag, c.mgFlag) << c.authority;
        EXPECT_EQ(u.Dept, 3);
        EXPECT_EQ(u.Group, 2);
        EXPECT_EQ(u.AttMode, 4);
        // Bytes 25 and 26 hold the mask, high byte first: 1 and 2 give 0x0102.
        EXPECT_EQ(u.FingerMask, 0x0102);
    }
}

TEST(UsbFiles, NamesInTheirEncodings) {
    // Code page 936 is GBK, the encoding of the short entry's name below; the 82-byte entry
    // carries UTF-8 instead.
    Settings.SystemCodePage = 936;
    QByteArray e82(82, '\0');
    const QByteArray utf8 = QStringLiteral("张三").toUtf8();
    e82.replace(12, utf8.size(), utf8);
    EXPECT_EQ(DecodeUsbUser(reinterpret_cast<const uint8_t*>(e82.constData()), UsbFileKind::Users82).Name,
              QStringLiteral("张三"));
    // A full 10-byte name has no terminating zero; the department byte after it is not part of it.
    QByteArray e28(28, '\0');
    // The literal is split because A to F are hex digits: written together, they would be taken
    // into the \xFD escape. Four GBK bytes and six letters fill bytes 12 to 21.
    e28.replace(12, 10,
                QByteArray("\xD5\xC5\xC8\xFD"
                           "ABCDEF"));
    e28[22] = 'Z';
    EXPECT_EQ(DecodeUsbUser(reinterpret_cast<const uint8_t*>(e28.constData()), UsbFileKind::Users28).Name,
              QStringLiteral("张三ABCDEF"));
}

TEST(UsbFiles, BackupEntries) {
    Settings.SystemCodePage = 936;
    UsbUserFields f;
    f.Userid = QStringLiteral("123");
    f.Name = QStringLiteral("张三丰ABCDEFG"); // 14 bytes in GBK: cut after a whole character
    f.Cardnum = QStringLiteral("5");
    f.MgFlag = 3;
    f.Pwd = QStringLiteral("0012");
    f.UserFlag = 0;
    QByteArray e28, e82;
    ASSERT_TRUE(BuildUsbUserEntry(f, UsbFileKind::Users28, &e28));
    ASSERT_TRUE(BuildUsbUserEntry(f, UsbFileKind::Users82, &e82));
    ASSERT_EQ(e28.size(), 28);
    ASSERT_EQ(e82.size(), 82);
    // 123 is 00 00 00 00 7B. The password packs its length into the top four bits and its value
    // into the other 20, so "0012" becomes 40 00 0C and keeps its leading zeros. The card follows
    // in four bytes.
    EXPECT_EQ(e28.left(12).toHex(), QByteArray("000000007b40000c00000005"));
    EXPECT_EQ(uint8_t(e28[27]), 0xC0); // card 5: first card byte 0, no card mark
    EXPECT_EQ(uint8_t(e82[81]), 0xC0);
    // Department 0, group 1, attendance mode 0 and an empty finger mask. The long entry has the
    // same fields 54 bytes further on, behind its longer name.
    EXPECT_EQ(e28.mid(22, 5).toHex(), QByteArray("0001000000"));
    EXPECT_EQ(e82.mid(76, 5).toHex(), QByteArray("0001060000")); // attendance mode 0 -> 6
    const UsbUser u28 =
        DecodeUsbUser(reinterpret_cast<const uint8_t*>(e28.constData()), UsbFileKind::Users28);
    // Three two-byte characters and four letters fill the ten name bytes, so EFG is lost here but
    // kept in the 82-byte entry.
    EXPECT_EQ(u28.Name, QStringLiteral("张三丰ABCD"));
    EXPECT_EQ(u28.Password, QStringLiteral("0012"));
    EXPECT_EQ(u28.Card, 5u);
    EXPECT_EQ(u28.MgFlag, 3);
    const UsbUser u82 =
        DecodeUsbUser(reinterpret_cast<const uint8_t*>(e82.constData()), UsbFileKind::Users82);
    EXPECT_EQ(u82.Name, f.Name);

    f.Cardnum = QStringLiteral("16777216");
    f.Pwd.clear();
    f.MgFlag = 1;
    f.UserFlag = 5;
    ASSERT_TRUE(BuildUsbUserEntry(f, UsbFileKind::Users28, &e28));
    // Card 16777216 is 01 00 00 00. Its first byte is not zero, so the card mark 0x10 joins the
    // 0x40 of MgFlag 1.
    EXPECT_EQ(uint8_t(e28[27]), 0x50);
    // An empty password is written as three FF bytes, which differs from a password of zeros.
    EXPECT_EQ(e28.mid(5, 3).toHex(), QByteArray("ffffff"));
    EXPECT_EQ(uint8_t(e28[24]), 0); // attendance mode above 4 -> 0 in the short entry
    ASSERT_TRUE(BuildUsbUserEntry(f, UsbFileKind::Users82, &e82));
    // The long entry keeps mode 5 as it is.
    EXPECT_EQ(uint8_t(e82[78]), 5);
    f.Cardnum = QStringLiteral("0");
    ASSERT_TRUE(BuildUsbUserEntry(f, UsbFileKind::Users28, &e28));
    EXPECT_EQ(e28.mid(8, 4).toHex(), QByteArray("ffffffff"));
    // The FF filler of a missing card sets no card mark, although its first byte is not zero.
    EXPECT_EQ(uint8_t(e28[27]), 0x40);
}

TEST(UsbFiles, FieldsThatDoNotFitAreRefused) {
    struct Case {
        const char* userid;
        const char* pwd;
        const char* card;
    };
    // Each row breaks one field's limit. 1099511627776 is 2^40, one more than five id bytes hold;
    // 1048576 is 2^20, one more than the password's 20 bits; sixteen digits overflow its four
    // length bits; and card 4294967295 would be the four FF bytes that mean no card.
    const Case cases[] = {
        {"abc", "", ""},  {"1099511627776", "", ""}, {"-1", "", ""},
        {"1", "12a", ""}, {"1", "1048576", ""},      {"1", "0000000000000001", ""},
        {"1", "000000000000001", ""}, // would read back "000001"
        {"1", "", "x5"},  {"1", "", "4294967295"},   {"", "", ""},
    };
    for (const Case& c : cases) {
        UsbUserFields f;
        f.Userid = QString::fromLatin1(c.userid);
        f.Pwd = QString::fromLatin1(c.pwd);
        f.Cardnum = QString::fromLatin1(c.card);
        QByteArray entry("untouched");
        EXPECT_FALSE(BuildUsbUserEntry(f, UsbFileKind::Users28, &entry))
            << c.userid << "/" << c.pwd << "/" << c.card;
        // A refused entry leaves the caller's array as it was.
        EXPECT_EQ(entry, QByteArray("untouched"));
    }
    // The id, the password value and the card number are each the last one that fits, one below a
    // refused value above.
    UsbUserFields edge;
    edge.Userid = QStringLiteral("1099511627775");
    edge.Pwd = QStringLiteral("000001048575");
    edge.Cardnum = QStringLiteral("4294967294");
    QByteArray entry;
    EXPECT_TRUE(BuildUsbUserEntry(edge, UsbFileKind::Users28, &entry));
}

TEST(UsbFiles, TemplateEntry) {
    FingerTemplate t;
    // The values wrap at 256, but neighbouring bytes differ, so a template shifted by one byte
    // would not compare equal.
    for (size_t i = 0; i < t.size(); ++i)
        t[i] = static_cast<uint8_t>(i);
    const QByteArray e = BuildUsbTemplateEntry(0x0102030405, 7, t);
    ASSERT_EQ(e.size(), 344);
    const UsbTemplate d = DecodeUsbTemplate(reinterpret_cast<const uint8_t*>(e.constData()));
    EXPECT_EQ(d.UserId, 0x0102030405u);
    EXPECT_EQ(d.Finger, 7);
    EXPECT_EQ(d.Template, t);
    EXPECT_EQ(UsbCountBytes(0x123456).toHex(), QByteArray("123456"));
    // A count too large for three bytes is held at FFFFFF; plain truncation would write 000000, an
    // empty file.
    EXPECT_EQ(UsbCountBytes(0x1000000).toHex(), QByteArray("ffffff"));
}
