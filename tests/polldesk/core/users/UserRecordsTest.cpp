// Tests parsing and building the three sizes of user record.
#include "users/UserRecords.h"
#include "QtPrinters.h"
#include "app/Globals.h"
#include "terminal/MachineInfo.h"

#include <gtest/gtest.h>

using namespace polldesk;

namespace {

// Checks the record code on hand-made bytes, with no terminal behind it: replies and records are
// assembled in memory, parsed or built, and compared field by field. Parsing and building both
// read the global MachineInfo.Model, so the model has to be set before either call.
class UserRecordsTest : public ::testing::Test {
protected:
    // Every test starts from default globals and the model KR700; a test that needs UTF-8 texts
    // switches the model itself.
    void SetUp() override {
        Settings = SettingsGlobals{};
        MachineInfo = TMachineInfo{};
        MachineInfo.Model = QStringLiteral("KR700");
    }
    // Clears the model so that one set here does not leak into later tests of the same program.
    void TearDown() override { MachineInfo = TMachineInfo{}; }

    // A reply holding `records` after the count byte `count`.
    static Reply reply(int count, const QByteArray& records) {
        Reply r;
        // The data length counts the count byte too and is stored high byte first. Two 30-byte
        // records give 61, so buf[7] is 0x00 and buf[8] is 0x3D. The copy below is not bounded, so
        // `records` must fit in the buffer after its tenth byte.
        const int n = int(records.size()) + 1;
        r.buf[7] = uint8_t(n >> 8);
        r.buf[8] = uint8_t(n);
        r.buf[9] = uint8_t(count);
        std::copy(records.begin(), records.end(), r.buf.begin() + 10);
        return r;
    }

    // A record of `size` bytes with user id 1001, no password, no card and these bytes set.
    static QByteArray record(int size, std::initializer_list<std::pair<int, uint8_t>> bytes) {
        // The id fills bytes 0 to 4, high byte first, and 0x03E9 is 1001. The password takes bytes
        // 5 to 7. The card starts at 8 and has three bytes in a 27-byte record but four in the
        // others, which moves every later field by one.
        QByteArray r(size, '\0');
        r[3] = char(0x03);
        r[4] = char(0xE9);
        r.replace(5, 3, QByteArray(3, char(0xFF)));
        r.replace(8, size == 27 ? 3 : 4, QByteArray(size == 27 ? 3 : 4, char(0xFF)));
        // Applied last, so that a test can override the id, password and card defaults set above.
        for (const auto& [at, value] : bytes)
            r[at] = char(value);
        return r;
    }

    // Only a pointer reaches the parser, without a length, so `r` must be at least as long as a
    // record of `kind`.
    static MemUserRow parse(const QByteArray& r, UserRecordKind kind) {
        return ParseUserRecord(reinterpret_cast<const uint8_t*>(r.constData()), kind);
    }
};

} // namespace

TEST_F(UserRecordsTest, PasswordKeepsItsDigitCount) {
    // The high four bits of the first byte are the digit count and the remaining 20 bits the
    // value; a first byte of FF means no password. 0x20 0x01 0xC8 is two digits of 0x001C8 = 456,
    // which leaves "56". 0x6F 0xFF 0xFF is six digits of 1048575, so the leading 1 is dropped.
    const struct {
        uint8_t b0, b1, b2;
        const char* text;
    } cases[] = {
        {0xFF, 0x00, 0x00, ""},        {0x40, 0x00, 0x7B, "0123"}, // four digits, value 123
        {0x20, 0x01, 0xC8, "56"},                                  // value 456, two digits: the last two
        {0x00, 0x00, 0x05, ""},                                    // no digits
        {0x70, 0x00, 0x05, "000005"},                              // seven digits: at most five zeros added
        {0x6F, 0xFF, 0xFF, "048575"},
    };
    for (const auto& c : cases) {
        const QByteArray r = record(30, {{5, c.b0}, {6, c.b1}, {7, c.b2}});
        EXPECT_EQ(parse(r, UserRecordKind::Rec30).Upwd, QString::fromLatin1(c.text)) << c.text;
    }
}

TEST_F(UserRecordsTest, FieldsOfTheThreeRecordSizes) {
    // Cards: a 3-byte card is missing when its first byte is FF; a 4-byte card only when all are FF.
    EXPECT_EQ(parse(record(27, {{8, 0xFF}, {9, 0x12}, {10, 0x34}}), UserRecordKind::Rec27).UCardNo, "");
    // 0x011170 is 70000.
    EXPECT_EQ(parse(record(27, {{8, 0x01}, {9, 0x11}, {10, 0x70}}), UserRecordKind::Rec27).UCardNo, "70000");
    // Only the last of the four card bytes differs from FF, so the value 0xFFFFFF00 is a real
    // card.
    EXPECT_EQ(parse(record(30, {{11, 0x00}}), UserRecordKind::Rec30).UCardNo, "4294967040");
    EXPECT_EQ(parse(record(84, {}), UserRecordKind::Rec84).UCardNo, "");

    // Authority: the privilege bits of a 27-byte record, 1 or 3 in the others.
    const struct {
        uint8_t auth;
        int rec27, rec30;
    } auth[] = {{0x80, 2, 1}, {0xD0, 3, 3}, {0x40, 1, 1}, {0xBF, 2, 1}, {0xC0, 3, 3}};
    // The top two bits decide. A 27-byte record gives them as a number: 0xBF has 10 there and
    // reads 2. The other sizes give 3 when both bits are set and 1 otherwise, so the same 0xBF
    // reads 1.
    for (const auto& a : auth) {
        EXPECT_EQ(parse(record(27, {{26, a.auth}}), UserRecordKind::Rec27).UAuth, a.rec27) << int(a.auth);
        EXPECT_EQ(parse(record(30, {{29, a.auth}}), UserRecordKind::Rec30).UAuth, a.rec30) << int(a.auth);
        EXPECT_EQ(parse(record(84, {{83, a.auth}}), UserRecordKind::Rec84).UAuth, a.rec30) << int(a.auth);
    }

    // Id, name up to its first zero (a full field has none), the small fields.
    QByteArray r = record(30, {{22, 7}, {23, 2}, {24, 6}, {25, 0x01}, {26, 0x82}});
    r.replace(0, 5, QByteArray::fromHex("ffffffffff"));
    // Ten letters fill bytes 12 to 21 completely, so the parser has to stop at the end of the
    // field; running on would take in the department byte 7 that follows.
    r.replace(12, 10, "ABCDEFGHIJ");
    const MemUserRow row = parse(r, UserRecordKind::Rec30);
    EXPECT_EQ(row.Ucode, "1099511627775");
    EXPECT_EQ(row.Uname, "ABCDEFGHIJ");
    EXPECT_EQ(row.Udept, 7);
    EXPECT_EQ(row.Ugroup, 2);
    EXPECT_EQ(row.Uattmode, 6);
    EXPECT_EQ(row.UFP1, 1);
    EXPECT_EQ(row.UFP2, 0x82);
    // A zero in the first place gives an empty name although "BCDEFGHIJ" still follows it.
    r[12] = 0;
    EXPECT_EQ(parse(r, UserRecordKind::Rec30).Uname, "");

    // The name field is 64 bytes wide here, 12 to 75, so the department moves from byte 22 to 76
    // and the authority from 29 to 83.
    QByteArray wide = record(84, {{76, 9}, {83, 0xC0}});
    wide.replace(12, 4, "Wang");
    const MemUserRow w = parse(wide, UserRecordKind::Rec84);
    EXPECT_EQ(w.Ucode, "1001");
    EXPECT_EQ(w.Uname, "Wang");
    EXPECT_EQ(w.Udept, 9);
}

TEST_F(UserRecordsTest, NamesFollowTheTerminalTextRule) {
    MachineInfo.Model = QStringLiteral("R8"); // texts in UTF-8
    QByteArray r = record(84, {});
    const QByteArray utf8 = QStringLiteral("张三").toUtf8();
    r.replace(12, int(utf8.size()), utf8);
    EXPECT_EQ(parse(r, UserRecordKind::Rec84).Uname, QStringLiteral("张三"));

    // The same two characters take six bytes in UTF-8 and four in GBK. The model is looked up at
    // each parse, so switching it in mid-test is enough.
    MachineInfo.Model = QStringLiteral("KR700"); // the PC's code page, GBK
    r = record(30, {});
    r.replace(12, 4, QByteArray::fromHex("d5c5c8fd"));
    EXPECT_EQ(parse(r, UserRecordKind::Rec30).Uname, QStringLiteral("张三"));
}

TEST_F(UserRecordsTest, RepliesGiveOnlyTheRecordsTheyHold) {
    MemTable<MemUserRow> mem;
    mem.append(MemUserRow{});
    EXPECT_EQ(ParseUsers30(reply(0, {}), mem), 0);
    EXPECT_EQ(mem.rows.size(), 1u) << "rows already there stay";

    const QByteArray two = record(30, {}) + record(30, {{4, 0xEA}});
    // The return value counts the rows added by this call, not the table's size: two are added to
    // the one already there. Lsh goes on from the existing rows, so the last one gets 3.
    EXPECT_EQ(ParseUsers30(reply(2, two), mem), 2);
    ASSERT_EQ(mem.rows.size(), 3u);
    EXPECT_EQ(mem.rows[2].Ucode, "1002");
    EXPECT_EQ(mem.rows[2].Lsh, 3);

    // A count byte that claims more than the reply holds, or more than asked for.
    EXPECT_EQ(UserRecordsHeld(reply(19, two), UserRecordKind::Rec30, 12), 2);
    // The bytes present set the limit here: 588 hold 21 whole records of 27 bytes (567), as a 22nd
    // would need 594. At 84 bytes each they hold exactly 7.
    EXPECT_EQ(UserRecordsHeld(reply(255, QByteArray(588, '\0')), UserRecordKind::Rec27, 255), 21);
    EXPECT_EQ(UserRecordsHeld(reply(255, QByteArray(588, '\0')), UserRecordKind::Rec84, 255), 7);
    EXPECT_EQ(UserRecordsHeld(reply(2, two), UserRecordKind::Rec30, 1), 1);
    // The length now reads 0xFF3D = 65341, so it no longer limits anything; the count byte and the
    // number asked for, both 12, do.
    Reply lying = reply(12, two);
    lying.buf[7] = 0xFF; // a data length beyond the buffer
    EXPECT_EQ(UserRecordsHeld(lying, UserRecordKind::Rec30, 12), 12);
    EXPECT_EQ(ParseUsers84(reply(3, record(84, {})), mem), 1);
    EXPECT_EQ(ParseUsers27(reply(1, record(27, {})), mem), 1);
}

TEST_F(UserRecordsTest, BuiltRecordsCarryTheDatabaseValues) {
    UserFields f;
    f.Userid = "1001";
    f.Pwd = "0123";
    f.Cardnum = "70000";
    f.Name = "Li";
    f.Groupid = 2;
    f.admin = true;
    QByteArray r;
    ASSERT_TRUE(BuildUserRecord(f, UserRecordKind::Rec30, &r));
    // "0123" becomes 0x40 for four digits, then 0x7B for 123. The group 2 follows the zero
    // department byte, and 0xC0 is the authority of an administrator.
    EXPECT_EQ(r, QByteArray::fromHex("00000003e9"
                                     "40007b"
                                     "00011170"
                                     "4c690000000000000000"
                                     "00020000000000"
                                     "c0"));
    ASSERT_TRUE(BuildUserRecord(f, UserRecordKind::Rec27, &r));
    // The card loses its leading zero byte, so all fields from the name on sit one byte earlier
    // than in the 30-byte record.
    EXPECT_EQ(r, QByteArray::fromHex("00000003e9"
                                     "40007b"
                                     "011170"
                                     "4c690000000000000000"
                                     "0002000000"
                                     "c0"));

    // The card's first byte sets bit 4 of the authority in 30- and 84-byte records; no card is FF.
    const struct {
        UserRecordKind kind;
        const char* card;
        bool admin;
        uint8_t auth;
    } auth[] = {
        {UserRecordKind::Rec30, "70000", true, 0xC0},     {UserRecordKind::Rec30, "", true, 0xD0},
        {UserRecordKind::Rec84, "16777216", false, 0x50}, {UserRecordKind::Rec84, "16777215", false, 0x40},
        {UserRecordKind::Rec27, "", true, 0xC0},          {UserRecordKind::Rec27, "", false, 0x40},
    };
    // 16777216 is 0x01000000: its first byte is not zero, so 0x40 becomes 0x50. 16777215 is
    // 0x00FFFFFF and leaves 0x40. An empty card is sent as FF bytes and therefore sets the bit
    // too, except in a 27-byte record.
    for (const auto& a : auth) {
        f.Cardnum = a.card;
        f.admin = a.admin;
        ASSERT_TRUE(BuildUserRecord(f, a.kind, &r)) << a.card;
        EXPECT_EQ(uint8_t(r.back()), a.auth) << a.card;
    }

    // Attendance mode 0 becomes 6 in 30- and 84-byte records of a UTF-8 model.
    f.UserFlag = 0;
    // The mode's position depends on the size: 24 in a 30-byte record, 23 with the shorter card,
    // and 78 behind the 64-byte name.
    const struct {
        const char* model;
        UserRecordKind kind;
        int at;
        uint8_t mode;
    } modes[] = {{"R8", UserRecordKind::Rec30, 24, 6},
                 {"R8", UserRecordKind::Rec84, 78, 6},
                 {"R8", UserRecordKind::Rec27, 23, 0},
                 {"KR700", UserRecordKind::Rec30, 24, 0}};
    for (const auto& m : modes) {
        MachineInfo.Model = m.model;
        ASSERT_TRUE(BuildUserRecord(f, m.kind, &r));
        EXPECT_EQ(uint8_t(r[m.at]), m.mode) << m.model << ' ' << m.at;
    }

    // A name longer than its field is cut, on a character boundary.
    MachineInfo.Model = "R8";
    // Five characters of three bytes each need 15 bytes, and the field has 10. Three characters
    // take 9; the last byte stays zero instead of holding a third of the fourth character.
    f.Name = QStringLiteral("张三李四五");
    ASSERT_TRUE(BuildUserRecord(f, UserRecordKind::Rec30, &r));
    EXPECT_EQ(r.mid(12, 10), QStringLiteral("张三李").toUtf8() + QByteArray(1, '\0'));
}

TEST_F(UserRecordsTest, FieldsThatCannotTravelRefuseTheRecord) {
    // Each row breaks one limit of the format. The password value has 20 bits, so 1048576 is one
    // too many, and its digit count has four bits, so 15 is the highest. 16711680 is 0xFF0000,
    // whose first byte FF marks a missing 3-byte card; 4294967295 is four FF bytes.
    const struct {
        const char* id;
        const char* pwd;
        const char* card;
        UserRecordKind kind;
    } refused[] = {
        {"abc", "", "", UserRecordKind::Rec30},
        {"-5", "", "", UserRecordKind::Rec30},
        {"1099511627776", "", "", UserRecordKind::Rec30}, // 2^40
        {"", "", "", UserRecordKind::Rec30},
        {"7", "12a", "", UserRecordKind::Rec30},
        {"7", "1048576", "", UserRecordKind::Rec30},
        {"7", "0000000000000001", "", UserRecordKind::Rec30}, // 16 digits
        {"7", "000000040", "", UserRecordKind::Rec30},        // would read back "0000040"
        {"7", "", "16711680", UserRecordKind::Rec27},         // reads back as "no card"
        {"7", "", "4294967295", UserRecordKind::Rec30},
        {"7", "", "-1", UserRecordKind::Rec84},
        {"7", "", "12x", UserRecordKind::Rec84},
    };
    for (const auto& c : refused) {
        UserFields f;
        f.Userid = c.id;
        f.Pwd = c.pwd;
        f.Cardnum = c.card;
        // Filled beforehand to show that a refusal leaves the caller's buffer as it was.
        QByteArray r = "untouched";
        EXPECT_FALSE(BuildUserRecord(f, c.kind, &r)) << c.id << ' ' << c.pwd << ' ' << c.card;
        EXPECT_EQ(r, "untouched");
    }
    // The largest values that still travel: 2^40 - 1, 2^20 - 1 and, for a 3-byte card, 0xFEFFFF.
    // The blanks around the card number are ignored. Parsing the result must give the same values
    // back.
    UserFields edge;
    edge.Userid = "1099511627775";
    edge.Pwd = "1048575";
    edge.Cardnum = " 16711679 ";
    QByteArray r;
    ASSERT_TRUE(BuildUserRecord(edge, UserRecordKind::Rec27, &r));
    const MemUserRow back =
        ParseUserRecord(reinterpret_cast<const uint8_t*>(r.constData()), UserRecordKind::Rec27);
    EXPECT_EQ(back.Ucode, "1099511627775");
    EXPECT_EQ(back.Upwd, "1048575");
    EXPECT_EQ(back.UCardNo, "16711679");
}

TEST_F(UserRecordsTest, IntToBinAndRecordSizeChoice) {
    EXPECT_EQ(IntToBin(0, 16), "0000000000000000");
    // The second argument is a minimum width: shorter results are filled with zeros on the left,
    // longer ones are not cut.
    EXPECT_EQ(IntToBin(5, 2), "101");
    EXPECT_EQ(IntToBin(5, 16), "0000000000000101");
    EXPECT_EQ(IntToBin(0, 0), "");
    EXPECT_EQ(IntToBin(0xFFFF, 16), "1111111111111111");

    // The pairs sit on both sides of each switch: KR700 changes from 27 to 30 bytes between V1.52
    // and V1.53, R8 from 30 to 84 between 8000 and 8001. KR-Q gets 30 bytes even at V1.00, so the
    // version alone does not decide.
    const struct {
        const char* model;
        const char* version;
        UserRecordKind kind;
    } cases[] = {
        {"KR700", "V1.52xxx01", UserRecordKind::Rec27}, {"KR700", "V1.53xxx00", UserRecordKind::Rec30},
        {"KR700", "V2.00xxx00", UserRecordKind::Rec30}, {"R8", "V6.00.8000", UserRecordKind::Rec30},
        {"R8", "V6.00.8001", UserRecordKind::Rec84},    {"R8", "V6.00.8002", UserRecordKind::Rec84},
        {"KR-Q", "V1.00xxx01", UserRecordKind::Rec30},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseUserRecordKind(c.model, QByteArray(c.version)), c.kind)
            << c.model << ' ' << c.version;
}
